#pragma once
// The settings store seen as the job tables' settings: ReloadFailedURLs read from TReg
// at each requeue, so a change made during a run applies at the next stop or autosave.

#include "engine/frontiersettings.h"
#include "store/treg.h"

namespace Engine {

class RegFrontierSettings final : public FrontierSettings {
public:
    explicit RegFrontierSettings(Store::TReg& reg) : m_reg(reg) {}
    bool ReloadFailedURLs() const override { return m_reg.riReloadFailedURLs.asBoolean(); }

private:
    Store::TReg& m_reg;  // the program's settings; outlives this object
};

}  // namespace Engine
