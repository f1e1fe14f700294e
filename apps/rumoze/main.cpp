// rumoze, the overview drawing.
#include "apps/rumoze/rumoze_panes.h"
#include "apps/rumoze/startup.h"

int main(int argc, char** argv) {
    return rumo::rumoze_main(argc, argv, rumo::RumozePanes());
}
