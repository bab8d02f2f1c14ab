#pragma once
// Lets everything that is already queued in the event loop happen, without waiting on
// the clock: a zero timer is delivered only after the events posted before it, and a
// second one after a further pass over the sockets. Tests use it to show that a second
// report does not follow the first.

#include <QTimer>

#include "support/testhttpserver.h"

namespace NetTesting {

inline void runPendingEvents(int turns = 2) {
    for (int turn = 0; turn < turns; ++turn) {
        bool reached = false;
        QTimer::singleShot(0, [&reached] { reached = true; });
        TestSupport::runUntil([&reached] { return reached; });
    }
}

}  // namespace NetTesting
