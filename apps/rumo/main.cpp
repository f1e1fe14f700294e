// rumo, the frame-analysis program.
#include "apps/rumo/startup.h"

#include <csignal>

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return rumo::rumo_main(argc, argv);
}
