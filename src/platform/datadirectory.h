#pragma once
// Where the program keeps its own files on Linux. The data directory replaces the
// Windows program's own directory: the pattern files, "mruurl.dat" and "autosaved.swj"
// live there. It is $ORNITRAX_HOME when set, else ~/.local/share/Zavrik/Ornitrax, and
// is created (with its parents) on each call when missing; a directory that cannot be
// created is still returned, and the first file operation in it reports the error.

#include <filesystem>

namespace Platform {

std::filesystem::path dataDirectory();

// The system's temporary directory (honours TMPDIR), where job work directories go.
// Named even when it does not exist, so that the caller can create it.
std::filesystem::path tempDirectory();

}  // namespace Platform
