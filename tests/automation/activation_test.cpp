// D-Bus activation end to end: -regserver's file under the daemon's $XDG_DATA_HOME lets a
// client's first call start the server; the server started so ends once its last
// client has left the bus.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QTemporaryDir>

#include "automation/kernelbusobject.h"
#include "automation/registration.h"
#include "privatebus.h"
#include "support/testhttpserver.h"

namespace {

using Automation::kBusService;

TEST(Activation, AClientsCallStartsTheServerWhichEndsWhenTheClientLeaves) {
    TestSupport::qtApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());  // the daemon inherits it
    ASSERT_TRUE(Automation::registerServer(KERNEL_SERVER_STUB));
    AutomationTest::PrivateBus bus;
    const QString why = bus.start();
    qputenv("XDG_DATA_HOME", saved);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    QDBusConnection observer = bus.connect("observer");
    ASSERT_FALSE(observer.interface()->isServiceRegistered(kBusService).value());
    QDBusMessage call = QDBusMessage::createMethodCall(
        kBusService, Automation::kBusPath, Automation::kBusInterface, "EncodePostParameters");
    call.setArguments({"a b"});
    const QDBusMessage reply = AutomationTest::callAndWait(bus.connect("client"), call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toString(), "a+b");
    ASSERT_TRUE(observer.interface()->isServiceRegistered(kBusService).value());

    QDBusServiceWatcher watcher(kBusService, observer, QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    QDBusConnection::disconnectFromBus("client");
    loop.exec();
    EXPECT_FALSE(observer.interface()->isServiceRegistered(kBusService).value());
    QDBusConnection::disconnectFromBus("observer");
}

}  // namespace
