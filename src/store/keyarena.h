#pragma once
// KeyArena: append-only storage for index keys, in 1 MiB chunks so that growing never
// copies what is stored. A key is found again by the reference store() returned and its
// length. Space of replaced keys is given back only by clear(), when an index is rebuilt.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Store {

class KeyArena {
public:
    static constexpr size_t kChunkSize = 1 << 20;
    static constexpr size_t kMaxKey = 255;  // keys are at most one field long

    // Copies `key` (at most kMaxKey bytes) and returns its reference.
    uint64_t store(std::string_view key);
    std::string_view view(uint64_t ref, size_t length) const {
        if (length == 0)
            return {};
        return {m_chunks[ref / kChunkSize].get() + ref % kChunkSize, length};
    }
    void clear();
    size_t bytesInUse() const { return m_chunks.size() * kChunkSize; }

private:
    std::vector<std::unique_ptr<char[]>> m_chunks;  // each kChunkSize bytes
    size_t m_used = kChunkSize;                     // bytes used in the last chunk
};

}  // namespace Store
