#pragma once
// KernelService: the D-Bus session service "zavrik.kernel": the object "/kernel" on a
// connection, the service name, and the clients. The program keeps one for its whole
// run, made after the Tkernel and destroyed before it.
//
// start() fails (false, with the reason) when the bus is not reachable, the path is
// taken or another process owns the name; the program then runs without the service.

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace Automation {

class BusClients;
class KernelBusObject;
class Tkernel;

class KernelService : public QObject {
    Q_OBJECT
public:
    KernelService(Tkernel& kernel, const QDBusConnection& connection, QObject* parent = nullptr);
    ~KernelService() override;

    bool start(QString* error = nullptr);
    void stop();
    bool running() const { return m_running; }

    // Clients that called and are still on the bus: the window asks before closing.
    bool hasClients() const;
    BusClients& clients() { return *m_clients; }

signals:
    // The last client left the bus: a program started by activation ends.
    void lastClientGone();

private:
    QDBusConnection m_connection;  // the session bus, or a test's bus
    BusClients* m_clients;         // owned (child)
    KernelBusObject* m_object;     // owned (child)
    bool m_running = false;        // registered on the bus
};

}  // namespace Automation
