// The D-Bus service on a private session bus: clients on connections of their own call
// the members by name, through the Properties interface and through Get/Set methods;
// errors carry the members' messages; text crosses as UTF-8; the service knows when its
// last client has left.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusVariant>
#include <QProcess>
#include <QXmlStreamReader>

#include "automation/automationerror.h"
#include "automation/busclients.h"
#include "automation/kernelbusobject.h"
#include "automation/kernelservice.h"
#include "kernelfixture.h"
#include "privatebus.h"

namespace {

using Automation::kBusErrorEncoding;
using Automation::kBusErrorFailed;
using Automation::kBusInterface;
using Automation::kBusPath;
using Automation::kBusService;
using AutomationTest::callAndWait;

// Each test runs the kernel service on its own connection named "service" over a private bus.
// Clients use separately named connections, so each name counts as a distinct bus client. The
// kernel, reg, lists and host come from KernelFixture.
class BusTest : public AutomationTest::KernelFixture {
protected:
    void SetUp() override {
        const QString why = bus.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        service = std::make_unique<Automation::KernelService>(kernel, bus.connect("service"));
        QString error;
        // start fails when the bus name is already owned; the last test checks that text.
        ASSERT_TRUE(service->start(&error)) << error.toStdString();
    }
    void TearDown() override {
        service.reset();
        // The service goes first. Then every named connection any test opens is dropped, so none
        // stays open into the next test.
        for (const QString& name : {QStringLiteral("service"), QStringLiteral("a"),
                                    QStringLiteral("b"), QStringLiteral("second")})
            QDBusConnection::disconnectFromBus(name);
    }

    // Sends member to the kernel object over the connection named client and waits for the reply.
    // iface defaults to the kernel interface and is set to a freedesktop interface for Properties
    // and Introspectable calls.
    QDBusMessage call(const QString& client, const QString& member, const QVariantList& args = {},
                      const QString& iface = QLatin1String(kBusInterface)) {
        QDBusMessage m = QDBusMessage::createMethodCall(kBusService, kBusPath, iface, member);
        m.setArguments(args);
        return callAndWait(bus.connect(client), m);
    }
    // The single result of a call that must succeed.
    QVariant result(const QString& member, const QVariantList& args = {}) {
        // Always uses client "a". A non-reply is recorded with the member name and error text, and
        // value(0) then yields an invalid QVariant.
        const QDBusMessage reply = call("a", member, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << member.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply.arguments().value(0);
    }
    // Waits in the event loop until the service's clients say `signal`.
    template <typename Signal>
    void waitFor(Signal signal) {
        QEventLoop loop;
        // Waits with no timeout, so the signal must come.
        QObject::connect(&service->clients(), signal, &loop, &QEventLoop::quit);
        loop.exec();
    }

    AutomationTest::PrivateBus bus;
    std::unique_ptr<Automation::KernelService> service;
};

// The same option is reachable as Get/Set methods and as a property through
// org.freedesktop.DBus.Properties, and both paths write the one reg item.
TEST_F(BusTest, AClientSetsOptionsSeedsUrlsAndReadsCounters) {
    // A job must exist first. Without one, AddUrlToPending, AddEmail and the counters fail with
    // kNoSearchEngine, as the failure table shows.
    makeJob();
    result("SetOptionsMaxThreads", {3});
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 3);
    // Properties.Set takes the interface name, the property name and the value wrapped in
    // QDBusVariant.
    const QDBusMessage set = call("a", "Set",
                                  {QString(kBusInterface), "OptionsRestrictToLevels",
                                   QVariant::fromValue(QDBusVariant(true))},
                                  "org.freedesktop.DBus.Properties");
    EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    EXPECT_TRUE(reg.riRestrictToLevels.asBoolean());
    EXPECT_EQ(result("GetOptionsRestrictToLevels"), QVariant(true));

