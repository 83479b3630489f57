// Selector words to an entry selection.
#include "databin/read/selector_words.h"

#include <limits>

namespace databin {
namespace {

// Sorts each word by its bytes into a kind, a number or range, or a name pattern, then adds it to
// one selection in the order given. The first word that names nothing ends the parsing.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole word of decimal digits that fits 32 bits.
std::optional<std::uint32_t> parseNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the word is:
        // 4294967295 passes, 4294967296 does not.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<SelectorWord> parseSelector(std::string_view word) {
    constexpr std::string_view kKindWord = "kind:";
    if (word.empty() || word == kKindWord) return std::nullopt;
    if (word.substr(0, kKindWord.size()) == kKindWord) {
        return SelectorWord{true, true, 0, 0, std::string(word.substr(kKindWord.size()))};
    }
    if (word.find_first_not_of("0123456789-") != std::string_view::npos) {
        return SelectorWord{true, false, 0, 0, std::string(word)};
    }
    // Only the first dash splits: "1-2-3" leaves "2-3", which parseNumber refuses for its dash,
    // and "-5" or "5-" fails on the empty half.
    const std::size_t dash = word.find('-');
    const std::optional<std::uint32_t> first = parseNumber(word.substr(0, dash));
    const std::optional<std::uint32_t> last =
        dash == std::string_view::npos ? first : parseNumber(word.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return SelectorWord{false, false, *first, *last, {}};
}

SelectionWords parseSelection(const std::vector<std::string>& words) {
    SelectionWords result{words.empty() ? EntrySelection::all() : EntrySelection{}, std::nullopt};
    for (const std::string& word : words) {
        const std::optional<SelectorWord> selector = parseSelector(word);
        if (!selector) {
            // The selection still holds what earlier words added, so badWord has to be looked at
            // first.
            result.badWord = word;
            return result;
        }
        // Tested before isPattern, which a kind word sets too.
        if (selector->isKind) {
            result.selection.addKind(selector->pattern);
        } else if (selector->isPattern) {
            result.selection.addPattern(selector->pattern);
        } else {
            result.selection.addRange(selector->first, selector->last);
        }
    }
    return result;
}

}  // namespace databin
