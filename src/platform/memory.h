// Large buffers taken straight from the system in whole pages, on huge pages where the system
// offers them and the buffer fills at least one. The unpack writes every byte of its entry
// buffers; on 4 KiB pages the first touch of each page is a fault, and on buffers of tens of
// megabytes those faults and the TLB misses are a large share of the unpack's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct FreePages {
    std::size_t length = 0;  // as reserved by allocatePages
    void operator()(std::uint8_t* pages) const;
};

// Memory released when it goes out of scope; get_deleter().length is its usable size.
using PageBuffer = std::unique_ptr<std::uint8_t[], FreePages>;

// At least `length` bytes (at least one page, also for 0), zero-filled as fresh pages from the
// system are, or an empty buffer when the system has no memory for them. The zeros cost
// nothing until a page is first touched.
PageBuffer allocatePages(std::size_t length);

}  // namespace platform
