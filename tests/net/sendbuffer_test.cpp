#include "net/sendbuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(SendBuffer, FillsChunksOf1514Bytes) {
    const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {1514, 1}, {1515, 2}, {4000, 3}};
    for (const auto& [bytes, chunks] : cases) {
        Net::SendBuffer b;
        b.append(std::string(bytes, 'x'));
        EXPECT_EQ(b.chunkCount(), chunks) << bytes;
        EXPECT_EQ(b.size(), bytes);
    }
}

TEST(SendBuffer, AppendTopsUpTheLastChunk) {
    Net::SendBuffer b;
    b.append(std::string(1000, 'a'));
    b.append(std::string(1000, 'b'));
    EXPECT_EQ(b.chunkCount(), 2u);
    EXPECT_EQ(b.front(), std::string(1000, 'a') + std::string(514, 'b'));
}

TEST(SendBuffer, DrainsFromTheFrontInOrder) {
    Net::SendBuffer b;
    std::string data;
    for (int i = 0; i < 4000; ++i)
        data.push_back(static_cast<char>('a' + i % 26));
    b.append(data);
    std::string out;
    while (!b.empty()) {
        const std::size_t n = std::min<std::size_t>(700, b.front().size());
        out.append(b.front().substr(0, n));
        b.consume(n);
    }
    EXPECT_EQ(out, data);
    EXPECT_EQ(b.size(), 0u);
}

}  // namespace
