// Earthquake settings shared by the spectrum tests and the picture tests.
#pragma once

#include <algorithm>

#include "engine/spectra.h"
#include "store/records.h"

namespace rumo::test {

// EN 1998-1 type 1 spectrum, ground B: S 1.2, T_B 0.15, T_C 0.5, T_D 2.0; a_g 1.0, beta 0.2;
// q 1.5 horizontal, 1.0 vertical, vertical ratio 0.9 (EN 1998-1 Table 3.4, type 1).
// Plateaus: h and o 2.5 * 1.2 / 1.5 = 2.0, v 2.5 * 0.9 / 1.0 = 2.25.
inline SystemRecord en_type1_b() {
    SystemRecord sys;
    sys.quake_code = QUAKE_EN_1998;
    sys.importance = 1.0;
    sys.behaviour[0] = sys.behaviour[1] = 1.5;
    sys.behaviour[2] = 1.0;
    sys.vertical_share = 0.9;
    const double en[6] = {1.0, 1.2, 0.2, 0.15, 0.5, 2.0};
    std::copy(en, en + 6, sys.spectrum_en);
    return sys;
}

}  // namespace rumo::test
