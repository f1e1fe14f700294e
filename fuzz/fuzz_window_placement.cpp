// Feeds bytes as rumoze's settings file and reads both window placements from it, then brings
// what was read onto a screen; the same bytes also go to the placement reader directly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "drawing/window_placement.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = rumo::fuzz::scratch_folder();
    std::FILE* f = std::fopen((folder / "rumoze.ini").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    rumo::host_set_config_dir(folder);

    const std::vector<rumo::PlacementRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    for (int which : {rumo::PLACEMENT_MAIN, rumo::PLACEMENT_VIEW_DIALOG}) {
        rumo::WindowPlacement placement;
        int paneWidth = 0, paneHeight = 0;
        if (rumo::LoadWindowPlacement(placement, which, paneWidth, paneHeight, 1920, 1080)) {
            // A rectangle with a size comes back with one a window can take.
            const rumo::PlacementRect& n = placement.normal;
            const rumo::PlacementRect r = rumo::BringOntoScreens(n, screens);
            const long long width = static_cast<long long>(r.right) - r.left;
            const long long height = static_cast<long long>(r.bottom) - r.top;
            const bool sized = static_cast<long long>(n.right) > n.left &&
                               static_cast<long long>(n.bottom) > n.top;
            if (sized && (width < 1 || height < 1 || width > (1 << 16) || height > (1 << 16)))
                __builtin_trap();
            const int panes[2] = {paneWidth, paneHeight};
            rumo::FormatWindowPlacement(placement, panes);
        }
    }
    rumo::WindowPlacement direct;
    int panes[2] = {0, 0};
    rumo::ScanWindowPlacement(std::string_view(reinterpret_cast<const char*>(data), size), direct,
                              panes);
    return 0;
}
