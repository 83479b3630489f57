// Entry selections and the wildcard match of output names.
#include "databin/read/entry_selection.h"

#include <algorithm>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"

namespace databin {

bool globMatch(std::string_view pattern, std::string_view name) {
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
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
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
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const std::string& pattern) { return globMatch(pattern, name); });
}

bool EntrySelection::selectsEntry(std::string_view name, ByteView prefix) const {
    if (selectsName(name)) return true;
    if (kinds_.empty()) return false;
    const std::string kind = entryKind(prefix, namesCompanion(name));
    return std::any_of(kinds_.begin(), kinds_.end(),
                       [&](const std::string& pattern) { return globMatch(pattern, kind); });
}

}  // namespace databin