    // The three numeric arguments are passed as short values. In the failure table, a plain int of
    // 70000 for the level is refused as out of range.
    result("AddUrlToPending", {"http://example.org/seed", QVariant::fromValue(short(0)),
                               QVariant::fromValue(short(2)), QVariant::fromValue(short(0))});
    result("AddEmail", {"Someone@Example.org"});
    EXPECT_EQ(result("GetPendingUrlCount"), QVariant(1));
    EXPECT_EQ(result("GetEmailCount"), QVariant(1));
    EXPECT_EQ(result("GetLastEmailRetrieved").toString(), "Someone@Example.org");
    const QDBusMessage get = call("a", "Get", {QString(kBusInterface), "PendingUrlCount"},
                                  "org.freedesktop.DBus.Properties");
    // Properties.Get answers with a QDBusVariant that must be unwrapped before comparing.
    EXPECT_EQ(get.arguments().value(0).value<QDBusVariant>().variant(), QVariant(1));

    EXPECT_EQ(result("EncodePostParameters", {"a b/c"}), QVariant("a+b%2Fc"));
    // host.document holds raw Windows-1252 bytes. GetUrl returns them as text, so the final byte
    // 0xE9 arrives as "é".
    host.document = "caf\xE9";
    EXPECT_EQ(result("GetUrl", {"http://example.org/|x=1"}), QVariant(QString::fromUtf8("café")));
    result("Show");
    EXPECT_EQ(host.showCalls, 1);
}

// Each case gives a member, its arguments, the expected error name and the exact message; an empty
// message means only the name is checked. Range and no-job failures carry the member's message
// under kBusErrorFailed. Wrong argument types or counts give InvalidArgs. A setter for a counter,
// or a name in the wrong letter case, gives UnknownMethod.
TEST_F(BusTest, EachFailureIsADBusErrorCarryingTheMessage) {
    const struct {
        const char* member;
        QVariantList args;
        QString error;
        QString message;
    } cases[] = {
        {"SetOptionsMaxThreads", {0}, kBusErrorFailed, Automation::kBelowOne},
        {"SetOptionsTimeOut", {-1}, kBusErrorFailed, Automation::kNegative},
        {"SetOptionsMaxLevel", {-1}, kBusErrorFailed, Automation::kNegative},
        {"AddUrlToPending",
         {"", QVariant::fromValue(short(0)), QVariant::fromValue(short(1)),
          QVariant::fromValue(short(0))},
         kBusErrorFailed,
         Automation::kInvalidUrl},
        {"AddUrlToPending",
         {"http://a/", QVariant::fromValue(short(0)), QVariant::fromValue(short(0)),
          QVariant::fromValue(short(0))},
         kBusErrorFailed,
         Automation::kNoSearchEngine},
        {"GetVisitedCount", {}, kBusErrorFailed, Automation::kNoSearchEngine},
        {"AddEmail", {"x@example.org"}, kBusErrorFailed, Automation::kNoSearchEngine},
        {"SetOptionsMaxThreads", {"3"}, "org.freedesktop.DBus.Error.InvalidArgs", {}},
        {"SetOptionsMaxThreads", {}, "org.freedesktop.DBus.Error.InvalidArgs", {}},
        {"AddUrlToPending",
         {"http://a/", 0, 70000, 0},
         "org.freedesktop.DBus.Error.InvalidArgs",
         "level is out of range"},
        {"SetOptionsUseProxy", {1}, "org.freedesktop.DBus.Error.InvalidArgs", {}},
        {"SetEmailCount", {1}, "org.freedesktop.DBus.Error.UnknownMethod", {}},
        {"optionsgetlistclear", {}, "org.freedesktop.DBus.Error.UnknownMethod", {}},
        {"SetOptionsExpression",
         {QString::fromUtf8("日本")},
         kBusErrorEncoding,
         "The character U+65E5 at position 1 has no Windows-1252 form"},
    };
    // No job exists while the table runs, which is why the job-bound calls fail with
    // kNoSearchEngine.
    for (const auto& c : cases) {
        const QDBusMessage reply = call("a", c.member, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.member;
        EXPECT_EQ(reply.errorName(), c.error) << c.member;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(reply.errorMessage(), c.message) << c.member;
        }
    }
    // The refused SetOptionsMaxThreads calls left the setting at 16.
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 16);
    makeJob();
    // With a job, level 0 now gets past the no-job check and is refused with kLevelBelowOne.
    const QDBusMessage level = call("a", "AddUrlToPending",
                                    {"http://a/", QVariant::fromValue(short(0)),
                                     QVariant::fromValue(short(0)), QVariant::fromValue(short(0))});
    EXPECT_EQ(level.errorMessage(), Automation::kLevelBelowOne);
    const QDBusMessage readOnly = call(
        "a", "Set", {QString(kBusInterface), "EmailCount", QVariant::fromValue(QDBusVariant(1))},
        "org.freedesktop.DBus.Properties");
    // Writing a read-only property through Properties gives PropertyReadOnly, while its setter
    // method does not exist at all.
    EXPECT_EQ(readOnly.errorName(), "org.freedesktop.DBus.Error.PropertyReadOnly");
}

