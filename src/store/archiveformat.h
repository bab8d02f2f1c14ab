#pragma once
// Constants of the job archive ("*.swj"). The byte layout is described in prose in
// ARCHIVE_FORMAT.md beside this file; archives written by the Windows program must
// keep loading, so none of these values may change.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Store::Archive {

// Every record starts with a 16-bit little-endian tag.
enum Tag : std::uint16_t {
    kTagHeader = 0,        // archive header, kHeaderSize bytes follow
    kTagDataBlock = 2,     // block header (kBlockHeaderSize bytes) and the stored bytes
    kTagEndOfFile = 3,     // closes the current file, nothing follows
    kTagEndOfArchive = 4,  // ends the archive, nothing follows
    kTagFileHeader = 5,    // name field, attributes, DOS date-time
    kTagFileEntry = 6,     // name field of one archived file (the up-front list)
};

inline constexpr std::size_t kNameFieldSize = 81;     // length byte + up to 80 characters
inline constexpr std::size_t kMaxNameLength = 80;     // characters in a name field
inline constexpr std::size_t kDescriptionSize = 79;   // length byte + up to 78 characters
inline constexpr std::size_t kHeaderSize = 93;        // 79 + 8 + 4 + 1 + 1
inline constexpr std::size_t kFileHeaderSize = 86;    // name field + attributes + date-time
inline constexpr std::size_t kFileHeaderSizeV1 = 81;  // version-1 archives: name field only
inline constexpr std::size_t kBlockHeaderSize = 10;   // flag, spare, crc, two lengths

inline constexpr std::uint8_t kFormatVersion = 2;    // written in every new header
inline constexpr std::uint8_t kFormatVersionV1 = 1;  // older archives, short file headers

inline constexpr std::size_t kPieceSize = 4096;         // a file is cut into pieces of this
inline constexpr std::size_t kCompressedLimit = 12288;  // buffer size of either stage

inline constexpr std::uint8_t kBlockStored = 0;      // data block flag: bytes as they are
inline constexpr std::uint8_t kBlockCompressed = 1;  // data block flag: two-stage compressed

inline constexpr std::uint8_t kAttrReadOnly = 0x01;  // Windows attribute bits we write
inline constexpr std::uint8_t kAttrArchive = 0x20;

// 30 December 1899, the day count origin of the creation time, is this many days
// before 1 January 1970.
inline constexpr double kDaysBeforeUnixEpoch = 25569.0;

}  // namespace Store::Archive

namespace Store {

// Receives the share of an archive written or restored so far, 0 to 100. Called only
// when the value changes; the caller shows it (e.g. under "Saving...").
using ProgressCallback = std::function<void(int percent)>;

}  // namespace Store
