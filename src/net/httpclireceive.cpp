// THttpCli: the receiving side. Bytes collect in an 8193-byte buffer; while the header is
// read they are cut into lines (LF, with an optional CR before it), afterwards every piece
// goes to the body as it arrives. A redirection closes the connection and starts over.
#include <QIODevice>
#include <QObject>
#include <cstring>

#include "net/httpcli.h"

#include "net/httpurl.h"
#include "net/raiseevent.h"
#include "net/wsocket.h"
#include "text/ansi.h"

namespace Net {

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// "HTTP/1.x 404 Not Found": three digits at characters 10 to 12, else 0.
int statusOf(const std::string& line) {
    if (line.size() < 12)
        return 0;
    int code = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

std::int64_t lengthOf(const std::string& value) {
    std::int64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string trimBlanks(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool THttpCli::receiving() const {
    return !m_finishing && (m_state == httpWaitingHeader || m_state == httpWaitingBody);
}

void THttpCli::onDataAvailable() {
    const int room = kBufferSize - m_held - 1;
    if (room <= 0)
        return failRequest(4, "HTTP line too long");
    const int n = m_socket->Receive(m_buffer + m_held, room);
    if (n <= 0)
        return;
    if (m_requestType == httpNONE || !receiving())
        return;  // nobody waits for these bytes
    m_held += n;
    m_buffer[m_held] = 0;
    if (m_state == httpWaitingBody)
        return flushBufferToBody();
    processLines();
}

// Hands every complete line to the header handler; a partial line waits for more bytes.
void THttpCli::processLines() {
    while (m_held > 0 && m_state == httpWaitingHeader && !m_finishing) {
        const char* lf = static_cast<const char*>(std::memchr(m_buffer, '\n', m_held));
        if (!lf)
            break;
        const int raw = static_cast<int>(lf - m_buffer) + 1;
        int length = raw - 1;
        if (length > 0 && m_buffer[length - 1] == '\r')
            --length;
        headerLine(std::string(m_buffer, length), raw);
    }
    if (m_state == httpWaitingBody && !m_finishing && m_held > 0)
        flushBufferToBody();
    // A full buffer without a line end cannot make progress: fail now instead of waiting
    // for the next read.
    if (m_state == httpWaitingHeader && !m_finishing && m_held == kBufferSize - 1)
        failRequest(4, "HTTP line too long");
}

void THttpCli::headerLine(const std::string& line, int rawLength) {
    if (m_headerLineCount++ == 0)
        raiseEvent(OnHeaderBegin);
    if (!receiving())
        return;
    if (Text::toUpperAscii(std::string_view(line).substr(0, 6)) == "<HTML>") {
        // No header at all: the answer is the document, from its first byte.
        if (m_contentType.empty())
            m_contentType = "text/html";
        setState(httpWaitingBody);
        raiseEvent(OnHeaderEnd);
        if (receiving())
            flushBufferToBody();
        return;
    }
    dropFront(rawLength);
    if (line.empty())
        return endOfHeader();
    // RcvdHeader keeps every line, so a server that never ends its header must be stopped.
    if (m_headerLineCount > kMaxHeaderLines)
        return failRequest(4, "HTTP header too long");
    m_rcvdHeader.push_back(line);
    if (startsWith(line, "HTTP/1.0") || startsWith(line, "HTTP/1.1")) {
        m_statusCode = statusOf(line);
        m_answered = true;
        m_reasonPhrase = line.size() > 13 ? line.substr(13) : std::string();
    } else {
        headerField(line);
    }
    raiseEvent(OnHeaderData);
    if (m_statusCode >= 400 && receiving())
        m_socket->Close();  // no body for an error
}

// "name: value"; the name is compared in lower case, blanks around the value are dropped.
void THttpCli::headerField(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    const std::string name = Text::toLowerAscii(std::string_view(line).substr(0, colon));
    const std::string value = trimBlanks(line.substr(colon + 1));
    if (name == "location")
        m_location = value;
    else if (name == "content-length")
        m_contentLength = lengthOf(value);
    else if (name == "content-type")
        m_contentType = Text::toLowerAscii(value);
    else if (name == "www-authenticate")
        m_authenticateHeaders.push_back(value);
}

void THttpCli::endOfHeader() {
    if (!m_location.empty())
        return followRedirection();
    setState(httpWaitingBody);
    raiseEvent(OnHeaderEnd);
    if (receiving() && m_held > 0)
        flushBufferToBody();
}

void THttpCli::flushBufferToBody() {
    const int n = m_held;
    m_held = 0;
    if (n > 0)
        body(m_buffer, n);
}

void THttpCli::body(const char* data, int length) {
    if (m_bodyChunkCount++ == 0)
        raiseEvent(OnDocBegin);
    m_rcvdCount += length;
    raiseEvent(OnDocData, data, length);
    if (RcvdStream)
        RcvdStream->write(data, length);
}

void THttpCli::dropFront(int count) {
    std::memmove(m_buffer, m_buffer + count, static_cast<std::size_t>(m_held - count));
    m_held -= count;
    m_buffer[m_held] = 0;
}

// ---- redirections

void THttpCli::followRedirection() {
    const std::string location = m_location;
    m_location.clear();
    if (++m_redirections > kMaxRedirections)
        return failRequest(0, "Too many redirections");
    redirectTo(location);
    m_held = 0;
    m_rcvdCount = m_sentCount = 0;
    m_headerLineCount = m_bodyChunkCount = 0;
    m_maySend = false;
    // A redirected POST sends its body again; its Content-Length already promises it.
    if (m_requestType == httpPOST && SendStream)
        SendStream->seek(m_sendStart);
    m_redirecting = true;  // the close below continues in onSessionClosed
    m_socket->Close();
}

// The new target, from a "Location" value: an absolute path on the same server, an
// absolute URL, a URL without scheme ("//host/path"), or a reference relative to the
// current document's directory.
void THttpCli::redirectTo(const std::string& location) {
    if (location[0] == '/' && (location.size() < 2 || location[1] != '/')) {
        m_target.path = location;
        return;
    }
    if (location.find("://") != std::string::npos || startsWith(location, "//")) {
        setTarget(startsWith(location, "//") ? "http:" + location : location);
        if (Proxy.empty() && m_target.path.empty())
            m_target.path = "/";
        return;
    }
    std::string directory = m_target.path.substr(0, m_target.path.find('?'));
    directory = directory.substr(0, directory.rfind('/') + 1);
    m_target.path = (directory.empty() ? "/" : directory) + location;
}

}  // namespace Net
