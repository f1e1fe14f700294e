// Paths and small helpers the overview drawing shares: the installation root, the configuration
// folder "CF" below it, the drawing path, and rounding to decimals.
#pragma once

#include <cstdint>
#include <filesystem>

namespace rumo {

// The installation root: the folder above the one that holds the running program.
std::filesystem::path GetRootDir();

// The configuration folder holding "RUMOZE.CFG", "DRAFBem.def" and "DRAF.PAT": the root folder
// followed by "CF". Start-up may point it elsewhere, tests point it at a temporary folder.
extern std::filesystem::path g_cfDir;
// The drawing path (the model path with ".dwo"); the CAD drawing is saved beside it.
extern std::filesystem::path g_dwoPath;
// Set when the program was started for a new drawing in place of the one at g_dwoPath: that file
// is not read, and it is replaced only when the new drawing is saved.
extern bool g_dwoNewDrawing;

// x rounded to n decimals as floor(10^n * (x + 1e-7) + 0.5) / 10^n: values just below a
// boundary reach it, halves go towards +infinity.
double RoundDecimals(double x, uint16_t n);

}  // namespace rumo
