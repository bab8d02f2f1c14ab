#pragma once
// KernelDispatch: the automation object as the script interpreter sees it, an object
// whose members are the script's global names. memberId answers the member's DispID
// (names compared without regard to case); invoke converts the script's values to the
// member's types with the language's own rules (Type mismatch, Overflow) and back.
// A failed member raises error 1000 (kErrHostFailure) with the member's message; a put
// of a read-only property or of a method, and a wrong count of arguments, raise 450.
//
// ScriptKernelObject holds one KernelDispatch for a Tkernel and gives it to a script
// engine under the name "-". The Tkernel must outlive it.

#include <span>
#include <string>
#include <string_view>

#include "script/value.h"

namespace Scripting {
class TScriptEngine;
}

namespace Automation {

class Tkernel;

class KernelDispatch final : public Script::ObjectBlock {
public:
    explicit KernelDispatch(Tkernel& kernel) : m_kernel(kernel) {}
    std::string typeName() const override { return "kernel"; }
    int memberId(std::string_view name) const override;
    Script::Value invoke(int dispId, Script::Access access, std::span<Script::Value> args) override;

private:
    Tkernel& m_kernel;
};

class ScriptKernelObject {
public:
    explicit ScriptKernelObject(Tkernel& kernel);
    Script::ObjectBlock* object() const { return m_object.asObject(); }
    // The engine's provider "-" answers this object from now on.
    void attachTo(Scripting::TScriptEngine& engine);

private:
    Script::Value m_object;  // one reference to the KernelDispatch
};

}  // namespace Automation
