#include "engine/htmlurl.h"

#include <QBuffer>
#include <algorithm>

#include "engine/dmdbf.h"
#include "engine/runstatus.h"
#include "engine/slothost.h"
#include "net/httpcli.h"
#include "store/treg.h"
#include "text/wildmatcher.h"

namespace Engine {

namespace {

// The widths of the visited table's numeric fields.
constexpr std::int64_t kMaxSize = 9'999'999;  // size, 7 digits
constexpr std::int64_t kMaxCount = 999'999;   // qte and tempo, 6 digits

int clampField(std::int64_t value, std::int64_t max) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, max));
}

}  // namespace

THTMLUrl::THTMLUrl(SlotHost& host) : m_host(host) {}

THTMLUrl::~THTMLUrl() = default;

// A time-out under a minute (a hand-edited store) would fail every page before its server
// could answer; the options dialog offers one minute at the least.
std::int64_t THTMLUrl::timeoutMs() {
    return std::int64_t{std::max(1, m_host.reg().riTimeOut.asInteger())} * 60 * 1000;
}

void THTMLUrl::Start(const std::string& entry, int foreignLevel, int level, int matchLevel) {
    m_busy = true;
    m_row = -1;  // a failure before AddRow must not touch the previous page's row
    m_succeeded = false;
    m_emailCount = 0;
    m_abortedByRun = false;
    m_timedOut = false;
    m_requestError = 0;
    m_tooLarge = false;
    m_receivedBytes = 0;
    m_entry = entry;
    const size_t bar = entry.find('|');
    m_requestUrl = entry.substr(0, bar);
    m_foreignLevel = foreignLevel;
    m_level = level;
    m_matchLevel = matchLevel;
    m_host.slotStarted();
    m_pageText.clear();
    m_page.clear();
    m_elapsed = m_host.clock().now();
    try {
        Prepare();
    } catch (const std::exception& e) {
        m_host.tableFailed(e.what());
        Finish(false);
        return;
    }
    m_deadline = m_elapsed + timeoutMs();
    const std::string postData = bar == std::string::npos ? std::string() : entry.substr(bar + 1);
    try {
        if (postData.empty()) {
            m_http->GetAsync();
        } else {
            m_sendStream->setData(postData.data(), static_cast<qsizetype>(postData.size()));
            m_sendStream->open(QIODevice::ReadOnly);
            m_http->SendStream = m_sendStream.get();
            m_http->PostAsync();
        }
    } catch (...) {
        // A request that could not even start; a started one reports its own end.
        if (m_http->State() != Net::httpReady)
            m_http->Abort();
        else
            Finish(false);
    }
}

void THTMLUrl::Prepare() {
    m_links.Clear();
    m_emails.Clear();
    m_received.clear();
    m_sendStream = std::make_unique<QBuffer>();
    m_http = std::make_unique<Net::THttpCli>();
    Store::TReg& reg = m_host.reg();
    if (reg.riUseProxy.asBoolean()) {
        m_http->Proxy = reg.riProxyServerName.Text();
        m_http->ProxyPort = reg.riProxyPort.Text();
        m_http->ProxyUsername = reg.riProxyUsername.Text();
        m_http->ProxyPassword = reg.riProxyPassword.Text();
    }
    // The body is collected here rather than through a stream: one copy fewer per page.
    m_http->OnDocData = [this](const char* data, int length) { DocData(data, length); };
    m_http->OnRequestDone = [this](Net::THttpRequest, std::uint16_t error) { RequestDone(error); };
    m_http->URL = m_requestUrl;
    AddRow();
}

void THTMLUrl::AddRow() {
    m_row = m_host.owner().addRow(m_entry, m_level, m_matchLevel);
    m_host.jobTables().AddVisited(m_entry, FetchStatus::Started, 0, 0, m_foreignLevel, m_level,
                                  m_matchLevel);
}

void THTMLUrl::DocData(const char* data, int length) {
    if (m_tooLarge || length <= 0)
        return;
    m_deadline = m_host.clock().now() + timeoutMs();
    if (m_receivedBytes + length > kMaxDocument) {
        m_tooLarge = true;
        m_http->Abort();
        return;
    }
    m_received.append(data, static_cast<size_t>(length));
    m_receivedBytes += length;
    m_host.dataArrived();
    const std::int64_t announced = m_http->ContentLength();
    const int percent = announced > 0 ? static_cast<int>(m_receivedBytes * 100 / announced) : 0;
    m_host.owner().showRowProgress(m_row, m_receivedBytes, percent);
}

