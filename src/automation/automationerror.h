#pragma once
// AutomationError: a member of the automation object failed. what() is the message the
// caller sees: a script's error text, a D-Bus error's message. A failing member changes
// nothing.

#include <stdexcept>

namespace Automation {

inline constexpr char kNegative[] = "Parameter cannot be negative";
inline constexpr char kBelowOne[] = "Parameter cannot be less than 1";
inline constexpr char kInvalidUrl[] = "Invalid URL";
inline constexpr char kNoSearchEngine[] =
    "Search engine have not been initialized.  Use the 'New' procedure before";
inline constexpr char kLevelBelowOne[] = "Parameter Level cannot be less than 1";

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Automation
