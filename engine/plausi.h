// The input check ("Plausibilitätskontrolle") that runs on the calculation worker before every
// calculation without results. It walks the input chapters in nine steps, repairs what it can
// (angles, dangling references, degenerate couplings and members), derives what the assembly and
// the member element need (coordinate-system matrices, flexibilities, member and coupling axes,
// segment lengths, normalised loads with their index), renumbers the nodes, and ends the worker
// with a message when the model cannot be calculated.
//
// Everything works on g_calc_header and the program's store; repaired and derived fields stay in
// the position. Warnings ('w') let the run go on; a fatal message ('X') ends the worker at once,
// leaving what earlier steps repaired, deleted or marked.
#pragma once

namespace rumo {

// Members shorter than this [m] (or between one node and itself) have no direction: the check
// removes them, and whatever looks at members before a calculation leaves them out.
constexpr double PLAUSI_MIN_MEMBER_LENGTH = 0.001;

// With `renumber` 0 (input check only) the renumbering makes one trial.
void plausi_check(int renumber);

// Checks the settings of g_calc_header that job `job` (RUN_CHECK .. RUN_DYNAMIC) uses: the
// gravity direction the system type keeps, the nonlinear iteration limit and convergence limit,
// the number of eigenfrequencies. Ends the worker naming the setting when one is not a finite
// number or lies outside what the calculation can do. Runs also where results exist and the input
// check is skipped, before the job changes anything.
void plausi_settings(int job);

// The steps, in their order. Each walks its chapter by record number, skips holes, writes changed
// records back under their number and ends by giving the chapter its record order ("pack").
void plausi_kosy();
void plausi_gele();
void plausi_quer();
void plausi_materials();
void plausi_knot();
void plausi_kopp();
void plausi_stab();

}  // namespace rumo
