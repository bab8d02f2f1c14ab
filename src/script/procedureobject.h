#pragma once
// ProcedureObject: a ProcedureRef behind the dispatch interface, for hosts that reach
// procedures the way an automation client does: members "Exists" (no arguments) and
// "Call" (the procedure's arguments, written back when ByRef). A failed call raises a
// RuntimeError whose text is the full "<file>(<line>): <text>" message.

#include "script/interpreter.h"
#include "script/value.h"

namespace Script {

class ProcedureObject final : public ObjectBlock {
public:
    explicit ProcedureObject(ProcedureRef ref) : m_ref(ref) {}
    std::string typeName() const override { return "Procedure"; }
    int memberId(std::string_view name) const override;
    Value invoke(int memberId, Access access, std::span<Value> args) override;

private:
    ProcedureRef m_ref;
};

}  // namespace Script
