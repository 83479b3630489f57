// The listing as one JSON document, built with nlohmann-json.
#include <nlohmann/json.hpp>

#include "databin/format/printable.h"
#include "databin/read/list.h"

namespace databin {

namespace {

nlohmann::ordered_json kindsJson(const Listing& listing) {
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const KindCount& count : listing.kinds) {
        kinds.push_back(
            {{"kind", printableAscii(count.kind)}, {"entries", count.entries}, {"contentBytes", count.contentBytes}});
    }
    return kinds;
}

}  // namespace

std::string listingJson(const Listing& listing, ListScope scope) {
    if (scope == ListScope::KindsOnly) {
        const nlohmann::ordered_json document = {{"kinds", kindsJson(listing)}};
        return document.dump(2) + "\n";
    }
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const ListedEntry& listed : listing.entries) {
        nlohmann::ordered_json problems = nlohmann::ordered_json::array();
        for (const EntryProblem& problem : listed.problems) {
            problems.push_back({{"fault", faultKey(problem.fault)}, {"message", describeProblem(problem)}});
        }
        entries.push_back({{"entry", listed.entryNumber},
                           {"name", printableAscii(listed.name)},
                           {"kind", printableAscii(listed.kind)},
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
          {"unusedBytes", listing.unusedBytes},
          {"kinds", kindsJson(listing)}}},
    };
    return document.dump(2) + "\n";  // ASCII only, so dump() cannot meet invalid UTF-8
}

}  // namespace databin
