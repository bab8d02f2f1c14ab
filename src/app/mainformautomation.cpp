// The main window's side of the automation object: making it on this window, and the
// address box as the object's RootUrl writes it.

#include <QComboBox>

#include "app/automationhosting.h"
#include "app/mainform.h"
#include "app/windowkernelhost.h"

namespace App {

AutomationHosting& TMainForm::hostAutomation() {
    if (!m_automation) {
        m_automation = std::make_unique<AutomationHosting>(
            std::make_unique<WindowKernelHost>(*this, m_services.reg, m_services.prompter),
            *m_scriptEngine);
    }
    return *m_automation;
}

void TMainForm::setStartUrl(const QString& text) {
    m_urls->setCurrentText(text);
    addressEdited();
}

}  // namespace App
