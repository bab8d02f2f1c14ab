#pragma once
// New, save and open a crawl job. A job lives in its work directory (see workdir.h):
// the three job tables with their index and memo files, and the job information file
// "data.ini". Saving packs the whole directory into one job file ("*.swj"); opening
// unpacks a job file into a fresh work directory.
//
// These functions handle the files only. The caller (the job tables' owner) creates and
// removes the work directory, and MUST close the tables before SaveJob and reopen them
// afterwards; after LoadJob it opens them to count the records. Progress is reported as
// a percentage; the caption ("Saving...", "Autosaving...", "Loading...") is the caller's.

#include <filesystem>
#include <string>

#include "store/archiveformat.h"
#include "store/archivereader.h"
#include "store/ini16file.h"

namespace Store {

inline constexpr char kJobInfoFileName[] = "data.ini";  // in the work directory
inline constexpr char kJobVersion[] = "1.0";            // the only version we read
inline constexpr char kIncompatibleVersion[] = "Incompatible version";
// The second line of that message when the file holds no version at all.
inline constexpr char kNotAJobFile[] = " is not an Ornitrax job file, or it is damaged.";
inline constexpr char kAutosaveFileName[] = "autosaved.swj";  // in the data directory

// The job information file, its "Data" section and its five items. Items read the file
// on first use and write through on change. Not copyable: the items point at the file.
struct JobInformation {
    JobInformation() = default;
    JobInformation(const JobInformation&) = delete;
    JobInformation& operator=(const JobInformation&) = delete;

    TINI16Arquivo INIArquivo;                            // "data.ini" of the job
    TINI16Secao INISecao1{INIArquivo, "Data"};           // the one section
    TINI16Linha iURL{INISecao1, "URL"};                  // start URL of the search
    TINI16Linha iElapsedTime{INISecao1, "ElapsedTime"};  // milliseconds searched so far
    TINI16Linha iVersion{INISecao1, "Version"};          // always kJobVersion
    TINI16Linha iFilename{INISecao1, "Filename"};        // job file last saved by the user
    TINI16Linha iScript{INISecao1, "Script"};            // script attached to the search
};

// Starts the information file of a new job in `workDir`: URL and Version.
void NewJob(const std::filesystem::path& workDir, JobInformation& info, const std::string& url);

// Stores the elapsed time and writes the job file at `jobFile`, replacing it only once the
// new one is complete. Throws std::runtime_error naming the path when it cannot be written.
void SaveJob(const std::filesystem::path& workDir, JobInformation& info,
             const std::filesystem::path& jobFile, double elapsedMs,
             const ProgressCallback& progress = {});

// Restores `jobFile` into the new, empty `workDir` and points `info` at its "data.ini".
// Throws std::runtime_error("Unable to open <path>: <the system's reason>") when the job
// file is missing or unreadable, and std::runtime_error("Incompatible version") when the
// restored Version is not "1.0"; when no Version was restored at all, or the restore
// stopped early, the message has a second line: "<path> is not an Ornitrax job file, or
// it is damaged." A damaged job file whose "data.ini" was restored loads what was
// restored: the returned status says whether the restore was complete, so the caller can
// tell the user.
RestoreStatus LoadJob(const std::filesystem::path& workDir, JobInformation& info,
                      const std::filesystem::path& jobFile, const ProgressCallback& progress = {});

}  // namespace Store
