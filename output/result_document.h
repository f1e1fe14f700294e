// The result document's builder: on the calculation worker it walks the output list of chapter
// DOKU in stored order and writes, code by code, the chapter headings and notes itself or calls
// the chapter writer registered for the code. Around each result set it prepares that set's load
// combination and sets the per-set state the result tables read.
//
// The document is opened and closed by the caller (the document page); the builder needs it open
// for its whole run. A cancel (status_out 11 or 21 with a pending request) throws through the
// writers: the builder's guards then end an open table, release the combination and the library
// session and put back the sort orders the run changed, so the page can close a valid document or
// discard it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/result_rows.h"
#include "store/records.h"

namespace rumo {

// The run's copies of record 1 of RUMO and of LIST, read at the start of every run; the chapter
// writers read these, never the user interface's copies.
extern SystemRecord g_output_header;
extern ListRecord g_output_list;

// Result-set state, set by the builder at each result-set heading and read by the result tables:
// one output flag per result row of an object (a row is written only when its flag is not 0 and
// no combination is active), and the translated abbreviation of the set's case kind.
extern uint8_t g_rtf_cases[RESULT_ROWS_MAX];
extern std::string g_rtf_case_abbrev;
// Whether a chapter of the current set already said that the set has no combination to write;
// the set's other chapters then write nothing rather than a second reason.
extern bool g_rtf_set_without_combinations_said;
// Kept by each result chapter for itself.
extern int g_rtf_heading_level;
extern int g_rtf_last_object;

// The chapter writers. Each registers itself; a code whose writer is missing is skipped.
struct RtfWriters {
    // Fixed chapters by code (all but the headings the builder writes itself), called with the
    // chapter's heading level. The three equilibrium checks are the codes 201000, 202000, 204000.
    std::map<int, std::function<void(int level)>> chapters;
    // What follows a result-set heading: the verification of a design code (level, index), the
    // collectives (level, group index or -1 for the single ones, 1 first order or 2 nonlinear),
    // the earthquake superposition (level).
    std::function<void(int level, int verification)> set_ladex;
    std::function<void(int level, int group, int kind)> set_collectives;
    std::function<void(int level)> set_quake;
    // Result items by item C (100, 110, 120, 130, 220, 230, 300, 310, 320, 330, 341, 342, 344,
    // 350, 360), called with the level, the positive code and the set's case filter (0 all cases).
    std::map<int, std::function<void(int level, int code, int case_filter)>> items;
};
RtfWriters& rtf_writers();

// Writes the body of the result document into the open document. Returns 1 when the output list
// held a code and was walked, 0 when it is empty (nothing written).
int rtf_write_document();

// The worker's document job: rtf_write_document, and for an empty output list an error message
// that ends the job as failed, so that the caller keeps the previous document rather than an
// empty one.
void rtf_document_job();

// The document job as the program runs it: rtf_document_job, then the document is closed on the
// worker as well, with the status line saying so, because closing a large document (filling its
// contents, writing it to the disk and putting it in place of the file) takes seconds. A close
// that fails ends the job as failed after an error message; the previous file stays as it was.
void rtf_document_run();

// The group note of a table's title: when the current group of g_output_header is described in
// AGRP, a paragraph naming it; `flag` 0 "output only for", 1 "evaluation only for".
void rtf_group_note(int flag);

}  // namespace rumo
