#include "edit/record_ops.h"
