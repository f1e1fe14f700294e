// Member ends of the connection dialogs marked in the 3D view: the state list of a member's first
// half stands for its start, that of its second half for its end, and holds only a colour. Every
// call clears the state lists of both halves of all members first, and asks for a new frame.
// Without a view nothing is drawn.
#pragma once

#include <vector>

#include "handover/steel_conn.h"

namespace rumo {

// Each end in its own colour (RGB).
void conn_highlight_ends(const std::vector<SteelConnHighlight>& ends);

// `first` in the view's colour "Markierung 1", `other` in "Markierung 2".
void conn_highlight_marks(const std::vector<int>& first, const std::vector<int>& other);

// Deletes every member-end highlight.
void conn_highlight_clear();

}  // namespace rumo
