// Which of the shell's file-type icons a row shows: the one for its output name's extension, the
// same for every row of that extension, so the view asks the shell once per extension.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// The extension of `outputName` in lower case, with its dot (".png"); empty when it has none, or
// one that is no short run of ASCII letters, digits, "_" and "-" (the shell's plain file icon).
std::string iconExtension(std::string_view outputName);

// A file name of that extension ("x.png", "x"), for asking the shell without a file.
std::string iconSampleName(std::string_view extension);

}  // namespace gui
