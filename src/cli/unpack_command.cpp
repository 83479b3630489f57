// The ngpcUnpack command: "ngpcUnpack ARCHIVE", every later word ignored.
#include "cli/commands.h"
#include "cli/thread_count.h"
#include "databin/read/unpack.h"
#include "databin/store/archive_update.h"

namespace cli {

int unpackCommand(const CommandArgs& args) {
    // An update cut short is rolled back first, so that no mix of old and new bytes is unpacked.
    if (!databin::settleUnfinishedUpdate(args[1])) return kExitOk;
    databin::DataBin dataBin;
    (void)databin::loadIndex(dataBin, args[1],
                             databin::unpackPass(threadCount()));  // every outcome has been reported already
    return kExitOk;
}

}  // namespace cli
