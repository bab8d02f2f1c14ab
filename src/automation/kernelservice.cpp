#include "automation/kernelservice.h"

#include <QDBusError>

#include "automation/busclients.h"
#include "automation/kernelbusobject.h"

namespace Automation {

KernelService::KernelService(Tkernel& kernel, const QDBusConnection& connection, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_clients(new BusClients(connection, this)),
      m_object(new KernelBusObject(kernel, *m_clients, this)) {
    connect(m_clients, &BusClients::lastClientGone, this, &KernelService::lastClientGone);
}

KernelService::~KernelService() {
    stop();
}

bool KernelService::start(QString* error) {
    if (m_running)
        return true;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_connection.isConnected())
        return fail(QStringLiteral("The D-Bus session bus is not available: %1")
                        .arg(m_connection.lastError().message()));
    if (!m_connection.registerVirtualObject(QLatin1String(kBusPath), m_object,
                                            QDBusConnection::SingleNode))
        return fail(QStringLiteral("The object path %1 is taken").arg(QLatin1String(kBusPath)));
    if (!m_connection.registerService(QLatin1String(kBusService))) {
        m_connection.unregisterObject(QLatin1String(kBusPath));
        return fail(
            QStringLiteral("Another program owns the bus name %1").arg(QLatin1String(kBusService)));
    }
    m_running = true;
    return true;
}

void KernelService::stop() {
    if (!m_running)
        return;
    m_connection.unregisterService(QLatin1String(kBusService));
    m_connection.unregisterObject(QLatin1String(kBusPath));
    m_running = false;
}

bool KernelService::hasClients() const {
    return m_clients->hasClients();
}

}  // namespace Automation
