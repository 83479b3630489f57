// The command rows and dispatch.
#include "cli/command_table.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/commands.h"
#include "cli/drop_start.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/thread_count.h"

namespace cli {
namespace {

// The first two rows are the archive's original commands: silent with too few words, always 0.
// The rest check their own words and print their usage when those are wrong. A row's short word
// runs that very row, so an alias of an original command behaves exactly as it does.
constexpr std::array kCommandTable{
    CommandRow{"ngpcUnpack", "unpack", 2, unpackCommand, "ARCHIVE", "unpack every entry into _outData/"},
    CommandRow{"ngpcImport", "import", 4, importCommand, "NEWFILE ARCHIVE ENTRY",
               "make NEWFILE the content of entry number ENTRY, in place"},
    CommandRow{"ngpcList", "list", 1, listCommand, "ARCHIVE [--json] [--kinds]",
               "list every entry: name, kind, sizes, position, damage; the unused bytes and the count of each kind"},
    CommandRow{"ngpcVerify", "verify", 1, verifyCommand, "ARCHIVE",
               "decode every entry, write nothing, report the damaged ones"},
    CommandRow{"ngpcExtract", "extract", 1, extractCommand, "ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]",
               "write the entries picked by number (18), range (10-20), name (*.TMC) or kind (kind:dds) into OUTDIR"},
    CommandRow{"ngpcFind", "find", 1, findCommand,
               "ARCHIVE NEEDLE... [--in SELECTOR]... [--hex] [--ignore-case] [--utf16] [--json]",
               "search the decoded entries for text or bytes (find --help: the options)"},
    CommandRow{"ngpcImportDir", "import-dir", 1, importDirCommand,
               "DIR ARCHIVE [--dry-run] [--backup BACKUPDIR] [--force]",
               "put every edited file of DIR (named as the unpack names them) back, in one safe step"},
    CommandRow{"ngpcDiff", "diff", 1, diffCommand, "OLD NEW [--json] [--extract DIR] [--force]",
               "compare two archives entry by entry; with --extract, write the changed entries into DIR: a mod"},
    CommandRow{"ngpcCompact", "compact", 1, compactCommand, "ARCHIVE [--force] [--dry-run]",
               "rewrite ARCHIVE without the bytes no entry uses"},
    CommandRow{"help", "", 1, helpCommand, "", "print this help"},
    CommandRow{"--help", "", 1, helpCommand, "", ""},
    CommandRow{"-h", "", 1, helpCommand, "", ""},
    CommandRow{"--version", "", 1, versionCommand, "", ""},
};

char foldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const CommandRow> commandTable() { return kCommandTable; }

bool sameCommandWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
    }
    return true;
}

bool namesRow(std::string_view word, const CommandRow& row) {
    return sameCommandWord(word, row.word) || (!row.alias.empty() && sameCommandWord(word, row.alias));
}

const CommandRow* findRow(std::string_view word) {
    const auto table = commandTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return namesRow(word, r); });
    return row == table.end() ? nullptr : &*row;
}

bool namesAnyRow(std::string_view word) { return findRow(word) != nullptr; }

int dispatch(const CommandArgs& args) {
    const CommandRow* row = args.empty() ? nullptr : findRow(args[0]);  // later rows are not tried
    return row != nullptr && args.size() >= row->minWordCount ? row->handler(args) : kExitOk;
}

int runEntry(int argc, const char* const* argv) {
    platform::printUtf8ToConsole();
    platform::applyCloseThreadCount();
    const CommandArgs args = makeCommandArgs(argc, argv);
    // Started from the file manager, the words are the files dropped onto the program, and the
    // console closes with the process: what it does is said in words, and the window waits.
    // A command word still runs its command, as from a console.
    const bool dropped = platform::consoleIsItsOwn() && (args.empty() || !namesAnyRow(args[0]));
    const int status = dropped ? runDropped(args, stdin) : dispatch(args);
    std::fflush(stdout);
    return status;
}

}  // namespace cli
