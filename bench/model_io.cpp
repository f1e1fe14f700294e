// A fresh process that loads a model file, or loads it and saves it under another name, for the
// comparison of bench_model_file with cp: "model_io load <file>" or "model_io save <file> <out>".
// It prints the seconds of its load or of its save on standard output; the exit code is 0 on
// success.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const bool save = argc == 4 && std::strcmp(argv[1], "save") == 0;
    if (!save && !(argc == 3 && std::strcmp(argv[1], "load") == 0)) {
        std::fprintf(stderr, "usage: model_io load <file> | model_io save <file> <out>\n");
        return 2;
    }
    const auto t0 = clock::now();
    if (model_read(argv[2]) != 1) return 1;
    const auto t1 = clock::now();
    if (save && rumo::write_model_file(rumo::dbm_store(), argv[3]) != 1) return 1;
    const auto t2 = clock::now();
    std::printf("%.6f\n", std::chrono::duration<double>(save ? t2 - t1 : t1 - t0).count());
    return 0;
}
