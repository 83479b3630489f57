// The rows' icon extensions.
#include "gui/model/row_icons.h"

#include <algorithm>

namespace gui {
namespace {

// Turns an output name into one normalized extension, so that names differing only in letter case
// share it, and builds a placeholder file name from such an extension.
constexpr std::size_t kLongestExtension = 16;

bool isExtensionChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string iconExtension(std::string_view outputName) {
    // The last dot counts: "a.tar.GZ" gives ".gz". A dot in a folder's name gives nothing, as
    // "b/c" from "a.b/c" fails on the slash.
    const std::size_t dot = outputName.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view letters = outputName.substr(dot + 1);
    if (letters.empty() || letters.size() > kLongestExtension ||
        !std::all_of(letters.begin(), letters.end(), isExtensionChar))
        return {};
    std::string extension(1, '.');
    for (const char c : letters) extension += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

std::string iconSampleName(std::string_view extension) { return std::string("x").append(extension); }

}  // namespace gui