void THTMLUrl::RequestDone(std::uint16_t error) {
    m_requestError = error;
    const bool ok = error == 0 && m_http->StatusCode() <= 400 && m_receivedBytes > 0 && !m_tooLarge;
    Finish(ok);
}

void THTMLUrl::CheckTimeout() {
    if (!m_busy || m_host.clock().now() < m_deadline)
        return;
    m_timedOut = true;
    if (m_http && m_http->State() != Net::httpReady)
        m_http->Abort();
    else
        Finish(false);
}

void THTMLUrl::AbortFetch() {
    if (!m_busy)
        return;
    m_abortedByRun = true;
    if (m_http)
        m_http->Abort();
}

void THTMLUrl::Finish(bool succeeded) {
    m_succeeded = succeeded;
    m_elapsed = (m_host.clock().now() - m_elapsed) / 1000;
    if (m_succeeded) {
        try {
            ReadPage();
            AnalysePage();
            ProcessPage();
        } catch (const Text::EWildCard& e) {
            m_host.patternFailed(e.what());  // the page keeps what was stored before
        } catch (const ScriptError& e) {
            m_host.scriptFailed(e.what());  // likewise
        } catch (const std::exception& e) {
            m_host.tableFailed(e.what());
        }
    }
    Release();
}

void THTMLUrl::Release() {
    try {
        CompleteRow();
    } catch (const std::exception& e) {
        m_host.tableFailed(e.what());
    }
    m_http.reset();
    m_sendStream.reset();
    m_links.Clear();
    m_emails.Clear();
    // A page may have been large; do not keep its memory for the whole run.
    std::string().swap(m_page);
    std::string().swap(m_received);
    std::string().swap(m_pageText);
    m_busy = false;
    m_host.slotReleased();
}

// Gives up on a fetch whose client never reported its end: the client is dropped
// without another call, and the URL stays at status 0 to be requeued.
void THTMLUrl::ForceRelease() {
    if (!m_busy)
        return;
    m_abortedByRun = true;
    if (m_http) {
        m_http->OnDocData = nullptr;
        m_http->OnRequestDone = nullptr;
    }
    Finish(false);
}

void THTMLUrl::CompleteRow() {
    CrawlOwner& owner = m_host.owner();
    if (m_host.unfinished()) {
        // Left at status 0: the URL goes back to the frontier.
        owner.markRowUnfinished(m_row);
        return;
    }
    if (m_host.autosaving()) {
        owner.deleteRow(m_row);
        return;
    }
    if (m_abortedByRun) {
        owner.markRowUnfinished(m_row);  // the e-mail limit: requeued like a stop
        return;
    }
    const FetchStatus status = !m_succeeded       ? FetchStatus::Failed
                               : m_matchLevel > 0 ? FetchStatus::Unmatched
                                                  : FetchStatus::Done;
    const std::int64_t announced = m_http ? m_http->ContentLength() : 0;
    m_host.jobTables().UpdateVisited(
        m_entry, status, clampField(m_emailCount, kMaxCount), clampField(announced, kMaxSize),
        clampField(m_elapsed, kMaxCount), m_foreignLevel, m_level, m_matchLevel);
    owner.completeRow(m_row,
                      RowOutcome{status, static_cast<int>(m_elapsed), m_emailCount, m_receivedBytes,
                                 status == FetchStatus::Failed ? failureText() : ""});
}

// Why the fetch failed, in words a user can act on.
std::string THTMLUrl::failureText() const {
    if (m_tooLarge)
        return "Document larger than " + std::to_string(kMaxDocument / (1024 * 1024)) + " MB";
    if (m_timedOut)
        return "No answer within the time-out";
    if (!m_http)
        return "The request could not be made";
    // A request that failed below HTTP (name lookup, connection) carries the socket's
    // reason; its status code is the client's stand-in, not the server's.
    if (!m_http->Answered() || m_requestError != 0)
        return m_http->ReasonPhrase().empty() ? "Error " + std::to_string(m_requestError)
                                              : m_http->ReasonPhrase();
    std::string text = std::to_string(m_http->StatusCode());
    if (!m_http->ReasonPhrase().empty())
        text += " " + m_http->ReasonPhrase();
    if (m_http->StatusCode() > 0 && m_http->StatusCode() < 400 && m_receivedBytes == 0)
        text += " (empty document)";
    return text;
}

}  // namespace Engine
