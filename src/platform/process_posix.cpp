// POSIX: words are bytes, terminals take the bytes printed, and no program gets a window of its own.
#include "platform/process.h"

namespace platform {

std::vector<std::string> argumentWords(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

void printUtf8ToConsole() {}

bool consoleIsItsOwn() { return false; }

}  // namespace platform
