// A reusable byte buffer that grows to the largest size asked of it and never zero-fills.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace databin {

class ByteBuffer {
public:
    // Returns room for at least `length` bytes (a valid pointer also for 0), or nullptr when
    // that much memory cannot be had. Earlier contents are not kept when it grows.
    std::uint8_t* reserve(std::size_t length) {
        const std::size_t capacity = this->capacity();
        if (bytes_ && length <= capacity) return bytes_.get();
        bytes_.reset();  // release first, so the old and new buffers never coexist
        // Growing to at least twice the old room means a run of ever larger entries replaces
        // the buffer, and has its new pages faulted in and zeroed, only a few times. Pages
        // beyond what an entry uses are never touched and cost no memory.
        const std::size_t doubled = capacity <= SIZE_MAX / 2 ? 2 * capacity : length;
        if (doubled > length) bytes_ = platform::allocatePages(doubled);
        if (!bytes_) bytes_ = platform::allocatePages(length);
        return bytes_.get();
    }

    // The room the buffer has now: 0 before its first reserve.
    std::size_t capacity() const { return bytes_ ? bytes_.get_deleter().length : 0; }

private:
    platform::PageBuffer bytes_;
};

}  // namespace databin
