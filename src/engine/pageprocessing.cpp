// The page half of a fetch slot: what happens to a page that downloaded well.

#include "engine/dmdbf.h"
#include "engine/htmlurl.h"
#include "engine/linkadmission.h"
#include "engine/linkline.h"
#include "engine/slothost.h"
#include "store/listfiles.h"
#include "store/treg.h"
#include "text/descendantparser.h"
#include "text/emailpipeline.h"
#include "text/pagescan.h"

namespace Engine {

// m_received is left moved-from. AnalysePage and ProcessPage read only m_page.
void THTMLUrl::ReadPage() {
    m_page = std::move(m_received);
}

// Scans the page once, collecting admitted link lines in m_links and keeping the page text and
// candidate addresses for ProcessPage.
void THTMLUrl::AnalysePage() {
    Store::TReg& reg = m_host.reg();
    const Store::PatternLists& lists = m_host.patternLists();
    // The depth rules are read afresh for each page. The start host and pattern lists are held by
    // reference and must outlive the scan.
    const LinkAdmission admission(m_host.startHost(), readDepthRules(reg), lists.incUrl,
                                  lists.excUrl);
    TdmDbf& tables = m_host.jobTables();
    ScriptHooks& hooks = m_host.hooks();

    Text::PageScanSettings settings;
    settings.OnlyPreceededByMailto = reg.riOnlyPreceededByMailto.asBoolean();
    settings.EnableSmartFixer = reg.riEnableSmartFixer.asBoolean();
    Text::PageScanCallbacks callbacks;
    callbacks.isVisited = [&tables](const std::string& url) { return tables.IsVisited(url); };
    callbacks.isQueued = [&tables](const std::string& url) { return tables.IsQueued(url); };
    if (hooks.running()) {
        // A ScriptError from OnDomain is handed to the host instead of leaving the callback, so
        // the scan goes on.
        callbacks.onDomain = [this, &hooks](const std::string& domain) {
            try {
                hooks.OnDomain(domain);
            } catch (const ScriptError& e) {
                m_host.domainHookFailed(e.what());
            }
        };
    }
    callbacks.admitLink = [this, &admission](const std::string& url) {
        int foreignLevel = 0;
        // m_foreignLevel is this page's foreign level. For example, a foreign link found on a
        // level-0 page is stored as the URL, a carriage return, then 1.
        if (admission.AdmitLink(url, m_foreignLevel, foreignLevel))
            m_links.Add(linkLine(url, foreignLevel));
    };
    Text::PageScan scan = Text::ScanPage(m_page, m_requestUrl, settings, callbacks);
    m_pageText = std::move(scan.PageText);
    m_emails = std::move(scan.Emails);
}

// Must follow AnalysePage, whose links, text and candidates it consumes.
void THTMLUrl::ProcessPage() {
    Store::TReg& reg = m_host.reg();
    // m_matchLevel is replaced by the expression's result for the page text. storePageEmails and
    // SelectLinks both read the new value.
    m_matchLevel = Text::ExpressionMatchLevel(m_host.expressionParser(), reg.riExpression.Text(),
                                              m_pageText, m_matchLevel);
    ScriptHooks& hooks = m_host.hooks();
    if (hooks.running()) {
        bool addUrls = true;
        bool addEmails = true;
        // Both answers start true, so with no script, or a script that leaves them alone,
        // everything is kept.
        hooks.OnUrlDone(m_requestUrl, m_page, addUrls, addEmails);
        if (!addUrls)
            m_links.Clear();
        if (!addEmails)
            m_emails.Clear();
    }
    storePageEmails();
    // The candidates are emptied whether or not any were stored.
    m_emails.Clear();

    const Store::PatternLists& lists = m_host.patternLists();
    // The rules are read again here, so a setting changed between analysis and processing takes
    // effect for link selection.
    const LinkAdmission admission(m_host.startHost(), readDepthRules(reg), lists.incUrl,
                                  lists.excUrl);
    Text::TSequencialStringList selected = admission.SelectLinks(m_links, m_level, m_matchLevel);
    // Selected links enter one level deeper than this page and carry its match level.
    if (!selected.Empty())
        m_host.jobTables().AddLinks(selected, m_level + 1, m_matchLevel);
}

// The repair and store steps for the page's candidates (AddPageEmail for each).
void THTMLUrl::storePageEmails() {
    Store::TReg& reg = m_host.reg();
    // With no candidates there is nothing to repair or store.
    if (m_emails.Empty())
        return;
    // A page that failed the expression may keep its addresses out; then the repairs,
    // which change nothing stored, are not worth running either.
    if (m_matchLevel > 0 && reg.riIgnoreEmailsWhenExpressionIsFalse.asBoolean())
        return;
    const Store::PatternLists& lists = m_host.patternLists();
    Text::TEmailFixOptions fix;
    fix.EnableSmartFixer = reg.riEnableSmartFixer.asBoolean();
    fix.KeepOriginalSegment = reg.riKeepOriginalSegment.asBoolean();
    const std::vector<std::string> candidates = Text::FixPageEmails(m_emails, fix, lists.segments);

    Text::TEmailFilter filter;
    filter.DiscardInvalidEmails = reg.riDiscardInvalidEmails.asBoolean();
    filter.GetList = lists.include;
    filter.DontGetList = lists.exclude;
    TdmDbf& tables = m_host.jobTables();
    // Lets PageEmailToStore ask the job's table whether an address is already held.
    const Text::StoredCheck stored = [&tables](const std::string& a) { return tables.HasEmail(a); };
    for (const std::string& candidate : candidates) {
        const std::optional<std::string> address =
            Text::PageEmailToStore(candidate, filter, stored);
        // The count rises and the host hears of the address only when AddEmail reports it was
        // added. The host is given the table's lastEmail().
        if (address && tables.AddEmail(*address)) {
            ++m_emailCount;
            m_host.emailFound(tables.lastEmail());
        }
    }
}

}  // namespace Engine
