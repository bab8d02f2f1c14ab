#pragma once
// THTMLUrl: a fetch slot. It downloads one frontier entry at a time with its own HTTP
// client and, when the download succeeds, scans the page, stores its new addresses and
// queues its admitted links. The crawl run owns a pool of them for one run and hands an
// idle one each entry it takes from the frontier; everything after Start happens in the
// client's notifications, on the event-loop thread.
//
// Contract
// - Start only an idle slot. Every Start ends in exactly one Finish and one Release,
//   which frees the client and gives the slot back (Busy() false again).
// - An entry "URL|data" is posted with data as its body; the row and the visited table
//   keep the whole entry.
// - Nothing escapes into the event loop: network failures, a document over
//   kMaxDocument bytes and a page the scan cannot finish all end as outcomes. Table
//   errors go to SlotHost::tableFailed, script errors to SlotHost::scriptFailed.
// - Destroy only an idle slot (ForceRelease makes a stuck one idle).

#include <cstdint>
#include <memory>
#include <string>

#include "text/sequencialstringlist.h"

class QBuffer;

namespace Net {
class THttpCli;
}

namespace Engine {

class SlotHost;

class THTMLUrl {
public:
    // A document larger than this fails the fetch: a server that streams without end
    // must not exhaust memory.
    static constexpr std::int64_t kMaxDocument = 32 * 1024 * 1024;

    explicit THTMLUrl(SlotHost& host);
    ~THTMLUrl();
    THTMLUrl(const THTMLUrl&) = delete;
    THTMLUrl& operator=(const THTMLUrl&) = delete;

    void Start(const std::string& entry, int foreignLevel, int level, int matchLevel);
    // Ends the fetch as failed when no data came for TimeOut minutes.
    void CheckTimeout();
    // The run aborts the fetch (stop, autosave, end): the URL is not recorded as failed
    // but left for requeueing.
    void AbortFetch();

    // Ends a fetch whose client did not report after repeated aborts, without touching
    // the client again; the slot is idle afterwards and may be destroyed.
    void ForceRelease();

    bool Busy() const { return m_busy; }
    std::int64_t Deadline() const { return m_deadline; }

private:
    void Prepare();
    void AddRow();
    void DocData(const char* data, int length);
    void RequestDone(std::uint16_t error);
    void Finish(bool succeeded);
    void ReadPage();
    void AnalysePage();
    void ProcessPage();
    void storePageEmails();
    void CompleteRow();
    std::string failureText() const;
    void Release();
    std::int64_t timeoutMs();

    SlotHost& m_host;                       // the run this slot works for
    std::int64_t m_deadline = 0;            // Deadline: inactivity time-out moment
    std::string m_entry;                    // Entry: as handed out, "|data" included
    std::string m_pageText;                 // PageText: plain text, for the expression
    std::string m_requestUrl;               // RequestUrl: Entry up to its first "|"
    int m_row = -1;                         // Row: the owner's row handle
    std::int64_t m_elapsed = 0;             // Elapsed: start tick, then whole seconds
    int m_emailCount = 0;                   // EmailCount: addresses this page added
    int m_level = 0;                        // Level: link depth of the entry
    int m_matchLevel = 0;                   // MatchLevel: updated by the expression test
    std::string m_page;                     // Page: the downloaded document
    std::string m_received;                 // ReceiveStream: bytes received so far
    Text::TSequencialStringList m_links;    // Links: admitted, "URL CR foreign level"
    Text::TSequencialStringList m_emails;   // Emails: address candidates of the page
    int m_foreignLevel = 0;                 // ForeignLevel of the entry
    bool m_busy = false;                    // Busy: a fetch is in progress
    bool m_succeeded = false;               // Succeeded: outcome of the last fetch
    bool m_abortedByRun = false;            // AbortFetch ended this fetch
    bool m_tooLarge = false;                // the document passed kMaxDocument
    bool m_timedOut = false;                // CheckTimeout ended this fetch
    std::uint16_t m_requestError = 0;       // the client's error code at the end
    std::int64_t m_receivedBytes = 0;       // size of the document received
    std::unique_ptr<QBuffer> m_sendStream;  // SendStream: the data to post
    std::unique_ptr<Net::THttpCli> m_http;  // Http: the client of the current fetch
};

}  // namespace Engine
