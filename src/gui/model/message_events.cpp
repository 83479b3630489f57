/*
 * Turns every event into text and also keeps the problem of each entry fault.
 */
#include "gui/model/message_events.h"

#include "render/event_lines.h"

namespace gui {

void MessageEvents::report(const databin::Event& event) {
    if (const auto* fault = std::get_if<databin::EntryFaultEvent>(&event)) damaged_.push_back(fault->problem);
    lines_ += render::lineOf(event);
}

}  // namespace gui
