// The ngpcImportDir command: "ngpcImportDir DIR ARCHIVE".
#include <string>

#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/thread_count.h"
#include "databin/write/import_dir.h"

namespace cli {
namespace {

constexpr std::string_view kUsage = "DIR ARCHIVE";

}  // namespace

int importDirCommand(const CommandArgs& args) {
    std::string dir;
    std::string archive;
    CLI::App parser{"put the files of DIR, named as ngpcUnpack names them, back into their entries of ARCHIVE",
                    "databin ngpcImportDir"};
    parser.add_option("DIR", dir)->required();
    parser.add_option("ARCHIVE", archive)->required();
    if (const std::optional<int> status = parseCommandWords(parser, args, kUsage)) return *status;
    switch (databin::importDir(dir, archive, threadCount())) {
        case databin::ImportDirResult::Done:
            return kExitOk;
        case databin::ImportDirResult::FileFailed:
            return kExitDamaged;
        case databin::ImportDirResult::Refused:
            break;
    }
    return kExitUsage;
}

}  // namespace cli
