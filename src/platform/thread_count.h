// How many threads the commands that read entries use, and how many close the files they write.
#pragma once

namespace platform {

// The variable that sets the thread count.
constexpr const char* kThreadsVariable = "DATABIN_THREADS";

// DATABIN_THREADS when it holds a whole number from 1 to 256; otherwise one per hardware thread
// (1 when the system does not say). DATABIN_THREADS=1 runs everything on the calling thread.
unsigned threadCount();

// DATABIN_CLOSE_THREADS when it holds a whole number from 0 to 256: how many threads close the
// files written (0 closes each on the writing thread); otherwise the library's default.
void applyCloseThreadCount();

}  // namespace platform
