// What every platform's File shares: ownership of the handle, which close() releases.
#include "platform/file.h"

namespace platform {

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = other.handle_;
        other.handle_ = kNoHandle;
    }
    return *this;
}

File::~File() { (void)close(); }

}  // namespace platform
