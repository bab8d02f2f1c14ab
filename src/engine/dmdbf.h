#pragma once
// TdmDbf: the three tables of one crawl job and the counters shown in the status bar.
// The frontier ("visitar.dbf") is a first-in, first-out queue in physical record order;
// a handed-out URL is only marked deleted, and the taken count says where the front is.
// The visited table ("visitadas.dbf") holds each fetched URL with its fetch status; the
// e-mail table ("emails.dbf") the collected addresses. The main loop, the fetch slots,
// the script host and the automation object reach the tables only through this class.
//
// Contract
// - One TdmDbf per open job. The work directory is given by the caller (setWorkDir)
//   before OpenTables; creating and removing it is the job files' business.
// - The settings and hooks passed in must outlive this object. Hooks default to "no
//   script running".
// - Table failures (a file that cannot be created, opened or written) throw
//   Store::DbfError with the text to show; nothing here catches them.
// - The destructor closes the tables without packing and swallows errors; call
//   CloseTables() to pack and to see errors.
// - URLs are stored in two 100-character halves and addresses in a 50-character field.
//   What does not fit is never stored cut (that would be an address or a URL that no
//   page names): AddToVisit and AddEmail leave it out and count it. Lookups follow the
//   prefix rule of Store::TTzDbf::Find.

#include <functional>
#include <string>
#include <vector>

#include "engine/frontiersettings.h"
#include "engine/runstatus.h"
#include "engine/scripthooks.h"
#include "store/tzdbf.h"
#include "text/sequencialstringlist.h"

namespace Engine {

// One frontier entry as NextToVisit hands it out.
struct UrlEntry {
    std::string url;       // up to 200 characters
    int foreignLevel = 0;  // times the link path left the start site
    int level = 0;         // link depth; 1 for the start URL
    int matchLevel = 0;    // consecutive pages on the path that failed the expression
};

// One record of the visited table.
struct VisitedRecord {
    std::string url;                            // both halves joined
    FetchStatus status = FetchStatus::Started;  // fetch status
    int size = 0;                               // content length announced
    int qte = 0;                                // addresses the page added
    int tempo = 0;                              // seconds the fetch took
    int foreignLevel = 0;                       // levels of the entry
    int level = 0;
    int matchLevel = 0;
};

class TdmDbf {
public:
    static constexpr size_t kMaxEntry = 200;  // characters of a frontier or visited URL
    static constexpr size_t kMaxEmail = 50;   // characters of a stored address

    explicit TdmDbf(const FrontierSettings& settings, ScriptHooks& hooks = noScript());
    ~TdmDbf();
    TdmDbf(const TdmDbf&) = delete;
    TdmDbf& operator=(const TdmDbf&) = delete;

    void setWorkDir(const std::string& dir) { m_workDir = dir; }
    const std::string& workDir() const { return m_workDir; }

    // Opens (creating when missing) the three tables in the work directory; the e-mail
    // and visited tables in order 1, the frontier in order 0; taken count := 0.
    void OpenTables();
    // Packs the frontier and the visited table, then closes all three. All three are
    // closed even when a pack fails; the first error is then thrown.
    void CloseTables();
    bool tablesOpen() const;

    // Queues a URL at the end of the frontier; pending count + 1. A URL longer than
    // kMaxEntry is not queued but counted in skippedLinks(); false then.
    bool AddToVisit(const std::string& url, int foreignLvl, int level, int matchLevel, bool append);
    // Queues each "URL CR foreign level" line that is not queued yet and that the
    // AddUrlQuery hook accepts; lines without CR are skipped.
    void AddLinks(Text::TSequencialStringList& links, int level, int matchLevel);
    // Hands out the next frontier entry and marks it deleted. Returns false (and sets the
    // pending count to 0) when the frontier holds nothing more.
    bool NextToVisit(std::string& url, int& foreignLvl, int& level, int& matchLevel);
    bool NextToVisit(UrlEntry& entry);

    // Whether the frontier holds the URL (handed-out entries count until the pack).
    bool IsQueued(const std::string& url);
    // Whether the visited table holds the URL; if so, the table is left on its record.
    bool IsVisited(const std::string& url);
    // Records a URL whose fetch starts. The levels are stored at once too, so an entry
    // requeued while still in flight (stop, autosave) comes back with its own levels.
    void AddVisited(const std::string& url, FetchStatus status, int tempo, int qte,
                    int foreignLvl = 0, int level = 0, int matchLevel = 0);
    // Updates the record of a visited URL; does nothing for an unknown URL.
    void UpdateVisited(const std::string& url, FetchStatus status, int qte, int size, int tempo,
                       int foreignLvl, int level, int matchLevel);
    // Moves unfinished (status 0) and, when so configured, failed (status 2) visited
    // URLs back to the end of the frontier, in URL order.
    void RequeueUnfinished();
    // Moves only the unfinished (status 0) ones back: a finished search's failures stay.
    void RequeueAborted();
    // Every record of the visited table in physical order; opens the tables for the
    // call when they are closed.
    void forEachVisited(const std::function<void(const VisitedRecord&)>& visit);

    // Stores a new address (after the AddMailQuery hook); true when it was stored. One
    // longer than kMaxEmail is not stored but counted in skippedEmails().
    bool AddEmail(const std::string& email);
    // Whether the e-mail table holds the address (prefix rule, over 50 characters).
    bool HasEmail(const std::string& email);
    // The last 100 addresses of the e-mail table, the last one at the end. Opens the
    // table for the call when it is closed.
    void FillEmailList(std::vector<std::string>& list);
    // Every stored address in physical order; opens the tables for the call when closed.
    void forEachEmail(const std::function<void(const std::string&)>& visit);

    int takenCount() const { return m_takenCount; }
    int pendingCount() const { return m_pendingCount; }
    int visitedCount() const { return m_visitedCount; }
    int emailCount() const { return m_emailCount; }
    const std::string& lastEmail() const { return m_lastEmail; }
    int skippedLinks() const { return m_skippedLinks; }
    int skippedEmails() const { return m_skippedEmails; }
    void resetCounters();
    // A restored job: the counters from the tables' records and the last address.
    void restoreCounters();

private:
    friend class TdmDbfInspector;  // tests look at the raw tables
    template <typename Visit>
    void withTablesOpen(Visit&& visit);
    void requeue(bool includeFailed);
    bool lookUp(Store::TTzDbf& table, const std::string& url);
    void writeUrl(Store::TTzDbf& table, const std::string& url);
    std::string readUrl(const Store::TTzDbf& table) const;
    void requeueCurrent();
    void writeFetchFields(FetchStatus status, int qte, int tempo, int foreignLvl, int level,
                          int matchLevel);

    const FrontierSettings& m_settings;  // ReloadFailedURLs
    ScriptHooks& m_hooks;                // AddUrlQuery, AddMailQuery
    Store::TTzDbf m_emails;              // "emails.dbf"
    Store::TTzDbf m_visitar;             // "visitar.dbf", the frontier
    Store::TTzDbf m_visitadas;           // "visitadas.dbf"
    int m_takenCount = 0;                // frontier records handed out since opening
    std::string m_workDir;               // where the tables live
    int m_pendingCount = 0;              // frontier records not yet handed out
    int m_visitedCount = 0;              // records in the visited table
    int m_emailCount = 0;                // addresses stored
    std::string m_lastEmail;             // the last address stored
    int m_skippedLinks = 0;              // URLs too long to queue
    int m_skippedEmails = 0;             // addresses too long to store
};

}  // namespace Engine
