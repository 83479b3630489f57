// The report of a cancelled update.
#include "databin/write/cancel.h"

namespace databin {

void reportCancelled(const std::string& archivePath, EventSink& events) { events.report(CancelledEvent{archivePath}); }

}  // namespace databin
