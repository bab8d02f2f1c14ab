/*
 * Copies each key to the end of the last chunk, opening a fresh chunk when the key would not fit.
 */
#include "store/keyarena.h"

#include <cassert>
#include <cstring>

namespace Store {

uint64_t KeyArena::store(std::string_view key) {
    assert(key.size() <= kMaxKey);  // a key never spans two chunks
    if (key.empty())
        return 0;
    if (m_used + key.size() > kChunkSize) {
        m_chunks.push_back(std::make_unique<char[]>(kChunkSize));
        m_used = 0;
    }
    // Example: the second chunk with 10 bytes used gives 1048586.
    const uint64_t ref = (m_chunks.size() - 1) * kChunkSize + m_used;
    std::memcpy(m_chunks.back().get() + m_used, key.data(), key.size());
    m_used += key.size();
    return ref;
}

void KeyArena::clear() {
    m_chunks.clear();
    // Marking the missing chunk as full makes the next store() open one.
    m_used = kChunkSize;
}

}  // namespace Store
