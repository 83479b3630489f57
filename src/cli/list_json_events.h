// The list's JSON document made from its events, written as it goes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "databin/base/events.h"
#include "databin/read/list.h"
#include "render/list_text.h"

namespace cli {

// Everything: {"archive": {...header fields}, "entries": [...], "summary": {..., "kinds": [...]}};
// KindsOnly: {"kinds": [...]}. Laid out as nlohmann-json dumps it whole with two-space
// indentation; names and kinds in the printableAscii() form. The opening is handed to `write` at
// the list's beginning and each entry's text as it comes; nothing is kept of an entry. The lines
// of other events (opening the archive) come before the document, which then never begins.
class ListJsonEvents : public databin::EventSink {
public:
    ListJsonEvents(render::ListScope scope, std::function<void(std::string_view text)> write)
        : scope_(scope), write_(std::move(write)) {}
    void report(const databin::Event& event) override;

private:
    void begin(const databin::ListBeginEvent& archive);
    void entry(const databin::EntryListedEvent& listed);
    void end(const databin::ListSummaryEvent& totals);

    const render::ListScope scope_;
    std::function<void(std::string_view text)> write_;
    bool anyEntry_ = false;
};

// The document of a listing made before, as ListJsonEvents writes it.
std::string listingJson(const databin::Listing& listing, render::ListScope scope = render::ListScope::Everything);

}  // namespace cli
