// A reusable byte buffer that grows to the largest size asked of it and never zero-fills.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace databin {

class ByteBuffer {
public:
    // Returns room for at least `length` bytes (a valid pointer also for 0), or nullptr when
    // that much memory cannot be had. Earlier contents are not kept when it grows.
    std::uint8_t* reserve(std::size_t length) {
        if (!bytes_ || length > bytes_.get_deleter().length) {
            bytes_.reset();  // release first, so the old and new buffers never coexist
            bytes_ = platform::allocatePages(length);
        }
        return bytes_.get();
    }

private:
    platform::PageBuffer bytes_;
};

}  // namespace databin
