#pragma once
// AutomationHosting: the automation object as the window program holds it: the window's
// KernelHost, the one Tkernel on it, its face for the window's scripts and, when the
// session bus lets it, the D-Bus service. The window owns one for its whole life and
// destroys it before anything the host refers to.
//
// The close rule: while bus clients hold the object, closing the window asks first in
// the "Automation Warning" box (Yes / No, No the default); only Yes closes.

#include <QString>
#include <memory>

class QDBusConnection;
class QWidget;

namespace Dialogs {
class Prompter;
}
namespace Automation {
class KernelService;
class ScriptKernelObject;
class Tkernel;
}  // namespace Automation
namespace Scripting {
class TScriptEngine;
}

namespace App {

class WindowKernelHost;

class AutomationHosting {
public:
    static constexpr char kWarningCaption[] = "Automation Warning";
    static constexpr char kWarningText[] =
        "This application has been launched via Automation, and one or more clients "
        "currently have references to this application.  This application should be "
        "closed from a client, and manually closing this application will likely cause "
        "your client application(s) to fail.\n\n"
        "Are you sure you want to close this application?";

    // The object on the host, given to the script engine the host's window runs.
    explicit AutomationHosting(std::unique_ptr<WindowKernelHost> host,
                               Scripting::TScriptEngine& engine);
    ~AutomationHosting();

    // Offers the object on `bus`. False with the reason when the bus refuses; the object
    // still serves the scripts then.
    bool startService(const QDBusConnection& bus, QString* error = nullptr);
    // Null until startService succeeded.
    Automation::KernelService* service() const { return m_service.get(); }
    Automation::Tkernel& kernel() { return *m_kernel; }
    bool hasClients() const;
    // Whether the window may close now: true without clients, else the user's answer.
    bool mayClose(QWidget* window, Dialogs::Prompter& prompter) const;

private:
    // In this order: the service goes first, the host last.
    std::unique_ptr<WindowKernelHost> m_host;
    std::unique_ptr<Automation::Tkernel> m_kernel;
    std::unique_ptr<Automation::ScriptKernelObject> m_scriptObject;
    std::unique_ptr<Automation::KernelService> m_service;
};

}  // namespace App
