#pragma once
// The job archive's own block compression: each piece of at most 4096 bytes is
// compressed by itself in two stages, run-length coding (stage 1) and back-references
// into the stage-1 output (stage 2). Byte layout in ARCHIVE_FORMAT.md.
//
// Pure functions over byte spans; no state survives a call. Decoders treat their input
// as untrusted: they never read or write out of bounds and report damage as false.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Store {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Stage 1. A run of 4 to 255 equal bytes becomes 0xEE, byte, count; a lone 0xEE becomes
// 0xEE 0xEE 0x01; any other byte is copied. The output is at most 3 x the input.
Bytes encodeRuns(ByteView piece);

// Stage 2 over a stage-1 output. Literal 0xEF becomes 0xEF 0 0 0 0; a repeat of 7 or
// more earlier bytes becomes 0xEF, offset (16 bits), length (16 bits). Returns nullopt as
// soon as the output would reach `limit` bytes (the caller then stores the piece as is).
// The candidate walk per position is bounded, so the cost stays linear on repetitive data.
std::optional<Bytes> encodeReferences(ByteView stage1, std::size_t limit);

// Both stages. nullopt when the compressed form is not shorter than the piece: such a
// piece is stored verbatim.
std::optional<Bytes> compressPiece(ByteView piece);

// Reverses stage 2, refusing to produce more than `limit` bytes. False on damage: a
// token cut short, a reference outside the output produced so far, or too much output.
bool decodeReferences(ByteView stored, std::size_t limit, Bytes& out);

// Reverses stage 1. False on damage: a run token cut short, or output other than
// exactly `expectedLength` bytes.
bool decodeRuns(ByteView stage1, std::size_t expectedLength, Bytes& out);

// Both stages: true when `stored` expands to exactly `expectedLength` bytes.
bool decompressPiece(ByteView stored, std::size_t expectedLength, Bytes& out);

}  // namespace Store
