#pragma once
// The checksum of job-archive data blocks: the table-driven CRC-32 with the reflected
// polynomial 0xEDB88320 and the initial register 0xFFFFFFFF, WITHOUT the final
// inversion. Archives written on Windows store the raw register, so the inversion
// must not be added here.

#include <cstddef>
#include <cstdint>
#include <span>

namespace Store {

inline constexpr std::uint32_t kCrcInitial = 0xFFFFFFFFu;  // register before the first byte

// Feeds bytes into a running register and returns the new register.
std::uint32_t crc32Update(std::uint32_t reg, std::span<const std::uint8_t> data);

// The checksum of one block: crc32Update(kCrcInitial, data). Empty data gives 0xFFFFFFFF.
inline std::uint32_t blockChecksum(std::span<const std::uint8_t> data) {
    return crc32Update(kCrcInitial, data);
}

}  // namespace Store
