// What every design-check chapter per member shares (steel, aluminium and timber checks,
// the reinforced-concrete design): the driver that walks the members of a result item, which
// cases of a member point give rows, the cells that open a row and the member's object row.
// They follow the result tables' pattern (output/result_tables.h): g_rtf_last_object is 0 until
// the chapter's first row, and a chapter without rows leaves nothing in the document.
//
// Worker thread only, while the builder's document is open.
#pragma once

#include <functional>
#include <vector>

#include "engine/member_results.h"
#include "store/records.h"

namespace rumo {

// The driver of a check chapter: heading level and g_rtf_last_object = 0, the walk over all
// members (source of `code`, internal forces, `case_filter`) at the document's result points,
// and the end of the table when a row was written. A chapter without rows writes nothing.
void rtf_check_chapter(int level, int code, int case_filter, const member_row_fn& row);

// A verification whose design code gives no combination of the model's actions (an accidental
// or earthquake verification without such an action) has nothing to check: the set's first
// chapter then says so in one paragraph at `level` (0: body text), later chapters of the same set
// write nothing, and the result is true; false otherwise, writing nothing.
bool rtf_check_no_combinations(int level);

// The sign shown before the member number: for nonlinear results +1 at a section that takes
// tension only, -1 at one that takes compression only; 0 otherwise.
int rtf_check_sign(int source, const QuerRecord& quer);

// The records of one member point that give rows: without a combination record j for every case
// j < n whose output flag (g_rtf_cases) is set, with one only the governing record. `row` gets
// the record's index and whether no row of the point is written yet, and returns whether it
// wrote one.
void rtf_check_rows(int n, int governing, const std::function<bool(int record, bool first)>& row);

// The cells that open a row: the member number in grey with its sign, the position x [m], the
// section number and the section's type letter; on further rows of a point x, section and letter
// are grey too.
void rtf_check_lead_cells(int member, int sign, double x, int section, char letter, bool first);

// The member's object row (number, end nodes, name) in the layout `object_widths`, then the data
// layout `data_widths` again.
void rtf_check_object_row(int member, const std::vector<double>& object_widths,
                          const std::vector<double>& data_widths);

// A table layout of the given widths [cm].
void rtf_check_layout(const std::vector<double>& widths);

}  // namespace rumo
