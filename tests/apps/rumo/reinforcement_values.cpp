// reinforcement_values <path.rmo>: prints what the tests of the graphic output page and its
// reinforcement dialog read back from a saved model file, one "name value" a line: the page's
// division of the members ("Teilung", output settings) and the edge distance d.n of section 1.
// Exit code 1 when the file cannot be read or lacks either record.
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
    rumo::ListRecord list{};
    rumo::QuerRecord section{};
    if (model_read(argv[1]) != 1 || dbm_get(rumo::CHAP_LIST, 1, &list) <= 0 ||
        dbm_get(rumo::CHAP_QUER, 1, &section) <= 0) {
        std::fprintf(stderr, "no output settings or no section 1 in %s\n", argv[1]);
        return 1;
    }
    std::printf("teilung %.2f\n", list.stress_step_member);
    std::printf("d_n %.2f\n", section.brnz);
    return 0;
}
