#pragma once
// SendBuffer: the bytes a TWSocket has accepted but the network has not taken yet, held in
// chunks of 1514 bytes (one Ethernet frame). Appending fills the last chunk before opening
// a new one; draining removes bytes from the front. Owned by one TWSocket.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Net {

class SendBuffer {
public:
    static constexpr std::size_t kChunkSize = 1514;  // bytes per chunk

    // Appends the bytes across as many chunks as they need.
    void append(std::string_view data);
    // The unsent bytes at the front: the whole first chunk, or empty.
    std::string_view front() const;
    // Drops n bytes from the front (n at most front().size()).
    void consume(std::size_t n);

    bool empty() const { return m_chunks.empty(); }
    std::size_t chunkCount() const { return m_chunks.size(); }
    std::size_t size() const;
    void clear();

private:
    std::deque<std::string> m_chunks;  // each at most kChunkSize bytes
    std::size_t m_frontOffset = 0;     // bytes of the first chunk already sent
};

}  // namespace Net
