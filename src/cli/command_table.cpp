// The command rows and dispatch.
#include "cli/command_table.h"

#include <array>
#include <cstdio>

#include "databin/import.h"
#include "databin/unpack.h"

namespace cli {
namespace {

constexpr std::array kCommandTable{
    CommandRow{"ngpcUnpack", 2, databin::unpackCommand},
    CommandRow{"ngpcImport", 4, databin::importCommand},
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

void dispatch(const CommandArgs& args) {
    if (args.empty()) return;
    for (const CommandRow& row : commandTable()) {
        if (!sameCommandWord(args[0], row.word)) continue;
        if (args.size() >= row.minWordCount) row.handler(args);
        return;  // later rows are not tried once one matched
    }
}

int runEntry(int argc, const char* const* argv) {
    if (argc > 1) dispatch(makeCommandArgs(argc, argv));
    std::fflush(stdout);
    return 0;
}

}  // namespace cli
