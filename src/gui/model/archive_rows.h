// The rows of the window's entry list: the open archive's listing, filtered by the selector words
// ngpcExtract takes and sorted by any column, with each cell's text and the selection's figures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/read/entry_selection.h"
#include "databin/read/list.h"

namespace gui {

enum class Column { Number, Name, Kind, Size, StoredSize, Method, Position, Damage };
inline constexpr std::array<Column, 8> kColumns = {Column::Number,   Column::Name,       Column::Kind,
                                                   Column::Size,     Column::StoredSize, Column::Method,
                                                   Column::Position, Column::Damage};

// The column's heading, as the list shows it.
std::string_view columnTitle(Column column);
// True for the columns of numbers, which the list aligns to the right.
bool isNumeric(Column column);

class ArchiveRows {
public:
    // Shows `listing`, filtered and sorted as before; every entry the filter picks again (see
    // showOnly).
    void setListing(databin::Listing listing);
    const databin::Listing& listing() const { return listing_; }

    // Shows only the entries that the selector words pick ("18", "10-20", "*.TMC", "kind:dds";
    // none: all). A word that is no number, range, pattern or kind leaves the rows as they were
    // and is returned.
    std::optional<std::string> setFilter(std::string_view words);
    const std::string& filter() const { return filter_; }
    // The entries the filter picks, as the library selects them.
    const databin::EntrySelection& selection() const { return selection_; }

    // Shows, of the entries the filter picks, only `entryNumbers` (rising; a search's finds), or
    // again every one of them when nothing is given.
    void showOnly(std::optional<std::vector<std::uint32_t>> entryNumbers);
    bool showingOnly() const { return only_.has_value(); }

    // Orders the rows by `column`, rows that tie in entry order.
    void sortBy(Column column, bool ascending);
    Column sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    std::size_t rowCount() const { return rows_.size(); }
    const databin::ListedEntry& entryAt(std::size_t row) const { return listing_.entries[rows_[row]]; }
    std::string cellText(std::size_t row, Column column) const;
    // The row showing entry `entryNumber`, when it is shown.
    std::optional<std::size_t> rowOfEntry(std::uint32_t entryNumber) const;

    // The rows as text to paste: one line per row, cells separated by tabs, "\r\n" line ends as
    // the clipboard holds text.
    std::string rowsText(const std::vector<std::size_t>& rows) const;
    // The entry numbers of `rows`, rising.
    std::vector<std::uint32_t> entryNumbers(const std::vector<std::size_t>& rows) const;
    // The content bytes of `rows`.
    std::uint64_t contentBytes(const std::vector<std::size_t>& rows) const;

private:
    void refilter();
    void resort();

    databin::Listing listing_;
    std::string filter_;
    databin::EntrySelection selection_ = databin::EntrySelection::all();
    std::optional<std::vector<std::uint32_t>> only_;  // rising entry numbers
    Column sortColumn_ = Column::Number;
    bool ascending_ = true;
    std::vector<std::uint32_t> rows_;  // indexes into listing_.entries, in the order shown
};

// The fewest selector words that name exactly `entryNumbers` (rising, distinct): runs of
// consecutive numbers become ranges ("3", "5-9").
std::vector<std::string> selectorWordsFor(const std::vector<std::uint32_t>& entryNumbers);
// The selection those words make.
databin::EntrySelection selectionOf(const std::vector<std::uint32_t>& entryNumbers);

}  // namespace gui
