// POSIX: a terminal is what isatty says is one, and it takes the bytes printed.
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void printUtf8ToConsole() {}

}  // namespace platform
