// The result tables of the result document: node deformations and support reactions, coupling
// forces, member deformations and internal forces of the current result set, and the pattern
// every table of results follows (stress tables and design checks copy it):
//
// - a driver sets g_rtf_heading_level and g_rtf_last_object = 0, walks the objects with a result
//   iterator and ends the table, or writes why nothing was written;
// - a row function decides per object which rows are written: the rows whose case flag
//   (g_rtf_cases) is set, or under a prepared combination the governing rows, at most a max and
//   a min per active component;
// - a header function writes the chapter's title, notes and header table before the first row
//   that is actually written, so objects without a row leave no trace and a chapter without rows
//   has no title.
//
// Values are stored in kN, kNm, m and rad; deformations are shown ×1000 ("[mm]", "[rad*1000]").
// Everything runs on the calculation worker while the builder's document is open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/member_results.h"
#include "store/records.h"

namespace rumo {

// The parts of a result item's output code that its table needs.
struct ResultItem {
    int source = 0;     // RESULTS_LB .. RESULTS_N1
    int component = 0;  // of the result iterator
    int set_group = 0;  // 1 single rows, above 1 a combination
};
ResultItem result_item_of(int code);

// Decimals of result values (g_output_list), limited to 0..9.
int rtf_precision();

// The active components of g_output_header in the order X, Y, Z, rotation X, Y, Z (0..5).
std::vector<int> rtf_active_components();

// A value cell's text: `value` with `decimals` decimals in the "C" number format; a value whose
// magnitude is below half the last decimal is written as 0 (never "-0.00"); a governing value is
// red and bold.
std::string rtf_value_text(double value, int decimals, bool governing = false);

// The header of a result chapter, written by rtf_table_head once per chapter. The title and the
// notes are German source texts, translated there; the header rows are finished cell texts.
struct RtfTableHead {
    const char* title = "";
    std::vector<const char*> notes;
    std::vector<double> head_widths;  // cm
    std::vector<std::string> labels;  // first header row
    std::vector<std::string> units;   // second header row
    std::vector<double> body_widths;  // cm
};

// The opening of a chapter: its title in the status bar (`status`, in the input language), where
// a pending cancel ends the worker, and as a heading of g_rtf_heading_level (`heading`, in the
// output language); then the group note.
void rtf_chapter_title(const std::string& status, const std::string& heading);

// Before the first row of a chapter (g_rtf_last_object 0): the chapter title, the notes, the two
// header rows and the start of the body table. Does nothing later in the chapter.
void rtf_table_head(const RtfTableHead& head);

// How the rows of one object are written: the factor of its values, which components may govern
// a superposition and the tolerance handed to combi_extreme.
struct RtfRowRule {
    double factor = 1.0;
    bool governing[6] = {true, true, true, true, true, true};
    double tolerance = 0.001;
};

// Writes the rows of one object (r rows of case numbers and six values each): without a
// combination the rows whose flag is set, with one per active governing component the row of its
// greatest and of its smallest value, when that value shows at all (|v| >= 0.01). `start_row` is
// called before each row and writes the header and the object's cells; then follow the cause
// (case or combination), " " or "max"/"min", and one value cell per active component.
void rtf_object_rows(int source, int rows, const int* cases, const double* values,
                     const RtfRowRule& rule, const std::function<void()>& start_row);

// The start of a result chapter of heading level `level`: no row written and none handed over.
void rtf_chapter_start(int level);
// The end of a result chapter: ends its table when a row was written; otherwise, when
// `say_empty`, a paragraph saying why nothing was written: no result rows at all, or a selection
// (single cases, governing quantities) that chose none of them.
void rtf_chapter_end(int set_group, bool say_empty);

// Walks the members of the chapter (all members, `case_filter`) at the result points chosen in
// g_output_list: at discontinuities or not, its divisions (a negative value counts as 0) and
// spacing.
void rtf_member_walk(int source, int component, int case_filter, const member_row_fn& row);

// The chapter writers (level, code, case filter) of items 100..130, 220, 230 and 300..330.
void rtf_node_results(int level, int code, int case_filter);
void rtf_coupling_results(int level, int code, int case_filter);
void rtf_member_results(int level, int code, int case_filter);

// Header functions: the chapter's header when none is written yet, then the object's first cells
// or block.
void rtf_node_header(int node, int component);
void rtf_coupling_header(int coupling, int component);
void rtf_member_header(int member, int component, int source);

// Row functions for the iterators; each returns 1.
int rtf_node_row(int source, int component, int node, int rows, const int* cases,
                 const double* values, double distance);
int rtf_coupling_row(int source, int component, int coupling, int rows, const int* cases,
                     const double* values, double distance);
int rtf_member_row(int source, int component, int member, int rows, const int* cases,
                   const double* values, double x, int section_object, const QuerRecord& quer,
                   const MateRecord& mate);

// Registers the three writers with the document builder for their items.
void rtf_register_result_tables();

}  // namespace rumo
