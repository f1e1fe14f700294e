// Starting a helper program from a benchmark: each measured step runs in a fresh process.
#pragma once

#include <string>
#include <vector>

namespace rumo::bench {

// Runs the program `args[0]` (looked up on PATH) with the other arguments; false when it could
// not be started or did not end with 0. `out` is what it printed, `seconds` its wall time.
bool run_process(const std::vector<std::string>& args, std::string& out, double* seconds = nullptr);

}  // namespace rumo::bench
