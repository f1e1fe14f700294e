#include "handover/chain_build.h"
