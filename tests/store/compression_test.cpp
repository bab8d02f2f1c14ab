/*
 * Tests the two-stage piece compression and its checksum. encodeRuns replaces runs of four or more
 * equal bytes with 0xEE, byte, count tokens, and a lone 0xEE becomes a count-1 token.
 * encodeReferences replaces repeats with 0xEF tokens and turns a lone 0xEF into a five-byte token
 * with zero fields. compressPiece returns a packed form only when it is smaller than the piece.
 * decompressPiece undoes both stages and refuses damaged input. blockChecksum is the CRC-32
 * register before the final inversion.
 */
#include "store/compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/crc32.h"

namespace Store {
namespace {

Bytes bytesOf(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

Bytes textBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(BlockChecksumTest, IsTheCrc32RegisterWithoutFinalInversion) {
    // The bitwise inverse of the standard CRC-32 check value for "123456789".
    EXPECT_EQ(blockChecksum(textBytes("123456789")), ~0xCBF43926u);
    // Empty input leaves the all-ones initial register untouched.
    EXPECT_EQ(blockChecksum({}), 0xFFFFFFFFu);
    // Feeding the data in two parts gives the same register as feeding it in one.
    EXPECT_EQ(crc32Update(crc32Update(kCrcInitial, textBytes("1234")), textBytes("56789")),
              ~0xCBF43926u);
}

struct RunCase {
    const char* name;
    Bytes piece;
    Bytes stage1;
};

TEST(EncodeRunsTest, RunsOfFourOrMoreBecomeTokensAndLoneMarksAreEscaped) {
    const RunCase cases[] = {
        {"short runs copied", textBytes("aaabbc"), textBytes("aaabbc")},
        {"run of four", textBytes("xaaaay"), bytesOf({'x', 0xEE, 'a', 4, 'y'})},
        {"lone 0xEE", bytesOf({'a', 0xEE, 'b'}), bytesOf({'a', 0xEE, 0xEE, 1, 'b'})},
        {"three 0xEE each escaped", bytesOf({0xEE, 0xEE, 0xEE}),
         bytesOf({0xEE, 0xEE, 1, 0xEE, 0xEE, 1, 0xEE, 0xEE, 1})},
        {"run of 0xEE", bytesOf({0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), bytesOf({0xEE, 0xEE, 5})},
        {"run capped at 255", Bytes(256, 7), bytesOf({0xEE, 7, 255, 7})},
        {"lone 0xEF untouched", bytesOf({0xEF}), bytesOf({0xEF})},
    };
    for (const RunCase& c : cases)
        EXPECT_EQ(encodeRuns(c.piece), c.stage1) << c.name;
}

TEST(EncodeRunsTest, PieceOfZerosGivesSeventeenRunTokens) {
    // 4096 = 16 × 255 + 16, so 16 full tokens plus one of 16: 17 tokens of 3 bytes, 51 bytes.
    const Bytes stage1 = encodeRuns(Bytes(4096, 0));
    ASSERT_EQ(stage1.size(), 51u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(Bytes(stage1.begin() + i * 3, stage1.begin() + i * 3 + 3),
                  bytesOf({0xEE, 0, 255}));
    EXPECT_EQ(Bytes(stage1.end() - 3, stage1.end()), bytesOf({0xEE, 0, 16}));
}

TEST(EncodeReferencesTest, ShortInputIsAllLiteralsWithEscapedMarks) {
    // A lone 0xEF becomes 0xEF followed by four zero bytes; the 18-byte repeated text comes back
    // unchanged.
    EXPECT_EQ(*encodeReferences(bytesOf({0xEF}), 100), bytesOf({0xEF, 0, 0, 0, 0}));
    const Bytes eighteen = textBytes("abcabcabcabcabcabc");
    EXPECT_EQ(*encodeReferences(eighteen, 100), eighteen);
}

TEST(EncodeReferencesTest, RepeatedRunTokensOfZerosBecomeReferences) {
    const Bytes stage1 = encodeRuns(Bytes(4096, 0));
    const std::optional<Bytes> stage2 = encodeReferences(stage1, 4096);
    ASSERT_TRUE(stage2);
    EXPECT_LT(stage2->size(), stage1.size());
    // The first six bytes stay literal; a reference token follows later.
    EXPECT_EQ(Bytes(stage2->begin(), stage2->begin() + 6),
              Bytes(stage1.begin(), stage1.begin() + 6));
    // Stage 1 output holds no 0xEF bytes, so any 0xEF here must be a reference token.
    EXPECT_NE(std::find(stage2->begin() + 6, stage2->end(), 0xEF), stage2->end());
    Bytes back;
    // decompressPiece undoes both stages at once.
    ASSERT_TRUE(decompressPiece(*stage2, 4096, back));
    EXPECT_EQ(back, Bytes(4096, 0));
}

TEST(EncodeReferencesTest, ReferenceSourceEndsBeforeTheCurrentPosition) {
    // "abcdefgh" twice after a prefix: the second copy refers to the first.
    const Bytes s = textBytes("0123456789abcdefghXabcdefghY--------");
    const std::optional<Bytes> out = encodeReferences(s, 1000);
    ASSERT_TRUE(out);
    Bytes back;
    // 12288 is three 4096-byte pieces, the same output bound the damage test checks.
    ASSERT_TRUE(decodeReferences(*out, 12288, back));
    EXPECT_EQ(back, s);
}

// A smaller alphabet gives more repetition and better compression.
Bytes randomBytes(std::size_t n, unsigned seed, int alphabet) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

Bytes dbfLikeRecords() {
    std::string s;
    for (int i = 0; s.size() < 4096; ++i)
        s += " http://www.example.com/page" + std::to_string(i) + ".html" + std::string(70, ' ') +
             "1     12     3     0     2     0";
    s.resize(4096);
    return textBytes(s);
}

// Every other byte 0xEF, each escaped to five bytes: the compressed form would be
// three times the piece, beyond the compression buffer.
Bytes marksWithNoise() {
    // Seeded noise with every even index set to 0xEF.
    Bytes b = randomBytes(4096, 9, 256);
    for (std::size_t i = 0; i < b.size(); i += 2)
        b[i] = 0xEF;
    return b;
}

TEST(CompressPieceTest, RoundTripsEveryKindOfPiece) {
    const struct {
        const char* name;
        Bytes piece;
    } cases[] = {
        {"zeros", Bytes(4096, 0)},
        {"table records", dbfLikeRecords()},
        {"small alphabet", randomBytes(4096, 1, 3)},
        {"marks and runs",
         [] {
             Bytes b = randomBytes(4096, 2, 4);
             for (auto& x : b)
                 x = x == 0 ? 0xEE : (x == 1 ? 0xEF : x);
             return b;
         }()},
        {"short tail piece", textBytes("abcabcabcabcabcabcabcabcabcabcabc")},
        {"one byte", bytesOf({0xEF})},
    };
    for (const auto& c : cases) {
        const std::optional<Bytes> packed = compressPiece(c.piece);
        if (!packed)
            continue;  // stored verbatim; nothing to decode
        // A packed result must always be strictly shorter than the piece.
        EXPECT_LT(packed->size(), c.piece.size()) << c.name;
        Bytes back;
        ASSERT_TRUE(decompressPiece(*packed, c.piece.size(), back)) << c.name;
        EXPECT_EQ(back, c.piece) << c.name;
    }
}

TEST(CompressPieceTest, PiecesThatDoNotShrinkAreLeftToBeStored) {
    EXPECT_FALSE(compressPiece(randomBytes(4096, 3, 256)));  // noise
    EXPECT_FALSE(compressPiece(marksWithNoise()));           // would not fit the buffer
    EXPECT_FALSE(compressPiece(bytesOf({'a'})));
    // Neither a one-byte piece nor an empty one can shrink.
    EXPECT_FALSE(compressPiece({}));
}

TEST(DecompressTest, DamagedInputIsRefused) {
    const struct {
        const char* name;
        Bytes stored;
        std::size_t expected;
    } cases[] = {
        {"reference token cut short", bytesOf({'a', 0xEF, 0, 0}), 1},
        {"reference past the output", bytesOf({'a', 'b', 0xEF, 1, 0, 2, 0}), 4},
        {"reference far outside", bytesOf({'a', 0xEF, 0xFF, 0xFF, 0xFF, 0xFF}), 100},
        {"run token cut short", bytesOf({0xEE, 'a'}), 4},
        {"run longer than the piece", bytesOf({0xEE, 'a', 200}), 100},
        {"output shorter than announced", bytesOf({0xEE, 'a', 10}), 11},
        {"stage 2 output beyond its buffer",
         [] {
             Bytes b = bytesOf({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
             for (int i = 0; i < 2000; ++i)
                 b.insert(b.end(), {0xEF, 0, 0, 8, 0});  // 8 bytes each, 16000 in all
             return b;
         }(),
         4096},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_FALSE(decompressPiece(c.stored, c.expected, out)) << c.name;
        // Even on failure the output never grows past the larger of the expected length and 12288.
        EXPECT_LE(out.size(), std::max<std::size_t>(c.expected, 12288)) << c.name;
    }
}

TEST(DecompressTest, ZeroLengthReferenceIsOneMarkByte) {
    Bytes out;
    // A reference whose length field is zero yields one 0xEF byte, whatever its other field holds.
    ASSERT_TRUE(decompressPiece(bytesOf({'x', 0xEF, 9, 9, 0, 0}), 2, out));
    EXPECT_EQ(out, bytesOf({'x', 0xEF}));
}

}  // namespace
}  // namespace Store
