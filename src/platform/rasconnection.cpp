/*
 * Talks to NetworkManager over D-Bus with blocking calls, each bounded by a short timeout.
 * rasAvailableOn asks the bus daemon whether the service name has an owner. hangUpAllOn lists the
 * active connections, reads each one's Type property, and sends DeactivateConnection for the
 * dial-up types, ignoring every reply. RasAvailable caches its first answer for the process;
 * HangUpAll checks that cached answer, and hangUpAllOn then asks the bus again before listing.
 */
#include "platform/rasconnection.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>

namespace Platform {

namespace {

constexpr int kCallTimeoutMs = 300;  // per bus call; a missing service must not stall us
const char* const kService = "org.freedesktop.NetworkManager";
const char* const kPath = "/org/freedesktop/NetworkManager";
const char* const kActive = "org.freedesktop.NetworkManager.Connection.Active";

QDBusMessage call(const QDBusConnection& bus, QDBusMessage message) {
    // Each call blocks for at most kCallTimeoutMs. A timeout or error comes back as an error
    // message, which callers detect by its type.
    return QDBusConnection(bus).call(message, QDBus::Block, kCallTimeoutMs);
}

// A property through org.freedesktop.DBus.Properties.Get; invalid on any failure.
QVariant property(const QDBusConnection& bus, const QString& path, const char* interface,
                  const char* name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, path, "org.freedesktop.DBus.Properties", "Get");
    get << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = call(bus, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its result in a variant, and unwrapping it yields the property value
    // itself.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QList<QDBusObjectPath> activeConnections(const QDBusConnection& bus) {
    const QVariant value = property(bus, kPath, kService, "ActiveConnections");
    // The array of object paths may still be marshalled as a QDBusArgument, so it is demarshalled
    // explicitly. Otherwise a direct conversion is tried, which gives an empty list for an invalid
    // value.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

}  // namespace

bool isDialUpType(const QString& type) {
    return type == u"gsm" || type == u"cdma" || type == u"pppoe" || type == u"bluetooth";
}

bool rasAvailableOn(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    ask << QString::fromLatin1(kService);
    const QDBusMessage reply = call(bus, ask);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

void hangUpAllOn(const QDBusConnection& bus) {
    if (!rasAvailableOn(bus))
        return;
    for (const QDBusObjectPath& active : activeConnections(bus)) {
        // A failed Get gives an invalid variant whose string is empty, and isDialUpType rejects
        // it, so such a connection is left up.
        const QString type = property(bus, active.path(), kActive, "Type").toString();
        if (!isDialUpType(type))
            continue;
        QDBusMessage hangUp =
            QDBusMessage::createMethodCall(kService, kPath, kService, "DeactivateConnection");
        hangUp << QVariant::fromValue(active);
        call(bus, hangUp);
    }
}

bool RasAvailable() {
    // The static local is initialised once; a service that starts or stops later is not noticed by
    // this function.
    static const bool available = rasAvailableOn(QDBusConnection::systemBus());
    return available;
}

void HangUpAll() {
    if (RasAvailable())
        hangUpAllOn(QDBusConnection::systemBus());
}

}  // namespace Platform
