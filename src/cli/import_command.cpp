// The ngpcImport command: "ngpcImport NEWFILE ARCHIVE ENTRY", every later word ignored.
#include "cli/import_command.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "cli/commands.h"
#include "cli/console_events.h"
#include "databin/write/import.h"

namespace cli {
namespace {

constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint32_t> parseDestFileId(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && isBlank(word[i])) ++i;
    const bool negative = i < word.size() && word[i] == '-';
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    const std::size_t digitsStart = i;
    std::uint64_t magnitude = 0;  // saturates just above kMaxU32, so it cannot overflow
    for (; i < word.size() && isDigit(word[i]); ++i) {
        magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<std::uint64_t>(word[i] - '0'),
                                            std::uint64_t{kMaxU32} + 1);
    }
    if (i == digitsStart || i != word.size()) return std::nullopt;
    if (magnitude > kMaxU32) return kMaxU32;  // with or without a minus sign, as strtoul does
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

// A destFileId that is not a number is reported before anything else is done.
int importCommand(const CommandArgs& args) {
    const std::string& word = args[3];
    const std::optional<std::uint32_t> destFileId = parseDestFileId(word);
    if (!destFileId) {
        std::printf("ERROR!! destFileId \"%s\" is not a number.\n", word.c_str());
        return kExitOk;
    }
    databin::DataBin dataBin;
    ConsoleEvents events;
    // every outcome has been reported already
    (void)databin::importEntry(dataBin, args[1], args[2], *destFileId, events);
    return kExitOk;
}

}  // namespace cli
