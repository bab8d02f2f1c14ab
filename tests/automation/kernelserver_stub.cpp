// A stand-in for the program as D-Bus activation starts it: the automation object over
// an empty run and in-memory settings, on the session bus the daemon hands it. Started
// with "-automation" it ends when its last client has left, as the program does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "automation/kernel.h"
#include "automation/kernelhost.h"
#include "automation/kernelservice.h"
#include "automation/registration.h"
#include "engine/crawlrun.h"
#include "platform/localaddress.h"
#include "store/listfiles.h"
#include "store/settingsbackend.h"
#include "store/treg.h"

namespace {

// Messages are dropped and every confirmation is answered no, so nothing ever waits for a user.
class QuietOwner : public Engine::CrawlOwner {
public:
    void showMessage(Engine::MessageKind, const std::string&) override {}
    bool confirm(const std::string&) override { return false; }
};

// The run asks an AddressSource for the local address, and this one always answers with loopback.
class NoAddress : public Platform::AddressSource {
public:
    std::string LocalAddress() override { return "127.0.0.1"; }
};

// The settings, list and run references come from main and must outlive the host. retrieveDocument
// returns an empty document, and the window state is a plain flag.
class StubHost : public Automation::KernelHost {
public:
    StubHost(Store::TReg& reg, Store::PatternLists& lists, Engine::CrawlRun& run)
        : m_reg(reg), m_lists(lists), m_run(run) {}
    Store::TReg& reg() override { return m_reg; }
    Store::PatternLists& lists() override { return m_lists; }
    Engine::CrawlRun& run() override { return m_run; }
    void showMain() override { m_enabled = true; }
    bool mainEnabled() override { return m_enabled; }
    void setMainEnabled(bool enabled) override { m_enabled = enabled; }
    std::string retrieveDocument(const std::string&, const std::string&) override { return {}; }

private:
    Store::TReg& m_reg;
    Store::PatternLists& m_lists;
    Engine::CrawlRun& m_run;
    bool m_enabled = false;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool activated = false;
    // The program name is skipped. The process counts as activated when any argument is the
    // Automation or Embedding switch.
    for (const QString& arg : app.arguments().mid(1)) {
        const auto s = Automation::serverSwitch(arg);
        activated = activated || s == Automation::ServerSwitch::Automation ||
                    s == Automation::ServerSwitch::Embedding;
    }
    // Both of the run's directories point at this scratch folder, which is deleted when main
    // returns. The settings live only in memory.
    QTemporaryDir scratch;
    Store::TReg reg(Store::memorySettingsFactory(std::make_shared<Store::MemorySettings>()));
    Store::PatternLists lists;
    QuietOwner owner;
    NoAddress address;
    const std::filesystem::path dir = scratch.path().toStdString();
    // Declaration order matters here. The run refers to reg, lists, owner and address; the host
    // refers to the run; the kernel to the host; and the service to the kernel. They are destroyed
    // in reverse order.
    Engine::CrawlRun run(Engine::CrawlEnvironment{reg, lists, owner, address, dir, dir});
    StubHost host(reg, lists, run);
    Automation::Tkernel kernel(host);
    Automation::KernelService service(kernel, QDBusConnection::sessionBus());
    QString error;
    // If the service cannot start on the session bus, its error is printed to stderr and the exit
    // code is 1.
    if (!service.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // When activated, the last client leaving quits the event loop. Otherwise the stub runs until
    // it is stopped from outside.
    if (activated) {
        QObject::connect(&service, &Automation::KernelService::lastClientGone, &app,
                         &QCoreApplication::quit);
    }
    return app.exec();
}
