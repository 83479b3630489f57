// POSIX page buffers: anonymous mappings, in whole huge pages advised for transparent huge pages
// when they are that large.
#include "platform/memory.h"

#include <sys/mman.h>

#include <new>

// Under AddressSanitizer the buffers come from the allocator instead, cut to the length asked
// for, so that a read or write past it is caught rather than lost in the page's slack.
#if defined(__SANITIZE_ADDRESS__)
#define DATABIN_PAGE_BUFFERS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DATABIN_PAGE_BUFFERS_FROM_HEAP 1
#endif
#endif

namespace platform {

#ifdef DATABIN_PAGE_BUFFERS_FROM_HEAP

void FreePages::operator()(std::uint8_t* pages) const { delete[] pages; }

PageBuffer allocatePages(std::size_t length) {
    const std::size_t size = length == 0 ? 1 : length;
    std::uint8_t* bytes = new (std::nothrow) std::uint8_t[size]();
    if (bytes == nullptr) return {};
    return PageBuffer(bytes, FreePages{size});
}

#else

namespace {

// The huge page size of x86-64 and of arm64 with 4 KiB base pages. Elsewhere the rounding is
// merely unused address space, never touched memory.
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

}  // namespace

void FreePages::operator()(std::uint8_t* pages) const { (void)::munmap(pages, length); }

PageBuffer allocatePages(std::size_t length) {
    if (length > SIZE_MAX - kHugePageSize) return {};
    const std::size_t asked = length == 0 ? 1 : length;
    // A buffer smaller than a huge page stays on base pages: on a huge one, its first touch
    // would clear 2 MiB, which for the many small buffers of a walk over entries' first bytes
    // cost more than the walk itself.
    const bool huge = asked >= kHugePageSize;
    const std::size_t size = huge ? (asked + kHugePageSize - 1) / kHugePageSize * kHugePageSize : asked;
    // Linux places a mapping of whole huge pages on a huge page boundary (since 6.7); where it
    // does not, all but the first and last huge page of the buffer can still be backed by one.
    // Mapping more to align it by hand would cost address space that a process limit may not have.
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return {};
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or scarce the buffer works all the same.
    if (huge) (void)::madvise(pages, size, MADV_HUGEPAGE);
#endif
    return PageBuffer(static_cast<std::uint8_t*>(pages), FreePages{size});
}

#endif

}  // namespace platform
