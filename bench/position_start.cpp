// A fresh process that starts on a position as the programs do (model_load, with its recovery
// of an unfinished save and its sweep of leftovers), and with "save" saves it afterwards, for
// bench_crowded_folder: "position_start load <file>" or "position_start save <file>". It prints
// the seconds of the start and of the save on standard output; the exit code is 0 on success.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "store/model_load.h"

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const bool save = argc == 3 && std::strcmp(argv[1], "save") == 0;
    if (!save && !(argc == 3 && std::strcmp(argv[1], "load") == 0)) {
        std::fprintf(stderr, "usage: position_start load <file> | position_start save <file>\n");
        return 2;
    }
    const auto t0 = clock::now();
    if (model_load(argv[2], 0) < 0) return 1;
    const auto t1 = clock::now();
    if (save && model_save(argv[2]) != 1) return 1;
    const auto t2 = clock::now();
    std::printf("%.6f %.6f\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count());
    return 0;
}
