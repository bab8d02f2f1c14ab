/*
 * Serves the automation object by forwarding each request to the main form. Settings, lists and
 * the run come from the form. Text converts between the object's Windows-1252 bytes and the form's
 * Qt strings. Document fetches run a DocumentRetriever under a progress dialog whose confirmed
 * Cancel aborts it.
 */
#include "app/windowkernelhost.h"

#include <QComboBox>

#include "app/mainform.h"
#include "automation/documentretriever.h"
#include "platform/windows1252.h"
#include "ui/tfrmprogressretrieving.h"

namespace App {

Store::PatternLists& WindowKernelHost::lists() {
    return m_form.patternLists();
}

Engine::CrawlRun& WindowKernelHost::run() {
    return m_form.run();
}

void WindowKernelHost::showMain() {
    m_form.show();
    // The qualified call runs QWidget's own setEnabled, whatever the form declares under that
    // name.
    m_form.QWidget::setEnabled(true);
}

bool WindowKernelHost::mainEnabled() {
    return m_form.isEnabled();
}

void WindowKernelHost::setMainEnabled(bool enabled) {
    m_form.QWidget::setEnabled(enabled);
    // The address box is switched explicitly along with the window.
    m_form.addressBox()->setEnabled(enabled);
}

std::string WindowKernelHost::startUrlText() {
    return Platform::toWindows1252(m_form.addressBox()->currentText());
}

void WindowKernelHost::setStartUrlText(const std::string& text) {
    m_form.setStartUrl(Platform::fromWindows1252(text));
}

void WindowKernelHost::emailListDisplayChanged() {
    m_form.ApplyScreenOptions();
}

std::string WindowKernelHost::retrieveDocument(const std::string& url,
                                               const std::string& formData) {
    // On the stack: the dialog goes on every way out, a failure's error included.
    Dialogs::TfrmProgressRetrieving dialog(m_prompter, &m_form);
    Automation::DocumentRetriever retriever(m_reg);
    QObject::connect(&dialog, &Dialogs::TfrmProgressRetrieving::cancelConfirmed,
                     [&retriever] { retriever.abort(); });
    dialog.show();
    dialog.showUrl(Platform::fromWindows1252(url));
    // Always a GET: the form data only travels with the call.
    return retriever.retrieve(
        url, formData, true,
        [&dialog](std::int64_t done, std::int64_t length) { dialog.showProgress(done, length); });
}

}  // namespace App