// Without a job, GetAll still answers. It includes the options and RootUrl but leaves out job
// counters such as EmailCount; after makeJob, EmailCount appears with 0.
TEST_F(BusTest, GetAllAnswersWhatCanBeReadWithoutAJob) {
    reg.riMaxThreads.setAsInteger(7);
    const QDBusMessage reply =
        call("a", "GetAll", {QString(kBusInterface)}, "org.freedesktop.DBus.Properties");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap all = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    EXPECT_EQ(all.value("OptionsMaxThreads"), QVariant(7));
    EXPECT_TRUE(all.contains("RootUrl"));
    EXPECT_FALSE(all.contains("EmailCount"));
    makeJob();
    const QDBusMessage withJob =
        call("a", "GetAll", {QString(kBusInterface)}, "org.freedesktop.DBus.Properties");
    EXPECT_EQ(qdbus_cast<QVariantMap>(withJob.arguments().value(0)).value("EmailCount"),
              QVariant(0));
}

TEST_F(BusTest, TextCrossesAsUtf8AndIsStoredAsWindows1252) {
    result("SetOptionsExpression", {QString::fromUtf8("café AND €uro AND “q”")});
    // The stored bytes are the Windows-1252 form of the UTF-8 text sent, and the getter converts
    // them back to the same text.
    EXPECT_EQ(reg.riExpression.Text(), "caf\xE9 AND \x80uro AND \x93q\x94");
    EXPECT_EQ(result("GetOptionsExpression"), QVariant(QString::fromUtf8("café AND €uro AND “q”")));
    // A character outside Windows-1252 is refused and the setting keeps its value.
    const QDBusMessage refused = call("a", "SetOptionsExpression", {QString::fromUtf8("ok 😀")});
    EXPECT_EQ(refused.errorName(), kBusErrorEncoding);
    EXPECT_EQ(refused.errorMessage(),
              "The character U+1F600 at position 4 has no Windows-1252 form");
    EXPECT_EQ(reg.riExpression.Text(), "caf\xE9 AND \x80uro AND \x93q\x94");
    // A real question mark is no refusal.
    result("OptionsGetListAdd", {"?@example.org"});
    EXPECT_EQ(lists.include, Store::StringList{"?@example.org"});
}

// Two clients call the same member at the same time. Both entries must land in the one shared
// list, and the service must count two clients.
TEST_F(BusTest, TwoClientsAtOnceShareTheOneObject) {
    QDBusMessage setA = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface,
                                                       "OptionsDontVisitListAdd");
    setA.setArguments({"*/from-a*"});
    QDBusMessage setB = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface,
                                                       "OptionsDontVisitListAdd");
    setB.setArguments({"*/from-b*"});
    // Both calls are on the bus before either is answered.
    QDBusPendingCallWatcher a(bus.connect("a").asyncCall(setA));
    QDBusPendingCallWatcher b(bus.connect("b").asyncCall(setB));
    QEventLoop loop;
    int done = 0;
    auto finished = [&] {
        if (++done == 2)
            loop.quit();
    };
    QObject::connect(&a, &QDBusPendingCallWatcher::finished, finished);
    QObject::connect(&b, &QDBusPendingCallWatcher::finished, finished);
    loop.exec();
    EXPECT_FALSE(a.isError());
    EXPECT_FALSE(b.isError());
    EXPECT_EQ(lists.excUrl.size(), 2u);
    EXPECT_EQ(service->clients().count(), 2);
    EXPECT_TRUE(service->hasClients());
}

