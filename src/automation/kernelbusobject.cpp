/*
 * Exposes the kernel's member table on D-Bus as a virtual object. handleMessage takes method calls
 * addressed to our interface, to the Properties interface or to no interface, notes the caller,
 * and routes each call to callMember or callProperties. Both of those run inside answer, which
 * turns any thrown failure into an error reply. Both convert arguments with fromBus and results
 * with toBus, using the types from the table. interfaceXml builds the introspection data from the
 * same table, so what is advertised and what is accepted come from one source.
 */
#include "automation/kernelbusobject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <limits>
#include <stdexcept>
#include <vector>

#include "automation/automationerror.h"
#include "automation/busclients.h"
#include "automation/busstrings.h"
#include "automation/kernel.h"
#include "automation/kernelmembers.h"

namespace Automation {

namespace {

// Calls on this interface (Get, GetAll, Set) go to callProperties; every other accepted call goes
// to callMember.
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// The error name for a wrong count or type of arguments, which ArgumentError carries through
// answer.
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

// Arguments of the wrong number or type; what() says what was expected.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Void maps to an empty signature; interfaceXml never writes an argument for Void, because a
// method without a result gets no "out" arg.
QString signatureOf(ValueType type) {
    switch (type) {
        case ValueType::String:
            return QStringLiteral("s");
        case ValueType::Bool:
            return QStringLiteral("b");
        case ValueType::Int32:
            return QStringLiteral("i");
        case ValueType::Int16:
            return QStringLiteral("n");
        case ValueType::Void:
            break;
    }
    return {};
}

// Used both for output and for the exact-case comparisons that follow findMember's case-blind
// lookup.
QString nameOf(const KernelMember& m) {
    return QString::fromLatin1(m.name.data(), qsizetype(m.name.size()));
}

// A whole number of any D-Bus integer type within the member's range.
std::int32_t integerFromBus(const QVariant& v, ValueType type, const QString& what) {
    // Any D-Bus integer type is widened to qlonglong before the range check, so a value sent as
    // "u" or "x" is accepted when it fits. Doubles, strings and booleans fall to default, leave ok
    // false and get "must be a whole number".
    bool ok = false;
    qlonglong n = 0;
    switch (v.metaType().id()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            n = v.toLongLong(&ok);
            break;
        // An unsigned value above INT32_MAX is pinned to INT32_MAX + 1 before it goes into the
        // signed n, which only has to fail the range check. For example, 2^63 converted directly
        // would turn negative instead.
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong(&ok);
            n = u > qulonglong(std::numeric_limits<std::int32_t>::max())
                    ? qlonglong(std::numeric_limits<std::int32_t>::max()) + 1
                    : qlonglong(u);
            break;
        }
        default:
            break;
    }
    // I2 parameters (AddUrlToPending's levels) take -32768..32767. For example, 40000 sent as "i"
    // is refused as out of range even though it fits in an I4.
    const qlonglong low = type == ValueType::Int16 ? std::numeric_limits<std::int16_t>::min()
                                                   : std::numeric_limits<std::int32_t>::min();
    const qlonglong high = type == ValueType::Int16 ? std::numeric_limits<std::int16_t>::max()
                                                    : std::numeric_limits<std::int32_t>::max();
    if (!ok)
        throw ArgumentError((what + QStringLiteral(" must be a whole number")).toStdString());
    if (n < low || n > high)
        throw ArgumentError((what + QStringLiteral(" is out of range")).toStdString());
    return std::int32_t(n);
}

// Strings and booleans must arrive with exactly that D-Bus type, with no coercion; integers go
// through integerFromBus. Whatever fromBusText throws is turned into a reply by answer.
KernelValue fromBus(const QVariant& v, ValueType type, const QString& what) {
    switch (type) {
        case ValueType::String:
            if (v.metaType().id() != QMetaType::QString)
                throw ArgumentError((what + QStringLiteral(" must be a string")).toStdString());
            return fromBusText(v.toString());
        case ValueType::Bool:
            if (v.metaType().id() != QMetaType::Bool)
                throw ArgumentError((what + QStringLiteral(" must be a boolean")).toStdString());
            return v.toBool();
        case ValueType::Int32:
        case ValueType::Int16:
            return integerFromBus(v, type, what);
        case ValueType::Void:
            break;
    }
    return {};
}

// A monostate result gives an invalid QVariant. callMember never sends it, because a Void method
// is answered with an empty reply.
QVariant toBus(const KernelValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return toBusText(*s);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    return {};
}

// Too few and too many arguments are both refused, e.g. "SetRootUrl takes 1 argument(s)".
void requireCount(const QList<QVariant>& args, int count, const QString& call) {
    if (args.size() != count)
        throw ArgumentError(
            QStringLiteral("%1 takes %2 argument(s)").arg(call).arg(count).toStdString());
}

// findMember ignores case, but the bus name must match the table exactly. For example, "rooturl"
// finds RootUrl and is then refused here. Methods are refused as well, so only readable or
// writable properties come back.
const KernelMember* propertyNamed(const QString& name) {
    const KernelMember* m = findMember(name.toStdString());
    if (!m || m->kind == MemberKind::Method || nameOf(*m) != name)
        return nullptr;
    return m;
}

// Runs one call and turns every failure into its error reply.
template <typename Action>
QDBusMessage answer(const QDBusMessage& message, Action&& action) {
    // The specific types are caught before std::exception, which catches the rest, such as
    // Tkernel's logic_error, and answers Failed.
    try {
        return action();
    } catch (const AutomationError& e) {
        return message.createErrorReply(kBusErrorFailed, QString::fromStdString(e.what()));
    } catch (const BusEncodingError& e) {
        return message.createErrorReply(kBusErrorEncoding, QString::fromStdString(e.what()));
    } catch (const ArgumentError& e) {
        return message.createErrorReply(kInvalidArgs, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        return message.createErrorReply(kBusErrorFailed, QString::fromStdString(e.what()));
    }
}

// One <arg> line, indented to sit inside a method element.
void appendArg(QString& xml, const QString& name, ValueType type, const char* direction) {
    xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
               .arg(name, signatureOf(type), QLatin1String(direction));
}

}  // namespace

KernelBusObject::KernelBusObject(Tkernel& kernel, BusClients& clients, QObject* parent)
    : QDBusVirtualObject(parent), m_kernel(kernel), m_clients(clients) {}

// For example, RootUrl yields a readwrite property "s" plus GetRootUrl and SetRootUrl, while the
// read-only EmailCount yields a read property and GetEmailCount only. A method lists its
// parameters as "in" args under their table names, plus an "out" arg named result unless it is
// Void.
QString KernelBusObject::interfaceXml() {
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kBusInterface));
    for (const KernelMember& m : kernelMembers()) {
        const QString name = nameOf(m);
        if (m.kind == MemberKind::Method) {
            xml += QStringLiteral("    <method name=\"%1\">\n").arg(name);
            for (int i = 0; i < m.paramCount; ++i) {
                const MemberParam& p = m.params[size_t(i)];
                appendArg(xml, QString::fromLatin1(p.name.data(), qsizetype(p.name.size())), p.type,
                          "in");
            }
            if (m.type != ValueType::Void)
                appendArg(xml, QStringLiteral("result"), m.type, "out");
            xml += QStringLiteral("    </method>\n");
            continue;
        }
        const bool writable = m.kind == MemberKind::Property;
        xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                   .arg(name, signatureOf(m.type),
                        writable ? QStringLiteral("readwrite") : QStringLiteral("read"));
        xml += QStringLiteral("    <method name=\"Get%1\">\n").arg(name);
        appendArg(xml, QStringLiteral("value"), m.type, "out");
        xml += QStringLiteral("    </method>\n");
        if (writable) {
            xml += QStringLiteral("    <method name=\"Set%1\">\n").arg(name);
            appendArg(xml, QStringLiteral("value"), m.type, "in");
            xml += QStringLiteral("    </method>\n");
        }
    }
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

