// A JSON document written a part at a time, so that the parts together read byte for byte as the
// whole document dumped at once by nlohmann-json with two-space indentation.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace databin {

// `value` dumped as it reads at `depth` levels into a document indented by two blanks: its
// first line where the caller puts it, every other line indented. Its strings must be ASCII.
std::string nestedJson(const nlohmann::ordered_json& value, int depth);

// An item of an array at the document's second level, after the items before it unless `first`.
std::string arrayItem(const nlohmann::ordered_json& item, bool first);

// The end of such an array: on a line of its own, unless it is empty ("[]").
std::string arrayEnd(bool empty);

}  // namespace databin