TEST_F(BusTest, TheServiceSaysWhenTheLastClientHasLeft) {
    int left = 0;
    int gone = 0;
    QObject::connect(&service->clients(), &Automation::BusClients::clientLeft, [&] { ++left; });
    QObject::connect(service.get(), &Automation::KernelService::lastClientGone, [&] { ++gone; });
    // result sends from client "a" and call("b", ...) from a second client. Each Show makes its
    // sender a known client.
    result("Show");
    call("b", "Show");
    ASSERT_EQ(service->clients().count(), 2);
    QDBusConnection::disconnectFromBus("a");
    // The departure is seen through the event loop, so the counts are checked only after
    // clientLeft has fired.
    waitFor(&Automation::BusClients::clientLeft);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(service->hasClients());
    QDBusConnection::disconnectFromBus("b");
    // The wait is on the clients object's signal. gone counts the service's own lastClientGone,
    // which must have followed exactly once.
    waitFor(&Automation::BusClients::lastClientGone);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(service->hasClients());
}

TEST_F(BusTest, IntrospectionListsEveryMember) {
    const QDBusMessage reply = call("a", "Introspect", {}, "org.freedesktop.DBus.Introspectable");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QStringList methods, properties, interfaces;
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    QString current;
    // Walks the XML, tracking the current interface. Only methods and properties inside
    // kBusInterface are collected.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.attributes().value("name").toString();
        if (xml.name() == u"interface") {
            interfaces << name;
            current = name;
        } else if (current == kBusInterface && xml.name() == u"method") {
            methods << name;
        } else if (current == kBusInterface && xml.name() == u"property") {
            properties << name;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(interfaces.count("org.freedesktop.DBus.Properties"), 1);
    // Each method in kernelMembers must be listed. Every other kind must appear as a property plus
    // a Get method, and has a Set method only when its kind is Property.
    for (const auto& m : Automation::kernelMembers()) {
        // The name is built from an explicit pointer and size, so no terminator is assumed.
        const QString name = QString::fromLatin1(m.name.data(), qsizetype(m.name.size()));
        if (m.kind == Automation::MemberKind::Method) {
            EXPECT_TRUE(methods.contains(name)) << m.name;
        } else {
            EXPECT_TRUE(properties.contains(name)) << m.name;
            EXPECT_TRUE(methods.contains("Get" + name)) << m.name;
            EXPECT_EQ(methods.contains("Set" + name), m.kind == Automation::MemberKind::Property)
                << m.name;
        }
    }
    // Introspection alone does not make a client.
    EXPECT_FALSE(service->hasClients());
}

TEST_F(BusTest, AShellClientCallsThroughGdbus) {
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    if (gdbus.isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    makeJob();
    QProcess client;
    // gdbus connects straight to the private bus address and names the method with its interface
    // prefix. The URL contains a non-ASCII character.
    client.start(gdbus, {"call", "--address", bus.address(), "--dest", kBusService, "--object-path",
                         kBusPath, "--method", "zavrik.Ikernel.AddUrlToPending",
                         "http://example.org/é", "0", "1", "0"});
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_EQ(kernel.PendingUrlCount(), 1);
    Engine::UrlEntry entry;
    // The queued entry holds the URL in Windows-1252, so the UTF-8 "é" is stored as byte 0xE9.
    ASSERT_TRUE(run().tables()->NextToVisit(entry));
    EXPECT_EQ(entry.url, "http://example.org/\xE9");
}

TEST_F(BusTest, ASecondServiceOnTheSameBusIsRefused) {
    // The second service shares the kernel but runs on a connection of its own, so it must ask for
    // the same bus name again.
    Automation::KernelService second(kernel, bus.connect("second"));
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_EQ(error, "Another program owns the bus name zavrik.kernel");
}

}  // namespace
