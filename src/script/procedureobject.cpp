/*
 * Exposes a ProcedureRef to hosts through two members, Exists and Call, matched without regard to
 * case. invoke refuses Put access and runs the procedure on a copy of the arguments. It turns a
 * failed run into a RuntimeError, and it copies the changed values back into the caller's
 * arguments.
 */
#include "script/procedureobject.h"

#include <cctype>
#include <vector>

#include "script/errors.h"

namespace Script {

namespace {
enum Member { kExists, kCall };
}

int ProcedureObject::memberId(std::string_view name) const {
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "exists")
        return kExists;
    if (lower == "call")
        return kCall;
    return -1;
}

Value ProcedureObject::invoke(int id, Access access, std::span<Value> args) {
    if (access == Access::Put)
        throw RuntimeError(kErrWrongArgs);
    if (id == kExists) {
        if (!args.empty())
            throw RuntimeError(kErrWrongArgs);
        return Value::boolean(m_ref.Exists());
    }
    if (id != kCall)
        throw RuntimeError(kErrNoSuchMember);
    std::vector<Value> values(args.begin(), args.end());
    RunResult r = m_ref.Call(values);
    if (r.status == RunResult::Status::Failed) {
        // A failure that carries no error number is raised as kErrNotDefined.
        throw RuntimeError(r.error.number ? r.error.number : kErrNotDefined, r.error.full());
    }
    for (size_t i = 0; i < args.size() && i < values.size(); ++i)
        args[i] = values[i];
    return r.value;
}

}  // namespace Script
