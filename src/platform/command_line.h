// The words of a Windows command line, as the tool takes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The words after the program name in `line` (UTF-8), split by the rules of the system's
// CommandLineToArgvW but for one case. A folder typed with a trailing backslash and quoted,
// "C:\mods\my mod\", ends in \" which the rules read as a quote inside the word, so the quote
// never closes and the words after it join the folder. Here a backslash run of odd length right
// before a quote that ends the word (a blank or the end of the line follows it) counts as the
// path separator it was meant to be, and the quote closes the word. A word that already holds a
// quote keeps the rules as they are: it was written with escaped quotes on purpose.
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace platform
