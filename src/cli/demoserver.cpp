/*
 * Serves the sample site to the demo crawl from two loopback listeners on system-chosen ports, one
 * per host folder. start() opens both and hooks each new connection to onReadyRead, which gathers
 * the request head in a socket property until a blank line or the size limit. answer() then maps
 * the GET path to a file under that host's folder, and fileBody() fills in both hosts' addresses.
 * Each answer is written, the connection closed, and the socket deleted once it disconnects.
 */
#include "demoserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace Cli {
namespace {

constexpr qsizetype kMaxRequest = 8 * 1024;  // a GET line and a few headers
constexpr qint64 kMaxFile = 1024 * 1024;     // the sample pages are a few KB
constexpr char kSubdirs[2][2] = {"a", "b"};  // folder of each host

// The Content-Length is the body's byte count, so the page placeholders must already be replaced
// when this is called.
QByteArray response(int code, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.0 " + QByteArray::number(code) + " " + reason +
           "\r\nContent-Type: text/html; charset=windows-1252\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray notFound() {
    return response(404, "Not Found", "<html><body>Not found</body></html>");
}

// "GET /path HTTP/1.0" -> "/path" without a query; empty when it is not a GET.
QString requestPath(const QByteArray& request) {
    // Only the first line counts; "GET /p.html?x=1 HTTP/1.0" splits into three parts, and the
    // second becomes "/p.html" below.
    const QList<QByteArray> parts = request.left(request.indexOf('\n')).trimmed().split(' ');
    if (parts.size() < 2 || parts[0] != "GET")
        return {};
    QByteArray target = parts[1];
    target = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    return QString::fromLatin1(target);
}

bool safePath(const QString& path) {
    // Refusing "/." rules out both ".." steps and names starting with a dot, and the leading '/'
    // keeps the path inside the host folder once appended.
    return path.startsWith('/') && !path.contains("/.") && !path.contains('\\');
}

}  // namespace

DemoServer::DemoServer(QString siteDir, QObject* parent)
    : QObject(parent), m_siteDir(std::move(siteDir)) {}

DemoServer::~DemoServer() = default;

bool DemoServer::start() {
    // The index of host a stands for the whole site; without it nothing is opened.
    if (m_siteDir.isEmpty() || !QFileInfo(m_siteDir + "/a/index.html").isFile()) {
        m_error = "the sample site is missing (share/ornitrax/demo)";
        return false;
    }
    for (int host = 0; host < 2; ++host) {
        m_hosts[host] = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port, which hostName() reads back later.
        if (!m_hosts[host]->listen(QHostAddress::LocalHost, 0)) {
            m_error = "cannot listen on 127.0.0.1: " + m_hosts[host]->errorString();
            return false;
        }
        connect(m_hosts[host].get(), &QTcpServer::newConnection, this,
                [this, host] { onConnection(host); });
    }
    return true;
}

std::string DemoServer::url(int host) const {
    return "http://" + hostName(host).toStdString() + "/";
}

QString DemoServer::hostName(int host) const {
    // Before listening (or after a failed start) the port shows as 0.
    const quint16 port = m_hosts[host] ? m_hosts[host]->serverPort() : 0;
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

void DemoServer::onConnection(int host) {
    while (QTcpSocket* socket = m_hosts[host]->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this,
                [this, host, socket] { onReadyRead(host, socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DemoServer::onReadyRead(int host, QTcpSocket* socket) {
    // The head can arrive over several reads, so the part seen so far is kept on the socket
    // itself.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const bool complete = head.contains("\r\n\r\n") || head.contains("\n\n");
    // At exactly 8192 bytes with no blank line it still waits; one byte more and it gets 400.
    if (!complete && head.size() <= kMaxRequest)
        return;
    socket->setProperty("head", QByteArray());
    // Drops the readyRead hook so later bytes are ignored; the deleteLater link has the socket as
    // receiver and stays.
    socket->disconnect(this);
    ++m_requests;
    socket->write(complete ? answer(host, head) : response(400, "Bad Request", {}));
    socket->disconnectFromHost();
}

QByteArray DemoServer::answer(int host, const QByteArray& request) const {
    QString path = requestPath(request);
    if (path == "/")
        path = "/index.html";
    // A non-GET request gives an empty path and ends here as 404.
    if (path.isEmpty() || !safePath(path))
        return notFound();
    const QByteArray body = fileBody(host, path);
    // A null body means the file was unreadable, too large or absent.
    return body.isNull() ? notFound() : response(200, "OK", body);
}

QByteArray DemoServer::fileBody(int host, const QString& path) const {
    QFile file(m_siteDir + "/" + kSubdirs[host] + path);
    // The size is checked before reading, so a file over 1 MiB is never loaded.
    if (!QFileInfo(file).isFile() || file.size() > kMaxFile || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray body = file.readAll();
    body.replace("{{HOST_A}}", hostName(0).toLatin1());
    body.replace("{{HOST_B}}", hostName(1).toLatin1());
    return body;
}

QString findDemoSite(const QString& applicationDir) {
    // The installed location wins; the source tree is only tried when built with that path
    // defined.
    const QString installed = applicationDir + "/../share/ornitrax/demo";
    if (QFileInfo(installed + "/a/index.html").isFile())
        return QDir::cleanPath(installed);
#ifdef ORNITRAX_SOURCE_SHARE_DIR
    const QString source = QStringLiteral(ORNITRAX_SOURCE_SHARE_DIR) + "/demo";
    if (QFileInfo(source + "/a/index.html").isFile())
        return QDir::cleanPath(source);
#endif
    return {};
}

}  // namespace Cli
