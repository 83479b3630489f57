// Windows: a console is a handle that has a console mode.
#include "platform/terminal.h"

#include <windows.h>

namespace platform {

bool standardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace platform
