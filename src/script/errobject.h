#pragma once
// ErrObject: the script's Err. The VM fills it when a run-time error happens and clears
// it on On Error, Resume and Err.Clear; Err.Raise throws through it.

#include <string>

#include "script/value.h"

namespace Script {

class ErrObject final : public ObjectBlock {
public:
    std::string typeName() const override { return "ErrObject"; }
    int memberId(std::string_view name) const override;
    Value invoke(int memberId, Access access, std::span<Value> args) override;

    void set(int number, const std::string& description, const std::string& source);
    void clear() { set(0, std::string(), std::string()); }
    int number() const { return m_number; }

private:
    int m_number = 0;
    std::string m_description;
    std::string m_source;
};

}  // namespace Script
