#pragma once
// URL rules of the crawl: the root URL the user types, every hyperlink found in a page and
// the host comparison behind the foreign test all pass through these string functions.
// They are deliberately simple substring rules, not an RFC 3986 resolver: the frontier,
// its duplicate checks and the foreign decisions depend on exactly these results, so a
// "better" resolver would change what a job crawls. No percent-decoding, no case folding
// of hosts; only the "http" scheme is crawled.
//
// Every function takes any byte string and returns a value; only NormalizeRootUrl fails
// (with EIllegalUrl). Cost is linear in the length of the input.

#include <stdexcept>
#include <string>
#include <string_view>

namespace Text {

// Raised by NormalizeRootUrl for a root URL whose scheme is not http.
class EIllegalUrl : public std::runtime_error {
public:
    EIllegalUrl() : std::runtime_error("Illegal URL: Root url is invalid") {}
};

// The text typed in the address box as an absolute root URL: trimmed, cleaned, "http://"
// put in front when it names no scheme. The letter case is kept. Throws EIllegalUrl when
// it names a scheme other than http ("https://", "ftp://", ...) or has no host.
std::string NormalizeRootUrl(std::string_view typed);

// "http://" and the host part exactly as written: the text after the first "//" (or from
// the start when there is none) up to the next "/". User, port, case and a query glued to
// the host stay: "http://example.com?x=1" keeps "?x=1".
std::string UrlHostPrefix(std::string_view url);

struct UrlScheme {
    std::string scheme;  // lower case; empty when the text before "://" is not a-z only
    std::string rest;    // from the "//" on when there is a scheme, else the whole URL
};

// Splits "scheme://rest". "mailto:x" and "javascript:f()" have no scheme.
UrlScheme SplitUrlScheme(std::string_view url);

// The absolute URL a link on the page `pageUrl` leads to; empty when the link names another
// scheme than http or is empty. Links starting with "/" and plain relative links go to the
// root of the page's host; only links starting with "." resolve against the directory.
std::string ResolveLink(std::string_view pageUrl, std::string_view link);

// The directory URL (ending in "/") of a base URL ending in "/": the file part and the
// query are cut off at the last "." and "?". When that cut would reach into the host, the
// base is returned unchanged.
std::string UrlBaseDirectory(std::string_view base);

// Folds every "../" with the segment before it; there is no floor at the host, so one
// "../" too many removes the host ("http://h/../x" gives "http://x").
std::string FoldParentSegments(std::string_view url);

// The text before the last "#", or all of it.
std::string StripLastFragment(std::string_view url);

// The text before the first "#" with every "/./" reduced to "/".
std::string CleanUrl(std::string_view url);

// True unless the URL names a telnet, gopher or ftp server by its host name or holds a
// control character. Spaces and quotes are accepted.
bool IsFollowableUrl(std::string_view url);

// A link found on a page as the crawl queues it: resolved, fragment stripped, cleaned and
// trimmed. Empty when the link is to be dropped (empty, another scheme, not followable).
std::string NormalizeLink(std::string_view pageUrl, std::string_view link);

// True when the link leads away from the start site: its host prefix differs from
// `startHost` (an UrlHostPrefix) in any byte, letter case and port included.
bool IsForeignUrl(std::string_view url, std::string_view startHost);

// The domain a script's OnDomain hook receives for a link: the text after "//" up to the
// next "/", without a leading web-server label ("www.", "ww2.") when the first "." stands
// within the first four characters and the text contains "ww".
std::string OnDomainText(std::string_view url);

}  // namespace Text
