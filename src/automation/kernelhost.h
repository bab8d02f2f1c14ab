#pragma once
// KernelHost: what the automation object acts on. The object has no state of its own;
// the main window (and tests, and the headless runner) implement this and keep
// everything referred to alive while the object exists. Calls come on the thread of
// Qt's event loop, one member at a time.

#include <string>

namespace Store {
class TReg;
struct PatternLists;
}  // namespace Store
namespace Engine {
class CrawlRun;
}

namespace Automation {

class KernelHost {
public:
    virtual ~KernelHost() = default;

    // The settings, the five pattern lists and the run with its job.
    virtual Store::TReg& reg() = 0;
    virtual Store::PatternLists& lists() = 0;
    virtual Engine::CrawlRun& run() = 0;

    // Show: show the main window and enable it.
    virtual void showMain() = 0;
    // OptionsMainEnabled: whether the main window is enabled; the put enables or
    // disables the start-URL box with it.
    virtual bool mainEnabled() = 0;
    virtual void setMainEnabled(bool enabled) = 0;
    // RootUrl: the start-URL box. The put reacts as to a typed change (the Start
    // button's state); the default keeps the text in the run's address box.
    virtual std::string startUrlText();
    virtual void setStartUrlText(const std::string& text);
    // OptionsShowEmailList was written: refresh the e-mail list display.
    virtual void emailListDisplayChanged() {}
    // GetUrl: fetch one document with the download dialog and return its bytes. Throws
    // AutomationError with the HTTP client's reason text when the fetch fails or is
    // cancelled ("Connection aborted on request"). formData is what followed "|".
    virtual std::string retrieveDocument(const std::string& url, const std::string& formData) = 0;
};

}  // namespace Automation
