#include "text/url.h"

#include "text/ansi.h"

namespace Text {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr size_t kMaxBase = 255;  // the page URL, with its "/", as a base for relative links

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(s[i]) != lowerAscii(prefix[i]))
            return false;
    }
    return true;
}

bool isSchemeWord(std::string_view s) {
    for (char c : s) {
        const char l = lowerAscii(c);
        if (l < 'a' || l > 'z')
            return false;
    }
    return true;
}

// The host part: after the first "//" (or from the start) up to the next "/".
std::string_view hostPart(std::string_view url) {
    const size_t slashes = url.find("//");
    const size_t start = slashes == npos ? 0 : slashes + 2;
    const size_t end = url.find('/', start);
    return url.substr(start, end == npos ? npos : end - start);
}

// Drops the last "/" of `text` and everything after it; all of it when it has none.
void cutAtLastSlash(std::string& text) {
    const size_t slash = text.rfind('/');
    text.resize(slash == npos ? 0 : slash);
}

}  // namespace

std::string NormalizeRootUrl(std::string_view typed) {
    std::string url = CleanUrl(Trim(typed));
    if (!contains(url, "://")) {
        url.insert(0, "http://");
    } else if (!startsWithNoCase(url, "http://")) {
        throw EIllegalUrl();
    }
    // Without a host (blank box, "http://", "#top") there is nothing to fetch; form data
    // after "|" is not part of the host.
    if (hostPart(std::string_view(url).substr(0, url.find('|'))).empty())
        throw EIllegalUrl();
    return url;
}

std::string UrlHostPrefix(std::string_view url) {
    return "http://" + std::string(hostPart(url));
}

UrlScheme SplitUrlScheme(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == npos || !isSchemeWord(url.substr(0, colon)))
        return {{}, std::string(url)};
    return {toLowerAscii(url.substr(0, colon)), std::string(url.substr(colon + 1))};
}

std::string ResolveLink(std::string_view pageUrl, std::string_view link) {
    if (link.empty())
        return {};
    const std::string scheme = SplitUrlScheme(link).scheme;
    if (scheme == "http")
        return std::string(link);
    if (!scheme.empty())
        return {};

    if (link.front() == '/')
        return UrlHostPrefix(pageUrl) + std::string(link);
    if (link.front() == '.') {
        std::string base(pageUrl);
        if (base.empty() || base.back() != '/')
            base.push_back('/');
        if (base.size() > kMaxBase)
            base.resize(kMaxBase);
        return CleanUrl(FoldParentSegments(UrlBaseDirectory(base) + std::string(link)));
    }
    return UrlHostPrefix(pageUrl) + "/" + std::string(link);
}

std::string UrlBaseDirectory(std::string_view base) {
    std::string_view s = base;
    if (const size_t query = s.rfind('?'); query != npos)
        s = s.substr(0, query + 1);
    const size_t lastSlash = s.rfind('/');
    s = s.substr(0, lastSlash == npos ? 0 : lastSlash + 1);
    if (const size_t dot = s.rfind('.'); dot != npos)
        s = s.substr(0, dot + 1);

    const size_t k = s.rfind('/');
    if (k == npos)
        return {};
    // The cut reached into the host when the last "/" left is the second one of "//"
    // (or, without any "//", the very first character).
    const size_t slashes = base.find("//");
    const bool intoHost = slashes == npos ? k == 0 : k == slashes + 1;
    return std::string(intoHost ? base : s.substr(0, k + 1));
}

std::string FoldParentSegments(std::string_view url) {
    // One pass instead of re-searching the whole text after each fold: `out` is the folded
    // text before `from`. It never holds "../" nor ends with "..", and url[from] is the "/"
    // of the last "../" folded, so the next "../" of the folded text always lies in
    // url[from..].
    std::string out;
    out.reserve(url.size());
    size_t from = 0;
    for (size_t dots; (dots = url.find("../", from)) != npos; from = dots + 2) {
        // Keep what precedes the last "/" before the character in front of "..".
        if (dots > from) {
            const std::string_view between = url.substr(from, dots - 1 - from);
            const size_t slash = between.rfind('/');
            if (slash != npos) {
                out.append(between.substr(0, slash));
                continue;
            }
        } else if (!out.empty()) {
            out.pop_back();
        }
        cutAtLastSlash(out);
    }
    out.append(url.substr(from));
    return out;
}

std::string StripLastFragment(std::string_view url) {
    return std::string(url.substr(0, url.rfind('#')));
}

std::string CleanUrl(std::string_view url) {
    url = url.substr(0, url.find('#'));
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        out.push_back(c);
        // Reducing at the end as we go gives the same text as reducing the first "/./"
        // over and over, without rescanning.
        if (out.size() >= 3 && out.compare(out.size() - 3, 3, "/./") == 0) {
            out.resize(out.size() - 2);
        }
    }
    return out;
}

bool IsFollowableUrl(std::string_view url) {
    static constexpr std::string_view kServerPrefixes[] = {
        "http://telnet.", "http://gopher.", "http://ftp.", "telnet.", "gopher.", "ftp.",
    };
    for (std::string_view prefix : kServerPrefixes) {
        if (startsWithNoCase(url, prefix))
            return false;
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 32)
            return false;
    }
    return true;
}

std::string NormalizeLink(std::string_view pageUrl, std::string_view link) {
    const std::string resolved = ResolveLink(pageUrl, link);
    if (resolved.empty())
        return {};
    std::string url = Trim(CleanUrl(StripLastFragment(resolved)));
    if (!IsFollowableUrl(url))
        return {};
    return url;
}

bool IsForeignUrl(std::string_view url, std::string_view startHost) {
    return UrlHostPrefix(url) != startHost;
}

std::string OnDomainText(std::string_view url) {
    std::string_view host = hostPart(url);
    const size_t dot = host.find('.');
    if (dot != npos && dot < 4 && contains(host, "ww"))
        host.remove_prefix(dot + 1);
    return std::string(host);
}

}  // namespace Text
