// Parts of a JSON document indented by their depth in it.
#include "databin/read/json_parts.h"

#include <nlohmann/json.hpp>

namespace databin {

// Strings are escaped by the time the value is dumped, so every line end is one of the layout's.
std::string nestedJson(const nlohmann::ordered_json& value, int depth) {
    const std::string text = value.dump(2);  // ASCII only, so dump() cannot meet invalid UTF-8
    const std::size_t indent = 2 * static_cast<std::size_t>(depth);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '\n') out.append(indent, ' ');
    }
    return out;
}

std::string arrayItem(const nlohmann::ordered_json& item, bool first) {
    return (first ? "\n    " : ",\n    ") + nestedJson(item, 2);
}

std::string arrayEnd(bool empty) { return empty ? "]" : "\n  ]"; }

}  // namespace databin
