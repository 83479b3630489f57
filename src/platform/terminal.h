// Whether standard error is a terminal, for progress lines that only a person watching needs.
#pragma once

namespace platform {

// True when standard error is a terminal (a console on Windows), not a file or a pipe.
bool standardErrorIsTerminal();

}  // namespace platform
