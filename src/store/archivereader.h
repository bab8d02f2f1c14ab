#pragma once
// Restores a job archive into a directory. Layout in ARCHIVE_FORMAT.md; archives written
// by the Windows program (full paths such as C:\Temp\smp1\emails.dbf, version-1 headers)
// restore too.
//
// The archive is untrusted input. Every file lands directly in `targetDir` under the last
// component of its stored name ('\' and '/' both separate), so nothing is written
// elsewhere. Damage stops the restore at that point and is reported in the status; the
// files restored before it stay. Nothing is ever read or written out of bounds.

#include <filesystem>
#include <istream>
#include <string>

#include "store/archiveformat.h"

namespace Store {

enum class RestoreCode {
    Ok = 0,                // tag 4 reached
    UnknownTag = 3,        // a tag that is not a record of the format, or no header first
    ShortRead = 5,         // the archive ends inside a record or before tag 4
    ChecksumMismatch = 6,  // a block's data does not match its checksum
    DamagedBlock = 7,      // impossible lengths or flags, undecodable compressed data
    BadFileName = 8,       // a stored name that gives no usable file name
    WriteFailed = 9,       // a file of the target could not be created or written
    TooLarge = 10,         // more data than the header announces
};

struct RestoreStatus {
    RestoreCode code = RestoreCode::Ok;  // what stopped the restore
    std::string message;                 // for logs; empty when ok
    bool ok() const { return code == RestoreCode::Ok; }
};

RestoreStatus restoreArchive(std::istream& archive, const std::filesystem::path& targetDir,
                             const ProgressCallback& progress = {});
// The same from a file; one that cannot be opened is reported as ShortRead.
RestoreStatus restoreArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& targetDir,
                             const ProgressCallback& progress = {});

// The file name a stored path restores to: its last component after '\' or '/', without
// a drive prefix. Empty when none is usable ("", ".", "..", control characters).
std::string restoredFileName(std::string_view storedPath);

}  // namespace Store
