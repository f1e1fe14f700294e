// The design checks per member of the result document: member by member and point by point the
// governing stress check of every steel, aluminium and timber member of the current result set
// ("Nachweise für Stahl je Stab", "... Aluminium ...", "... Holz je Stab"), with a legend of the
// section types and, for steel and aluminium, the plastic check of thin-walled sections above the
// material's threshold.
//
// Each family is a driver (items 341 steel, 344 aluminium, 342 timber), a row function handed to
// the member walk, a header that writes the chapter's title, legend and column heads before the
// first row and an object row whenever the member changes, and a legend, which the checks per
// cross-section write too. Worker thread only, while the builder's document is open.
#pragma once

#include "store/records.h"

namespace rumo {

// The drivers (heading level, output code, case filter of the set).
void rtf_steel_checks(int level, int code, int case_filter);
void rtf_alu_checks(int level, int code, int case_filter);
void rtf_timber_checks(int level, int code, int case_filter);

// The row functions (member_row_fn); they always return 1.
int rtf_steel_row(int source, int component, int member, int n, const int* cases,
                  const double* forces, double x, int section_object, const QuerRecord& quer,
                  const MateRecord& mate);
int rtf_alu_row(int source, int component, int member, int n, const int* cases,
                const double* forces, double x, int section_object, const QuerRecord& quer,
                const MateRecord& mate);
int rtf_timber_row(int source, int component, int member, int n, const int* cases,
                   const double* forces, double x, int section_object, const QuerRecord& quer,
                   const MateRecord& mate);

// Before every data row: the chapter's head on its first row, the object row when the member
// changes.
void rtf_steel_header(int member, int component);
void rtf_alu_header(int member, int component);
void rtf_timber_header(int member, int component);

// The legend and its notes; `flag` 1 from these chapters (spacing in the section), 0 from the
// checks per cross-section (spacing along the member and in the section).
void rtf_steel_legend(int flag);
void rtf_alu_legend(int flag);
void rtf_timber_legend(int flag);

// Registers the three drivers with the document builder for items 341, 342 and 344.
void rtf_register_member_checks();

}  // namespace rumo
