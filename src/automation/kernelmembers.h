#pragma once
// The members of the automation object `Tkernel`, in interface order, with their
// dispatch identifiers and types. One table serves the script's global names (by name,
// then by DispID), the D-Bus interface and its introspection data, and the object
// itself (which settings item a property stands for and what a put checks).

#include <array>
#include <span>
#include <string_view>

#include "store/treg.h"

namespace Automation {

// The dispatch identifiers of the members that are not a single setting.
namespace DispId {
inline constexpr int Show = 1;
inline constexpr int EncodePostParameters = 2;
inline constexpr int AddEmail = 3;
inline constexpr int PendingUrlCount = 5;
inline constexpr int RootUrl = 7;
inline constexpr int OptionsMainEnabled = 8;
inline constexpr int VisitedCount = 46;
inline constexpr int AddUrlToPending = 47;
inline constexpr int GetUrl = 48;
// The list members come in pairs from here: an even DispID adds, the next one clears;
// don't-get, don't-visit, get, visit, segment.
inline constexpr int FirstListMember = 52;
inline constexpr int LastListMember = 61;
inline constexpr int EmailCount = 63;
inline constexpr int LastEmailRetrieved = 64;
}  // namespace DispId

// The automation types: BSTR, BOOL, I4, I2; Void for a method without a result.
enum class ValueType {
    Void,
    String,
    Bool,
    Int32,
    Int16,
};

enum class MemberKind {
    Property,  // get and put
    ReadOnly,  // get only
    Method,
};

// What a put refuses before it changes anything.
enum class PutCheck {
    None,
    NotNegative,  // below 0: "Parameter cannot be negative"
    AtLeastOne,   // below 1: "Parameter cannot be less than 1"
};

struct MemberParam {
    std::string_view name;  // as the interface names it
    ValueType type;
};

struct KernelMember {
    std::string_view name;  // exact spelling; looked up without regard to case
    int dispId;             // dispatch identifier
    MemberKind kind;
    ValueType type;  // a property's type, a method's result
    std::array<MemberParam, 4> params{};
    int paramCount = 0;
    Store::TINILinha Store::TReg::*setting = nullptr;  // a property that is one setting
    PutCheck check = PutCheck::None;
};

// Every member in interface order (a property's get before its put).
std::span<const KernelMember> kernelMembers();
// The member of that name, compared without regard to case; null when there is none.
const KernelMember* findMember(std::string_view name);
// The member with that dispatch identifier; null when none has it.
const KernelMember* memberByDispId(int dispId);

}  // namespace Automation
