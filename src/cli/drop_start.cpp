// Files dropped onto the program: unpack an archive beside itself, or put its folder back.
#include "cli/drop_start.h"

#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/console_events.h"
#include "databin/read/drop_plan.h"
#include "databin/read/extract.h"
#include "databin/read/unpack.h"
#include "databin/store/folder_path.h"
#include "databin/write/import_dir.h"
#include "platform/file.h"
#include "platform/thread_count.h"

namespace cli {
namespace {

// The unpack's progress lines, so that a large archive shows it is moving.
class CountLines final : public databin::ProgressObserver {
public:
    void update(const databin::WalkProgress& progress) override {
        if (progress.entriesDone < progress.entryCount) {
            std::fputs(databin::unpackProgressLine(progress.entriesDone).c_str(), stdout);
        }
    }
    void clear() override {}
};

// ARCHIVE_unpacked, or when that is there already (with edits not yet put back, perhaps), the
// first of "ARCHIVE_unpacked (2)", "(3)"... that is not: an unpack never writes into a folder
// that holds files.
std::string freshUnpackFolder(const std::string& archive) {
    const std::string first = archive + std::string(databin::kUnpackedSuffix);
    std::string folder = first;
    for (unsigned copy = 2; platform::pathExists(folder); ++copy) folder = first + " (" + std::to_string(copy) + ")";
    return folder;
}

int unpackBeside(const std::string& archive) {
    const std::string folder = freshUnpackFolder(archive);
    if (folder != archive + std::string(databin::kUnpackedSuffix)) {
        std::printf("%s%.*s is there already; its files stay as they are.\n", archive.c_str(),
                    static_cast<int>(databin::kUnpackedSuffix.size()), databin::kUnpackedSuffix.data());
    }
    std::printf("Unpacking %s into %s\n", archive.c_str(), folder.c_str());
    CountLines progress;
    ConsoleEvents events;
    return exitStatusFor(databin::extractEntries(archive, folder, databin::EntrySelection::all(), events, &progress,
                                                 platform::threadCount()));
}

// Shows the changed files and asks; true on an answer that starts with y or Y.
bool askToPutBack(const std::vector<std::string>& changed, const std::string& archive, std::FILE* answers) {
    std::printf("Changed files:\n");
    for (const std::string& name : changed) std::printf("  %s\n", name.c_str());
    const std::string_view archiveName = databin::fileNameOf(archive);
    std::printf("Put %zu changed files back into %.*s? [y/N] ", changed.size(), static_cast<int>(archiveName.size()),
                archiveName.data());
    std::fflush(stdout);
    char answer[64] = {};
    const bool yes = std::fgets(answer, sizeof answer, answers) != nullptr && (answer[0] == 'y' || answer[0] == 'Y');
    if (!yes)
        std::printf("Nothing was put back; %.*s is unchanged.\n", static_cast<int>(archiveName.size()),
                    archiveName.data());
    return yes;
}

int putBack(const std::string& folder, const std::string& archive, std::FILE* answers) {
    std::printf("Comparing %s with %s\n", folder.c_str(), archive.c_str());
    const auto confirm = [&](const std::vector<std::string>& changed) {
        return askToPutBack(changed, archive, answers);
    };
    databin::ImportDirOptions options;
    options.threadCount = platform::threadCount();
    options.confirm = confirm;
    ConsoleEvents events;
    return exitStatusFor(databin::importDir(folder, archive, events, options));
}

// The lines below fit a console window's 80 columns: 79 at most, so that none wraps there.
void printStartHelp() {
    std::printf(
        "databin %s: unpacks a game's databin archive and puts edited files back.\n"
        "\n"
        "To unpack an archive, drag it onto databin.exe: its files go into a folder\n"
        "beside it, named after it (data.databin_unpacked).\n"
        "To put edited files back, drag that folder onto databin.exe; it shows what\n"
        "changed and asks first. Dragging the archive and a folder together puts that\n"
        "folder back.\n"
        "\n"
        "From a console (cmd or PowerShell), \"databin.exe help\" lists every command.\n",
        DATABIN_VERSION);
}

int printAccepted() {
    std::printf(
        "databin.exe takes an archive (unpacked into a folder beside it), that folder\n"
        "(put back into the archive), or an archive and a folder together.\n");
    return kExitUsage;
}

int dispatchDropped(const CommandArgs& dropped, std::FILE* answers) {
    // Nothing is shown here: a folder goes back into the archive its name comes from.
    const databin::DropPlan plan = databin::planDrop(dropped, databin::DropPlace{});
    switch (plan.action) {
        case databin::DropAction::LookInto:
            return unpackBeside(plan.archive);
        case databin::DropAction::PutBack:
            return putBack(plan.source, plan.archive, answers);
        default:
            return printAccepted();
    }
}

}  // namespace

int runDropped(const CommandArgs& paths, std::FILE* answers) {
    int status = kExitOk;
    if (paths.empty()) {
        printStartHelp();
    } else {
        status = dispatchDropped(paths, answers);
    }
    std::printf("\nPress Enter to close this window.\n");
    std::fflush(stdout);
    char line[64];
    (void)std::fgets(line, sizeof line, answers);  // any line, or the end of the input, closes it
    return status;
}

}  // namespace cli
