// rumod, the table input of the frame analysis.
#include "apps/rumod/startup.h"

#include <csignal>

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return rumo::rumod_main(argc, argv);
}
