// The hand-over of one steel connection to the outside connection-design program: the node's
// member ends with their sections and materials, the result sets that could be handed over, and
// the exchange file "~conn.xml" beside the position. The file is written as an empty XML
// document: neither the node nor the result set reaches it, and the page says so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "handover/steel_conn_report.h"

namespace rumo {

// A line of the member list: the member end ("%5.0lfa" or "%5.0lfe" spaced for proportional
// fonts), "\t %s" the section's name at that end, "\t %s" its material's name (UTF-8).
struct IdeaConnLine {
    std::string text;
    int member = 0;
};

constexpr int IDEA_CONN_MAX_ENDS = 20;

struct IdeaConnMembers {
    std::vector<IdeaConnLine> lines;
    int selected = -1;              // the selected member: the one asked for, else the first taken
    int selected_row = -1;          // its line, -1 when it is not listed
    std::vector<int> marked_first;  // signed member end drawn in "Markierung 1"
    std::vector<int> marked_other;  // and in "Markierung 2"
};

// The member ends at `node` in the member chapter's sort order, at most IDEA_CONN_MAX_ENDS; a
// member with both ends at the node once, as its start. `member` is the selected member, -1 none.
IdeaConnMembers idea_conn_list_members(int node, int member);

// The result sets of the box "Ausgabe": load cases and combination-rule checks, per group letter
// in use the single and the alternative collectives of the nonlinear and the first-order results,
// the earthquake extremes.
std::vector<ChoiceItem> idea_conn_result_choices();

// "~conn.xml" beside the current position; empty without one.
std::filesystem::path idea_conn_file();

// Writes a new, empty XML document at idea_conn_file(); `node` and `code` do not reach it. An
// existing file is replaced only by a complete new one (written beside it, then renamed), so a
// failed write leaves it as it was. A file that belongs to another position (other_position_file)
// is not touched. Returns 1 when written, 0 when not.
int idea_conn_write_file(int node, int code);

// The page's note that the file is an empty document.
std::string idea_conn_placeholder_text();
// The question before an existing file is replaced, and the message of a failed write (the
// reason, when given, on a line of its own).
std::string idea_conn_replace_question(const std::filesystem::path& file);
std::string idea_conn_failed_text(const std::filesystem::path& file,
                                  const std::string& reason = {});

}  // namespace rumo
