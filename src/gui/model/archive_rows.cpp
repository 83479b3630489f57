// ArchiveRows: filtering with the extract's selectors, sorting by any column, the cells' text.
#include "gui/model/archive_rows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
#include "databin/read/selector_words.h"

namespace gui {
namespace {

// Turns an archive listing into the rows a list shows and the text of their cells. The rows are
// indexes into the listing, rebuilt by refilter() whenever the listing, the filter or the set of
// entries to show changes, and put in order by resort(), which refilter() ends with and sortBy()
// calls alone. Row arguments are places in that current order, so they stop being meaningful after
// any of these calls. At the end, entry numbers are folded into selector words, and those into a
// selection.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        // After the last word the search gives npos, the largest size_t, so the minimum ends that
        // word at the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

// Gives 255 as "0xFF". The longest result, 2 characters of prefix and 16 digits plus the
// terminator, takes 19 of the 24 bytes.
std::string hexText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// An entry without problems gives an empty text, so an ascending sort by damage puts such entries
// first.
std::string damageText(const databin::ListedEntry& entry) {
    std::string text;
    for (const databin::EntryProblem& problem : entry.problems) {
        if (!text.empty()) text += ' ';
        text += databin::describeProblem(problem);
    }
    return text;
}

}  // namespace

std::string_view columnTitle(Column column) {
    switch (column) {
        case Column::Number:
            return "Entry";
        case Column::Name:
            return "Name";
        case Column::Kind:
            return "Kind";
        case Column::Size:
            return "Size";
        case Column::StoredSize:
            return "Stored";
        case Column::Method:
            return "Method";
        case Column::Position:
            return "Data at";
        case Column::Damage:
            return "Damage";
    }
    return "";
}

// Position is left out although it holds a number: its cell is hexadecimal text.
bool isNumeric(Column column) {
    return column == Column::Number || column == Column::Size || column == Column::StoredSize;
}

void ArchiveRows::setListing(databin::Listing listing) {
    listing_ = std::move(listing);
    // The numbers to show were given for the previous listing, so they go with it, while filter,
    // column and direction carry over to the new one.
    only_.reset();
    refilter();
}

void ArchiveRows::showOnly(std::optional<std::vector<std::uint32_t>> entryNumbers) {
    only_ = std::move(entryNumbers);
    refilter();
}

std::optional<std::string> ArchiveRows::setFilter(std::string_view words) {
    const databin::SelectionWords parsed = databin::parseSelection(wordsOf(words));
    // Returns before any member changes, so a bad word leaves the filter text, the selection and
    // the rows in step with each other.
    if (parsed.badWord) return parsed.badWord;
    filter_ = std::string(words);
    // A text of nothing but blanks has no words and picks every entry.
    selection_ = wordsOf(words).empty() ? databin::EntrySelection::all() : parsed.selection;
    refilter();
    return std::nullopt;
}

void ArchiveRows::sortBy(Column column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    resort();
}

void ArchiveRows::refilter() {
    rows_.clear();
    for (std::uint32_t i = 0; i < listing_.entries.size(); ++i) {
        const databin::ListedEntry& entry = listing_.entries[i];
        // The binary search relies on only_ being in rising order; unsorted numbers would make
        // entries go missing from the rows.
        if (only_ && !std::binary_search(only_->begin(), only_->end(), entry.entryNumber)) continue;
        // One match is enough: with the words "18" and "*.TMC", entry 18 is shown whatever its
        // name.
        if (selection_.selectsNumber(entry.entryNumber) || selection_.selectsName(entry.name) ||
            selection_.selectsKind(entry.kind)) {
            rows_.push_back(i);
        }
    }
    resort();
}

void ArchiveRows::resort() {
    const auto& entries = listing_.entries;
    // Each row's sort key is taken once, not at every comparison: a list of 100,000 entries sorts
    // well within a pause the user would notice (bench/gui_rows_bench.cpp).
    const auto sortByKey = [&](auto keyOf) {
        using Key = decltype(keyOf(entries.front()));
        struct Keyed {
            // For names and kinds the key is a view into the listing's own strings, which stay put
            // while only rows_ is reordered.
            Key key;
            std::uint32_t entryNumber;  // ties in entry order
            std::uint32_t row;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(rows_.size());
        for (const std::uint32_t row : rows_) keyed.push_back({keyOf(entries[row]), entries[row].entryNumber, row});
        std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.key != b.key) return ascending_ ? a.key < b.key : b.key < a.key;
            // std::sort does not keep equal elements in order, so the tie is settled here, and in
            // rising order for both directions: entries 4 and 2 of equal size come out as 2, 4
            // even when descending.
            return a.entryNumber < b.entryNumber;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) rows_[i] = keyed[i].row;
    };
    using Entry = databin::ListedEntry;
    switch (sortColumn_) {
        case Column::Number:
            return sortByKey([](const Entry& e) { return std::uint64_t{e.entryNumber}; });
        case Column::Name:
            // Compares the raw characters, not the printable form the cell shows, and minds case:
            // "B" sorts before "a".
            return sortByKey([](const Entry& e) { return std::string_view(e.name); });
        case Column::Kind:
            return sortByKey([](const Entry& e) { return std::string_view(e.kind); });
        case Column::Size:
            return sortByKey([](const Entry& e) { return std::uint64_t{e.size}; });
        case Column::StoredSize:
            return sortByKey([](const Entry& e) { return std::uint64_t{e.storedSize}; });
        case Column::Method:
            return sortByKey([](const Entry& e) { return std::uint64_t{e.compressed}; });
        case Column::Position:
            return sortByKey([](const Entry& e) { return e.dataPos; });
        case Column::Damage:
            return sortByKey([](const Entry& e) { return damageText(e); });
    }
}

