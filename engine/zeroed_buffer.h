#pragma once

// A large numeric buffer that starts at zero: the memory comes fresh from the system, which hands
// out pages already cleared, so sizing it costs no pass over the memory; the pages are touched
// first by the work that fills them. Large buffers ask for huge pages: a band of a gigabyte in
// 4 KB pages took seconds of page faults alone. Sizing always starts from a new zeroed block.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rumo {

template <class T>
class ZeroedBuffer {
    static_assert(std::is_trivial_v<T>, "only for plain numbers, where all-zero bits are zero");

public:
    ZeroedBuffer() = default;
    ZeroedBuffer(const ZeroedBuffer&) = delete;
    ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;
    ~ZeroedBuffer() { release(); }

    // n zeros; the old contents are released first. Throws std::bad_alloc.
    void assign_zeros(std::size_t n) {
        release();
        if (n == 0) return;
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= MAPPED_BYTES) {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                           0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            madvise(p, bytes, MADV_HUGEPAGE);  // a hint; without it the buffer works the same
            p_ = static_cast<T*>(p);
            n_ = n;
            mapped_ = true;
            return;
        }
#endif
        p_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (!p_) throw std::bad_alloc();
        n_ = n;
    }
    void release() noexcept {
#if defined(__linux__)
        if (mapped_) munmap(p_, n_ * sizeof(T));
        else
#endif
            std::free(p_);
        p_ = nullptr;
        n_ = 0;
        mapped_ = false;
    }

    T* data() noexcept { return p_; }
    const T* data() const noexcept { return p_; }
    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    T& operator[](std::size_t i) noexcept { return p_[i]; }
    const T& operator[](std::size_t i) const noexcept { return p_[i]; }
    T* begin() noexcept { return p_; }
    T* end() noexcept { return p_ + n_; }

private:
    static constexpr std::size_t MAPPED_BYTES = std::size_t{8} << 20;
    T* p_ = nullptr;
    std::size_t n_ = 0;
    bool mapped_ = false;
};

}  // namespace rumo
