/*
 * Connects the member table to the script interpreter. memberId resolves a name through
 * findMember. invoke looks the DispID back up, checks the access kind and the argument count,
 * converts values with the script's own rules, and forwards to the kernel's call, put or get.
 */
#include "automation/kerneldispatch.h"

#include <vector>

#include "automation/automationerror.h"
#include "automation/kernel.h"
#include "automation/kernelmembers.h"
#include "script/convert.h"
#include "script/errors.h"
#include "scripthost/scriptengine.h"

namespace Automation {

namespace {

// An I2 goes through toInteger and is then widened, because KernelValue holds integers only as
// int32.
KernelValue fromScript(const Script::Value& v, ValueType type) {
    switch (type) {
        case ValueType::String:
            return Script::toStr(v);
        case ValueType::Bool:
            return Script::toBool(v);
        case ValueType::Int32:
            return Script::toLong(v);
        case ValueType::Int16:
            return std::int32_t(Script::toInteger(v));
        case ValueType::Void:
            break;
    }
    return {};
}

// The monostate result of a Void method becomes a default Value.
Script::Value toScript(const KernelValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return Script::Value::str(*s);
    if (const auto* b = std::get_if<bool>(&v))
        return Script::Value::boolean(*b);
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return Script::Value::lng(*i);
    return {};
}

void requireArgs(std::span<Script::Value> args, size_t count) {
    if (args.size() != count)
        throw Script::RuntimeError(Script::kErrWrongArgs);
}

}  // namespace

int KernelDispatch::memberId(std::string_view name) const {
    const KernelMember* m = findMember(name);
    return m ? m->dispId : -1;
}

Script::Value KernelDispatch::invoke(int dispId, Script::Access access,
                                     std::span<Script::Value> args) {
    // An identifier not in the table, such as the -1 that memberId gives for an unknown name,
    // lands here.
    const KernelMember* m = memberByDispId(dispId);
    if (!m)
        throw Script::RuntimeError(Script::kErrNoSuchMember);
    // Only AutomationError is translated; script errors raised by the conversions or by
    // requireArgs pass through unchanged.
    try {
        if (m->kind == MemberKind::Method) {
            if (access == Script::Access::Put)
                throw Script::RuntimeError(Script::kErrWrongArgs);
            requireArgs(args, size_t(m->paramCount));
            std::vector<KernelValue> values;
            for (int i = 0; i < m->paramCount; ++i)
                values.push_back(fromScript(args[size_t(i)], m->params[size_t(i)].type));
            return toScript(m_kernel.call(*m, values));
        }
        // Any access other than Put counts as a read and must come with no arguments.
        if (access == Script::Access::Put) {
            if (m->kind == MemberKind::ReadOnly)
                throw Script::RuntimeError(Script::kErrWrongArgs);
            requireArgs(args, 1);
            m_kernel.put(*m, fromScript(args[0], m->type));
            return {};
        }
        requireArgs(args, 0);
        return toScript(m_kernel.get(*m));
    } catch (const AutomationError& e) {
        throw Script::RuntimeError(Script::kErrHostFailure, e.what());
    }
}

// The Value holds the only reference this class takes to the new KernelDispatch.
ScriptKernelObject::ScriptKernelObject(Tkernel& kernel)
    : m_object(Script::Value::object(new KernelDispatch(kernel))) {}

// The provider captures this, so this object must stay alive as long as the engine may call the
// provider.
void ScriptKernelObject::attachTo(Scripting::TScriptEngine& engine) {
    engine.setObjectProvider("-", [this] { return object(); });
}

}  // namespace Automation
