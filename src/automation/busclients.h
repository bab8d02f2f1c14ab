#pragma once
// BusClients: the clients of the D-Bus service, by their unique bus names. A client
// counts from its first call until its connection leaves the bus (the bus daemon tells
// us through NameOwnerChanged); this stands in for COM's live-object count. The program
// started by activation ends on lastClientGone; the window asks before closing while
// hasClients().

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

class QDBusServiceWatcher;

namespace Automation {

class BusClients : public QObject {
    Q_OBJECT
public:
    explicit BusClients(const QDBusConnection& connection, QObject* parent = nullptr);

    // A call came from `uniqueName`; a new client is watched from now on.
    void noteCaller(const QString& uniqueName);
    bool hasClients() const { return !m_clients.isEmpty(); }
    int count() const { return int(m_clients.size()); }

signals:
    void clientArrived(const QString& uniqueName);
    void clientLeft(const QString& uniqueName);
    // The last client left the bus.
    void lastClientGone();

private:
    void forget(const QString& uniqueName);

    QDBusConnection m_connection;    // the service's bus
    QDBusServiceWatcher* m_watcher;  // unregistrations of the clients' names; owned
    QSet<QString> m_clients;         // unique names of the live clients
};

}  // namespace Automation
