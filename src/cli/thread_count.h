// How many threads the commands that read entries use.
#pragma once

namespace cli {

// DATABIN_THREADS when it holds a whole number from 1 to 256; otherwise one per hardware thread
// (1 when the system does not say). DATABIN_THREADS=1 runs everything on the calling thread.
unsigned threadCount();

}  // namespace cli
