// The ngpcUnpack command: "ngpcUnpack ARCHIVE", every later word ignored.
#include "cli/commands.h"
#include "databin/unpack.h"

namespace cli {

int unpackCommand(const CommandArgs& args) {
    databin::DataBin dataBin;
    (void)databin::loadIndex(dataBin, args[1], databin::unpackAll);  // every outcome has been reported already
    return kExitOk;
}

}  // namespace cli
