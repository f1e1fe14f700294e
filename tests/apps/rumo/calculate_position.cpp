// Calculates a position linearly and saves it with its results, as a user does with the
// calculation dialog and "Speichern":
//   calculate_position <path.rmo> [export|concrete|concrete_input]
// With "export" the load transfer of the linear load cases (global reactions) is chosen too, as
// on the numeric output page, so that every save of the position exports its support reactions.
// With "concrete" section 1 is made a concrete section of static values with reinforcement data
// first (its material a concrete with the same stiffness, so that the frame solves as before),
// which makes "Bewehrung" of the graphic output usable; "concrete_input" saves that model without
// calculating it.
#include <cstdio>
#include <cstring>

#include "engine/calc_run.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

bool make_concrete() {
    rumo::QuerRecord q{};
    rumo::MateRecord m{};
    if (dbm_get(rumo::CHAP_QUER, 1, &q) <= 0 || dbm_get(rumo::CHAP_MATE, q.material, &m) <= 0)
        return false;
    m.nr = 9;
    m.kind = m.kind / 100 * 100 + rumo::MAT_CONCRETE;
    q.material = 9;
    q.IQT = rumo::IQT_STATIC;
    q.btyp |= 1;  // with reinforcement data: edge distances of 5 cm, at most 4 %
    q.brny = q.brnz = 5.0;
    q.maxm = 4.0;
    return dbm_put(rumo::CHAP_MATE, 9, &m) == 9 && dbm_put(rumo::CHAP_QUER, 1, &q) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_export = argc == 3 && std::strcmp(argv[2], "export") == 0;
    const bool input_only = argc == 3 && std::strcmp(argv[2], "concrete_input") == 0;
    const bool concrete = input_only || (argc == 3 && std::strcmp(argv[2], "concrete") == 0);
    if (argc != 2 && !with_export && !concrete) {
        std::fprintf(stderr, "usage: %s <path.rmo> [export|concrete|concrete_input]\n", argv[0]);
        return 2;
    }
    RTFX_InitHost();
    if (model_load(argv[1], 0) < 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (concrete && !make_concrete()) {
        std::fprintf(stderr, "%s has no section 1 with a material\n", argv[1]);
        return 1;
    }
    if (!input_only && rumo::calc_run(rumo::RUN_LINEAR) != rumo::RUN_OK) {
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