std::string ArchiveRows::cellText(std::size_t row, Column column) const {
    const databin::ListedEntry& entry = entryAt(row);
    switch (column) {
        case Column::Number:
            return std::to_string(entry.entryNumber);
        case Column::Name:
            return databin::printable(entry.name);
        case Column::Kind:
            return databin::printable(entry.kind);
        case Column::Size:
            return std::to_string(entry.size);
        case Column::StoredSize:
            return std::to_string(entry.storedSize);
        case Column::Method:
            return entry.compressed ? "zlib" : "stored";
        case Column::Position:
            return hexText(entry.dataPos);
        case Column::Damage:
            return damageText(entry);
    }
    return "";
}

// Scans from the top because the rows follow the sort column, not the entry number. An entry that
// the filter or showOnly() hides gives nothing.
std::optional<std::size_t> ArchiveRows::rowOfEntry(std::uint32_t entryNumber) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (entryAt(row).entryNumber == entryNumber) return row;
    }
    return std::nullopt;
}

std::string ArchiveRows::rowsText(const std::vector<std::size_t>& rows) const {
    std::string text;
    for (const std::size_t row : rows) {
        for (const Column column : kColumns) {
            if (column != kColumns.front()) text += '\t';
            text += cellText(row, column);
        }
        // The last line gets its line end too, and no rows at all give an empty text.
        text += "\r\n";
    }
    return text;
}

std::vector<std::uint32_t> ArchiveRows::entryNumbers(const std::vector<std::size_t>& rows) const {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(rows.size());
    for (const std::size_t row : rows) numbers.push_back(entryAt(row).entryNumber);
    std::sort(numbers.begin(), numbers.end());
    // unique() only drops neighbours that are equal, which is why the sort comes first; a row
    // given twice yields its entry once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::uint64_t ArchiveRows::contentBytes(const std::vector<std::size_t>& rows) const {
    std::uint64_t bytes = 0;
    // Unlike entryNumbers(), this counts a row given twice two times.
    for (const std::size_t row : rows) bytes += entryAt(row).size;
    return bytes;
}

// Each pass takes one run of consecutive numbers: for 3, 5, 6, 7 the first stops at once and gives
// "3", the second extends end past 7 and gives "5-7". Numbers out of order would still be named,
// but in more words.
std::vector<std::string> selectorWordsFor(const std::vector<std::uint32_t>& entryNumbers) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < entryNumbers.size();) {
        std::size_t end = i + 1;
        while (end < entryNumbers.size() && entryNumbers[end] == entryNumbers[end - 1] + 1) ++end;
        const std::uint32_t first = entryNumbers[i];
        const std::uint32_t last = entryNumbers[end - 1];
        words.push_back(first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last));
        i = end;
    }
    return words;
}

databin::EntrySelection selectionOf(const std::vector<std::uint32_t>& entryNumbers) {
    return databin::parseSelection(selectorWordsFor(entryNumbers)).selection;
}

}  // namespace gui
