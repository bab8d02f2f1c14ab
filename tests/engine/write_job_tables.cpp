// Writes the three job tables and a copy of the e-mail table (the DBF export) into the
// directory given as the argument, for check_dbf.py to read with another dBASE reader.
// The frontier and visited tables are closed without packing so that a deleted flag and
// the memo file stay visible.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/dmdbf.h"
#include "tdmdbfinspector.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_job_tables DIRECTORY\n");
        return 2;
    }
    try {
        Engine::FixedFrontierSettings settings;
        Engine::TdmDbf job(settings);
        job.setWorkDir(argv[1]);
        job.OpenTables();
        job.AddToVisit("http://start.example/", 0, 1, 0, true);
        job.AddToVisit("http://example.com/" + std::string(100, 'p'), 1, 2, 0, true);
        job.AddToVisit("http://example.com/" + std::string(181, 'q'), 2, 3, 1, true);
        std::string url;
        int foreign = 0, level = 0, match = 0;
        job.NextToVisit(url, foreign, level, match);
        job.AddVisited(url, Engine::FetchStatus::Started, 0, 0);
        job.UpdateVisited(url, Engine::FetchStatus::Done, 12, 1234567, 3, foreign, level, match);
        job.AddVisited("http://start.example/b", Engine::FetchStatus::Started, 0, 0);
        job.UpdateVisited("http://start.example/b", Engine::FetchStatus::Failed, 0, 0, 9, 0, 2, 0);
        job.AddEmail("b@example.com");
        job.AddEmail("jos\xE9@example.com");
        job.AddEmail(std::string(38, 'a') + "@example.com");  // fills the field
        Engine::TdmDbfInspector(job).visitar().close();
        Engine::TdmDbfInspector(job).visitadas().close();
        Engine::TdmDbfInspector(job).emails().close();
        const std::filesystem::path dir(argv[1]);
        std::filesystem::copy_file(dir / "emails.dbf", dir / "export.dbf");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_job_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
