/*
 * By default RootUrl reads and writes the run's address box.
 */
#include "automation/kernelhost.h"

#include "engine/crawlrun.h"

namespace Automation {

std::string KernelHost::startUrlText() {
    return run().address();
}

void KernelHost::setStartUrlText(const std::string& text) {
    run().setAddress(text);
}

}  // namespace Automation
