/*
 * Queues bytes in a deque of chunks with an offset into the first one. append fills the last chunk
 * before opening another, front shows the unsent tail of the first chunk, and consume advances the
 * offset, popping the chunk once it is fully drained.
 */
#include "net/sendbuffer.h"

#include <algorithm>
#include <cassert>

namespace Net {

void SendBuffer::append(std::string_view data) {
    while (!data.empty()) {
        // For example, 2000 bytes into an empty buffer make chunks of 1514 and 486 bytes; a later
        // append of 100 bytes fills the second chunk further.
        if (m_chunks.empty() || m_chunks.back().size() == kChunkSize) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(kChunkSize);
        }
        std::string& last = m_chunks.back();
        const std::size_t n = std::min(kChunkSize - last.size(), data.size());
        last.append(data.substr(0, n));
        data.remove_prefix(n);
    }
}

std::string_view SendBuffer::front() const {
    if (m_chunks.empty())
        return {};
    return std::string_view(m_chunks.front()).substr(m_frontOffset);
}

void SendBuffer::consume(std::size_t n) {
    assert(n <= front().size());  // callers drain what front() showed them
    m_frontOffset += n;
    if (!m_chunks.empty() && m_frontOffset == m_chunks.front().size()) {
        m_chunks.pop_front();
        m_frontOffset = 0;
    }
}

std::size_t SendBuffer::size() const {
    std::size_t total = 0;
    for (const std::string& chunk : m_chunks)
        total += chunk.size();
    // Bytes already sent from the first chunk are still stored, so they are subtracted.
    return total - m_frontOffset;
}

void SendBuffer::clear() {
    m_chunks.clear();
    m_frontOffset = 0;
}

}  // namespace Net
