// The pictures of the overview drawing's commands on its tool bars: 16 by 16 pixels, drawn here.
#pragma once

#include <QIcon>

namespace rumo {

// The picture of command `id`; an empty picture for a command without one.
QIcon CommandIcon(int id);

}  // namespace rumo
