// A stop the user asked for while an archive was being written (a window's Cancel): where the
// writing commands look for it, and the one event that says the archive was left as it was.
#pragma once

#include <string>

#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace databin {

// True when `observer` asks the work to stop; never without one (the command line).
inline bool cancelRequested(const ProgressObserver* observer) {
    return observer != nullptr && observer->stopRequested();
}

// Reports a CancelledEvent ("Cancelled; ARCHIVE is unchanged."): only once the archive reads as
// before.
void reportCancelled(const std::string& archivePath, EventSink& events);

}  // namespace databin
