// The console or terminal the tool prints to: whether standard error is one, and how the tool's
// UTF-8 reaches it.
#pragma once

namespace platform {

// True when standard error is a terminal (a console on Windows), not a file or a pipe.
bool standardErrorIsTerminal();

// Makes the console show the UTF-8 the tool prints. Windows: the console's output code page is
// UTF-8 until the process ends, and what is written to standard output or error while they are
// a console reaches it through WriteConsoleW; pipes and files get the bytes as they are.
// Nothing on POSIX, where a terminal takes the bytes.
void printUtf8ToConsole();

}  // namespace platform
