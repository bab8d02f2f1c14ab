#pragma once
// The table that `ornitrax-cli settings` prints: every section and key of the settings
// store with the kind of value it takes, its unit, its default and its current value
// (the stored value with this run's --set values laid over it).

#include <string>

namespace Store {
class TReg;
}

namespace Cli {

std::string settingsTable(Store::TReg& reg);

}  // namespace Cli
