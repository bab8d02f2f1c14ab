#pragma once
// The page scan: one walk over a downloaded page with TSimpleHTMLParser that collects the
// page's visible text, its e-mail candidates and the links worth offering to the crawl.
// The fetch slot runs it once per successful download; everything the scan needs from the
// crawl (the visited and queued tables, the script hook, link admission) comes in as
// callbacks, so it can be run on its own by tests, the fuzzer and ornitrax-scan.
//
// Nothing here fails: malformed HTML yields whatever text, candidates and links its
// characters make. Cost is linear in the page plus what the callbacks cost.

#include <functional>
#include <string>
#include <string_view>

#include "text/sequencialstringlist.h"

namespace Text {

// The settings the scan reads; the defaults are those of a fresh installation.
struct PageScanSettings {
    bool OnlyPreceededByMailto = false;  // General: look for addresses in mailto links only
    bool EnableSmartFixer = true;        // EmailFixing: let accented letters into candidates
};

// What the scan asks of the crawl. Any callback may be left empty: the table tests then
// answer "no" and the hook and admission are skipped.
struct PageScanCallbacks {
    std::function<bool(const std::string& url)> isVisited;  // already in the visited table
    std::function<bool(const std::string& url)> isQueued;   // already in the frontier
    // The script's OnDomain hook (empty while no script runs): the domain of each link
    // offered to admission (OnDomainText) and the text after "@" of each candidate.
    std::function<void(const std::string& domain)> onDomain;
    // Link admission; it may append the link to the slot's `Links`.
    std::function<void(const std::string& url)> admitLink;
};

// What the scan produces besides the links handed to admitLink.
struct PageScan {
    std::string PageText;          // visible text, each run after a space; BR / P as CR LF
    TSequencialStringList Emails;  // address candidates in the order found
};

// Scans `html` as the page requested under `pageUrl` (without any "|" suffix).
PageScan ScanPage(std::string_view html, std::string_view pageUrl, const PageScanSettings& settings,
                  const PageScanCallbacks& callbacks);

}  // namespace Text
