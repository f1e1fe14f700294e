// The check of a steel connection's node: the end forces of every member meeting at a node for one
// load case or collective (the page's force list), the choices of results, and the RTF check
// document of a node beside the position (geometry, or member-end forces for a result choice,
// local per member or global at the node with their sums).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace rumo {

// Result-choice codes K x 100 + kind; the last digit of the kind names the result chapter.
enum ResultChoiceKind : int {
    CHOICE_GEOMETRY = 0,
    CHOICE_LB_SINGLE = 1,
    CHOICE_NB_SINGLE = 2,
    CHOICE_N1_SINGLE = 4,
    CHOICE_NB_GROUP = 22,
    CHOICE_N1_GROUP = 24,
    CHOICE_DB_QUAKE = 43,
    CHOICE_LB_LADEX = 51,
};

// Sources of the cause box (item data k x 100 + source).
constexpr int CAUSE_LB = 1;
constexpr int CAUSE_NB = 2;

struct ChoiceItem {
    int data = 0;
    std::string text;  // UTF-8
};

// The causes of the page's force list: every load case when linear results exist, every
// calculated collective with a factor when nonlinear results exist. First entry preselected.
std::vector<ChoiceItem> steel_conn_cause_items();

// The group letters (0 for A) that any collective uses, in alphabetical order.
std::vector<int> steel_conn_letters_in_use();

// The result choices of the document, in their fixed order: geometry (when `geometry`); load
// cases and the combination-rule checks; per group letter in use the single and alternative
// collectives of the nonlinear and first-order results; the earthquake extremes. Texts are
// translated in the translation section `section`.
std::vector<ChoiceItem> steel_conn_result_choices(std::string_view section = "rumo_ploxx",
                                                  bool geometry = true);

// The six forces of the member end at the start (`at_start`) or end of `member` from its result
// record: local as member-end forces (the end's negated), global turned into the global axes.
void steel_conn_end_forces(const StabRecord& member, bool at_start, const ResultRecord& result,
                           bool global, double out[6]);

// The page's force list of a node.
struct ForceLine {
    int member = 0;     // item data: the member number, 0 for the sum line
    std::string text;   // spaced for proportional fonts
    bool start = true;  // the member's start is at the node
    bool has_values = false;
    std::array<double, 6> values{};
};
struct ForceList {
    std::array<std::string, 7> headers;  // "Stab " and the six components
    std::vector<ForceLine> lines;        // one per member at the node, then the sum in global mode
    std::array<double, 6> sums{};
    int selected = -1;              // the selected member, the first one when none was
    std::vector<int> marked_first;  // signed member end drawn in "Markierung 1"
    std::vector<int> marked_other;  // and in "Markierung 2"
};
ForceList steel_conn_list_forces(int node, int cause_data, bool global, int selected_member);

// The check document's path for the name the user typed (UTF-8): the position's path without
// extension + "~" + name + ".rtf", or + ".rtf" for an empty or blank name. False (path empty)
// when no position is current or the name is refused, also when the document would be another
// position's (other_position_document); `why` then says why.
bool steel_conn_report_path(std::string_view name, std::filesystem::path& path,
                            std::string* why = nullptr);

// Why a document name is refused, empty when it is taken: more than 31 characters (counted as
// Windows-1252 characters, one byte each, as the name is stored), a character without a
// Windows-1252 byte, a path separator or another character that file names cannot hold, "..".
std::string steel_conn_report_name_refusal(std::string_view name);

// The option block "Titel=%s\0@T=%s\0\0" of the check document, at most 259 bytes.
std::string steel_conn_option_block(std::string_view product_title, std::string_view doc_title);

// Writes the check document of `node`: `append` 1 continues an existing document; `global` 1
// for global forces; `code` a result-choice code and `choice_text` its entry's text. Returns 1
// when the document was written, 0 when it could not be opened or closed.
int steel_conn_write_report(int append, int node, int global, int code,
                            const std::string& choice_text, const std::filesystem::path& path);

}  // namespace rumo
