#pragma once
// DemoServer: the tiny web server behind `ornitrax-cli demo`. It serves the bundled
// sample site (share/ornitrax/demo/) on 127.0.0.1 only, as two hosts made by two ports:
// files under a/ on the first port, files under b/ on the second. In the pages the marks
// {{HOST_A}} and {{HOST_B}} become "127.0.0.1:<port>" of each, so the site's links work
// whatever ports the system gave.
//
// HTTP/1.0, GET only: "/" is index.html, other paths name files (no "..", no hidden
// files); anything else is 404. Each answer closes its connection. Requests larger
// than 8 KiB are refused. Runs on the caller's Qt event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <string>

class QTcpServer;
class QTcpSocket;

namespace Cli {

class DemoServer : public QObject {
public:
    explicit DemoServer(QString siteDir, QObject* parent = nullptr);
    ~DemoServer() override;

    // Listens on two free loopback ports; false (with what() in error()) when it cannot
    // or when the site directory is missing.
    bool start();
    QString error() const { return m_error; }
    // "http://127.0.0.1:<port>/" of host 0 (a/) or host 1 (b/).
    std::string url(int host) const;
    int requestCount() const { return m_requests; }

    // The answer for a request head, for host 0 or 1 (exposed for tests).
    QByteArray answer(int host, const QByteArray& request) const;

private:
    void onConnection(int host);
    void onReadyRead(int host, QTcpSocket* socket);
    QByteArray fileBody(int host, const QString& path) const;
    QString hostName(int host) const;

    QString m_siteDir;                                   // share/ornitrax/demo
    std::array<std::unique_ptr<QTcpServer>, 2> m_hosts;  // a/ and b/
    QString m_error;                                     // why start() failed
    int m_requests = 0;                                  // requests answered
};

// The bundled sample site: beside the installed program (<prefix>/share/ornitrax/demo),
// else in the source tree the program was built from. Empty when neither exists.
QString findDemoSite(const QString& applicationDir);

}  // namespace Cli
