#pragma once
// Tkernel: the automation object "zavrik.kernel". Its members read and change the
// settings the options dialog edits, fill the five pattern lists, seed the frontier, add
// addresses, read the job's counters, fetch single documents and show or enable the main
// window. It keeps no state of its own: everything it does goes to its KernelHost.
//
// Two faces use it: the script's global names (KernelDispatch) and the D-Bus service
// (KernelBusObject). Both reach it through get/put/call with the member's table entry,
// which converts nothing: the faces convert their own values to KernelValue.
//
// Failures: a member fails only with AutomationError, whose text is the message the
// caller sees; a failed member changes nothing. Members that need the job (the counters,
// AddUrlToPending, AddEmail) fail with kNoSearchEngine when no job exists.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "automation/kernelmembers.h"

namespace Automation {

class KernelHost;

// A member's value: nothing (a method without a result), BSTR, BOOL, I4 (I2 too).
using KernelValue = std::variant<std::monostate, std::string, bool, std::int32_t>;

class Tkernel {
public:
    explicit Tkernel(KernelHost& host) : m_host(host) {}

    // The generic face. Arguments and values must have the member's types (the
    // faces check them); a put of a read-only property or a call of a property is a
    // programming error (std::logic_error).
    KernelValue get(const KernelMember& member);
    void put(const KernelMember& member, const KernelValue& value);
    KernelValue call(const KernelMember& member, std::span<const KernelValue> args);

    // Members that are not a single setting.
    bool OptionsMainEnabled();
    void setOptionsMainEnabled(bool enabled);
    std::int32_t EmailCount();
    std::string LastEmailRetrieved();
    std::int32_t VisitedCount();
    std::int32_t PendingUrlCount();
    std::string RootUrl();
    void setRootUrl(const std::string& url);
    void AddUrlToPending(const std::string& url, int foreignLevel, int level, int matchLevel);
    std::string GetUrl(const std::string& url);
    void Show();
    std::string EncodePostParameters(const std::string& msg);
    void AddEmail(const std::string& eMail);

private:
    KernelValue readSetting(const KernelMember& member);
    void writeSetting(const KernelMember& member, const KernelValue& value);
    std::vector<std::string>& patternList(int dispId);
    void requireJob();

    KernelHost& m_host;  // the window or a test; outlives the object
};

}  // namespace Automation
