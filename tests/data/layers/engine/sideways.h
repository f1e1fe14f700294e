#pragma once
#include "view/camera.h"
#include <vector>
