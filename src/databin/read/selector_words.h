// Reading the selector words of ngpcExtract, ngpcFind and the library's callers: an entry
// number, a range of them, or a pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/read/entry_selection.h"

namespace databin {

struct SelectorWord {
    bool isPattern = false;
    bool isKind = false;      // `pattern` is on the kind ("kind:dds")
    std::uint32_t first = 0;  // a number N is the range N-N
    std::uint32_t last = 0;
    std::string pattern;
};

// The selector a word names: "18" (entry 18), "10-20" (entries 10 to 20, both included), or
// "kind:" and a kind or a wildcard pattern on kinds ("kind:dds", "kind:tag:*"), or else a
// wildcard pattern on output names ("*.TMC", "00018_*"). A word of digits and '-' alone
// that is neither a number nor a rising range of 32-bit numbers names nothing (a slip of the
// keyboard: no output name is made of those bytes), nor does the empty word or "kind:" alone.
std::optional<SelectorWord> parseSelector(std::string_view word);

// The selection the words make, or, for the first word that names nothing, that word.
struct SelectionWords {
    EntrySelection selection;
    std::optional<std::string> badWord;
};
SelectionWords parseSelection(const std::vector<std::string>& words);

}  // namespace databin
