// A fresh process that opens a position as rumo does without its window (the model read, its lock
// and copy 00 taken, the state the save question compares with taken), for bench_model_file:
// "program_open <position.rmo> <settings folder>". It prints the seconds of the open and the
// process's peak resident memory in KiB on standard output, then lets the position go as the end
// does; the exit code is 0 on success.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "frame/position_start.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    if (argc != 3) {
        std::fprintf(stderr, "usage: program_open <position.rmo> <settings folder>\n");
        return 2;
    }
    rumo::host_set_config_dir(argv[2]);
    RTFX_SetCurrentFile(argv[1]);
    const auto t0 = clock::now();
    if (rumo::file_open(0) != 1) return 1;
    rumo::position_take_saved_state();
    const auto t1 = clock::now();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %ld\n", std::chrono::duration<double>(t1 - t0).count(), usage.ru_maxrss);
    rumo::file_undo(-1);
    rumo::position_close();
    return 0;
}
