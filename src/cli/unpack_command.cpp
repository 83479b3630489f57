// The ngpcUnpack command: "ngpcUnpack ARCHIVE", every later word ignored.
#include "cli/commands.h"
#include "cli/console_events.h"
#include "databin/read/unpack.h"
#include "platform/thread_count.h"

namespace cli {

int unpackCommand(const CommandArgs& args) {
    ConsoleEvents events;
    (void)databin::unpackArchive(args[1], events, platform::threadCount());  // every outcome has been reported already
    return kExitOk;
}

}  // namespace cli
