#pragma once

// A large numeric buffer that starts at zero: the memory comes from calloc, whose fresh pages the
// system hands out already cleared, so sizing it costs no pass over the memory; the pages are
// touched first by the work that fills them. Sizing always starts from a new zeroed block.

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace rumo {

template <class T>
class ZeroedBuffer {
    static_assert(std::is_trivial_v<T>, "only for plain numbers, where all-zero bits are zero");

public:
    ZeroedBuffer() = default;
    ZeroedBuffer(const ZeroedBuffer&) = delete;
    ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;
    ~ZeroedBuffer() { std::free(p_); }

    // n zeros; the old contents are released first. Throws std::bad_alloc.
    void assign_zeros(std::size_t n) {
        release();
        if (n == 0) return;
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        p_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (!p_) throw std::bad_alloc();
        n_ = n;
    }
    void release() noexcept {
        std::free(p_);
        p_ = nullptr;
        n_ = 0;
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
    T* p_ = nullptr;
    std::size_t n_ = 0;
};

}  // namespace rumo
