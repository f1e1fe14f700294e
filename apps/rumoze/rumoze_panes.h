// The panes and option bar of the program's frame, the one place that names their classes: the
// drawing that is edited (with its editing area), the list of views, the overview, and the option
// bar.
#pragma once

#include "apps/rumoze/panes.h"

namespace rumo {

PaneFactory RumozePanes();

}  // namespace rumo
