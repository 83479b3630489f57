// POSIX page buffers: anonymous mappings aligned to, and advised for, transparent huge pages.
#include "platform/memory.h"

#include <sys/mman.h>

namespace platform {
namespace {

// The huge page size of x86-64 and of arm64 with 4 KiB base pages. Elsewhere the rounding and
// alignment are merely wasted address space, never touched memory.
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

std::uintptr_t roundUp(std::uintptr_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

void FreePages::operator()(std::uint8_t* pages) const { (void)::munmap(pages, length); }

PageBuffer allocatePages(std::size_t length) {
    if (length > SIZE_MAX - 2 * kHugePageSize) return {};
    const std::size_t size = roundUp(length == 0 ? 1 : length, kHugePageSize);
    // The system aligns a mapping to its base page only: map one huge page more, then unmap
    // the ends, so that every huge page of the buffer can be backed by one.
    void* mapped = ::mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return {};
    const auto mappedStart = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = roundUp(mappedStart, kHugePageSize);
    const std::size_t head = start - mappedStart;
    if (head != 0) (void)::munmap(mapped, head);
    (void)::munmap(reinterpret_cast<void*>(start + size), kHugePageSize - head);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or scarce the buffer works all the same.
    (void)::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return PageBuffer(reinterpret_cast<std::uint8_t*>(start), FreePages{size});
}

}  // namespace platform
