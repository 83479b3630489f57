// The words of an entry problem: its text and its key.
#pragma once

#include <string>
#include <string_view>

#include "databin/base/entry_problem.h"

namespace databin {

// The problem in words, as the error line gives it after "Entry N: ", e.g.
// "its stored bytes run past the end of the file (5 of 9 bytes)."
std::string describeProblem(const EntryProblem& problem);

// A short fixed key for the fault, as machine-readable output names it ("storedPastEnd" ...).
std::string_view faultKey(EntryFault fault);

}  // namespace databin
