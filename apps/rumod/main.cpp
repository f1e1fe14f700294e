// rumod, the table input of the frame analysis.
#include "apps/rumod/startup.h"

int main(int argc, char** argv) {
    return rumo::rumod_main(argc, argv);
}
