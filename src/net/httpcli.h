#pragma once
// THttpCli: the HTTP/1.0 client. One request at a time over one TCP connection: resolve
// the host, connect (directly or to a proxy), send the request, read the header line by
// line, deliver the body as it arrives; the body ends when the server closes. Each fetch
// slot of the crawl owns one (asynchronous calls); the download dialog owns one (waiting
// calls).
//
// Contract:
// - Every event runs on the thread's Qt event loop; none reaches the loop as an exception
//   (a failing handler ends the request as failed instead).
// - OnRequestDone is raised exactly once per request, from a posted call after State has
//   returned to httpReady, and is the last thing the request does: the owner may destroy
//   the client inside it. Destroying it inside any other event is not allowed.
// - Failures of the network, of the server or of the client itself never raise: they end
//   the request with StatusCode 404 and a ReasonPhrase (see httpcli.cpp), or with the
//   server's own status. Only the start calls raise (EHttpException, or the socket layer's
//   ESocketException for an empty host), and Get()/Post() for a status of 400 or more.
// - RcvdStream and SendStream are not owned and must outlive the request.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/httpexception.h"

class QIODevice;
class QObject;

namespace Net {

class TWSocket;

enum THttpState {
    httpReady,
    httpNotConnected,
    httpConnected,
    httpDnsLookup,
    httpDnsLookupDone,
    httpWaitingHeader,
    httpWaitingBody,
    httpAborting,
};

enum THttpRequest {
    httpNONE,
    httpGET,
    httpPOST,
    httpHEAD,
};

using TNotifyEvent = std::function<void()>;
using TDocDataEvent = std::function<void(const char* buffer, int len)>;
using TOnCommand = std::function<void(std::string& line)>;
using THttpRequestDone = std::function<void(THttpRequest rqType, std::uint16_t error)>;

class THttpCli {
public:
    static constexpr int kBufferSize = 8193;      // receive and send buffers
    static constexpr int kMaxRedirections = 20;   // per request; the next one fails it
    static constexpr int kMaxHeaderLines = 1000;  // per response; a longer header fails

    THttpCli();
    ~THttpCli();
    THttpCli(const THttpCli&) = delete;
    THttpCli& operator=(const THttpCli&) = delete;

    // Properties.
    std::string URL;               // document to request
    std::string Proxy;             // "host[:port]"; non-empty sends requests through it
    std::string ProxyPort = "80";  // proxy port when Proxy names none
    std::string Sender;            // "From: "
    std::string Agent;             // "User-Agent: "
    std::string Reference;         // "Referer: "
    std::string Username;          // "Authorization: Basic "; replaced by URL credentials
    std::string Password;          // goes with Username
    std::string ProxyUsername;     // "Proxy-Authorization: Basic "
    std::string ProxyPassword;     // goes with ProxyUsername
    bool NoCache = false;          // "Pragma: no-cache"
    std::chrono::sys_seconds ModifiedSince{};  // "If-Modified-Since: " unless the epoch
    std::string Cookie;                        // "Cookie: "
    std::string ContentTypePost = "application/x-www-form-urlencoded";  // POST "Content-Type: "
    bool MultiThreaded = false;       // kept for callers; waiting always pumps Qt's loop
    QIODevice* RcvdStream = nullptr;  // receives the body when set; not owned
    QIODevice* SendStream = nullptr;  // the POST body, read from its position; not owned

    // Events.
    TNotifyEvent OnStateChange;
    TNotifyEvent OnSessionConnected;
    TNotifyEvent OnRequestHeaderBegin;
    TNotifyEvent OnRequestHeaderEnd;
    TOnCommand OnCommand;  // each request line before it is queued; may change it
    TNotifyEvent OnHeaderBegin;
    TNotifyEvent OnHeaderData;  // after each header line (the last of RcvdHeader)
    TNotifyEvent OnHeaderEnd;
    TNotifyEvent OnDocBegin;
    TDocDataEvent OnDocData;  // each body piece, before it goes to RcvdStream
    TNotifyEvent OnDocEnd;
    TNotifyEvent OnSendBegin;
    TDocDataEvent OnSendData;
    TNotifyEvent OnSendEnd;
    TNotifyEvent OnLocationChange;  // a redirection is about to be followed
    THttpRequestDone OnRequestDone;
    TNotifyEvent OnTrace;  // never raised

