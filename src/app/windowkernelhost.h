#pragma once
// WindowKernelHost: the main window as the automation object's KernelHost. The object's
// members read and change the window's settings, pattern lists and run, show or enable
// the window, type into its address box and fetch single documents with the download
// dialog. The window and what it was given must outlive this.

#include <string>

#include "automation/kernelhost.h"

namespace Dialogs {
class Prompter;
}

namespace App {

class TMainForm;

class WindowKernelHost final : public Automation::KernelHost {
public:
    WindowKernelHost(TMainForm& form, Store::TReg& reg, Dialogs::Prompter& prompter)
        : m_form(form), m_reg(reg), m_prompter(prompter) {}

    Store::TReg& reg() override { return m_reg; }
    Store::PatternLists& lists() override;
    Engine::CrawlRun& run() override;
    void showMain() override;
    bool mainEnabled() override;
    void setMainEnabled(bool enabled) override;
    std::string startUrlText() override;
    void setStartUrlText(const std::string& text) override;
    void emailListDisplayChanged() override;
    std::string retrieveDocument(const std::string& url, const std::string& formData) override;

private:
    TMainForm& m_form;
    Store::TReg& m_reg;
    Dialogs::Prompter& m_prompter;  // the download dialog's Cancel question
};

}  // namespace App
