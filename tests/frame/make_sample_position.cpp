// Writes the sample position: make_sample_position <path.rmo>
// or a plane frame of many bays and storeys: make_sample_position <path.rmo> <bays> <storeys>
#include <cstdio>
#include <cstdlib>

#include "store/model_file.h"
#include "tests/frame/sample_position.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <path.rmo> [<bays> <storeys>]\n", argv[0]);
        return 2;
    }
    if (argc == 4) {
        const int bays = std::atoi(argv[2]), storeys = std::atoi(argv[3]);
        if (bays < 1 || storeys < 1) {
            std::fprintf(stderr, "bays and storeys must be at least 1\n");
            return 2;
        }
        rumo::sample::build_frame_grid(bays, storeys);
    } else {
        rumo::sample::build_portal_frame();
    }
    if (dbm_write(argv[1]) != 1) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], rumo::dbm_write_error().c_str());
        return 1;
    }
    return 0;
}
