// Feeds bytes as a pick answer, as a polyline and as a point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cad/pick_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<double> xs, ys;
    const int n = rumo::ReadPolylineAnswer(answer, rumo::kMaxPickPoints, xs, ys);
    if (n < 0 || static_cast<size_t>(n) != xs.size() || xs.size() != ys.size()) std::abort();
    double x = 0, y = 0;
    rumo::ReadPointAnswer(answer, x, y);
    return 0;
}
