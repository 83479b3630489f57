// A JSON document written in pieces as it goes, each piece laid out as it reads when the whole
// document is dumped at once.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace databin {

// `value` dumped as it reads at `depth` levels into a document indented by two blanks: its
// first line where the caller puts it, every other line indented.
std::string nestedJson(const nlohmann::ordered_json& value, int depth);

}  // namespace databin
