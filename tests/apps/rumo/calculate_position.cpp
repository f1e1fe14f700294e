// Calculates a position linearly and saves it with its results, as a user does with the
// calculation dialog and "Speichern": calculate_position <path.rmo> [export]
// With "export" the load transfer of the linear load cases (global reactions) is chosen too, as
// on the numeric output page, so that every save of the position exports its support reactions.
#include <cstdio>
#include <cstring>

#include "engine/calc_run.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

int main(int argc, char** argv) {
    const bool with_export = argc == 3 && std::strcmp(argv[2], "export") == 0;
    if (argc != 2 && !with_export) {
        std::fprintf(stderr, "usage: %s <path.rmo> [export]\n", argv[0]);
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
    if (with_export) {
        rumo::ListRecord list{};
        dbm_get(rumo::CHAP_LIST, 1, &list);
        list.result_sel = 11 * 1000 + 130;  // set 11, global reactions
        dbm_put(rumo::CHAP_LIST, 1, &list);
    }
    return model_save(argv[1]) == 1 ? 0 : 1;
}
