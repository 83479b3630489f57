// The ngpcImportDir command: "ngpcImportDir DIR ARCHIVE".
#include <cstdlib>
#include <string>
#include <thread>

#include "cli/command_words.h"
#include "cli/commands.h"
#include "databin/import_dir.h"

namespace cli {
namespace {

constexpr std::string_view kUsage = "DIR ARCHIVE";

// Every core, unless DATABIN_THREADS names a count (1 to 256).
unsigned threadCount() {
    if (const char* words = std::getenv("DATABIN_THREADS"); words != nullptr && *words != 0) {
        char* end = nullptr;
        const unsigned long count = std::strtoul(words, &end, 10);
        if (*end == 0 && count >= 1 && count <= 256) return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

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
