/*
 * Keeps a search's three tables in the job's work directory: found addresses (emails), the
 * frontier of URLs still to fetch (visitar) and the fetched pages (visitadas), with running
 * counters so the owner can show figures without counting records. A URL is split over two
 * 100-character fields, url and url2, and each URL table has an index on url (order 1) and on url2
 * then url (order 2). OpenTables must come before any table call; the frontier is then walked in
 * record order by NextToVisit, which marks each record it hands out as deleted. Interrupted
 * fetches go back to the frontier through requeue, and CloseTables packs the deleted records away.
 */
#include "engine/dmdbf.h"

#include <algorithm>

#include "engine/linkline.h"
#include "store/dbferror.h"
#include "store/dbffieldcodec.h"

namespace Engine {

namespace {

// A URL longer than 200 characters cannot be stored in the two fields; AddToVisit refuses URLs
// over kMaxEntry rather than keep a cut copy.
constexpr size_t kHalf = 100;        // characters per URL field
// FillEmailList stops after this many addresses, taken from the end of the table.
constexpr size_t kListLength = 100;  // addresses FillEmailList shows

Store::DbfDeclaration emailsTable() {
    Store::DbfDeclaration d;
    d.DbfFields = {"email,C,50,0", "status,C,2,0"};
    d.IndexList = {"1,emails.ntx,email"};
    return d;
}

std::vector<std::string> urlFields(bool withMemo) {
    // Visited records carry one more field than frontier records, the memo "text"; all other
    // fields match, so requeueCurrent can copy a record's levels across.
    std::vector<std::string> fields = {"url,C,100,0",      "url2,C,100,0", "status,C,1,0",
                                       "size,N,7,0",       "qte,N,6,0",    "tempo,N,6,0",
                                       "foreignlvl,N,6,0", "level,N,6,0",  "matchlevel,N,6,0"};
    if (withMemo)
        fields.push_back("text,M,10,0");
    return fields;
}

Store::DbfDeclaration visitarTable() {
    Store::DbfDeclaration d;
    d.DbfFields = urlFields(false);
    d.IndexList = {"1,visitar.ndx,url", "2,visitar2.ndx,url2,url"};
    return d;
}

Store::DbfDeclaration visitadasTable() {
    Store::DbfDeclaration d;
    d.DbfFields = urlFields(true);
    d.IndexList = {"1,visitadas.ntx,url", "2,visitadas2.ntx,url2,url"};
    // Without this a requeued record, already marked deleted, could still be found by IsVisited or
    // walked by requeue until the next pack.
    d.HideDeletedRecs = true;  // requeued records vanish from lookups at once
    return d;
}

// Trailing blanks are dropped before lookups, so the keys built here match field text that was
// padded.
std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string firstHalf(const std::string& url) {
    return withoutTrailingBlanks(url.substr(0, kHalf));
}

std::string secondHalf(const std::string& url) {
    // Example: for a 150-character URL, firstHalf is characters 0 to 99 and secondHalf is
    // characters 100 to 149; for a URL of 100 characters or fewer secondHalf is empty.
    return url.size() > kHalf ? withoutTrailingBlanks(url.substr(kHalf, kHalf)) : std::string();
}

// Runs `step` and keeps the first failure's text instead of stopping.
template <typename Step>
void collectError(std::string& error, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (error.empty())
            error = e.what();
    }
}

}  // namespace

TdmDbf::TdmDbf(const FrontierSettings& settings, ScriptHooks& hooks)
    : m_settings(settings),
      m_hooks(hooks),
      m_emails(emailsTable()),
      m_visitar(visitarTable()),
      m_visitadas(visitadasTable()) {}

// Closes without packing, so records marked deleted stay in the files; close errors are dropped
// because a destructor must not throw.
TdmDbf::~TdmDbf() {
    for (Store::TTzDbf* t : {&m_emails, &m_visitar, &m_visitadas}) {
        try {
            t->close();
        } catch (const std::exception&) {
            // nothing to report to from a destructor; no record is lost by closing
        }
    }
}

void TdmDbf::resetCounters() {
    m_takenCount = m_pendingCount = m_visitedCount = m_emailCount = 0;
    m_lastEmail.clear();
}

bool TdmDbf::tablesOpen() const {
    return m_emails.active() && m_visitar.active() && m_visitadas.active();
}

