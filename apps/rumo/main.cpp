// rumo, the frame-analysis program.
#include "apps/rumo/startup.h"

int main(int argc, char** argv) {
    return rumo::rumo_main(argc, argv);
}
