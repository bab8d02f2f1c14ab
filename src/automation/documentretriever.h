#pragma once
// DocumentRetriever: downloads one document and returns its bytes, for GetUrl. It runs
// the HTTP client's waiting request (Qt's event loop keeps running, so a dialog stays
// live and its Cancel works), through the proxy when the settings say so. The download
// dialog shows the URL and the progress it reports and calls abort() on a confirmed
// Cancel; ornitrax-cli and tests use it without a dialog.
//
// Failures: retrieve() throws AutomationError with the HTTP client's reason text: a
// status of 400 or more, a failed lookup or connection, "Connection aborted on request"
// after abort(). A body over kMaxDocumentBytes is aborted and fails with a message that
// says so. There is no time-out: a stalled download lasts until it is aborted.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Store {
class TReg;
}
namespace Net {
class THttpCli;
}

namespace Automation {

inline constexpr std::int64_t kMaxDocumentBytes = std::int64_t(32) << 20;

class DocumentRetriever {
public:
    // Each body piece: the body bytes received so far (this piece included) and the
    // length the server announced (0 when none).
    using Progress = std::function<void(std::int64_t bytesDone, std::int64_t length)>;

    explicit DocumentRetriever(Store::TReg& reg);
    ~DocumentRetriever();

    // GET `url` (POST `formData` when !useGet and it is not empty); the whole body.
    std::string retrieve(const std::string& url, const std::string& formData, bool useGet,
                         const Progress& progress = {});
    // Cancels the running download; retrieve() then fails. Nothing happens when idle.
    void abort();
    bool running() const { return m_http != nullptr; }

private:
    Store::TReg& m_reg;               // the proxy settings, read at each download
    Net::THttpCli* m_http = nullptr;  // the running download's client, or null
    bool m_tooLarge = false;          // the running download passed the limit
};

}  // namespace Automation
