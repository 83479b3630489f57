// POSIX: words are bytes, and no program gets a window of its own.
#include "platform/process.h"

namespace platform {

std::vector<std::string> argumentWords(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

bool consoleIsItsOwn() { return false; }

}  // namespace platform
