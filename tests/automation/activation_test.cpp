// D-Bus activation end to end: -regserver's file under the daemon's $XDG_DATA_HOME lets a
// client's first call start the server (a stand-in for the program); the server started
// so ends once its last client has left the bus. The shipped example client is run
// against it the same way.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QTemporaryDir>

#include "automation/kernelbusobject.h"
#include "automation/registration.h"
#include "privatebus.h"
#include "support/testhttpserver.h"

namespace {

using Automation::kBusService;

// Each test gets a fresh data home, a server registration written into it, a private bus whose
// daemon can see that registration, and an observer connection that watches the service name.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::qtApp();
        ASSERT_TRUE(home.isValid());
        // XDG_DATA_HOME points at the temporary directory only while registering and starting the
        // bus. registerServer writes there, and the daemon started by bus.start() inherits the
        // same path. The old value is then put back.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());  // the daemon inherits it
        const bool registered = Automation::registerServer(KERNEL_SERVER_STUB);
        const QString why = bus.start();
        qputenv("XDG_DATA_HOME", saved);
        // The registration is asserted only after the variable is restored, so a failed assertion
        // cannot leave the process environment changed.
        ASSERT_TRUE(registered);
        // A non-empty reason means no private bus is available. The test is then skipped rather
        // than failed.
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        observer = bus.connect("observer");
        // The watcher exists before any test body runs, so an unregistration is never missed.
        // serverGone latches it for waitForServerToEnd.
        watcher = std::make_unique<QDBusServiceWatcher>(
            kBusService, observer, QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                         [this] { serverGone = true; });
    }
    void TearDown() override {
        watcher.reset();
        QDBusConnection::disconnectFromBus("observer");
    }
    bool serverRunning() { return observer.interface()->isServiceRegistered(kBusService).value(); }
    // Runs the event loop until the server has left the bus.
    void waitForServerToEnd() {
        QEventLoop loop;
        QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceUnregistered, &loop,
                         &QEventLoop::quit);
        // serverGone covers a server that already left before this loop was connected. Without the
        // check, exec would wait with nothing to wake it. The wait has no timeout.
        if (!serverGone)
            loop.exec();
    }

    QTemporaryDir home;
    AutomationTest::PrivateBus bus;
    QDBusConnection observer{QString()};
    std::unique_ptr<QDBusServiceWatcher> watcher;
    bool serverGone = false;
};

TEST_F(ActivationTest, AClientsCallStartsTheServerWhichEndsWhenTheClientLeaves) {
    // Nothing may own the name yet. The client's first call below is what must start the server.
    ASSERT_FALSE(serverRunning());
    QDBusMessage call = QDBusMessage::createMethodCall(
        kBusService, Automation::kBusPath, Automation::kBusInterface, "EncodePostParameters");
    call.setArguments({"a b"});
    // The call goes out on a connection named "client". Dropping that connection later leaves the
    // server with no clients.
    const QDBusMessage reply = AutomationTest::callAndWait(bus.connect("client"), call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toString(), "a+b");
    ASSERT_TRUE(serverRunning());
    QDBusConnection::disconnectFromBus("client");
    waitForServerToEnd();
    EXPECT_FALSE(serverRunning());
}

TEST_F(ActivationTest, TheExampleClientDrivesTheServer) {
    const QString example = ORNITRAX_SOURCE_DIR "/share/ornitrax/examples/kernel_client.py";
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The example finds the private bus through DBUS_SESSION_BUS_ADDRESS. Every other variable is
    // inherited from this process.
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    client.setProcessEnvironment(env);
    client.start("/usr/bin/python3", {example, "http://example.org/"});
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString err = QString::fromUtf8(client.readAllStandardError());
    // Exit code 3 skips the test and reports the client's error text. Any other nonzero code fails
    // it.
    if (client.exitCode() == 3)
        GTEST_SKIP() << err.toStdString();
    ASSERT_EQ(client.exitCode(), 0) << err.toStdString();
    const QString noJob =
        QStringLiteral("Search engine have not been initialized.  Use the 'New' procedure before");
    // Each output line is one step of the example. Both the queueing call and the job query are
    // refused with the same no-job message, since no job was created.
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()),
              "threads 4, max level 2\n"
              "refused: Parameter cannot be less than 1\n"
              "encoded: name=Ann+Lee&page=%2Fx\n"
              "not queued http://example.org/: " +
                  noJob + "\nno job: " + noJob + "\n");
    // When the example exits it has left the bus, so the server it started must end as well.
    waitForServerToEnd();
}

}  // namespace
