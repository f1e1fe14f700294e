// The chapters of the result document that say how load cases are combined: the actions of the
// design code with their combination factors, the collectives of the nonlinear calculation, the
// check collective of the dynamic calculation, and the headings of the result sets that cover a
// verification, a choice of collectives or the earthquake combinations. The action tables ask the
// load-combination library for names and factors, each in a session of its own.
//
// Written on the calculation worker into the builder's open document; empty chapters write
// nothing.
#pragma once

#include <span>
#include <string>

namespace rumo {

// The translated cell of a load-duration class 0..5 ("\qc ständig" .. "\qc kurz/s.k."); " " for
// any other class, so that the row keeps its columns.
std::string rtf_duration_text(int kled);

// Formula texts over factors indexed by load case or action (element 0 unused); only factors of
// magnitude 0.01 or more appear, in ascending index.
// A collective: "\ql 1.35 * [ 1.00*(1) -0.50*(4) ]"; empty when no load case has a factor.
std::string rtf_collective_formula(double own_factor, std::span<const double> factors);
// A list of factors without own factor: "\ql 1.00*(1) -0.50*(4)"; empty when none.
std::string rtf_factor_list(std::span<const double> factors);
// A combination of actions 1..last: "\ql 1.35*[1] +1.50*[2]"; empty when none.
std::string rtf_action_formula(std::span<const double> factors, int last);

// Chapters 600000, 700000 and 800000.
void rtf_actions(int level);
void rtf_collectives(int level);
void rtf_dyn_collective(int level);

// What follows a result set's heading: the actions and combinations of verification K (1-based),
// the collectives a set covers (group index K, -1 the single ones; kind 1 first order, 2
// nonlinear), and the earthquake combinations.
void rtf_set_ladex(int level, int verification);
void rtf_set_collectives(int level, int group, int kind);
void rtf_set_quake(int level);

// Registers these writers with the document builder.
void rtf_register_combination_chapters();

}  // namespace rumo
