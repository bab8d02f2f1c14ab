/*
 * Builds the reflected-polynomial lookup table at compile time, then folds each byte into the
 * register with one table lookup and a shift.
 */
#include "store/crc32.h"

#include <array>

namespace Store {
namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace

// Returns the raw register with no final inversion, so calls can be chained over several spans of
// one block.
std::uint32_t crc32Update(std::uint32_t reg, std::span<const std::uint8_t> data) {
    for (std::uint8_t b : data)
        reg = kTable[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg;
}

}  // namespace Store
