// The line of a cancelled update.
#include "databin/write/cancel.h"

#include <cstdio>

#include "databin/base/printable.h"

namespace databin {

void reportCancelled(const std::string& archivePath) {
    std::printf("Cancelled; %s is unchanged.\n", printable(archivePath).c_str());
}

}  // namespace databin
