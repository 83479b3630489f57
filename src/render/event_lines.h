// The words of the library's events: each event as the line the commands have always printed.
// The console prints them (cli/console_events.h); the window shows them in its messages pane.
#pragma once

#include <string>

#include "databin/base/events.h"

namespace render {

// The line that reports `event`, with its line end; empty for an event that has no line.
std::string lineOf(const databin::Event& event);

}  // namespace render
