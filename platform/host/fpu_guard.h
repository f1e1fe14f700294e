// Keeps the program's floating-point environment across calls into foreign code (printer
// drivers, document writers) that may change rounding, precision or exception masks.
#pragma once

namespace rumo {

// op 1 before and -1 after a foreign call: the first of a pair saves the current environment,
// the second loads it back. op 0 does the same but only while armed (between 1 and -1), so a
// repaint that runs inside a foreign call draws with the program's environment and saves the
// foreign one again. Returns the saved flag before the call (1 when an environment was held).
int app_fpu_guard(int op);

}  // namespace rumo
