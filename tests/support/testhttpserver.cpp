/*
 * Runs a scripted HTTP/1.0 server on the loopback interface inside the caller's Qt event loop,
 * along with helpers that create the application object and turn the loop with a deadline. Each
 * accepted socket gets a Connection record that gathers bytes until requestEnd() finds a complete
 * request. That request is then recorded, and replyFor() picks a Reply by its target. sendPiece()
 * writes the reply out and schedules delayed pieces with single-shot timers parented to the
 * socket. On disconnect, any unanswered partial request is recorded, the socket is scheduled for
 * deletion and its record is dropped. The server only acts while runUntil() or another loop
 * processes events.
 */
#include "support/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace TestSupport {

namespace {

// 1 << 20 is 1048576 bytes; once that many arrive without a blank line, requestEnd() takes them
// all as the request, so the buffer stops growing without an answer.
constexpr qsizetype kMaxRequest = 1 << 20;  // a request larger than this is answered as is

}  // namespace

// Reuses a QCoreApplication made elsewhere, or else creates one on the first call. argc and argv
// are static because the application object keeps referring to them for its whole life.
QCoreApplication& qtApp() {
    static int argc = 1;
    static char name[] = "ornitrax-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

// The system picks a free loopback port, which is read back before the probe's destructor stops
// listening, so the returned port has no listener afterwards.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// cond() is checked before each wait, so a condition that is already true returns at once.
// WaitForMoreEvents blocks until something happens, and the 5 ms timer makes sure something does,
// so the deadline is noticed within about one tick.
bool runUntil(const std::function<bool()>& cond, int timeoutMs) {
    qtApp();
    QElapsedTimer clock;
    clock.start();
    QTimer tick;  // wakes the loop so the deadline is seen even when nothing happens
    tick.start(5);
    while (!cond()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A loop of processEvents() calls never reaches deleteLater() on its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// ---- Reply

Reply Reply::status(int code, const QByteArray& reason, const QByteArray& body,
                    const QByteArray& contentType) {
    // Content-Length is the body's byte count; for example, status(404, "Not Found") sends
    // "Content-Length: 0". The result is a single raw piece, written at once and then closed
    // because close defaults to true.
    QByteArray head = "HTTP/1.0 " + QByteArray::number(code) + " " + reason + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return raw(head + body);
}

Reply Reply::ok(const QByteArray& body, const QByteArray& contentType) {
    return status(200, "OK", body, contentType);
}

// The reason phrase is "Moved" whatever the code, and no Content-Type is sent.
Reply Reply::redirect(const QByteArray& location, int code) {
    return raw("HTTP/1.0 " + QByteArray::number(code) + " Moved\r\nLocation: " + location +
               "\r\nContent-Length: 0\r\n\r\n");
}

// Each builder starts from this single piece with delay 0, so the head is written in the same pass
// that starts the answer.
Reply Reply::raw(const QByteArray& bytes) {
    Reply r;
    r.pieces.push_back({bytes, 0});
    return r;
}

// With no pieces and close off, answer() returns before writing anything, and the socket stays
// open until the client leaves.
Reply Reply::silence() {
    Reply r;
    r.silent = true;
    r.close = false;
    return r;
}

// The header is piece 0 and the chunk is piece 1, sent after everyMs; sendPiece() then keeps
// resending that last piece. No Content-Length is sent.
Reply Reply::endlessBody(const QByteArray& chunk, int everyMs) {
    Reply r = raw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
    r.then(chunk, everyMs);
    r.endless = true;
    r.close = false;
    return r;
}

// Returns *this so calls chain, e.g. raw(head).then(body, 100).keepOpen().
Reply& Reply::then(const QByteArray& bytes, int delayMs) {
    pieces.push_back({bytes, delayMs});
    return *this;
}

Reply& Reply::keepOpen() {
    close = false;
    return *this;
}

// ---- server

struct TestHttpServer::Connection {
    QTcpSocket* socket;     // owned by the server object until it disconnects
    QByteArray in;          // bytes of the request so far
    bool answered = false;  // the request is complete and being answered
};

// The fallback starts as a 404 with an empty body. m_server is a child of this object.
TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_fallback(Reply::status(404, "Not Found")) {
    connect(m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

// Signals are cut first so that deleting the server, which also deletes the sockets it parents,
// does not call onDisconnected() while this object is being destroyed.
TestHttpServer::~TestHttpServer() {
    for (const auto& c : m_live)
        c->socket->disconnect();
    delete m_server;  // and the sockets it parents
}

// Makes sure an application object exists before the first socket use. The raised pending limit
// lets many connections queue before the loop accepts them.
bool TestHttpServer::listen(quint16 port) {
    qtApp();
    m_server->setMaxPendingConnections(1024);
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 TestHttpServer::port() const {
    return m_server->serverPort();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

// A later call for the same target replaces the stored Reply.
void TestHttpServer::on(const QByteArray& target, const Reply& reply) {
    m_replies[target] = reply;
}

void TestHttpServer::setFallback(const Reply& reply) {
    m_fallback = reply;
}

// Drains every pending connection in one signal. Each Connection is held by a unique_ptr in
// m_live, so the raw pointer the lambdas capture stays valid until onDisconnected() erases it.
// Using the socket as the lambdas' context ties them to the socket's life.
void TestHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        ++m_open;
        m_live.push_back(std::make_unique<Connection>(Connection{socket, {}, false}));
        Connection* c = m_live.back().get();
        connect(socket, &QTcpSocket::readyRead, socket, [this, c] { onReadyRead(*c); });
        connect(socket, &QTcpSocket::disconnected, socket, [this, c] { onDisconnected(c); });
    }
}

// A partial request is recorded here only if onReadyRead() did not already record a complete one.
// Cutting signals stops later calls from reaching c after it is freed. The socket is deleted later
// because this runs inside its own signal.
void TestHttpServer::onDisconnected(Connection* c) {
    if (!c->answered && !c->in.isEmpty())
        record(c->in);
    --m_open;
    c->socket->disconnect();
    c->socket->deleteLater();
    m_live.remove_if([c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
}

// Where the request ends: after the empty line and as many body bytes as Content-Length
// says; -1 while incomplete.
qsizetype TestHttpServer::requestEnd(const QByteArray& in) {
    // Example: "POST / HTTP/1.0\r\nContent-Length: 3\r\n\r\nabcXYZ" has blank = 34, so headEnd =
    // 38 and length = 3, and the result is 41; "XYZ" lies beyond the end. The header is matched
    // case-insensitively and only after a line break. A value that is not a number reads as 0.
    const qsizetype blank = in.indexOf("\r\n\r\n");
    if (blank < 0)
        return in.size() >= kMaxRequest ? in.size() : -1;
    const qsizetype headEnd = blank + 4;
    qsizetype length = 0;
    const QByteArray head = in.left(headEnd).toLower();
    const qsizetype field = head.indexOf("\r\ncontent-length:");
    if (field >= 0) {
        const qsizetype lineEnd = head.indexOf("\r\n", field + 2);
        // field + 17 skips the 17 characters of "\r\ncontent-length:" and leaves only the value up
        // to the end of that line.
        length = head.mid(field + 17, lineEnd - field - 17).trimmed().toLongLong();
    }
    return in.size() >= headEnd + length ? headEnd + length : -1;
}

// Bytes that arrive after the first complete request are appended but never answered, so each
// connection gets at most one answer.
void TestHttpServer::onReadyRead(Connection& c) {
    c.in += c.socket->readAll();
    if (c.answered)
        return;
    const qsizetype end = requestEnd(c.in);
    if (end < 0)
        return;
    c.answered = true;
    const QByteArray request = c.in.left(end);
    record(request);
    answer(c, replyFor(request));
}

// The request line is split on single spaces, so "GET /a HTTP/1.0" gives the target "/a". A line
// with fewer than two words gets the fallback.
const Reply& TestHttpServer::replyFor(const QByteArray& request) const {
    const qsizetype lineEnd = request.indexOf("\r\n");
    const QList<QByteArray> words = request.left(lineEnd).split(' ');
    if (words.size() < 2)
        return m_fallback;
    const QByteArray& target = words[1];
    if (auto it = m_replies.find(target); it != m_replies.end())
        return it->second;
    if (target.startsWith("http://")) {  // through a proxy: also match by path
        const qsizetype slash = target.indexOf('/', 7);
        const QByteArray path = slash < 0 ? QByteArray("/") : target.mid(slash);
        if (auto it = m_replies.find(path); it != m_replies.end())
            return it->second;
    }
    return m_fallback;
}

void TestHttpServer::answer(Connection& c, const Reply& reply) {
    if (reply.silent)
        return;
    sendPiece(c.socket, reply, 0);
}

// Sends pieces from `index` on: together while their delay is 0, else after a timer.
void TestHttpServer::sendPiece(QTcpSocket* socket, Reply reply, std::size_t index) {
    // A timer that fires after the peer has left finds the socket unconnected and stops, which is
    // also how an endless body ends.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (index < reply.pieces.size()) {
        socket->write(reply.pieces[index].bytes);
        ++index;
        if (index < reply.pieces.size() && reply.pieces[index].delayMs > 0) {
            QTimer::singleShot(reply.pieces[index].delayMs, socket,
                               [this, socket, reply, index] { sendPiece(socket, reply, index); });
            return;
        }
    }
    if (reply.endless && !reply.pieces.empty()) {
        // Waits at least 1 ms, so a zero delay does not resend in a tight loop; close is never
        // reached for an endless reply.
        QTimer::singleShot(std::max(1, reply.pieces.back().delayMs), socket, [this, socket, reply] {
            sendPiece(socket, reply, reply.pieces.size() - 1);
        });
        return;
    }
    if (reply.close)
        socket->disconnectFromHost();
}

// With recording off, requests are dropped here, so m_requests stays as it was.
void TestHttpServer::record(const QByteArray& request) {
    if (m_recording)
        m_requests.push_back(request);
}

}  // namespace TestSupport
