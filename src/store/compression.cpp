#include "store/compression.h"

#include <algorithm>

#include "store/archiveformat.h"

namespace Store {
namespace {

constexpr std::uint8_t kRunMark = 0xEE;       // stage-1 token: byte, count follow
constexpr std::uint8_t kRefMark = 0xEF;       // stage-2 token: offset, length follow
constexpr std::size_t kMinRun = 4;            // shorter runs are copied
constexpr std::size_t kMaxRun = 255;          // the count is one byte
constexpr std::size_t kMinMatch = 7;          // a reference costs 5 bytes
constexpr std::size_t kAllLiterals = 18;      // outputs this short are not searched
constexpr std::size_t kHashWindow = 6;        // bytes hashed per key
constexpr std::uint32_t kHashModulus = 8211;  // number of chains
// Candidates tried per position. Chains on repetitive data grow with the piece; without
// a bound the search would be quadratic. Real matches are found in the first few.
constexpr std::size_t kMaxCandidates = 64;

std::size_t runLength(ByteView in, std::size_t pos) {
    std::size_t n = 1;
    while (pos + n < in.size() && n < kMaxRun && in[pos + n] == in[pos])
        ++n;
    return n;
}

void putU16(Bytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

std::size_t getU16(ByteView in, std::size_t pos) {
    return static_cast<std::size_t>(in[pos]) | (static_cast<std::size_t>(in[pos + 1]) << 8);
}

// Stage-2 search state: the key of every position and the chains of equal keys.
class ReferenceEncoder {
public:
    ReferenceEncoder(ByteView s, std::size_t limit) : m_s(s), m_limit(limit) {}

    std::optional<Bytes> run();

private:
    void buildChains();
    std::size_t longestMatch(std::size_t cur, std::size_t& source) const;
    std::size_t matchLength(std::size_t cand, std::size_t cur) const;
    bool literal(std::uint8_t b);
    bool reference(std::size_t source, std::size_t length);

    ByteView m_s;                        // the stage-1 output being compressed
    std::size_t m_limit;                 // output size that makes compression pointless
    Bytes m_out;                         // tokens produced so far
    std::vector<std::uint16_t> m_key;    // key of each position
    std::vector<std::uint32_t> m_next;   // next position with the same key
    std::vector<std::uint32_t> m_first;  // first position per key (0 = empty)
    std::vector<std::uint32_t> m_last;   // last position per key
};

// key(p) = hash of the 6 bytes at p+1..p+6, rolled along with 256^5 mod 8211 removing
// the byte that leaves the window.
void ReferenceEncoder::buildChains() {
    const std::size_t n = m_s.size();
    const std::size_t positions = n - kHashWindow;  // p = 0 .. n-7
    std::uint32_t pow5 = 1;
    for (std::size_t i = 0; i < kHashWindow - 1; ++i)
        pow5 = pow5 * 256 % kHashModulus;
    m_key.resize(positions);
    m_next.assign(positions, 0);
    m_first.assign(kHashModulus, 0);
    m_last.assign(kHashModulus, 0);
    std::uint32_t h = 0;
    for (std::size_t i = 1; i <= kHashWindow; ++i)
        h = (h * 256 + m_s[i]) % kHashModulus;
    for (std::size_t p = 0; p < positions; ++p) {
        if (p > 0) {
            h = (h + kHashModulus - m_s[p] * pow5 % kHashModulus) % kHashModulus;
            h = (h * 256 + m_s[p + kHashWindow]) % kHashModulus;
        }
        m_key[p] = static_cast<std::uint16_t>(h);
        // A first position of 0 means "empty", so position 0 gives way to the next one.
        if (m_first[h] == 0) {
            m_first[h] = static_cast<std::uint32_t>(p);
        } else {
            m_next[m_last[h]] = static_cast<std::uint32_t>(p);
        }
        m_last[h] = static_cast<std::uint32_t>(p);
    }
}

// Bytes equal at cand and cur; the source range always ends before cur.
std::size_t ReferenceEncoder::matchLength(std::size_t cand, std::size_t cur) const {
    std::size_t len = 0;
    while (cur + len < m_s.size() && cand + len < cur && m_s[cand + len] == m_s[cur + len])
        ++len;
    return len;
}

std::size_t ReferenceEncoder::longestMatch(std::size_t cur, std::size_t& source) const {
    const std::uint16_t k = m_key[cur];
    const std::size_t bound = std::min({std::size_t{m_last[k]}, cur, m_s.size() - kHashWindow});
    std::size_t best = 0;
    std::size_t tried = 0;
    for (std::size_t cand = m_first[k]; cand < bound && tried < kMaxCandidates; ++tried) {
        if (cur - cand <= best)
            break;  // later candidates are closer to cur, so their matches are shorter
        const std::size_t len = matchLength(cand, cur);
        if (len > best) {
            best = len;
            source = cand;
            if (cur + len == m_s.size())
                break;  // nothing longer is possible
        }
        cand = m_next[cand];
    }
    return best;
}

bool ReferenceEncoder::literal(std::uint8_t b) {
    m_out.push_back(b);
    if (b == kRefMark) {
        m_out.insert(m_out.end(), 4, 0);
    }
    return m_out.size() < m_limit;
}

bool ReferenceEncoder::reference(std::size_t source, std::size_t length) {
    m_out.push_back(kRefMark);
    putU16(m_out, source);
    putU16(m_out, length);
    return m_out.size() < m_limit;
}

std::optional<Bytes> ReferenceEncoder::run() {
    const std::size_t n = m_s.size();
    std::size_t cur = 0;
    if (n > kAllLiterals) {
        buildChains();
        for (; cur < kHashWindow; ++cur) {
            if (!literal(m_s[cur]))
                return std::nullopt;
        }
        while (cur + kHashWindow < n) {  // cur <= n-7
            std::size_t source = 0;
            const std::size_t len = m_first[m_key[cur]] == cur ? 0 : longestMatch(cur, source);
            const bool fits = len >= kMinMatch ? reference(source, len) : literal(m_s[cur]);
            if (!fits)
                return std::nullopt;
            cur += len >= kMinMatch ? len : 1;
        }
    }
    for (; cur < n; ++cur) {
        if (!literal(m_s[cur]))
            return std::nullopt;
    }
    return std::move(m_out);
}

}  // namespace

Bytes encodeRuns(ByteView piece) {
    Bytes out;
    out.reserve(piece.size() + piece.size() / 8);
    for (std::size_t pos = 0; pos < piece.size();) {
        const std::size_t run = runLength(piece, pos);
        if (run >= kMinRun) {
            out.insert(out.end(), {kRunMark, piece[pos], static_cast<std::uint8_t>(run)});
            pos += run;
            continue;
        }
        if (piece[pos] == kRunMark) {
            out.insert(out.end(), {kRunMark, kRunMark, 1});
        } else {
            out.push_back(piece[pos]);
        }
        ++pos;
    }
    return out;
}

std::optional<Bytes> encodeReferences(ByteView stage1, std::size_t limit) {
    return ReferenceEncoder(stage1, limit).run();
}

std::optional<Bytes> compressPiece(ByteView piece) {
    if (piece.empty())
        return std::nullopt;
    const Bytes stage1 = encodeRuns(piece);
    return encodeReferences(stage1, piece.size());
}

bool decodeReferences(ByteView in, std::size_t limit, Bytes& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] != kRefMark) {
            if (out.size() >= limit)
                return false;
            out.push_back(in[i++]);
            continue;
        }
        if (in.size() - i < 5)
            return false;
        const std::size_t source = getU16(in, i + 1);
        const std::size_t length = getU16(in, i + 3);
        i += 5;
        if (length == 0) {
            if (out.size() >= limit)
                return false;
            out.push_back(kRefMark);
            continue;
        }
        if (source + length > out.size() || out.size() + length > limit)
            return false;
        // The source lies wholly in the old output, so the copy never overlaps itself.
        const std::size_t end = out.size();
        out.resize(end + length);
        std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(source), length,
                    out.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return true;
}

bool decodeRuns(ByteView in, std::size_t expectedLength, Bytes& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        std::uint8_t b = in[i];
        std::size_t count = 1;
        if (b == kRunMark) {
            if (in.size() - i < 3)
                return false;
            b = in[i + 1];
            count = in[i + 2];
            i += 3;
        } else {
            ++i;
        }
        if (count > expectedLength - out.size())
            return false;
        out.insert(out.end(), count, b);
    }
    return out.size() == expectedLength;
}

bool decompressPiece(ByteView stored, std::size_t expectedLength, Bytes& out) {
    Bytes stage1;
    if (!decodeReferences(stored, Archive::kCompressedLimit, stage1))
        return false;
    return decodeRuns(stage1, expectedLength, out);
}

}  // namespace Store
