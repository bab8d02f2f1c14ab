#pragma once
// The private work directory of an open job: "smp<N>" in the temporary directory, for
// the first N from 1 to 10000 under which nothing exists yet. The caller gets the
// temporary directory from the platform layer and removes the work directory when the
// job is closed.

#include <filesystem>

namespace Store {

// Creates the temporary directory (with its parents) when missing, then the work
// directory, readable by the user only. Throws std::runtime_error with
// "Unable to create <path>: <the system's reason>" when a directory cannot be created,
// or "Unable to create temporay directory" when all 10000 names are taken.
std::filesystem::path CreateWorkDir(const std::filesystem::path& tempPath);

// Deletes the work directory and everything in it. Never throws: a job that is being
// closed cannot do anything about a file that will not go away.
void RemoveWorkDir(const std::filesystem::path& workDir) noexcept;

}  // namespace Store
