#pragma once
// CrawlOwner: everything a running search shows to or asks of whoever drives it: the
// main window, or ornitrax-cli. The engine never touches widgets or the terminal; it calls
// these, always on the one thread, from inside its loop. Every member but the message
// boxes has a do-nothing default, so a test owner overrides only what it looks at.
//
// Contract
// - No callback throws: the engine calls them from inside fetch notifications and its
//   own wind-down, where an exception would leave a fetch half-recorded. An owner that
//   can fail (a closed terminal) records the failure and acts on it later, e.g. by
//   calling CrawlRun::StopSearch.
// - What is shown is the owner's business: the engine reports every row and every
//   address; display settings (ShowVisitedUrls, ShowEmailList) are read by the owner.

#include <cstdint>
#include <string>

#include "engine/runstatus.h"

namespace Engine {

// The message boxes' kinds: caption "Information", "Error" or "Warning".
enum class MessageKind {
    Information,
    Error,
    Warning,
};

// The final figures of one fetch, shown in its row of the visited-pages list.
struct RowOutcome {
    FetchStatus status = FetchStatus::Started;  // Done, Failed or Unmatched
    int seconds = 0;                            // Time column
    int emails = 0;                             // E-Mails column: addresses this page added
    std::int64_t bytes = 0;                     // Bytes column: size received
    // Why a Failed fetch failed: "404 Not Found", a socket error text, ...; else empty.
    std::string failure;
};

class CrawlOwner {
public:
    virtual ~CrawlOwner() = default;

    // A message box with the text as given (no further formatting).
    virtual void showMessage(MessageKind kind, const std::string& text) = 0;
    // A Yes/No confirmation box (caption "Confirm"); true for Yes.
    virtual bool confirm(const std::string& text) = 0;

    // The visited-pages list. addRow returns a handle the later calls name; a fetch adds
    // its row when it starts. Level and match level fill the Level and Bytes columns
    // until the first data arrives.
    virtual int addRow(const std::string& /*entry*/, int /*level*/, int /*matchLevel*/) {
        return -1;
    }
    virtual void showRowProgress(int /*row*/, std::int64_t /*bytes*/, int /*percent*/) {}
    virtual void completeRow(int /*row*/, const RowOutcome& /*outcome*/) {}
    // The search was stopped while this row's page downloaded: "0" in Time, E-Mails, %.
    virtual void markRowUnfinished(int /*row*/) {}
    // The row's URL went back to the frontier while the job was autosaved.
    virtual void deleteRow(int /*row*/) {}
    virtual void clearRows() {}
    // On resume: drop the rows whose pages went back to the frontier (status 0, and
    // status 2 when failed pages are reloaded).
    virtual void removeRequeuedRows(bool /*includeFailed*/) {}

    // Status figures.
    virtual void showUrlCounts(int /*visited*/, int /*pending*/) {}
    virtual void showElapsed(std::int64_t /*milliseconds*/) {}
    virtual void showEmailCounts(int /*emails*/, const std::string& /*lastEmail*/) {}
    // An address was added to the job's e-mail table (by a page, or by the automation
    // object during a search).
    virtual void emailFound(const std::string& /*address*/) {}
    // The e-mail list was cleared (new search, new job).
    virtual void clearEmails() {}

    // The normalised start URL, for the address box and its history.
    virtual void startUrlAccepted(const std::string& /*url*/) {}
    // Running (true) or idle (false): which commands are available; the search animation.
    virtual void updateControls(bool /*running*/) {}
    // Stop disables the whole window until the run has wound down.
    virtual void setEnabled(bool /*enabled*/) {}
    // The current job holds an interrupted search not saved since and is about to be
    // discarded (new search, open job): ask "Would you like to save the current job to
    // resume later?". The owner may save it (CrawlRun::SaveJob) before answering; false
    // (Cancel) abandons the command silently.
    virtual bool querySaveJob() { return true; }
    // A search finished: offer to save the e-mail list (the save-list command).
    virtual void saveList() {}
    // The job was saved / autosaved: progress in percent with its caption
    // ("Saving...", "Autosaving...", "Loading..."); percent 100 closes it.
    virtual void showProgress(const std::string& /*caption*/, int /*percent*/) {}
};

}  // namespace Engine
