// The list's words: the aligned table of entries, the summary line and the kinds table, made
// from the list's events.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "databin/base/events.h"
#include "databin/read/list.h"
#include "render/aligned_rows.h"

namespace render {

// The whole listing, or only its count of entries per kind.
enum class ListScope { Everything, KindsOnly };

// An entry's error lines, as the unpack words them; empty for a sound entry.
std::string problemLines(const databin::EntryListedEvent& entry);

// "N entries, C content bytes, A archive bytes, U unused bytes" and the kinds table under it.
std::string summaryLines(const databin::ListSummaryEvent& summary);

// The table of entries and content bytes per kind. Kinds have their control bytes escaped.
std::string kindsTable(std::span<const databin::KindCount> kinds);

// The list's text, handed to `write` as it is made: Everything gives one header line, one line
// per entry (followed by its error lines), then summaryLines(); each entry is kept as its row's
// cells until the widths are known. KindsOnly gives each damaged entry's error lines as it comes,
// then the kinds table. Names and kinds have their control bytes escaped (printable()). The lines
// of other events (opening the archive) are written as they come.
class ListText : public databin::EventSink {
public:
    ListText(ListScope scope, std::function<void(std::string_view text)> write);
    void report(const databin::Event& event) override;

private:
    const ListScope scope_;
    std::function<void(std::string_view text)> write_;
    AlignedRows<7> table_;
};

// The text of a listing made before, as ListText words it.
std::string listingText(const databin::Listing& listing);

}  // namespace render
