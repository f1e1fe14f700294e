// list_values <path.rmo>: prints numbers of a model file's output settings (LIST 1), one
// "name value" a line, for the tests that read what the running program saved: the first page,
// the decimals of the view's values, the spacing of member result points and the division.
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
    rumo::ListRecord list;
    if (model_read(argv[1]) != 1 || dbm_get(rumo::CHAP_LIST, 1, &list) <= 0) {
        std::fprintf(stderr, "no output settings in %s\n", argv[1]);
        return 1;
    }
    std::printf("first_page %d\n", list.first_page);
    std::printf("label_decimals %d\n", list.label_decimals);
    std::printf("spacing %g\n", list.spacing);
    std::printf("stress_step_member %g\n", list.stress_step_member);
    return 0;
}
