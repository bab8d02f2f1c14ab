// The index order against a plain sorted model, at sizes that need many leaves.
#include "store/dbfindex.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Store::DbfIndex;

// Keys from a small alphabet, so that duplicates, prefixes and blanks are common.
std::string randomKey(std::mt19937& rng, int maxLength) {
    // Six characters: letters, a blank, and 0x01, which sorts below the blank used as padding.
    static const char alphabet[] = "ab c\x01z";
    // The length runs from 0 to maxLength, so empty keys occur too.
    std::string key(rng() % (maxLength + 1), ' ');
    for (char& c : key)
        c = alphabet[rng() % (sizeof alphabet - 1)];
    // Trailing blanks are cut because padding makes them equal to the shorter key, so each padded
    // key has one string form in the model.
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

// Orders entries by padded key, then tie, then record number. The tuple holds (key, tie, rec),
// while the index calls take (key, rec, tie).
struct ModelLess {
    bool operator()(const std::tuple<std::string, uint32_t, uint32_t>& a,
                    const std::tuple<std::string, uint32_t, uint32_t>& b) const {
        const int c = Store::comparePadded(std::get<0>(a), std::get<0>(b));
        if (c != 0)
            return c < 0;
        return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
    }
};
using Model = std::set<std::tuple<std::string, uint32_t, uint32_t>, ModelLess>;

// Serializes entries as "key/rec;". The backward walk steps prior from the last entry until prior
// returns end(), then reverses the parts, so a correct index gives the same text both ways.
std::string contents(const DbfIndex& index, bool backwards) {
    std::string out;
    if (!backwards) {
        for (auto p = index.begin(); p != index.end(); p = index.next(p))
            out += std::string(index.keyAt(p)) + "/" + std::to_string(index.recNoAt(p)) + ";";
        return out;
    }
    std::vector<std::string> parts;
    for (auto p = index.prior(index.end()); p != index.end(); p = index.prior(p))
        parts.push_back(std::string(index.keyAt(p)) + "/" + std::to_string(index.recNoAt(p)) + ";");
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        out += *it;
    return out;
}

std::string contents(const Model& model) {
    std::string out;
    for (const auto& [key, tie, rec] : model)
        out += key + "/" + std::to_string(rec) + ";";
    return out;
}

TEST(DbfIndex, AgreesWithASortedModelThroughInsertsAndErases) {
    for (const int keyLength : {1, 12, 100}) {
        SCOPED_TRACE(keyLength);
        std::mt19937 rng(keyLength);
        DbfIndex index(keyLength);
        Model model;
        for (uint32_t rec = 1; rec <= 20000; ++rec) {
            const std::string key = randomKey(rng, keyLength);
            const uint32_t tie = rng() % 3;
            // Each record number is used once, so entries stay distinct even when key and tie
            // repeat.
            index.insert(key, rec, tie);
            model.emplace(key, tie, rec);
            // With every third step erasing, 20000 inserts leave 13334 entries, and removal runs
            // throughout the build.
            if (rec % 3 == 0) {  // erase a random present entry
                auto victim = model.begin();
                std::advance(victim, rng() % model.size());
                index.erase(std::get<0>(*victim), std::get<2>(*victim), std::get<1>(*victim));
                model.erase(victim);
            }
        }
        ASSERT_EQ(index.size(), model.size());
        EXPECT_EQ(contents(index, false), contents(model));
        EXPECT_EQ(contents(index, true), contents(model));
        for (int i = 0; i < 2000; ++i) {
            const std::string prefix = randomKey(rng, std::min(keyLength, 4));
            const auto pos = index.findPrefix(prefix);
            // The expected findPrefix result is the first entry whose key, cut to the prefix's
            // length and blank-padded, is not below the prefix, or end() if there is none.
            const auto want = std::find_if(model.begin(), model.end(), [&](const auto& e) {
                const std::string& k = std::get<0>(e);
                return Store::comparePadded(k.substr(0, std::min(k.size(), prefix.size())),
                                            prefix) >= 0;
            });
            if (want == model.end()) {
                EXPECT_TRUE(pos == index.end()) << prefix;
            } else {
                ASSERT_FALSE(pos == index.end()) << prefix;
                EXPECT_EQ(index.recNoAt(pos), std::get<2>(*want)) << prefix;
            }
        }
        for (const auto& [key, tie, rec] : model) {
            const auto pos = index.findExact(key, rec, tie);
            ASSERT_FALSE(pos == index.end());
            EXPECT_EQ(index.recNoAt(pos), rec);
        }
        while (!model.empty()) {  // erasing everything leaves an empty index
            index.erase(std::get<0>(*model.begin()), std::get<2>(*model.begin()),
                        std::get<1>(*model.begin()));
            model.erase(model.begin());
        }
        EXPECT_TRUE(index.begin() == index.end());
        // On an empty index, prior(end()) must return end(), the same stop signal the backward
        // contents() relies on.
        EXPECT_TRUE(index.prior(index.end()) == index.end());
    }
}

TEST(DbfIndex, PaddedComparisonTreatsMissingBytesAsBlanks) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A missing byte counts as a blank (0x20). Against "abcd" the blank is below 'd', while
    // against "abc\x01" and "\x1F" it is above.
    const Case cases[] = {{"abc", "abc  ", 0}, {"abc", "abcd", -1}, {"abc", "abc\x01", 1},
                          {"", " ", 0},        {"b", "abc", 1},     {"", "\x1F", 1}};
    for (const Case& c : cases) {
        const int got = Store::comparePadded(c.a, c.b);
        // Only the sign of the result is compared.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << "|" << c.b;
    }
}

}  // namespace
