// Large blocks of memory that are filled at once: the records of a chapter, its slot array, the
// blocks a file is read in.
//
// Filling fresh memory costs a page fault per 4 KB page, and on virtual machines each of them is
// dearer than copying the page: a model of 50 MB spent most of its loading time there. From 1 MB
// on, a block here lies on whole 2 MB pages and asks for transparent huge pages where the system
// has them for those who ask, so that 2 MB come with one fault. Elsewhere it is plain memory.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace rumo {

// Blocks from this size on are laid on huge pages.
inline constexpr size_t kLargeBlockBytes = size_t{1} << 20;

// `size` bytes, contents undefined; throws std::bad_alloc like new. Give them back with
// free_large and the same size.
std::byte* allocate_large(size_t size);
void free_large(std::byte* block, size_t size) noexcept;

struct LargeBlockDeleter {
    size_t size = 0;
    void operator()(std::byte* block) const noexcept { free_large(block, size); }
};
using LargeBlock = std::unique_ptr<std::byte[], LargeBlockDeleter>;

inline LargeBlock large_block(size_t size) {
    return LargeBlock(allocate_large(size), LargeBlockDeleter{size});
}

// For vectors that may grow large.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return reinterpret_cast<T*>(allocate_large(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        free_large(reinterpret_cast<std::byte*>(p), n * sizeof(T));
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace rumo
