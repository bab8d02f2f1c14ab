// ornitrax-scan [PAGE_URL FILE]: scans FILE as the page downloaded from PAGE_URL (by default
// the bundled sample page) and prints its text, its e-mail candidates and the links the
// crawl would follow. Nothing counts as visited and every link is accepted, so the output
// shows the page scan alone, without a job's admission rules.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "text/pagescan.h"
#include "text/url.h"

namespace {

constexpr const char* kSamplePageUrl = "http://www.example.com/birds/index.html";
constexpr std::streamsize kMaxPage = 64 << 20;  // larger files are cut, as a download would be

bool readFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.resize(kMaxPage);
    in.read(contents.data(), kMaxPage);
    contents.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

void printSection(const char* title, const std::string& body) {
    std::cout << "== " << title << " ==\n" << body << (body.empty() ? "" : "\n");
}

int usage() {
    std::cerr << "usage: ornitrax-scan [PAGE_URL FILE]\n"
                 "Scans FILE as the page at PAGE_URL (default: the bundled sample page)\n"
                 "and prints its text, e-mail candidates and followable links.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1 && argc != 3)
        return usage();
    const std::string pageUrl = argc == 3 ? argv[1] : kSamplePageUrl;
    const std::string file = argc == 3 ? argv[2] : ORNITRAX_SCAN_SAMPLE;
    std::string html;
    if (!readFile(file, html)) {
        std::cerr << "ornitrax-scan: cannot read " << file << "\n";
        return 1;
    }

    std::string links;
    Text::PageScanCallbacks callbacks;
    callbacks.admitLink = [&links](const std::string& url) { links += url + "\n"; };
    const Text::PageScan scan = Text::ScanPage(html, pageUrl, {}, callbacks);

    std::cout << "Page: " << pageUrl << " (" << file << ", " << html.size() << " bytes)\n";
    printSection("Page text", scan.PageText);
    std::string emails = scan.Emails.Text();
    printSection("E-mail candidates",
                 emails.empty() ? emails : emails.substr(0, emails.size() - 1));
    printSection("Links", links.empty() ? links : links.substr(0, links.size() - 1));
    return 0;
}
