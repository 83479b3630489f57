/*
 * Turns each library event into its console text and writes it out, clearing any progress line
 * first.
 */
#include "cli/console_events.h"

#include <cstdio>
#include <string>

#include "render/event_lines.h"

namespace cli {

void ConsoleEvents::report(const databin::Event& event) {
    const std::string line = render::lineOf(event);
    if (line.empty()) return;
    if (progress_ != nullptr) progress_->clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace cli
