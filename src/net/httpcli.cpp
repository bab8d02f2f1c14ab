// THttpCli: starting, connecting, sending, finishing and aborting a request. The receiving
// side (header lines, body, redirections) is in httpclireceive.cpp.
//
// Failure texts, all with StatusCode 404:
//   lookup failed            "can't resolve hostname to IP address"          error 0
//   connection failed        "<socket text> (Error #<code>)"                 error 0
//   connect call failed      "can't connect: <socket text> (Error #<code>)"  error <code>
//   aborted                  "Connection aborted on request"                 error 3
//   header line over 8192    "HTTP line too long"                            error 4
//   over 1000 header lines   "HTTP header too long"                          error 4
//   more than 20 redirects   "Too many redirections"                         error 0
#include "net/httpcli.h"

#include "net/raiseevent.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QObject>

#include "net/httprequest.h"
#include "net/httpurl.h"
#include "net/socketerror.h"
#include "net/wsocket.h"

namespace Net {

namespace {

std::string errorText(int code) {
    return std::string(socketErrorDesc(code)) + " (Error #" + std::to_string(code) + ")";
}

const char* methodName(THttpRequest type) {
    switch (type) {
        case httpPOST:
            return "POST";
        case httpHEAD:
            return "HEAD";
        default:
            return "GET";
    }
}

}  // namespace

THttpCli::THttpCli()
    : m_socket(std::make_unique<TWSocket>()),
      m_poster(std::make_unique<QObject>()),
      m_alive(std::make_shared<bool>(true)) {
    m_buffer[0] = 0;
    m_socket->OnDnsLookupDone = [this](std::uint16_t e) { guarded([&] { onDnsLookupDone(e); }); };
    m_socket->OnSessionConnected = [this](std::uint16_t e) {
        guarded([&] { onSessionConnected(e); });
    };
    m_socket->OnDataAvailable = [this](std::uint16_t) { guarded([&] { onDataAvailable(); }); };
    m_socket->OnDataSent = [this](std::uint16_t) { guarded([&] { onDataSent(); }); };
    m_socket->OnSessionClosed = [this](std::uint16_t) { guarded([&] { onSessionClosed(); }); };
}

THttpCli::~THttpCli() {
    *m_alive = false;
    // The socket's close must not call back into a half-destroyed client.
    m_socket->OnSessionClosed = nullptr;
    m_socket->OnDataAvailable = nullptr;
}

// A handler's exception ends the request as failed; nothing reaches Qt's event loop.
template <typename F>
void THttpCli::guarded(F&& body) {
    try {
        body();
        return;
    } catch (const EHttpException& e) {
        try {
            failRequest(e.ErrorCode, e.what());
        } catch (...) {
            finish();
        }
    } catch (const std::exception& e) {
        try {
            failRequest(0, e.what());
        } catch (...) {
            finish();
        }
    } catch (...) {
        try {
            failRequest(0, "Unknown failure");
        } catch (...) {
            finish();
        }
    }
}

// ---- starting

void THttpCli::GetAsync() {
    startRequest(httpGET);
}
void THttpCli::PostAsync() {
    startRequest(httpPOST);
}
void THttpCli::HeadAsync() {
    startRequest(httpHEAD);
}

void THttpCli::Get() {
    GetAsync();
    waitUntilReady();
}

void THttpCli::Post() {
    PostAsync();
    waitUntilReady();
}

void THttpCli::Head() {
    HeadAsync();
    waitUntilReady();
}

void THttpCli::waitUntilReady() {
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && m_state != httpReady)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!*alive)
        return;  // destroyed by a handler while we waited
    if (m_statusCode >= 400)
        throw EHttpException(m_reasonPhrase, static_cast<std::uint16_t>(m_statusCode));
}

