#include "apps/rumo/main_window.h"
#include "view/camera.h"
