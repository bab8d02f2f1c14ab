/*
 * Defines the single constant member table and the lookups over it. Helper constructors build each
 * kind of entry. setting ties a read-write property to a TReg item with an optional put check.
 * property builds a property that is not a setting, method a method with up to four parameters,
 * and listAdd a one-string method. kernelMembers exposes the array in declaration order, which is
 * the order used for introspection and GetAll. findMember and memberByDispId scan that array
 * linearly and return the first match.
 */
#include "automation/kernelmembers.h"

#include "text/ansi.h"

namespace Automation {

namespace {

using K = MemberKind;
using T = ValueType;
using Store::TReg;

// Every setting is a read-write Property with no parameters; its type must match what the kernel
// reads from the item.
constexpr KernelMember setting(std::string_view name, int dispId, ValueType type,
                               Store::TINILinha TReg::*item, PutCheck check = PutCheck::None) {
    return KernelMember{name, dispId, K::Property, type, {}, 0, item, check};
}
constexpr KernelMember property(std::string_view name, int dispId, MemberKind kind,
                                ValueType type) {
    return KernelMember{name, dispId, kind, type, {}, 0, nullptr, PutCheck::None};
}
// count says how many of the four parameter slots are in use and must agree with the initializer;
// it defaults to none.
constexpr KernelMember method(std::string_view name, int dispId, ValueType result,
                              std::array<MemberParam, 4> params = {}, int count = 0) {
    return KernelMember{name, dispId, K::Method, result, params, count, nullptr, PutCheck::None};
}
// Every list-add method takes one string named "Str" and returns nothing.
constexpr KernelMember listAdd(std::string_view name, int dispId) {
    return method(name, dispId, T::Void, {MemberParam{"Str", T::String}}, 1);
}

// DispIDs must be unique, because memberByDispId returns the first match. The list pairs 52–61
// follow DispId's layout: an even number adds and the next one clears.
const KernelMember kMembers[] = {
    setting("OptionsExpression", 9, T::String, &TReg::riExpression),
    property("OptionsMainEnabled", DispId::OptionsMainEnabled, K::Property, T::Bool),
    setting("OptionsTimeOut", 6, T::Int32, &TReg::riTimeOut, PutCheck::NotNegative),
    property("EmailCount", DispId::EmailCount, K::ReadOnly, T::Int32),
    property("LastEmailRetrieved", DispId::LastEmailRetrieved, K::ReadOnly, T::String),
    setting("OptionsTimeToStop", 42, T::Int32, &TReg::riTimeToStop, PutCheck::NotNegative),
    property("VisitedCount", DispId::VisitedCount, K::ReadOnly, T::Int32),
    property("RootUrl", DispId::RootUrl, K::Property, T::String),
    setting("OptionsIgnoreEmailsWhenExpressionIsFalse", 11, T::Bool,
            &TReg::riIgnoreEmailsWhenExpressionIsFalse),
    setting("OptionsMaxLevel", 12, T::Int32, &TReg::riMaxLevel, PutCheck::NotNegative),
    setting("OptionsMaxLevelForeign", 13, T::Int32, &TReg::riMaxLevelForeign,
            PutCheck::NotNegative),
    setting("OptionsOnlyPreceededByMailto", 14, T::Bool, &TReg::riOnlyPreceededByMailto),
    setting("OptionsReloadFailedURLs", 15, T::Bool, &TReg::riReloadFailedURLs),
    setting("OptionsRestrictToLevels", 16, T::Bool, &TReg::riRestrictToLevels),
    setting("OptionsRestrictToLevelsForeign", 17, T::Bool, &TReg::riRestrictToLevelsForeign),
    setting("OptionsStartJobImmediately", 18, T::Bool, &TReg::riStartJobImmeadiately),
    setting("OptionsVisitForeignSites", 19, T::Bool, &TReg::riVisitForeignSites),
    setting("OptionsAutoHangup", 22, T::Bool, &TReg::riAutoHangup),
    setting("OptionsMaxThreads", 23, T::Int32, &TReg::riMaxThreads, PutCheck::AtLeastOne),
    setting("OptionsProxyPassword", 24, T::String, &TReg::riProxyPassword),
    setting("OptionsProxyPort", 25, T::Int32, &TReg::riProxyPort),
    setting("OptionsProxyServerName", 26, T::String, &TReg::riProxyServerName),
    setting("OptionsProxyUsername", 27, T::String, &TReg::riProxyUsername),
    setting("OptionsUseProxy", 28, T::Bool, &TReg::riUseProxy),
    setting("OptionsAddressListLength", 29, T::Int32, &TReg::riAddressListLength,
            PutCheck::NotNegative),
    setting("OptionsAutosaveInterval", 30, T::Int32, &TReg::riAutosaveInterval),
    setting("OptionsDiscardInvalidEmails", 31, T::Bool, &TReg::riDiscardInvalidEmails),
    setting("OptionsEmailsToStop", 32, T::Int32, &TReg::riEmailsToStop),
    setting("OptionsEnableAutosave", 33, T::Bool, &TReg::riEnableAutosave),
    setting("OptionsEnableSmartFixer", 34, T::Bool, &TReg::riEnableSmartFixer),
    setting("OptionsKeepOriginalSegment", 36, T::Bool, &TReg::riKeepOriginalSegment),
    setting("OptionsShowEmailList", 37, T::Bool, &TReg::riShowEmailList),
    setting("OptionsShowVisitedUrls", 38, T::Bool, &TReg::riShowVisitedUrls),
    setting("OptionsStopByEmails", 39, T::Bool, &TReg::riStopByEmails),
    setting("OptionsStopByTimer", 40, T::Bool, &TReg::riStopByTimer),
    listAdd("OptionsDontGetListAdd", 52),
    method("OptionsDontGetListClear", 53, T::Void),
    listAdd("OptionsDontVisitListAdd", 54),
    method("OptionsDontVisitListClear", 55, T::Void),
    listAdd("OptionsGetListAdd", 56),
    method("OptionsGetListClear", 57, T::Void),
    listAdd("OptionsVisitListAdd", 58),
    method("OptionsVisitListClear", 59, T::Void),
    listAdd("OptionsSegmentListAdd", 60),
    method("OptionsSegmentListClear", 61, T::Void),
    method("AddUrlToPending", DispId::AddUrlToPending, T::Void,
           {MemberParam{"url", T::String}, MemberParam{"foreignLevel", T::Int16},
            MemberParam{"level", T::Int16}, MemberParam{"matchLevel", T::Int16}},
           4),
    method("GetUrl", DispId::GetUrl, T::String, {MemberParam{"url", T::String}}, 1),
    method("Show", DispId::Show, T::Void),
    method("EncodePostParameters", DispId::EncodePostParameters, T::String,
           {MemberParam{"msg", T::String}}, 1),
    method("AddEmail", DispId::AddEmail, T::Void, {MemberParam{"eMail", T::String}}, 1),
    property("PendingUrlCount", DispId::PendingUrlCount, K::ReadOnly, T::Int32),
};

}  // namespace

// A view of a static array, valid for the whole program.
std::span<const KernelMember> kernelMembers() {
    return kMembers;
}

// Linear scan with an ANSI case-blind comparison. The first matching entry wins; for example,
// "rooturl" finds RootUrl.
const KernelMember* findMember(std::string_view name) {
    for (const KernelMember& m : kMembers) {
        if (Text::sameTextAnsi(m.name, name))
            return &m;
    }
    return nullptr;
}

// Linear scan. A number no entry has, such as 4 or -1, gives null.
const KernelMember* memberByDispId(int dispId) {
    for (const KernelMember& m : kMembers) {
        if (m.dispId == dispId)
            return &m;
    }
    return nullptr;
}

}  // namespace Automation
