#include "appresources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must not be called from inside a namespace.
static void registerAppResources() {
    Q_INIT_RESOURCE(appresources);
}

namespace App {

void ensureResources() {
    static const bool registered = (registerAppResources(), true);
    (void)registered;
}

}  // namespace App
