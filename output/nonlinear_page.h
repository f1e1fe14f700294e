// The logic of the nonlinear calculation page and of its collective generation: the status line
// of a collective, the free collective number, the factor lines of the load cases across the
// selected collectives, the record effects of the page's buttons, which controls are enabled, and
// the options and outcome of a generation through the load-combination rules. The page's widgets
// and the generation dialog only map to these functions. Texts are UTF-8 and translated.
#pragma once

#include <string>
#include <vector>

#include "output/calc_control.h"
#include "store/records.h"

namespace rumo {

// The page's own values, kept for the whole run of the program.
struct NbPageVars {
    double coll_factor = 1.0;  // edit 1410, 0..9
    double case_factor = 1.0;  // edit 1420, -9..9
    double free_number = 1;    // edit 1411: the collective the insert button makes, 0 when none
    int letter = 0;            // combo 2302, 0..25 for "A".."Z"
};
NbPageVars& nb_page_vars();

// The list line of a collective into `line`: factor, letter and number, then (when `show` is set
// or nonlinear results exist) what its iteration came to. Returns 1 when it converged, else 0.
int calc_nb_status_line(int show, const StnbRecord& nb, std::string& line);

// n < 0: how many collectives numbered 1..-n-1 exist (the list position of collective -n).
// Otherwise the first number without a collective from max(n, 1) up to MAX_COLLECTIVES, then from
// 1 upwards; 0 when all are taken.
int calc_nb_free_number(int n);

struct NbLine {
    int number;
    std::string text;
};

// Every collective's line in record order, and how many of them converged (none while there are
// no nonlinear results).
struct NbCollectiveLines {
    std::vector<NbLine> lines;
    int converged = 0;
};
NbCollectiveLines calc_nb_collective_lines(int show);

// The line of one load case for the selected collectives: the common factor, " _.___ x" when the
// collectives differ, no factor when none is selected or the common one is about zero.
std::string calc_nb_case_line(const std::vector<int>& collectives, const StlbRecord& lc);
std::vector<NbLine> calc_nb_case_lines(const std::vector<int>& collectives);
// Heading 2501 of the load-case list.
std::string calc_nb_case_heading(const std::vector<int>& collectives);

// Status text 2510: how many of the collectives were calculated.
std::string calc_nb_status_text(int converged);

// Makes collective n ("NB:", `letter`, its own factor `factor`). Returns n, or 0 for a number
// outside 1..MAX_COLLECTIVES or one that exists.
int calc_nb_insert(int n, int letter, double factor);
// Deletes the collectives and zeroes all their factors, so a later one of the same number starts
// empty.
void calc_nb_delete(const std::vector<int>& collectives);
void calc_nb_set_letter(const std::vector<int>& collectives, int letter);
void calc_nb_set_own_factor(const std::vector<int>& collectives, double factor);
void calc_nb_set_case_factor(const std::vector<int>& collectives, const std::vector<int>& cases,
                             double factor);

// Which controls take input. `settings`: the iteration settings, factors, generation, insert,
// delete and free number; `theory`: the theory combo (never in a grillage); `letter_assign`: the
// letter button, which writes collectives and so rests while the worker runs like the rest.
struct NbEnabled {
    bool settings;
    bool theory;
    bool letter_assign;
};
NbEnabled calc_nb_enabled(CalcPageState state, int sys_type);

// The texts of the combos of the iteration settings.
std::vector<std::string> calc_nb_theory_texts();
std::vector<std::string> calc_nb_search_texts();

// Options of the collective generation, kept for the whole run of the program.
struct NbGenerateOptions {
    int plus = 1;      // imperfections with positive sign
    int minus = 1;     // and with negative sign
    int protocol = 0;  // the combination protocol "~LK.rtf"
    int replace = 1;   // existing collectives: 0 kept, 1 deleted, 2 those of the letter deleted
    int letter = STNB_LETTER_T;
};
NbGenerateOptions& nb_generate_options();

// The letter proposed for verification v: "T", "A", then v + 4.
int calc_nb_letter_proposal(int verification);

// The verifications the dialog offers for design code `code` (0..3): the library's, limited to
// the code's usual number unless `all`.
std::vector<std::string> calc_nb_verifications(int code, bool all);
// Text 2500: "nach <code> für".
std::string calc_nb_generate_caption(int code);

// A generation with the options for verification `verification` of the header's code. `result`
// is what combi_generate returned; `accepted` whether the dialog ends with 1 (collectives made);
// `message` the typed warning to show, empty when none. A verification the library does not have
// is refused with a message of its own before anything is touched.
struct NbGenerateOutcome {
    int result = 0;
    bool accepted = false;
    std::string message;
};
NbGenerateOutcome calc_nb_generate(const SystemRecord& header, int verification,
                                   const NbGenerateOptions& options);

}  // namespace rumo
