// Required reinforcement of a reinforced-concrete member at one point: turns the forces at the
// point, the section and material records into the parameter records of the concrete design
// library, calls its bending (`MasqueCalc`) and shear (`SchubCalc`) design and hands back the
// longitudinal and stirrup reinforcement with a result code.
//
// Codes: 0 designed (or nothing to design); -1 .. -9 the bending library's code; -10 design not
// possible for this section or material; -11 an edge distance too large for the section; -12 from
// the shear design when the concrete struts cannot carry the forces, -9 when the library refused
// the values; -13 too many partial elements. The only state is the optional trace file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/concrete/rc_records.h"
#include "store/records.h"

namespace rumo {

constexpr int RC_NOT_POSSIBLE = -10;
constexpr int RC_EDGE_TOO_LARGE = -11;
constexpr int RC_STRUTS_CRUSHED = -12;
constexpr int RC_TOO_MANY_PARTS = -13;

// The legend of a design code in the result document's error list (RTF, German source text, to
// be translated), by the code's number without its sign; empty for a number without a legend.
std::string_view rc_code_legend(int number);

// Repetitions of the bending design with a raised least ratio while the library reports code 4.
constexpr int RC_MAX_RETRIES = 50;

// Design dimensions of a section, cm, as the section library's design call gives them: the web's
// height (a circle: its radius) and width, the upper and the lower flange's width and thickness
// (0 where the section has none).
struct RcDims {
    double web_height = 0;
    double web_width = 0;
    double upper_width = 0;
    double upper_thickness = 0;
    double lower_width = 0;
    double lower_thickness = 0;
};

// The library's two calls. The program uses MasqueCalc and SchubCalc; tests put recorders in
// their place to see the records handed over.
struct RcLibrary {
    int (*bending)(const RcBendingInput*, RcBendingResult*) = MasqueCalc;
    int (*shear)(const RcShearInput*, RcShearResult*) = SchubCalc;
};
RcLibrary& rc_library();

// The load-combination calls that the partial-element design needs: the prepared superposition
// kind (0 none) and the governing combination of a value over the result sets (m sets of n
// values; `column` / 2 is the value, even for its greatest value; the combination's n values go
// to `out`; returns its number, 0 when none). Connected to combi_mode and combi_extreme; with
// empty calls the partial-element design is not possible.
struct RcCombination {
    int (*mode)() = nullptr;
    int (*extreme)(int m, int n, int column, const int* cases, const double* values, double* out,
                   double threshold, int* duration_class) = nullptr;
};
RcCombination& rc_combination();

// The design dimensions of a section object; false when the object has no values.
bool rc_section_dims(int section, RcDims& out);

// Closes the trace file, if one is open, which then replaces its target; with a path, starts a
// new trace file there (written beside it, never through a link or into a pipe; none when it
// cannot be made). False when the close or the open failed: rc_trace_error says why, with the
// file.
bool rc_trace_open(const char* path);
const std::string& rc_trace_error();
// The open trace file or nullptr.
std::FILE* rc_trace_file();

RcBendingInput& rc_bending_input_init(RcBendingInput& in);
RcBendingResult& rc_bending_result_init(RcBendingResult& out);
RcShearInput& rc_shear_input_init(RcShearInput& in);
RcShearResult& rc_shear_result_init(RcShearResult& out);

// Prints the parameter record (part 0) or the result record (otherwise) into the trace file.
void rc_trace_bending(int part, const RcBendingInput& in, const RcBendingResult& out);
void rc_trace_shear(const RcShearInput& in, const RcShearResult& out);

// Half away from zero to the step 1/k, as a float.
float rc_round(double v, int k);

// Longitudinal reinforcement [cm²] of one point for the forces N, Vy, Vz, Mx, My, Mz: out[0]
// lower, out[1] upper. The outputs stay untouched on -10 and -11. The member and the position
// serve only the trace. Forces N, My, Mz all below 0.01 need nothing: 0 with zero outputs, also
// for a section whose dimensions the section-object form cannot read.
int rc_design_bending(int member, double x, const RcDims& dims, QuerRecord quer, MateRecord mate,
                      const double forces[6], double out[2]);

// Stirrups [cm²/m] of one point: out[0] all legs for Vm, out[1] all legs for Vn, out[2] one leg
// for Mx. The outputs stay untouched on -10 and -11.
int rc_design_shear(int member, double x, const RcDims& dims, QuerRecord quer, MateRecord mate,
                    const double forces[6], double out[3]);

// The same for a section object, whose design dimensions are fetched from the section library
// after the checks of the design switch and the material; -10 when the object has none.
int rc_design_bending(int member, double x, int section, QuerRecord quer, MateRecord mate,
                      const double forces[6], double out[2]);
int rc_design_shear(int member, double x, int section, QuerRecord quer, MateRecord mate,
                    const double forces[6], double out[3]);

// Longitudinal reinforcement of one point over the `n` result sets of a load combination (set
// numbers `sets`, forces N, Vy, Vz, Mx, My, Mz per set): each partial element of the section is
// designed for the combination that gives it the greatest normal stress, skipping elements whose
// governing N, My, Mz repeat an earlier one's within 0.01. out[0] lower, out[1] upper, each the
// largest found, with the number of its governing combination in governing[0], governing[1]. The
// first element whose design fails ends the loop with its code and its combination in both.
// -10 also without a prepared combination, -13 for more than 40 partial elements.
int rc_design_bending_parts(int member, double x, int section, QuerRecord quer, MateRecord mate,
                            int n, const int sets[], const double (*forces)[6], double out[2],
                            int governing[2]);

}  // namespace rumo