// Order 0 on visitar lets NextToVisit walk by record number; order 1 on emails serves HasEmail.
// Resetting m_takenCount starts the walk at record 1 again, after the pack at the last close
// removed the taken records.
void TdmDbf::OpenTables() {
    m_emails.declaration().DbfFileName = m_workDir + "/emails.dbf";
    m_visitar.declaration().DbfFileName = m_workDir + "/visitar.dbf";
    m_visitadas.declaration().DbfFileName = m_workDir + "/visitadas.dbf";
    m_emails.open();
    m_emails.SetOrderTo(1);
    m_visitar.open();
    m_visitar.SetOrderTo(0);
    m_visitadas.open();
    m_visitadas.SetOrderTo(1);
    m_takenCount = 0;
}

// Each step runs even when an earlier one failed, so every table ends closed; only the first
// error's text is thrown, after all three closes.
void TdmDbf::CloseTables() {
    std::string error;
    if (m_visitar.active())
        collectError(error, [this] { m_visitar.Pack(); });
    if (m_visitadas.active())
        collectError(error, [this] { m_visitadas.Pack(); });
    for (Store::TTzDbf* t : {&m_emails, &m_visitar, &m_visitadas})
        collectError(error, [t] { t->close(); });
    if (!error.empty())
        throw Store::DbfError(error);
}

void TdmDbf::writeUrl(Store::TTzDbf& table, const std::string& url) {
    table.setFieldAsString("url", url.substr(0, kHalf));
    table.setFieldAsString("url2", url.size() > kHalf ? url.substr(kHalf, kHalf) : "");
}

std::string TdmDbf::readUrl(const Store::TTzDbf& table) const {
    return table.fieldAsString("url") + table.fieldAsString("url2");
}

// Too long a URL only counts as skipped and returns false. With append the cursor moves to the
// last record first so the insert lands at the end; requeueCurrent passes false.
bool TdmDbf::AddToVisit(const std::string& url, int foreignLvl, int level, int matchLevel,
                        bool append) {
    if (url.size() > kMaxEntry) {
        ++m_skippedLinks;
        return false;
    }
    if (append)
        m_visitar.last();
    m_visitar.insert();
    writeUrl(m_visitar, url);
    m_visitar.setFieldAsInteger("foreignlvl", foreignLvl);
    m_visitar.setFieldAsInteger("level", level);
    m_visitar.setFieldAsInteger("matchlevel", matchLevel);
    m_visitar.post();
    ++m_pendingCount;
    return true;
}

// Lines that do not parse or whose URL is already in the frontier are skipped. A running script
// may change the link's levels or veto it through add before it is queued.
void TdmDbf::AddLinks(Text::TSequencialStringList& links, int level, int matchLevel) {
    links.Reset();
    while (!links.Eof()) {
        std::string url;
        int foreignLvl = 0;
        if (!parseLinkLine(links.Next(), url, foreignLvl) || IsQueued(url))
            continue;
        int linkLevel = level;
        int linkMatch = matchLevel;
        bool add = true;
        if (m_hooks.running())
            m_hooks.AddUrlQuery(url, foreignLvl, linkLevel, linkMatch, add);
        if (add)
            AddToVisit(url, foreignLvl, linkLevel, linkMatch, true);
    }
}

bool TdmDbf::NextToVisit(std::string& url, int& foreignLvl, int& level, int& matchLevel) {
    // The loop resumes where the previous call stopped: with three records and m_takenCount 1 it
    // positions on record 2 (record numbers start at 1). A taken record is marked deleted, not
    // removed, so record numbers stay stable until the pack.
    const auto count = static_cast<int64_t>(m_visitar.recordCount());
    // Records already marked deleted can only be left over from a pack that failed;
    // they were handed out before and are skipped.
    for (; m_takenCount < count; ++m_takenCount) {
        m_visitar.setRecNo(static_cast<uint32_t>(m_takenCount + 1));
        if (m_visitar.Deleted())
            continue;
        url = readUrl(m_visitar);
        foreignLvl = static_cast<int>(m_visitar.fieldAsInteger("foreignlvl"));
        level = static_cast<int>(m_visitar.fieldAsInteger("level"));
        matchLevel = static_cast<int>(m_visitar.fieldAsInteger("matchlevel"));
        // Clamped at zero, since the counter may be lower than the records left in the table.
        m_pendingCount = std::max(0, m_pendingCount - 1);
        ++m_takenCount;
        m_visitar.DeleteRec();
        return true;
    }
    m_pendingCount = 0;  // nothing left, whatever the counter said
    return false;
}

bool TdmDbf::NextToVisit(UrlEntry& entry) {
    return NextToVisit(entry.url, entry.foreignLevel, entry.level, entry.matchLevel);
}

