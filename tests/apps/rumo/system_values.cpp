// system_values <path.rmo>: prints settings of a model file's system record (RUMO 1), one
// "name value" a line, for the tests that read what the running program saved: the current
// view, the shear deformations switch, the height above sea level and the convergence limit.
// Exit code 1 when the file cannot be read or has no such record.
#include <cstdio>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path.rmo>\n", argv[0]);
        return 2;
    }
    RTFX_InitHost();
    rumo::SystemRecord sys;
    if (model_read(argv[1]) != 1 || dbm_get(rumo::CHAP_RUMO, 1, &sys) <= 0) {
        std::fprintf(stderr, "no system record in %s\n", argv[1]);
        return 1;
    }
    std::printf("current_view %d\n", sys.current_view);
    std::printf("shear_def %d\n", sys.shear_def);
    std::printf("height_nn %g\n", sys.height_nn);
    std::printf("delta %g\n", sys.delta);
    return 0;
}
