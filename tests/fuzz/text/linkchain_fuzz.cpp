// Feeds arbitrary page URLs and links through the URL rules. Input: the page URL, a line
// feed, then the link (without a line feed the whole input is the link of a fixed page).
// Beyond the sanitizers it checks the properties callers rely on.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/ansi.h"
#include "text/url.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool startsWithHttp(const std::string& url) {
    return Text::toLowerAscii(url.substr(0, 7)) == "http://";
}

void checkChain(std::string_view pageUrl, std::string_view link) {
    const std::string url = Text::NormalizeLink(pageUrl, link);
    if (url.empty())
        return;
    require(Text::Trim(url) == url && Text::IsFollowableUrl(url));
    require(!Text::contains(url, "#") && !Text::contains(url, "/./"));
}

void checkRewrites(std::string_view text) {
    const std::string folded = Text::FoldParentSegments(text);
    require(folded.size() <= text.size() && !Text::contains(folded, "../"));
    const std::string cleaned = Text::CleanUrl(text);
    require(cleaned.size() <= text.size() && !Text::contains(cleaned, "/./"));
    require(startsWithHttp(Text::UrlHostPrefix(text)));
    require(!Text::contains(Text::OnDomainText(text), "/"));
}

void checkRoot(std::string_view typed) {
    try {
        const std::string root = Text::NormalizeRootUrl(typed);
        require(startsWithHttp(root) && root.size() > 7);
    } catch (const Text::EIllegalUrl&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lf = input.find('\n');
    const std::string_view pageUrl = lf == std::string_view::npos
                                         ? "http://www.example.com/dir/index.html"
                                         : input.substr(0, lf);
    const std::string_view link = lf == std::string_view::npos ? input : input.substr(lf + 1);

    checkChain(pageUrl, link);
    checkRewrites(link);
    checkRewrites(pageUrl);
    checkRoot(link);
    return 0;
}
