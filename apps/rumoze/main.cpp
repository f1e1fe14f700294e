// rumoze, the overview drawing.
#include "apps/rumoze/rumoze_panes.h"
#include "apps/rumoze/startup.h"

#include <csignal>

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return rumo::rumoze_main(argc, argv, rumo::RumozePanes());
}
