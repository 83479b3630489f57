// The words of a long reading command's progress, as the console's progress line and the window's
// status bar show them.
#pragma once

#include <string>

#include "databin/base/progress.h"

namespace render {

// The text for `progress` after `seconds`, e.g. "1200/20000 entries, 95.1 MB, 310.2 MB/s, 0:05 left".
std::string progressText(const databin::WalkProgress& progress, double seconds);

}  // namespace render
