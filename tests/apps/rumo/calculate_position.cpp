// Calculates a position linearly and saves it with its results, as a user does with the
// calculation dialog and "Speichern": calculate_position <path.rmo>
#include <cstdio>

#include "engine/calc_run.h"
#include "platform/host/host.h"
#include "store/model_load.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path.rmo>\n", argv[0]);
        return 2;
    }
    RTFX_InitHost();
    if (model_load(argv[1], 0) < 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (rumo::calc_run(rumo::RUN_LINEAR) != rumo::RUN_OK) {
        std::fprintf(stderr, "the calculation of %s failed\n", argv[1]);
        return 1;
    }
    return model_save(argv[1]) == 1 ? 0 : 1;
}
