#pragma once
// A session bus of the test's own: Debian's dbus-daemon started for the test process and
// stopped with it, so that no test touches the desktop's bus. Calls wait in Qt's event
// loop for their reply (the service answers on the same thread), never on a clock.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <memory>

namespace AutomationTest {

class PrivateBus {
public:
    // Empty when it runs; else why not (no dbus-daemon: the tests skip).
    QString start() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is not installed (Debian package dbus)");
        m_process = std::make_unique<QProcess>();
        m_process->start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address=1")});
        if (!m_process->waitForStarted())
            return QStringLiteral("dbus-daemon did not start");
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead())
                return QStringLiteral("dbus-daemon printed no address");
        }
        m_address = QString::fromUtf8(m_process->readLine()).trimmed();
        return {};
    }
    ~PrivateBus() {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }
    const QString& address() const { return m_address; }
    // A connection of its own (a client or the service), named for disconnecting.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    std::unique_ptr<QProcess> m_process;  // the daemon
    QString m_address;                    // its listening address
};

// Sends the call and runs the event loop until its reply (or error) arrives.
inline QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call) {
    QDBusPendingCallWatcher watcher(connection.asyncCall(call));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

}  // namespace AutomationTest