void THttpCli::startRequest(THttpRequest type) {
    if (m_state != httpReady)
        throw EHttpException("HTTP component is busy", 1);
    if (type == httpPOST && !SendStream)
        throw EHttpException("HTTP component has nothing to post", 2);
    m_rcvdHeader.clear();
    m_authenticateHeaders.clear();
    m_requestType = type;
    m_requestDoneError = 0;
    m_redirecting = false;
    m_finishing = false;
    ++m_requestSeq;
    setState(httpNotConnected);
    m_statusCode = 0;
    m_answered = false;
    m_reasonPhrase.clear();
    m_rcvdCount = m_sentCount = 0;
    m_headerLineCount = m_bodyChunkCount = 0;
    m_maySend = false;
    m_redirections = 0;
    m_location.clear();
    m_held = 0;
    m_sendStart = type == httpPOST ? SendStream->pos() : 0;
    m_socket->MultiThreaded = MultiThreaded;
    setTarget(URL);
    startLookup();
}

// Splits a URL into the request target and the peer to connect to.
void THttpCli::setTarget(const std::string& url) {
    const UrlParts parts = ParseURL(url);
    m_target = {parts.scheme.empty() ? "http" : parts.scheme, parts.host, parts.port, parts.path};
    if (!parts.user.empty() || !parts.password.empty()) {
        Username = parts.user;
        Password = parts.password;
    }
    if (Proxy.empty()) {
        m_connectHost = m_target.host;
        m_connectPort = m_target.port.empty() ? "80" : m_target.port;
        return;
    }
    const UrlParts proxy = ParseURL(Proxy);
    m_connectHost = proxy.host;
    m_connectPort = proxy.port.empty() ? ProxyPort : proxy.port;
}

// Through a proxy the absolute URL; it keeps a port the URL names, since the proxy would
// otherwise fetch the document from port 80.
std::string THttpCli::requestPath() const {
    if (Proxy.empty())
        return m_target.path.empty() ? "/" : m_target.path;
    const std::string port = m_target.port.empty() ? "" : ":" + m_target.port;
    return m_target.scheme + "://" + m_target.host + port + m_target.path;
}

void THttpCli::startLookup() {
    setState(httpDnsLookup);
    m_socket->DnsLookup(m_connectHost);
}

// ---- connecting

void THttpCli::onDnsLookupDone(std::uint16_t error) {
    if (m_state != httpDnsLookup)
        return;
    if (error) {
        failWithoutAnswer("can't resolve hostname to IP address");
        return finish();
    }
    setState(httpDnsLookupDone);
    m_socket->Addr = m_socket->DnsResult();
    m_socket->Port = m_connectPort;
    m_socket->Proto = "tcp";
    try {
        m_socket->Connect();
    } catch (const ESocketException& e) {
        const int code = e.ErrorCode ? e.ErrorCode : m_socket->LastError();
        m_requestDoneError = static_cast<std::uint16_t>(code);
        failWithoutAnswer("can't connect: " + errorText(code));
        m_socket->Close();
        finish();
    }
}

void THttpCli::onSessionConnected(std::uint16_t error) {
    if (m_state != httpDnsLookupDone)
        return;  // aborted meanwhile
    if (error) {
        failWithoutAnswer(errorText(error));
        return finish();
    }
    setState(httpConnected);
    raiseEvent(OnSessionConnected);
    if (m_state != httpConnected)
        return;
    setState(httpWaitingHeader);
    sendRequest();
}

// ---- sending

void THttpCli::sendRequest() {
    RequestHeaderFields f;
    f.method = methodName(m_requestType);
    f.requestPath = requestPath();
    f.host = m_target.host;
    f.sender = Sender;
    f.reference = Reference;
    f.agent = Agent;
    f.contentTypePost = ContentTypePost;
    f.cookie = Cookie;
    f.noCache = NoCache;
    f.contentLength = m_requestType == httpPOST && SendStream ? SendStream->size() : 0;
    f.modifiedSince = ModifiedSince;
    f.username = Username;
    f.password = Password;
    f.viaProxy = !Proxy.empty();
    f.proxyUsername = ProxyUsername;
    f.proxyPassword = ProxyPassword;

    std::string header;
    raiseEvent(OnRequestHeaderBegin);
    for (std::string& line : requestHeaderLines(f))
        queueLine(std::move(line), header);
    raiseEvent(OnRequestHeaderEnd);
    queueLine(std::string(), header);
    if (m_state != httpWaitingHeader)
        return;  // a handler aborted
    m_socket->Send(header.data(), static_cast<int>(header.size()));
    if (m_requestType != httpPOST)
        return;
    raiseEvent(OnSendBegin);
    m_maySend = true;
    sendNextChunk();
}

