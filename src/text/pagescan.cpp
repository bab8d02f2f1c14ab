#include "text/pagescan.h"

#include <algorithm>

#include "text/ansi.h"
#include "text/emailfinder.h"
#include "text/simplehtmlparser.h"
#include "text/url.h"

namespace Text {
namespace {

constexpr size_t npos = std::string::npos;

// True when `text` at `pos` reads `upper` once its letters a to z are upper-cased.
bool matchesUpperAt(std::string_view text, size_t pos, std::string_view upper) {
    if (text.size() - pos < upper.size())
        return false;
    for (size_t j = 0; j < upper.size(); ++j) {
        if (upperAscii(text[pos + j]) != upper[j])
            return false;
    }
    return true;
}

// The first place where `text`, upper-cased as above, holds `upper`.
size_t findUpper(std::string_view text, std::string_view upper) {
    for (size_t i = 0; i + upper.size() <= text.size(); ++i) {
        if (matchesUpperAt(text, i, upper))
            return i;
    }
    return npos;
}

class PageScanner {
public:
    PageScanner(std::string_view pageUrl, const PageScanSettings& settings,
                const PageScanCallbacks& callbacks)
        : m_pageUrl(pageUrl), m_settings(settings), m_callbacks(callbacks) {
        if (m_callbacks.onDomain) {
            // A script sees the domain of each candidate: the text after its "@".
            m_candidateHook = [this](const std::string& candidate) {
                const size_t at = candidate.find('@');
                m_callbacks.onDomain(candidate.substr(at == npos ? 0 : at + 1));
            };
        }
    }

    PageScan run(std::string_view html) {
        for (TSimpleHTMLParser parser(html); parser.Kind() != TSimpleHTMLParser::kEnd;
             parser.Next()) {
            if (parser.Kind() == TSimpleHTMLParser::kText) {
                onText(parser.Text());
            } else if (parser.Kind() == TSimpleHTMLParser::kTag) {
                onTag(parser);
            }
        }
        return std::move(m_scan);
    }

private:
    void onText(const std::string& text) {
        m_scan.PageText.push_back(' ');
        m_scan.PageText.append(text);
        if (!m_settings.OnlyPreceededByMailto)
            findEmails(text);
    }

    void onTag(const TSimpleHTMLParser& parser) {
        if (parser.IsTag("BR"))
            m_scan.PageText.append("\r\n");
        if (parser.IsTag("P"))
            m_scan.PageText.append("\r\n\r\n");
        const std::string_view tag = parser.Text();
        if (!matchesUpperAt(tag, 0, "A HREF"))
            return;
        if (const size_t mailto = findUpper(tag, "MAILTO:"); mailto != npos) {
            onMailLink(tag.substr(mailto + 7));
        } else {
            onLink(hrefValue(tag));
        }
    }

    // The address of a mailto link: up to a double quote, then up to a "?".
    void onMailLink(std::string_view target) {
        target = target.substr(0, target.find('"'));
        std::string address = Trim(toLowerAnsi(target));
        address.resize(std::min(address.size(), address.find('?')));
        findEmails(address);
    }

    // The text after the first "=": between the first two double quotes when it holds
    // one, else all of it, further attributes included.
    static std::string_view hrefValue(std::string_view tag) {
        const size_t equals = tag.find('=');
        if (equals == npos || equals + 1 >= tag.size())
            return {};
        const std::string_view value = tag.substr(equals + 1);
        const size_t open = value.find('"');
        if (open == npos)
            return value;
        const size_t close = value.find('"', open + 1);
        if (close == npos)
            return {};
        return value.substr(open + 1, close - open - 1);
    }

    void onLink(std::string_view link) {
        if (link.empty())
            return;
        const std::string url = NormalizeLink(m_pageUrl, link);
        if (url.empty() || ask(m_callbacks.isVisited, url) || ask(m_callbacks.isQueued, url)) {
            return;
        }
        if (m_callbacks.onDomain)
            m_callbacks.onDomain(OnDomainText(url));
        if (m_callbacks.admitLink)
            m_callbacks.admitLink(url);
    }

    void findEmails(std::string_view text) {
        FindEmails(text, m_settings.EnableSmartFixer, m_scan.Emails, m_candidateHook);
    }

    static bool ask(const std::function<bool(const std::string&)>& test, const std::string& url) {
        return test && test(url);
    }

    std::string_view m_pageUrl;            // the page the links are resolved against
    const PageScanSettings& m_settings;    // read for every token
    const PageScanCallbacks& m_callbacks;  // the crawl's tables, hook and admission
    CandidateHook m_candidateHook;         // onDomain for candidates; empty without it
    PageScan m_scan;                       // the result being built
};

}  // namespace

PageScan ScanPage(std::string_view html, std::string_view pageUrl, const PageScanSettings& settings,
                  const PageScanCallbacks& callbacks) {
    return PageScanner(pageUrl, settings, callbacks).run(html);
}

}  // namespace Text
