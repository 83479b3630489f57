// Entry selections and the wildcard match of output names.
#include "databin/read/entry_selection.h"

#include <algorithm>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "platform/file.h"

namespace databin {

namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameByte(char a, char b, NameCase nameCase) {
    return a == b || (nameCase == NameCase::IgnoreAscii && foldAscii(a) == foldAscii(b));
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view name, NameCase nameCase) {
    // Greedy with one point of return: on a mismatch, the last '*' takes one more byte. Linear
    // in practice, and never worse than pattern length times name length.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;  // the pattern position after the last '*'
    std::size_t starName = 0;                     // where the name stood when that '*' was met
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = ++p;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameByte(pattern[p], name[n], nameCase))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

NameCase systemNameCase() { return platform::fileNamesIgnoreCase() ? NameCase::IgnoreAscii : NameCase::Exact; }

EntrySelection EntrySelection::all() {
    EntrySelection selection;
    selection.all_ = true;
    return selection;
}

void EntrySelection::addRange(std::uint32_t first, std::uint32_t last) { ranges_.push_back({first, last}); }

void EntrySelection::addPattern(std::string pattern) { patterns_.push_back(std::move(pattern)); }

void EntrySelection::addKind(std::string pattern) { kinds_.push_back(std::move(pattern)); }

bool EntrySelection::selectsNumber(std::uint64_t entryNumber) const {
    return all_ || std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
               return range.first <= entryNumber && entryNumber <= range.last;
           });
}

bool EntrySelection::selectsName(std::string_view name) const {
    const NameCase nameCase = systemNameCase();
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const std::string& pattern) { return globMatch(pattern, name, nameCase); });
}

bool EntrySelection::selectsEntry(std::string_view name, ByteView prefix) const {
    if (selectsName(name)) return true;
    if (kinds_.empty()) return false;
    return selectsKind(entryKind(prefix, namesCompanion(name)));
}

bool EntrySelection::selectsKind(std::string_view kind) const {
    return std::any_of(kinds_.begin(), kinds_.end(),
                       [&](const std::string& pattern) { return globMatch(pattern, kind); });
}

std::string badSelectorMessage(std::string_view word) {
    std::string message = "\"";
    return message.append(word).append("\" is no entry number, range, pattern or kind");
}

}  // namespace databin
