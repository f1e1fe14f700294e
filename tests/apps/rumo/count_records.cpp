// count_records <path.rmo> <chapter>: prints how many records the chapter of a model file holds,
// for the tests that read what the running programs wrote. Exit code 1 when the file cannot be
// read.
#include <cstdio>
#include <cstdlib>

#include "platform/host/host.h"
#include "store/model_load.h"
#include "store/record_store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <path.rmo> <chapter>\n", argv[0]);
        return 2;
    }
    RTFX_InitHost();
    if (model_read(argv[1]) != 1) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%d\n", dbm_nrec(std::atoi(argv[2])));
    return 0;
}
