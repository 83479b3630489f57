// The listing as one JSON document, built with nlohmann-json.
#include <nlohmann/json.hpp>

#include "databin/list.h"

namespace databin {

// Turns a finished listing into one indented JSON document: facts about the archive, then the
// entries in listing order with their problems nested inside, then the totals. Names pass through
// an escaping step first, because they may hold arbitrary bytes while JSON strings must be valid
// Unicode. Nothing is computed here beyond the entry count; sizes and positions are copied from
// the listing.
std::string jsonName(std::string_view name) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            // This backslash is part of the string's value, so dump() escapes it again: byte 0xFF
            // appears in the document as \\xff and parses back to \xff.
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

std::string listingJson(const Listing& listing) {
    // Made an array explicitly, so that a listing without entries gives [] and not null; the same
    // holds for problems below.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const ListedEntry& listed : listing.entries) {
        nlohmann::ordered_json problems = nlohmann::ordered_json::array();
        for (const EntryProblem& problem : listed.problems) {
            problems.push_back({{"fault", faultKey(problem.fault)}, {"message", describeProblem(problem)}});
        }
        // ordered_json keeps keys in the order written here, where the plain json type would sort
        // them.
        entries.push_back({{"entry", listed.entryNumber},
                           {"name", jsonName(listed.name)},
                           {"size", listed.size},
                           {"storedSize", listed.storedSize},
                           {"method", listed.compressed ? "zlib" : "stored"},
                           {"dataPos", listed.dataPos},
                           {"recordPos", listed.recordPos},
                           {"problems", std::move(problems)}});
    }
    const nlohmann::ordered_json document = {
        {"archive",
         {{"size", listing.archiveSize},
          {"tableBase", listing.header.tableBase},
          {"dataBase", listing.header.dataBase},
          {"fileCount", listing.header.fileCount}}},
        {"entries", std::move(entries)},
        {"summary",
         {{"entries", listing.entries.size()},
          {"contentBytes", listing.contentBytes},
          {"archiveBytes", listing.archiveSize},
          {"unusedBytes", listing.unusedBytes}}},
    };
    return document.dump(2) + "\n";  // ASCII only, so dump() cannot meet invalid UTF-8
}

}  // namespace databin
