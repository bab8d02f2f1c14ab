// Feeds arbitrary bytes through the page scan. Input: a settings byte, the page URL, a line
// feed, then the HTML. Beyond the sanitizers it checks what the crawl relies on: every link
// handed over is non-empty, trimmed, followable and free of fragments and "/./", and
// every candidate fits a record.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/ansi.h"
#include "text/pagescan.h"
#include "text/url.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkLink(const std::string& url) {
    require(!url.empty());
    require(Text::Trim(url) == url);
    require(Text::IsFollowableUrl(url));
    require(!Text::contains(url, "#"));
    require(!Text::contains(url, "/./"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t lf = input.find('\n');
    const std::string_view pageUrl =
        lf == std::string_view::npos ? "http://www.example.com/dir/" : input.substr(0, lf);
    const std::string_view html = lf == std::string_view::npos ? input : input.substr(lf + 1);

    Text::PageScanSettings settings;
    settings.OnlyPreceededByMailto = flags & 1;
    settings.EnableSmartFixer = flags & 2;
    Text::PageScanCallbacks callbacks;
    callbacks.isVisited = [](const std::string& url) { return url.size() % 7 == 0; };
    callbacks.isQueued = [](const std::string& url) { return url.size() % 11 == 0; };
    callbacks.onDomain = [](const std::string& domain) { require(domain.size() <= (1u << 24)); };
    callbacks.admitLink = checkLink;

    Text::PageScan scan = Text::ScanPage(html, pageUrl, settings, callbacks);
    for (scan.Emails.Reset(); !scan.Emails.Eof();) {
        const std::string candidate = scan.Emails.Next();
        require(!candidate.empty() && candidate.size() <= 255);
    }
    return 0;
}
