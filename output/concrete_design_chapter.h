// The reinforced-concrete design chapter of the result document ("Stahlbetonbemessung"): at every
// result point of a designed concrete member the required longitudinal reinforcement below and
// above and the stirrups for Vm, Vn and Mx, each with the case or combination it comes from,
// followed by a list that explains every design code met.
//
// It follows the pattern of the result tables (result_tables.h): a driver walks the members, the
// row function designs and writes, a lazy header writes title, legend and column heads before the
// first row and an object row before each member's first row. A point whose section is not
// designed or not of concrete gives no row; a chapter without rows writes nothing at all.
//
// A failed design never stops the chapter: its value cells show the code in brackets in colour 6.
// A cancel ends the worker at the title's status text or at the walk's progress, leaving the open
// table to the builder, which ends it.
#pragma once

#include <cstdint>

#include "store/records.h"

namespace rumo {

// The design codes met in the current chapter: bit c for code c (bit 0 for success).
extern uint32_t g_rc_errors;

// The chapter writer of item 360 (level, output code, case filter of the set).
void rtf_rc_design(int level, int code, int case_filter);

// The row function handed to result_iter_members; always 1.
int rtf_rc_row(int source, int component, int member, int rows, const int* cases,
               const double* values, double x, int section_object, const QuerRecord& quer,
               const MateRecord& mate);

// Before every data row: the chapter's head on its first row, an object row when the member
// changes.
void rtf_rc_header(int member, int component);

// Ends the chapter after its rows: the table, then the list of the codes met other than 0 with
// their texts. Nothing when no row was written.
void rtf_rc_end();

// The legend of the section types and the five quantities.
void rtf_rc_legend();

// The letter of a section type in the chapter's type column.
char rc_type_letter(int section_type);

// Registers the chapter with the document builder for item 360.
void rtf_register_concrete_design_chapter();

}  // namespace rumo
