// rumo, the frame-analysis program.
#include "apps/rumo/startup.h"

#include <csignal>
#include <cstdlib>

#include "store/model_load.h"

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A mark of a kept section database is for the programs rumo starts on a hand-over; one in
    // rumo's own environment is left over or set by hand and is neither honoured nor passed on.
    unsetenv(rumo::SECTIONS_KEPT_VARIABLE);
    return rumo::rumo_main(argc, argv);
}
