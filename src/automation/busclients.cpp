#include "automation/busclients.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace Automation {

BusClients::BusClients(const QDBusConnection& connection, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_watcher(new QDBusServiceWatcher(QString(), connection,
                                        QDBusServiceWatcher::WatchForUnregistration, this)) {
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BusClients::forget);
}

void BusClients::noteCaller(const QString& uniqueName) {
    // Our own connection (a test, or the program calling itself) is no client.
    if (uniqueName.isEmpty() || uniqueName == m_connection.baseService() ||
        m_clients.contains(uniqueName))
        return;
    m_watcher->addWatchedService(uniqueName);
    // The client may have left between its call and the watch: then no signal would come.
    QDBusConnectionInterface* bus = m_connection.interface();
    if (bus && !bus->isServiceRegistered(uniqueName).value()) {
        m_watcher->removeWatchedService(uniqueName);
        if (m_clients.isEmpty())
            emit lastClientGone();
        return;
    }
    m_clients.insert(uniqueName);
    emit clientArrived(uniqueName);
}

void BusClients::forget(const QString& uniqueName) {
    m_watcher->removeWatchedService(uniqueName);
    if (!m_clients.remove(uniqueName))
        return;
    emit clientLeft(uniqueName);
    if (m_clients.isEmpty())
        emit lastClientGone();
}

}  // namespace Automation