// The path is ignored; the same interface is described wherever the object is registered.
QString KernelBusObject::introspect(const QString& /*path*/) const {
    // Qt adds the standard interfaces (Properties among them) around ours.
    return interfaceXml();
}

bool KernelBusObject::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
    // Signals, replies and errors are left unhandled by returning false.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString iface = message.interface();
    const bool properties = iface == QLatin1String(kPropertiesInterface);
    // An empty interface is accepted because D-Bus lets a caller omit it; the member name alone
    // then picks the target.
    if (!properties && !iface.isEmpty() && iface != QLatin1String(kBusInterface))
        return false;
    // The caller is noted before the call runs, so it is recorded even if the call fails.
    m_clients.noteCaller(message.service());
    QDBusMessage reply = properties ? callProperties(message) : callMember(message);
    // With no reply wanted, the member has already run and its reply or error is simply dropped.
    if (!message.isReplyRequired())
        return true;
    connection.send(reply);
    return true;
}

// Tries, in order: a table method of exactly this name, then Get<Name> or Set<Name> for a
// property, then UnknownMethod.
QDBusMessage KernelBusObject::callMember(const QDBusMessage& message) {
    return answer(message, [&] {
        const QString call = message.member();
        const QList<QVariant> args = message.arguments();
        const KernelMember* m = findMember(call.toStdString());
        if (m && m->kind == MemberKind::Method && nameOf(*m) == call) {
            requireCount(args, m->paramCount, call);
            std::vector<KernelValue> values;
            // Arguments are converted in parameter order. The first mismatch throws, naming that
            // parameter (e.g. "level is out of range"), before the kernel is reached.
            for (int i = 0; i < m->paramCount; ++i) {
                const MemberParam& p = m->params[size_t(i)];
                values.push_back(fromBus(
                    args[i], p.type, QString::fromLatin1(p.name.data(), qsizetype(p.name.size()))));
            }
            const KernelValue result = m_kernel.call(*m, values);
            return m->type == ValueType::Void ? message.createReply()
                                              : message.createReply(toBus(result));
        }
        // mid(3) strips the prefix, so "GetVisitedCount" looks up VisitedCount. SetVisitedCount
        // fails the Property test below and ends as UnknownMethod, not as a read-only error.
        const bool getter = call.startsWith(QLatin1String("Get"));
        const bool setter = call.startsWith(QLatin1String("Set"));
        const KernelMember* p = (getter || setter) ? propertyNamed(call.mid(3)) : nullptr;
        if (p && getter) {
            requireCount(args, 0, call);
            return message.createReply(toBus(m_kernel.get(*p)));
        }
        if (p && setter && p->kind == MemberKind::Property) {
            requireCount(args, 1, call);
            m_kernel.put(*p, fromBus(args[0], p->type, QStringLiteral("value")));
            return message.createReply();
        }
        return message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("No member %1 in %2").arg(call, QLatin1String(kBusInterface)));
    });
}

