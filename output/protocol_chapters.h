// The chapters of the result document that report on the model and the calculation rather than
// on results per object: the load protocol, the system protocol, the equilibrium check of a run,
// the eigenfrequencies and the response spectra of the earthquake check. They read
// g_output_header and the model chapters and keep nothing between calls.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace rumo {

// Chapter 500000: total self weight, the loads sorted by load case, target, type and position
// (loads on objects outside the current group left out) and the load types used. The sort of LAST
// is put back whichever way the chapter ends, a cancel in its row loop included.
void rtf_load_protocol(int level);
// Chapter 300000: system type, the chapters' record counts and the half-bandwidth.
void rtf_system_protocol(int level);
// Chapters 201000, 202000, 204000: per case the applied load sums and the reaction sums (or the
// run's failure). `kind` 1 linear, 2 nonlinear, 4 first order of the nonlinear run; any other
// kind writes nothing.
void rtf_equilibrium(int level, int kind);
// Chapter 303000: frequency, generalised mass and equivalent-mass factors of the modes used.
void rtf_eigenfrequencies(int level);
// Chapter 403000: ground data of the earthquake code and, per direction, its picture, mass share
// and behaviour factor; then the mass collective.
void rtf_spectra(int level);

// The support reactions of case `case_nr` of result kind `kind` (1, 2, 4) summed over the
// supported nodes: forces and moments about the global origin, Fx Fy Fz Mx My Mz.
std::array<double, 6> equilibrium_reaction_sums(int kind, int case_nr);

// The reaction sum as the check prints it beside the load sum `load`: the load sum itself when the
// two agree to 1e-9 of their size, so that sums equal but for rounding noise never print apart
// (17.5 + 1e-14 and 17.5 - 1e-14 round to 18 and 17); else `reaction`.
double equilibrium_shown_reaction(double load, double reaction);

// Participating mass of the horizontal, orthogonal and vertical spectrum directions over modes
// given by their mass ratios in x, y, z, the horizontal direction at `phi_deg` to x.
struct SpectrumMassShares {
    double h = 0, o = 0, v = 0;
};
SpectrumMassShares spectrum_mass_shares(double phi_deg,
                                        const std::vector<std::array<double, 3>>& ratios);

// A PNG picture of the spectrum of one direction (1 h, 2 o, 4 v), 400 × 150 pixels.
using SpectrumPictureMaker = std::function<std::vector<unsigned char>(int direction)>;
// Our own picture without a painter: the engine's spectrum plot, its lines in grey (texts left
// out).
std::vector<unsigned char> spectrum_lines_png(int direction);

// Registers these writers with the document builder. The spectrum pictures come from `pictures`,
// or from spectrum_lines_png when it is empty.
void rtf_register_protocol_chapters(SpectrumPictureMaker pictures = {});

}  // namespace rumo