void THttpCli::queueLine(std::string line, std::string& header) {
    raiseEvent(OnCommand, line);
    header += line;
    header += "\r\n";
}

void THttpCli::sendNextChunk() {
    if (!receiving() || !SendStream)
        return;
    char chunk[kBufferSize];
    const qint64 n = SendStream->read(chunk, kBufferSize);
    if (n <= 0) {
        m_maySend = false;
        raiseEvent(OnSendEnd);
        return;
    }
    m_sentCount += n;
    raiseEvent(OnSendData, chunk, static_cast<int>(n));
    if (receiving())
        m_socket->Send(chunk, static_cast<int>(n));
}

void THttpCli::onDataSent() {
    if (m_maySend)
        sendNextChunk();
}

// ---- finishing

void THttpCli::onSessionClosed() {
    if (!m_redirecting)
        return finish();
    m_redirecting = false;
    raiseEvent(OnLocationChange);
    const unsigned seq = m_requestSeq;
    QMetaObject::invokeMethod(
        m_poster.get(),
        [this, seq] {
            if (seq != m_requestSeq || m_finishing)
                return;
            guarded([&] { startLookup(); });
        },
        Qt::QueuedConnection);
}

// No server answered: the client's stand-in status and its own text.
void THttpCli::failWithoutAnswer(std::string reason) {
    m_statusCode = 404;
    m_reasonPhrase = std::move(reason);
    m_answered = false;
}

// Ends the request as failed with our own status and text.
void THttpCli::failRequest(std::uint16_t error, const std::string& reason) {
    if (m_finishing || m_state == httpReady)
        return;
    m_requestDoneError = error;
    failWithoutAnswer(reason);
    m_redirecting = false;
    finish();
}

// Ends the request: OnDocEnd now, State ready and OnRequestDone from posted calls, so both
// arrive after the handler that got here has returned.
void THttpCli::finish() {
    if (m_finishing || m_state == httpReady)
        return;
    m_finishing = true;
    m_maySend = false;
    m_redirecting = false;
    // Posted first, so that a failing handler below cannot keep the request from ending.
    QMetaObject::invokeMethod(
        m_poster.get(), [this] { becomeReady(); }, Qt::QueuedConnection);
    if (m_socket->State() != wsClosed)
        m_socket->Close();
    if (m_bodyChunkCount > 0)
        raiseEvent(OnDocEnd);
}

void THttpCli::becomeReady() {
    try {
        setState(httpReady);
    } catch (const std::exception& e) {
        qWarning("THttpCli: OnStateChange failed: %s", e.what());
    } catch (...) {
        qWarning("THttpCli: OnStateChange failed");
    }
    QMetaObject::invokeMethod(
        m_poster.get(), [this] { raiseRequestDone(); }, Qt::QueuedConnection);
}

// The last step of a request: touches nothing after the handler, which may destroy us.
void THttpCli::raiseRequestDone() {
    if (!OnRequestDone)
        return;
    THttpRequestDone handler = OnRequestDone;
    try {
        handler(m_requestType, m_requestDoneError);
    } catch (const std::exception& e) {
        qWarning("THttpCli: OnRequestDone failed: %s", e.what());
    } catch (...) {
        qWarning("THttpCli: OnRequestDone failed");
    }
}

void THttpCli::setState(THttpState state) {
    if (state == m_state)
        return;
    m_state = state;
    raiseEvent(OnStateChange);
}

// ---- aborting

void THttpCli::Abort() {
    if (m_state == httpReady || m_finishing) {
        if (m_socket->State() != wsClosed)
            m_socket->Close();
        return;
    }
    const bool resolving = m_state == httpDnsLookup;
    setState(httpAborting);
    if (resolving)
        m_socket->CancelDnsLookup();
    failWithoutAnswer("Connection aborted on request");
    m_requestDoneError = 3;
    // The socket's close ends the request; without an open socket nothing else would.
    if (resolving || m_socket->State() == wsClosed)
        finish();
    else
        m_socket->Close();
}

}  // namespace Net
