/*
 * Finds the installation root through the running program's link, sets the shared paths during
 * static initialisation, and rounds decimals.
 */
#include "drawing/draw_paths.h"

#include <cmath>
#include <system_error>

namespace rumo {

std::filesystem::path GetRootDir() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // With an empty root, g_cfDir becomes the relative path "CF".
    if (ec) return {};
    return program.parent_path().parent_path();
}

std::filesystem::path g_cfDir = GetRootDir() / "CF";
std::filesystem::path g_dwoPath;
bool g_dwoNewDrawing = false;

double RoundDecimals(double x, uint16_t n) {
    const double scale = std::pow(10.0, n);
    return std::floor(scale * (x + 0.0000001) + 0.5) / scale;
}

}  // namespace rumo
