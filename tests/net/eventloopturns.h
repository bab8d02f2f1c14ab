#pragma once
// Lets everything that is already queued in the event loop happen, without waiting on
// the clock: a zero timer is delivered only after the events posted before it, and a
// second one after a further pass over the sockets. Tests use it to show that a second
// report does not follow the first.

#include <QHostInfo>
#include <QObject>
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

// Waits until a lookup of `name` asked now has answered. Lookups of one name are answered
// in the order they were asked, so every earlier one, abandoned or not, has ended too: a
// process that exits while a lookup is still running can crash inside Qt.
inline bool lookupsHaveEnded(const QString& name) {
    QObject context;
    bool answered = false;
    QHostInfo::lookupHost(name, &context, [&answered](const QHostInfo&) { answered = true; });
    return TestSupport::runUntil([&answered] { return answered; }, 20000);
}

}  // namespace NetTesting
