#include "apps/rumod/grid_page.h"
#include "edit/record_ops.h"
