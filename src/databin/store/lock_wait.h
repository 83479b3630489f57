// How long a command waits for another one to let go of an archive: a reader for an update to
// end, an update for the readers to end.
#pragma once

#include <chrono>
#include <functional>

#include "platform/file.h"

namespace databin {

// Long enough for an update of a few entries to end, short enough that a command held up by one
// that never ends says so while its user still waits for it.
constexpr std::chrono::milliseconds kLockWait{5000};

// kLockWait, unless DATABIN_TEST_LOCK_WAIT_MS holds a whole number of milliseconds: the tests
// shorten the wait with it.
std::chrono::milliseconds lockWait();

// Calls `hold` until it gives the file or fails for another reason than a holder in the way,
// for at most lockWait(); returns what the last call gave. The first call costs no wait at all.
platform::File::Held waitToHold(const std::function<platform::File::Held()>& hold);

}  // namespace databin
