#include "platform/host/large_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rumo {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t whole_huge_pages(size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

std::byte* allocate_large(size_t size) {
    if (size < kLargeBlockBytes) return static_cast<std::byte*>(::operator new(size));
    const size_t bytes = whole_huge_pages(size);
    auto* block = static_cast<std::byte*>(::operator new (bytes, std::align_val_t{kHugePage}));
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block is plain memory.
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void free_large(std::byte* block, size_t size) noexcept {
    if (!block) return;
    if (size < kLargeBlockBytes)
        ::operator delete(block);
    else
        ::operator delete (block, std::align_val_t{kHugePage});
}

}  // namespace rumo
