/*
 * Dispatches automation requests by their member table entry. get, put and call first check the
 * member's kind. Members tied to a setting go straight to the registry item the entry points to;
 * the rest switch on the dispatch id. Pattern-list members form add/clear pairs over a dispatch id
 * range. Members that need a search's tables check for them first, and asMember turns table and
 * engine exceptions into AutomationError with the same text, while wrong argument types and
 * unknown ids are logic_errors.
 */
#include "automation/kernel.h"

#include <stdexcept>

#include "automation/automationerror.h"
#include "automation/kernelhost.h"
#include "automation/kernelrules.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "store/inifile.h"
#include "store/listfiles.h"

namespace Automation {

namespace {

// Table and engine failures reach the caller with their own text, as every member's.
template <typename Action>
auto asMember(Action&& action) -> decltype(action()) {
    // An AutomationError is rethrown unchanged; another std::exception becomes one with the same
    // message; anything else passes through as it is.
    try {
        return action();
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception& e) {
        throw AutomationError(e.what());
    }
}

template <typename T>
const T& argument(std::span<const KernelValue> args, size_t i) {
    // A missing index or a different variant alternative throws logic_error, not AutomationError.
    if (i >= args.size() || !std::holds_alternative<T>(args[i]))
        throw std::logic_error("automation member called with a wrong argument");
    return std::get<T>(args[i]);
}

void checkPut(PutCheck check, std::int32_t value) {
    // With NotNegative, 0 passes and -1 fails; with AtLeastOne, 0 fails too; any other check
    // accepts every value.
    if (check == PutCheck::NotNegative && value < 0)
        throw AutomationError(kNegative);
    if (check == PutCheck::AtLeastOne && value < 1)
        throw AutomationError(kBelowOne);
}

}  // namespace

// ---- the generic face

KernelValue Tkernel::get(const KernelMember& m) {
    if (m.kind == MemberKind::Method)
        throw std::logic_error("a method has no value");
    // A member with a setting pointer is read from the registry item before the dispatch id is
    // looked at.
    if (m.setting)
        return readSetting(m);
    switch (m.dispId) {
        case DispId::OptionsMainEnabled:
            return OptionsMainEnabled();
        case DispId::EmailCount:
            return EmailCount();
        case DispId::LastEmailRetrieved:
            return LastEmailRetrieved();
        case DispId::VisitedCount:
            return VisitedCount();
        case DispId::RootUrl:
            return RootUrl();
        case DispId::PendingUrlCount:
            return PendingUrlCount();
        default:
            throw std::logic_error("unknown automation property");
    }
}

void Tkernel::put(const KernelMember& m, const KernelValue& value) {
    if (m.kind != MemberKind::Property)
        throw std::logic_error("the member cannot be written");
    if (m.setting) {
        writeSetting(m, value);
        return;
    }
    // The single value is viewed as a one-element argument list, so argument() can check its type.
    const std::span<const KernelValue> args(&value, 1);
    if (m.dispId == DispId::OptionsMainEnabled)
        setOptionsMainEnabled(argument<bool>(args, 0));
    else if (m.dispId == DispId::RootUrl)
        setRootUrl(argument<std::string>(args, 0));
    else
        throw std::logic_error("unknown automation property");
}

KernelValue Tkernel::call(const KernelMember& m, std::span<const KernelValue> args) {
    if (m.kind != MemberKind::Method)
        throw std::logic_error("a property is not called");
    // An even offset from FirstListMember adds and an odd one clears: FirstListMember+3 is the
    // second member of pair 1, so it clears excUrl.
    if (m.dispId >= DispId::FirstListMember && m.dispId <= DispId::LastListMember) {
        std::vector<std::string>& list = patternList(m.dispId);
        if ((m.dispId - DispId::FirstListMember) % 2 == 0)
            addToPatternList(list, argument<std::string>(args, 0));
        else
            list.clear();
        return {};
    }
    switch (m.dispId) {
        case DispId::AddUrlToPending:
            AddUrlToPending(argument<std::string>(args, 0), argument<std::int32_t>(args, 1),
                            argument<std::int32_t>(args, 2), argument<std::int32_t>(args, 3));
            return {};
        case DispId::GetUrl:
            return GetUrl(argument<std::string>(args, 0));
        case DispId::Show:
            Show();
            return {};
        case DispId::EncodePostParameters:
            return EncodePostParameters(argument<std::string>(args, 0));
        case DispId::AddEmail:
            AddEmail(argument<std::string>(args, 0));
            return {};
        default:
            throw std::logic_error("unknown automation method");
    }
}

KernelValue Tkernel::readSetting(const KernelMember& m) {
    // m.setting is a pointer to a TReg member, applied to the host's registry object.
    Store::TINILinha& item = m_host.reg().*m.setting;
    switch (m.type) {
        case ValueType::Bool:
            return item.asBoolean();
        case ValueType::Int32:
            return std::int32_t(item.asInteger());
        default:
            // Any type other than Bool and Int32 is read as text.
            return item.Text();
    }
}

void Tkernel::writeSetting(const KernelMember& m, const KernelValue& value) {
    Store::TINILinha& item = m_host.reg().*m.setting;
    const std::span<const KernelValue> args(&value, 1);
    switch (m.type) {
        case ValueType::Bool:
            item.setAsBoolean(argument<bool>(args, 0));
            break;
        case ValueType::Int32: {
            const std::int32_t number = argument<std::int32_t>(args, 0);
            // The check runs before the write, so a refused value leaves the setting unchanged.
            checkPut(m.check, number);
            item.setAsInteger(number);
            break;
        }
        default:
            item.setText(argument<std::string>(args, 0));
            break;
    }
    // Only the email-list setting makes the window reapply its screen options after a write.
    if (m.setting == &Store::TReg::riShowEmailList)
        m_host.emailListDisplayChanged();
}

std::vector<std::string>& Tkernel::patternList(int dispId) {
    Store::PatternLists& lists = m_host.lists();
    switch ((dispId - DispId::FirstListMember) / 2) {
        case 0:
            return lists.exclude;
        case 1:
            return lists.excUrl;
        case 2:
            return lists.include;
        case 3:
            return lists.incUrl;
        default:
            // Pair 4, and any index past it, map to segments.
            return lists.segments;
    }
}

void Tkernel::requireJob() {
    // A null tables pointer means there is no search job; members that need one fail with
    // kNoSearchEngine.
    if (!m_host.run().tables())
        throw AutomationError(kNoSearchEngine);
}

// ---- the members

bool Tkernel::OptionsMainEnabled() {
    return m_host.mainEnabled();
}

void Tkernel::setOptionsMainEnabled(bool enabled) {
    m_host.setMainEnabled(enabled);
}

std::int32_t Tkernel::EmailCount() {
    requireJob();
    return m_host.run().tables()->emailCount();
}

std::string Tkernel::LastEmailRetrieved() {
    requireJob();
    return m_host.run().tables()->lastEmail();
}

std::int32_t Tkernel::VisitedCount() {
    requireJob();
    return m_host.run().tables()->visitedCount();
}

std::int32_t Tkernel::PendingUrlCount() {
    requireJob();
    return m_host.run().tables()->pendingCount();
}

std::string Tkernel::RootUrl() {
    return m_host.startUrlText();
}

void Tkernel::setRootUrl(const std::string& url) {
    asMember([&] {
        m_host.setStartUrlText(url);
        // The address box always changes, but the job URL changes only when tables exist, and only
        // its first kMaxSettingLength bytes are kept.
        if (m_host.run().tables())
            m_host.run().setJobUrl(url.substr(0, Store::kMaxSettingLength));
    });
}

void Tkernel::AddUrlToPending(const std::string& url, int foreignLevel, int level, int matchLevel) {
    // The checks run in order: an empty URL fails before a missing job, and that before a level
    // below 1; none of them touches the tables.
    if (url.empty())
        throw AutomationError(kInvalidUrl);
    requireJob();
    if (level < 1)
        throw AutomationError(kLevelBelowOne);
    asMember([&] {
        Engine::TdmDbf& tables = *m_host.run().tables();
        // Between searches the tables are closed; open them for this one entry.
        const bool wasOpen = tables.tablesOpen();
        // The tables are closed again on both the normal and the failing path, so this entry
        // leaves them as it found them.
        if (!wasOpen)
            tables.OpenTables();
        try {
            tables.AddToVisit(url, foreignLevel, level, matchLevel, true);
        } catch (...) {
            if (!wasOpen)
                tables.CloseTables();
            throw;
        }
        if (!wasOpen)
            tables.CloseTables();
    });
}

std::string Tkernel::GetUrl(const std::string& url) {
    // The split runs outside asMember, so its exceptions reach the caller without rewrapping.
    const UrlAndFormData parts = splitUrlAndFormData(url);
    return asMember([&] { return m_host.retrieveDocument(parts.url, parts.formData); });
}

void Tkernel::Show() {
    m_host.showMain();
}

std::string Tkernel::EncodePostParameters(const std::string& msg) {
    return encodePostParameters(msg);
}

void Tkernel::AddEmail(const std::string& eMail) {
    requireJob();
    // Only the first kMaxSettingLength bytes of the address reach the run.
    asMember([&] { m_host.run().AddEmail(eMail.substr(0, Store::kMaxSettingLength)); });
}

}  // namespace Automation