// The first argument must be a string naming the interface; an empty one or ours is accepted, and
// any other gets UnknownInterface.
QDBusMessage KernelBusObject::callProperties(const QDBusMessage& message) {
    return answer(message, [&]() -> QDBusMessage {
        const QString call = message.member();
        const QList<QVariant> args = message.arguments();
        if (args.isEmpty() || args[0].metaType().id() != QMetaType::QString)
            throw ArgumentError("the first argument is the interface name");
        const QString iface = args[0].toString();
        if (!iface.isEmpty() && iface != QLatin1String(kBusInterface))
            return message.createErrorReply(QDBusError::UnknownInterface, iface);
        // GetAll takes only the interface name and collects every non-method member in table
        // order.
        if (call == QLatin1String("GetAll")) {
            requireCount(args, 1, call);
            // Members that cannot answer now (no job) are left out, as a property that
            // is not available.
            QVariantMap all;
            for (const KernelMember& m : kernelMembers()) {
                if (m.kind == MemberKind::Method)
                    continue;
                // Only AutomationError is swallowed, so a counter drops out while no job exists.
                // Any other exception ends the whole GetAll through answer.
                try {
                    all.insert(nameOf(m), toBus(m_kernel.get(m)));
                } catch (const AutomationError&) {
                }
            }
            return message.createReply(QVariant::fromValue(all));
        }
        // Get and Set both need the property name as a second string argument.
        if (args.size() < 2 || args[1].metaType().id() != QMetaType::QString)
            throw ArgumentError("the second argument is the property name");
        const KernelMember* p = propertyNamed(args[1].toString());
        if (!p)
            return message.createErrorReply(QDBusError::UnknownProperty, args[1].toString());
        if (call == QLatin1String("Get")) {
            requireCount(args, 2, call);
            // Get wraps the value in a variant ("v"), as the Properties interface requires.
            return message.createReply(QVariant::fromValue(QDBusVariant(toBus(m_kernel.get(*p)))));
        }
        if (call == QLatin1String("Set")) {
            requireCount(args, 3, call);
            // A read-only property is refused here with PropertyReadOnly, whereas Set<Name> for it
            // is an unknown method.
            if (p->kind != MemberKind::Property)
                return message.createErrorReply(QDBusError::PropertyReadOnly, args[1].toString());
            // The inner value must itself have the property's type, e.g. "b" for a Bool. A third
            // argument that is not a variant unwraps to an invalid QVariant, which fromBus
            // refuses.
            const QVariant value = args[2].value<QDBusVariant>().variant();
            m_kernel.put(*p, fromBus(value, p->type, args[1].toString()));
            return message.createReply();
        }
        // Any other Properties method name.
        return message.createErrorReply(QDBusError::UnknownMethod, call);
    });
}

}  // namespace Automation
