// A reusable byte buffer that grows to the largest size asked of it and never zero-fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace databin {

class ByteBuffer {
public:
    // Returns room for at least `length` bytes, or nullptr when that much memory cannot be had.
    // Earlier contents are not kept when it grows.
    std::uint8_t* reserve(std::size_t length) {
        if (length > capacity_) {
            bytes_.reset();  // release first, so the old and new buffers never coexist
            capacity_ = 0;
            bytes_.reset(new (std::nothrow) std::uint8_t[length]);
            if (!bytes_) return nullptr;
            capacity_ = length;
        }
        return bytes_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace databin
