// material_values <path.rmo>: prints each material of a model file as "<number> <kind> <strength>
// <name>" (the name in UTF-8, the first strength with two decimals), for the tests that read what
// the running program saved. Exit code 1 when the file cannot be read.
#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "platform/text/cp1252.h"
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
    if (model_read(argv[1]) != 1) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int n = dbm_nrec(rumo::CHAP_MATE);
    for (int i = 1; i <= n; ++i) {
        rumo::MateRecord m;
        if (dbm_sget(rumo::CHAP_MATE, i, &m) <= 0) continue;
        const size_t size =
            m.kind % 100 == rumo::MAT_CONCRETE ? rumo::MATE_CONCRETE_NAME : sizeof m.name;
        const std::string name = rumo::cp1252_to_utf8(rumo::field_text(m.name, size));
        std::printf("%d %d %.2f %s\n", m.nr, m.kind, m.strength[0], name.c_str());
    }
    return 0;
}