    // Start a request and return at once; OnRequestDone reports the end.
    void GetAsync();
    void PostAsync();
    void HeadAsync();
    // The same, then pump Qt's event loop until the client is ready again; raise
    // EHttpException(ReasonPhrase, StatusCode) for a status of 400 or more.
    void Get();
    void Post();
    void Head();
    // Cancels the running request (StatusCode 404, "Connection aborted on request", error
    // 3); with none running, closes the socket if it is open.
    void Abort();

    int StatusCode() const { return m_statusCode; }
    const std::string& ReasonPhrase() const { return m_reasonPhrase; }
    // False when the status is the client's own 404 stand-in (no lookup, no connection,
    // an abort, a broken header): ReasonPhrase then says what went wrong.
    bool Answered() const { return m_answered; }
    std::int64_t ContentLength() const { return m_contentLength; }
    const std::string& ContentType() const { return m_contentType; }
    const std::vector<std::string>& RcvdHeader() const { return m_rcvdHeader; }
    const std::vector<std::string>& AuthenticateHeaders() const { return m_authenticateHeaders; }
    std::int64_t RcvdCount() const { return m_rcvdCount; }
    std::int64_t SentCount() const { return m_sentCount; }
    THttpState State() const { return m_state; }
    THttpRequest RequestType() const { return m_requestType; }

private:
    struct Target {
        std::string scheme;  // "http" unless the URL says otherwise
        std::string host;    // the URL's host: "Host: " and, without a proxy, the peer
        std::string port;    // the URL's port, empty when it names none
        std::string path;    // origin path with query, possibly empty
    };

    // Requests (httpcli.cpp).
    void startRequest(THttpRequest type);
    void setTarget(const std::string& url);
    std::string requestPath() const;
    void startLookup();
    void onDnsLookupDone(std::uint16_t error);
    void onSessionConnected(std::uint16_t error);
    void sendRequest();
    void queueLine(std::string line, std::string& header);
    void sendNextChunk();
    void onDataSent();
    void onSessionClosed();
    void failRequest(std::uint16_t error, const std::string& reason);
    void finish();
    void failWithoutAnswer(std::string reason);
    void becomeReady();
    void raiseRequestDone();
    void setState(THttpState state);
    void waitUntilReady();
    template <typename F>
    void guarded(F&& body);

    // Responses (httpclireceive.cpp).
    void onDataAvailable();
    void processLines();
    void headerLine(const std::string& line, int rawLength);
    void headerField(const std::string& line);
    void endOfHeader();
    void body(const char* data, int length);
    void flushBufferToBody();
    void dropFront(int count);
    bool receiving() const;
    void followRedirection();
    void redirectTo(const std::string& location);

    std::unique_ptr<TWSocket> m_socket;              // the connection of the running request
    std::unique_ptr<QObject> m_poster;               // receiver of our own posted calls
    std::shared_ptr<bool> m_alive;                   // false once destroyed; seen by waiting calls
    THttpState m_state = httpReady;                  // see the State table
    THttpRequest m_requestType = httpNONE;           // type of the last request
    std::uint16_t m_requestDoneError = 0;            // error for OnRequestDone
    int m_statusCode = 0;                            // status of the last response
    bool m_answered = false;                         // m_statusCode came from a status line
    std::string m_reasonPhrase;                      // its reason, or our failure text
    std::int64_t m_contentLength = 0;                // last "content-length" value
    std::string m_contentType;                       // last "content-type" value, lower case
    std::vector<std::string> m_rcvdHeader;           // header lines of the request, status included
    std::vector<std::string> m_authenticateHeaders;  // "www-authenticate" values
    std::int64_t m_rcvdCount = 0;                    // body bytes received
    std::int64_t m_sentCount = 0;                    // POST body bytes sent
    int m_headerLineCount = 0;                       // header lines of the current response
    int m_bodyChunkCount = 0;                        // body pieces of the current response
    bool m_maySend = false;                          // POST body still being sent
    bool m_finishing = false;                        // finish() ran; waiting for the posted calls
    bool m_redirecting = false;                      // the coming close starts a redirection
    int m_redirections = 0;                          // redirections followed by this request
    unsigned m_requestSeq = 0;                       // counts requests; stale posts compare it
    std::int64_t m_sendStart = 0;                    // SendStream's position when the POST started
    Target m_target;                                 // what the request asks for
    std::string m_connectHost;                       // peer: the target's host or the proxy
    std::string m_connectPort;                       // its port
    std::string m_location;                          // "location" of this response, empty if none
    char m_buffer[kBufferSize];                      // received bytes not yet handled, 0-terminated
    int m_held = 0;                                  // bytes in m_buffer
};

}  // namespace Net
