#include "platform/host/host.h"
#include "store/records.h"
#include "tests/support/temp_dir.h"
