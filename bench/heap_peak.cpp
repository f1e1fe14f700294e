// Counts the heap through the replaceable global allocation functions (usable sizes, so the
// counts match what the allocator hands out).
#include "bench/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_in_use{0};
std::atomic<long long> g_peak{0};

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    const long long now = g_in_use += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_in_use -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace rumo::bench {

long long heap_in_use() {
    return g_in_use.load();
}

long long heap_peak_start() {
    const long long now = g_in_use.load();
    g_peak = now;
    return now;
}

long long heap_peak_since(long long start) {
    return g_peak.load() - start;
}

}  // namespace rumo::bench