// A URL is known when its first half is a key prefix of order 1 (short URLs), or, for a
// longer URL, when the first url2 key that begins with its second half equals it and a
// record not marked deleted has both halves. Records with equal url2 are grouped by url in
// order 2, so that last test does not walk every record sharing the second half.
bool TdmDbf::lookUp(Store::TTzDbf& table, const std::string& url) {
    const std::string first = firstHalf(url);
    const std::string second = secondHalf(url);
    if (second.empty()) {
        table.SetOrderTo(1);
        return table.Find(first);
    }
    table.SetOrderTo(2);
    // Find may stop on a url2 key that only begins with the searched half, so the field is
    // compared in full.
    if (!table.Find(second) || table.fieldAsString("url2") != second)
        return false;
    return table.FindKeyPair(second, first);
}

bool TdmDbf::IsQueued(const std::string& url) {
    const bool found = lookUp(m_visitar, url);
    // Order 0 is restored because NextToVisit relies on record-number order in the frontier.
    m_visitar.SetOrderTo(0);
    return found;
}

bool TdmDbf::IsVisited(const std::string& url) {
    const bool found = lookUp(m_visitadas, url);
    // Order 1 is restored as OpenTables left it.
    m_visitadas.SetOrderTo(1);
    return found;
}

void TdmDbf::AddVisited(const std::string& url, FetchStatus status, int tempo, int qte,
                        int foreignLvl, int level, int matchLevel) {
    m_visitadas.insert();
    writeUrl(m_visitadas, url);
    writeFetchFields(status, qte, tempo, foreignLvl, level, matchLevel);
    m_visitadas.post();
    ++m_visitedCount;
}

void TdmDbf::UpdateVisited(const std::string& url, FetchStatus status, int qte, int size, int tempo,
                           int foreignLvl, int level, int matchLevel) {
    // IsVisited also positions the cursor on the record that edit then changes; an unknown URL is
    // ignored without error.
    if (!IsVisited(url))
        return;
    m_visitadas.edit();
    m_visitadas.setFieldAsInteger("size", size);
    writeFetchFields(status, qte, tempo, foreignLvl, level, matchLevel);
    m_visitadas.post();
}

// The fields a fetch sets in its visited record, at its start and at its end.
void TdmDbf::writeFetchFields(FetchStatus status, int qte, int tempo, int foreignLvl, int level,
                              int matchLevel) {
    m_visitadas.setFieldAsInteger("status", static_cast<int>(status));
    m_visitadas.setFieldAsInteger("qte", qte);
    m_visitadas.setFieldAsInteger("tempo", tempo);
    m_visitadas.setFieldAsInteger("foreignlvl", foreignLvl);
    m_visitadas.setFieldAsInteger("level", level);
    m_visitadas.setFieldAsInteger("matchlevel", matchLevel);
}

// Works on the visited record under the cursor; it is marked deleted after its copy is queued and
// the cursor moves on, so the caller's loop advances without calling next itself.
void TdmDbf::requeueCurrent() {
    const int level = static_cast<int>(m_visitadas.fieldAsInteger("level"));
    const int matchLevel = static_cast<int>(m_visitadas.fieldAsInteger("matchlevel"));
    const int foreignLvl = static_cast<int>(m_visitadas.fieldAsInteger("foreignlvl"));
    AddToVisit(readUrl(m_visitadas), foreignLvl, level, matchLevel, false);
    m_visitadas.DeleteRec();
    m_visitadas.next();
    --m_visitedCount;
}

void TdmDbf::RequeueUnfinished() {
    requeue(m_settings.ReloadFailedURLs());
}

void TdmDbf::RequeueAborted() {
    requeue(false);
}

// Status Started marks a fetch that never finished; Failed records are moved too only when
// includeFailed. RequeueUnfinished takes that from the ReloadFailedURLs setting, RequeueAborted
// never moves failed pages.
void TdmDbf::requeue(bool includeFailed) {
    m_visitar.first();
    m_visitadas.SetOrderTo(1);
    m_visitadas.first();
    while (!m_visitadas.eof()) {
        const auto status = static_cast<FetchStatus>(m_visitadas.fieldAsInteger("status"));
        if (status == FetchStatus::Started || (status == FetchStatus::Failed && includeFailed))
            requeueCurrent();
        else
            m_visitadas.next();
    }
}

