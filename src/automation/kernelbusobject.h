#pragma once
// KernelBusObject: the automation object on the D-Bus session bus, at the path "/kernel"
// with the interface "zavrik.Ikernel". Every member of the table keeps its name: a
// method is a method; a property is a property (through org.freedesktop.DBus.Properties)
// and also the methods Get<Name> and, when writable, Set<Name>, which shell tools call
// more easily. Types: BSTR "s", BOOL "b", I4 "i", I2 "n".
//
// Replies: a failed member answers the error "zavrik.Ikernel.Error.Failed" with the
// member's message; a text with a character Windows-1252 cannot hold answers
// "zavrik.Ikernel.Error.Encoding"; wrong arguments answer
// "org.freedesktop.DBus.Error.InvalidArgs". Each caller is noted in BusClients.
//
// Calls run on the thread of Qt's event loop, one at a time, except that GetUrl's
// download lets the loop run, so another client's call may be answered meanwhile.

#include <QDBusVirtualObject>

namespace Automation {

class BusClients;
class Tkernel;

inline constexpr char kBusService[] = "zavrik.kernel";
inline constexpr char kBusPath[] = "/kernel";
inline constexpr char kBusInterface[] = "zavrik.Ikernel";
inline constexpr char kBusErrorFailed[] = "zavrik.Ikernel.Error.Failed";
inline constexpr char kBusErrorEncoding[] = "zavrik.Ikernel.Error.Encoding";

class KernelBusObject : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Neither is owned; both must outlive the registration.
    KernelBusObject(Tkernel& kernel, BusClients& clients, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The introspection data of the interface alone.
    static QString interfaceXml();

private:
    QDBusMessage callMember(const QDBusMessage& message);
    QDBusMessage callProperties(const QDBusMessage& message);

    Tkernel& m_kernel;      // the object every call reaches
    BusClients& m_clients;  // who called
};

}  // namespace Automation
