#pragma once
// Raising an event held in a std::function member.

#include <utility>

namespace Net {

// Calls a handler through a copy: the handler may replace or clear its own std::function
// (or destroy the object that holds it) while it runs.
template <typename Event, typename... Args>
void raiseEvent(const Event& event, Args&&... args) {
    if (!event)
        return;
    Event handler = event;
    handler(std::forward<Args>(args)...);
}

}  // namespace Net
