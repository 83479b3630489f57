// The search as one JSON document, each part serialised by nlohmann-json and written as it goes.
#include "cli/find_json_events.h"

#include <nlohmann/json.hpp>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "databin/read/json_parts.h"
#include "render/event_lines.h"

namespace cli {
namespace {

using databin::arrayEnd;
using databin::arrayItem;
using databin::nestedJson;
using databin::printableAscii;

// Builds the search's JSON document from its events, piece by piece, without holding the whole in
// memory. report sends each event to the method for its type: begin writes the opening and leaves
// the entries array open, found adds an item to it, problem only collects text, and end closes the
// arrays and writes the summary. The pieces join into valid JSON only in that order, with begin
// first and end last.
std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, the byte 0xFF is -1 and its shift would index before the digits.
        // As an unsigned byte, 0x4F gives 4 and 15, so "4f".
        const auto byte = static_cast<std::uint8_t>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace

void FindJsonEvents::report(const databin::Event& event) {
    if (const auto* begun = std::get_if<databin::SearchBeginEvent>(&event)) {
        begin(*begun);
    } else if (const auto* entry = std::get_if<databin::EntryFoundEvent>(&event)) {
        found(*entry);
    } else if (const auto* fault = std::get_if<databin::EntryFaultEvent>(&event)) {
        problem(*fault);
    } else if (const auto* summary = std::get_if<databin::SearchSummaryEvent>(&event)) {
        end(*summary);
    } else {
        // Opening the archive: its lines come before the document, which then never begins.
        const std::string line = render::lineOf(event);
        write_(line);
    }
}

void FindJsonEvents::begin(const databin::SearchBeginEvent& request) {
    // An explicit array makes an empty list of needles come out as [] and not as null.
    nlohmann::ordered_json needles = nlohmann::ordered_json::array();
    // Needles may be any bytes, and nlohmann-json throws when it dumps a string that is not valid
    // UTF-8; hex digits avoid that.
    for (const std::string& needle : request.needles) needles.push_back(hexOf(needle));
    std::string text = "{\n  \"needles\": ";
    text += nestedJson(needles, 1);
    text += ",\n  \"ignoreCase\": ";
    text += request.ignoreCase ? "true" : "false";
    text += ",\n  \"entries\": [";
    write_(text);
}

void FindJsonEvents::found(const databin::EntryFoundEvent& entry) {
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them.
    const nlohmann::ordered_json object = {{"entry", entry.entryNumber},
                                           {"name", printableAscii(entry.name)},
                                           {"kind", printableAscii(entry.kind)},
                                           {"matches", entry.matchCount},
                                           {"firstMatch", entry.firstMatch}};
    // The second argument tells whether this is the array's first item, so the flag may change
    // only after the call.
    write_(arrayItem(object, !anyEntry_));
    anyEntry_ = true;
}

void FindJsonEvents::problem(const databin::EntryFaultEvent& fault) {
    const databin::EntryProblem& problem = fault.problem;
    const nlohmann::ordered_json object = {{"entry", problem.entryNumber},
                                           {"fault", databin::faultKey(problem.fault)},
                                           {"message", databin::describeProblem(problem)}};
    // The entries array is still open when a fault arrives, so its text waits here; an empty
    // string doubles as the sign that no problem came yet.
    problems_ += arrayItem(object, problems_.empty());
}

void FindJsonEvents::end(const databin::SearchSummaryEvent& totals) {
    const nlohmann::ordered_json summary = {{"entriesSearched", totals.entriesSearched},
                                            {"entriesMatched", totals.entriesMatched},
                                            {"bytesSearched", totals.bytesSearched},
                                            {"entriesDamaged", totals.entriesDamaged}};
    // Closes the array that begin opened; anyEntry_ tells whether it holds anything.
    std::string text = arrayEnd(!anyEntry_);
    text += ",\n  \"problems\": [";
    text += problems_;
    text += arrayEnd(problems_.empty());
    text += ",\n  \"summary\": ";
    text += nestedJson(summary, 1);
    text += "\n}\n";
    write_(text);
}

}  // namespace cli