// Leaves the tables as it found them: opened and closed around visit only when they were closed,
// also when visit throws, whose exception is then rethrown.
template <typename Visit>
void TdmDbf::withTablesOpen(Visit&& visit) {
    const bool wasOpen = tablesOpen();
    if (!wasOpen)
        OpenTables();
    try {
        visit();
    } catch (...) {
        if (!wasOpen)
            CloseTables();
        throw;
    }
    if (!wasOpen)
        CloseTables();
}

// Walks in record order (order 0), the order pages were recorded, and puts the caller's order back
// afterwards; one VisitedRecord is reused for every call of visit.
void TdmDbf::forEachVisited(const std::function<void(const VisitedRecord&)>& visit) {
    withTablesOpen([&] {
        const int order = m_visitadas.order();
        m_visitadas.SetOrderTo(0);
        VisitedRecord r;
        for (m_visitadas.first(); !m_visitadas.eof(); m_visitadas.next()) {
            r.url = readUrl(m_visitadas);
            r.status = static_cast<FetchStatus>(m_visitadas.fieldAsInteger("status"));
            r.size = static_cast<int>(m_visitadas.fieldAsInteger("size"));
            r.qte = static_cast<int>(m_visitadas.fieldAsInteger("qte"));
            r.tempo = static_cast<int>(m_visitadas.fieldAsInteger("tempo"));
            r.foreignLevel = static_cast<int>(m_visitadas.fieldAsInteger("foreignlvl"));
            r.level = static_cast<int>(m_visitadas.fieldAsInteger("level"));
            r.matchLevel = static_cast<int>(m_visitadas.fieldAsInteger("matchlevel"));
            visit(r);
        }
        m_visitadas.SetOrderTo(order);
    });
}

void TdmDbf::forEachEmail(const std::function<void(const std::string&)>& visit) {
    withTablesOpen([&] {
        const int order = m_emails.order();
        m_emails.SetOrderTo(0);
        for (m_emails.first(); !m_emails.eof(); m_emails.next())
            visit(m_emails.fieldAsString("email"));
        m_emails.SetOrderTo(order);
    });
}

// Counters are rebuilt from record counts, as after opening a job whose counters this process
// never kept. On an empty emails table recNo is 0 and m_lastEmail stays empty.
void TdmDbf::restoreCounters() {
    withTablesOpen([this] {
        resetCounters();
        m_pendingCount = static_cast<int>(m_visitar.recordCount());
        m_visitedCount = static_cast<int>(m_visitadas.recordCount());
        m_emailCount = static_cast<int>(m_emails.recordCount());
        m_emails.SetOrderTo(1);
        m_emails.last();
        if (m_emails.recNo() != 0)
            m_lastEmail = m_emails.fieldAsString("email");
    });
}

bool TdmDbf::HasEmail(const std::string& email) {
    m_emails.SetOrderTo(1);
    return m_emails.Find(email);
}

// A running script may rewrite the address or refuse it; the length limit and the duplicate check
// apply to the rewritten text. Only a new address raises the count and becomes m_lastEmail.
bool TdmDbf::AddEmail(const std::string& email) {
    std::string mail = email;
    bool add = true;
    if (m_hooks.running())
        m_hooks.AddMailQuery(mail, add);
    if (!add)
        return false;
    if (mail.size() > kMaxEmail) {
        ++m_skippedEmails;
        return false;
    }
    if (HasEmail(mail))
        return false;
    // Moving to the last record first makes insert append.
    m_emails.last();
    m_emails.insert();
    m_emails.setFieldAsString("email", mail);
    m_emails.post();
    ++m_emailCount;
    m_lastEmail = mail;
    return true;
}

// Opens only the emails table when it is closed, so it can be called between runs. It reads
// backwards from the last record, at most 100 addresses, then reverses them so the list keeps the
// table's order.
void TdmDbf::FillEmailList(std::vector<std::string>& list) {
    const bool wasOpen = m_emails.active();
    if (!wasOpen) {
        m_emails.declaration().DbfFileName = m_workDir + "/emails.dbf";
        m_emails.open();
    }
    list.clear();
    std::string error;
    collectError(error, [&] {
        m_emails.last();
        // recNo 0 means an empty table; bof ends the walk once prior has passed the first record.
        while (list.size() < kListLength && m_emails.recNo() != 0 && !m_emails.bof()) {
            list.push_back(m_emails.fieldAsString("email"));
            m_emails.prior();
        }
        std::reverse(list.begin(), list.end());
    });
    // The close runs even after a read error, and the first error found is thrown last.
    if (!wasOpen)
        collectError(error, [this] { m_emails.close(); });
    if (!error.empty())
        throw Store::DbfError(error);
}

}  // namespace Engine
