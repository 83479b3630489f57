// Windows page buffers: committed virtual memory (large pages need a privilege the tool lacks).
#include "platform/memory.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform {
namespace {

// VirtualAlloc reserves address space in units of 64 KiB.
constexpr std::size_t kAllocationUnit = std::size_t{64} << 10;

}  // namespace

void FreePages::operator()(std::uint8_t* pages) const { (void)::VirtualFree(pages, 0, MEM_RELEASE); }

PageBuffer allocatePages(std::size_t length) {
    if (length > SIZE_MAX - kAllocationUnit) return {};
    const std::size_t size = ((length == 0 ? 1 : length) + kAllocationUnit - 1) / kAllocationUnit * kAllocationUnit;
    void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr) return {};
    return PageBuffer(static_cast<std::uint8_t*>(pages), FreePages{size});
}

}  // namespace platform
