#pragma once
// Writes a job archive: every regular file of one directory (subdirectories are not
// entered), each cut into 4096-byte pieces that are compressed when that makes them
// shorter. Layout in ARCHIVE_FORMAT.md.
//
// The archive is written beside `archivePath` and renamed over it only when complete,
// so a failed save keeps the previous job file. Failure throws std::runtime_error with
// a message naming the path. The files must not change while they are archived (the
// caller closes the job tables first).

#include <filesystem>

#include "store/archiveformat.h"

namespace Store {

void writeArchive(const std::filesystem::path& archivePath, const std::filesystem::path& sourceDir,
                  const ProgressCallback& progress = {});

// The name field text for a stored path: the full path when it fits in 80 characters,
// else its trailing components that fit. Throws when even the file name is too long.
std::string archiveNameFor(const std::filesystem::path& file);

}  // namespace Store
