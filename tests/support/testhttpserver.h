#pragma once
// TestHttpServer: a scripted HTTP server on 127.0.0.1 for tests and benchmarks, running on
// the caller's Qt event loop (no threads). A test says what each request target gets: a
// status line, headers and body, raw bytes, the answer cut into timed pieces, silence, an
// endless body, a close in the middle of anything. Every raw request is recorded. Unknown
// targets get "404 Not Found". Several servers on different ports can serve one small site.
//
// Tests never sleep: runUntil() turns the event loop until a condition holds, with a
// deadline, and the server only ever acts from that loop.

#include <QByteArray>
#include <QObject>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QCoreApplication;

namespace TestSupport {

// The process's QCoreApplication, created on first use.
QCoreApplication& qtApp();

// Turns Qt's event loop until cond() is true or timeoutMs have passed; returns cond().
bool runUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// A loopback port with nobody listening on it (for refused connections).
quint16 closedPort();

// One part of an answer: its bytes go out delayMs after the previous part.
struct Piece {
    QByteArray bytes;  // sent as they are
    int delayMs = 0;   // wait before sending; 0 sends together with the previous piece
};

// What the server does with a request.
struct Reply {
    std::vector<Piece> pieces;  // sent in order after the request has arrived
    bool close = true;          // close the connection after the last piece
    bool silent = false;        // accept and read, never answer, never close
    bool endless = false;       // resend the last piece, after its delay, until the peer leaves

    // "HTTP/1.0 <code> <reason>", Content-Type and Content-Length, the body, close.
    static Reply status(int code, const QByteArray& reason, const QByteArray& body = {},
                        const QByteArray& contentType = "text/html");
    static Reply ok(const QByteArray& body, const QByteArray& contentType = "text/html");
    // A 30x answer with a Location header and no body.
    static Reply redirect(const QByteArray& location, int code = 302);
    // Exactly these bytes, then close.
    static Reply raw(const QByteArray& bytes);
    static Reply silence();
    // A 200 header, then `chunk` every everyMs for as long as the client listens.
    static Reply endlessBody(const QByteArray& chunk, int everyMs);

    // Adds a piece sent delayMs after the previous one.
    Reply& then(const QByteArray& bytes, int delayMs);
    // Leaves the connection open after the last piece.
    Reply& keepOpen();
};

class TestHttpServer : public QObject {
public:
    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path = "/") const;

    // The answer for a request target: the exact target ("/a?b", or "http://h/a" through a
    // proxy); an absolute target also matches by its path.
    void on(const QByteArray& target, const Reply& reply);
    void setFallback(const Reply& reply);
    // Benchmarks switch recording off to keep memory flat.
    void setRecording(bool on) { m_recording = on; }

    // Every request as received (header and body), in arrival order.
    const std::vector<QByteArray>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    int openConnections() const { return m_open; }
    void clearRequests() { m_requests.clear(); }

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(Connection& c);
    void onDisconnected(Connection* c);
    static qsizetype requestEnd(const QByteArray& in);
    const Reply& replyFor(const QByteArray& request) const;
    void answer(Connection& c, const Reply& reply);
    void sendPiece(QTcpSocket* socket, Reply reply, std::size_t index);
    void record(const QByteArray& request);

    QTcpServer* m_server;                           // owned; parent of the accepted sockets
    std::list<std::unique_ptr<Connection>> m_live;  // connections not closed yet
    std::map<QByteArray, Reply> m_replies;          // by request target
    Reply m_fallback;                               // for unknown targets
    std::vector<QByteArray> m_requests;             // recorded requests
    bool m_recording = true;                        // record requests
    int m_connections = 0;                          // accepted so far
    int m_open = 0;                                 // accepted and not closed yet
};

}  // namespace TestSupport
