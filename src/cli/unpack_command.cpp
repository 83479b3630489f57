// The ngpcUnpack command: "ngpcUnpack ARCHIVE", every later word ignored.
#include "cli/commands.h"
#include "cli/event_lines.h"
#include "cli/thread_count.h"
#include "databin/read/unpack.h"

namespace cli {

int unpackCommand(const CommandArgs& args) {
    ConsoleEvents events;
    (void)databin::unpackArchive(args[1], events, threadCount());  // every outcome has been reported already
    return kExitOk;
}

}  // namespace cli
