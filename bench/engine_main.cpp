// The main of the benchmarks that use the engine: their context names the BLAS kernels that ran
// (OpenBLAS takes them from OPENBLAS_CORETYPE where the environment sets it).
#include <benchmark/benchmark.h>

#include "engine/band_solver.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("blas_kernels", rumo::blas_kernels());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
