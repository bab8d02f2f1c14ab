/*
 * Builds the automation object as a chain, each piece on the one before it: the kernel on the
 * host, the script face on the kernel, then optionally the bus service on the kernel. The service
 * is kept only after it has started, so hasClients and mayClose treat a refused bus as having no
 * clients.
 */
#include "app/automationhosting.h"

#include <QDBusConnection>
#include <QMessageBox>

#include "app/windowkernelhost.h"
#include "automation/kernel.h"
#include "automation/kerneldispatch.h"
#include "automation/kernelservice.h"
#include "ui/prompter.h"

namespace App {

AutomationHosting::AutomationHosting(std::unique_ptr<WindowKernelHost> host,
                                     Scripting::TScriptEngine& engine)
    : m_host(std::move(host)),
      m_kernel(std::make_unique<Automation::Tkernel>(*m_host)),
      m_scriptObject(std::make_unique<Automation::ScriptKernelObject>(*m_kernel)) {
    m_scriptObject->attachTo(engine);
}

AutomationHosting::~AutomationHosting() {
    // No call may arrive from the bus once the object is gone.
    if (m_service)
        m_service->stop();
    m_service.reset();
}

bool AutomationHosting::startService(const QDBusConnection& bus, QString* error) {
    auto service = std::make_unique<Automation::KernelService>(*m_kernel, bus);
    // A service that fails to start is dropped at the end of this function, and m_service stays
    // null.
    if (!service->start(error))
        return false;
    m_service = std::move(service);
    return true;
}

bool AutomationHosting::hasClients() const {
    return m_service && m_service->hasClients();
}

bool AutomationHosting::mayClose(QWidget* window, Dialogs::Prompter& prompter) const {
    if (!hasClients())
        return true;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kWarningCaption),
                    QString::fromLatin1(kWarningText), QMessageBox::Yes | QMessageBox::No, window);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // The box runs through the prompter's exec, so the Prompter that is passed in decides how the
    // dialog loop is run.
    return prompter.exec(box) == QMessageBox::Yes;
}

}  // namespace App
