// The panes and option bar of the program's frame, the one place that names their classes. For now
// stand-ins until the splitter views and the option bar join: the first pane is an editing area
// over the program's drawing (read from the drawing file on the first update, else the base view),
// the other two panes and the option bar are empty.
#pragma once

#include "apps/rumoze/panes.h"

namespace rumo {

PaneFactory RumozePanes();

}  // namespace rumo
