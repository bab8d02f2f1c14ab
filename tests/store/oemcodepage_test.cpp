/*
 * Tests the byte conversions between the ANSI and OEM code pages. Each single character maps
 * one-to-one in both directions, selected shared characters land on the codes listed for the other
 * page, and the string overloads convert byte by byte.
 */
#include "store/oemcodepage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(OemCodePage, EveryByteRoundTripsBothWays) {
    std::set<unsigned char> images;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(Store::oemToAnsi(Store::ansiToOem(c)), c) << b;
        EXPECT_EQ(Store::ansiToOem(Store::oemToAnsi(c)), c) << b;
        // Collecting every image of ansiToOem and expecting 256 distinct values confirms that no
        // two bytes share an image.
        images.insert(static_cast<unsigned char>(Store::ansiToOem(c)));
    }
    EXPECT_EQ(images.size(), 256u);
}

TEST(OemCodePage, SharedCharactersKeepTheirMeaning) {
    struct Case {
        unsigned char ansi;  // Windows-1252
        unsigned char oem;   // code page 850
        const char* what;
    };
    const Case cases[] = {
        {0xE9, 0x82, "e acute"},    {0xC7, 0x80, "C cedilla"}, {0xFC, 0x81, "u diaeresis"},
        {0xF1, 0xA4, "n tilde"},    {0xA3, 0x9C, "pound"},     {0x83, 0x9F, "f hook"},
        {0xDF, 0xE1, "sharp s"},    {0xA0, 0xFF, "nbsp"},      {0xD7, 0x9E, "multiply"},
        {'a', 'a', "ASCII letter"}, {0x7F, 0x7F, "DEL"},       {0x00, 0x00, "NUL"},
    };
    for (const Case& c : cases) {
        // Only the ANSI-to-OEM direction is checked here, because the round-trip test already
        // covers the reverse.
        EXPECT_EQ(static_cast<unsigned char>(Store::ansiToOem(static_cast<char>(c.ansi))), c.oem)
            << c.what;
    }
}

TEST(OemCodePage, StringsConvertBytewise) {
    EXPECT_EQ(Store::ansiToOem("Jos\xE9@a.com"), "Jos\x82@a.com");
    EXPECT_EQ(Store::oemToAnsi("Jos\x82@a.com"), "Jos\xE9@a.com");
}

}  // namespace
