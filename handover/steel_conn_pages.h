// The rules of the steel-connection work dialog without a window: which tabs it shows, the dialog
// data made when it opens and stored when it closes, the four candidate pages (nodes, the member
// ends offered for each slot, the positions chosen and their highlights), the positions page (the
// result sets of the hand-over and the position files beside the model) and the three tolerance
// angles of the settings page. The widgets only show these states and forward the engineer's
// choices. Everything runs on the user-interface thread.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "handover/steel_conn.h"
#include "handover/steel_conn_report.h"
#include "store/records.h"

namespace rumo {

// Page kinds of the dialog's tabs.
enum SteelConnPageKind : int {
    PAGE_BASES = 0,
    PAGE_BEAMS = 1,
    PAGE_SPLICES = 2,
    PAGE_CORNERS = 3,
    PAGE_POSITIONS = 4,
    PAGE_CHECK = 5,
    PAGE_SETTINGS = 6,
};

struct SteelConnTab {
    int kind;
    const char* text;  // German tab text, translated when shown
    int image;         // index of the tab icon (icon resource 240 + image)
    int templ;         // the page's template number, its object name
    const char* help;  // help topic
};

// The tabs in their order: the check page only when results exist (`results`), so that without
// them the settings page is the sixth tab.
std::vector<SteelConnTab> steel_conn_tabs(bool results);

// Whether linear, first-order or nonlinear results exist (EVLB, EVN1 or EVNB has records).
bool steel_conn_results_exist();

// The tab position shown last, for the program run; it addresses whatever tab stands there now.
extern int g_steel_conn_tab;

// The dialog's copy of the document-settings record (LIST record 1) with the tolerance angles in
// degrees; a model without the record starts from the defaults of a new model.
extern ListRecord g_steel_conn_list;

// Opening: reads LIST record 1, builds the member ends and nodes (test flags as in
// steel_conn_build_ends) and the table of positions from the files beside the model. Returns the
// numbers of the nodes that lost member ends beyond the cap.
std::vector<int> steel_conn_dialog_open(int test_flags);

// Closing: stores the dialog's tolerance angles into LIST record 1, whose other fields keep what
// the store holds now (another dialog may have changed them meanwhile), and frees the member ends,
// nodes and table of positions.
void steel_conn_dialog_close();

// The tolerance fields of the settings page with their ranges in degrees.
struct SteelConnToleranceField {
    int id;                     // edit control 1400..1402
    double ListRecord::*angle;  // its angle in g_steel_conn_list
    double min, max;
};
extern const std::array<SteelConnToleranceField, 3> kSteelConnTolerances;

// After an accepted change of an angle in g_steel_conn_list: updates g_steel_conn_tol and stores
// the three angles into LIST record 1 at once. Candidate pages use them when next built.
void steel_conn_tolerances_changed();

// A line of a list or combo box: its text and item data.
struct SteelConnLine {
    std::string text;
    int data = 0;
};

// One of the four slot boxes of a candidate page.
struct SteelConnSlotBox {
    bool present = false;
    std::vector<SteelConnLine> lines;  // "%5ia"/"%5ie" sorted by text; data: index of the end
    int selected = -1;                 // row, -1 none
    bool visible = false;              // only with lines
    bool enabled = false;              // only with two lines or more
};

// A candidate page ("Auflager", "Anschlüsse", "Stöße", "Rahmenecken") of connection type `type`.
class SteelConnCandidates {
  public:
    // Lists the page's positions and fills the page from its first candidate node.
    explicit SteelConnCandidates(int type);

    int type() const { return type_; }
    // The slot chosen first: bottom, for splices left.
    static int key_slot(int type);
    static bool slot_present(int type, int slot);

    const std::vector<SteelConnLine>& nodes() const { return nodes_; }  // data: node entry index
    int node_row() const { return node_row_; }
    const SteelConnSlotBox& slot(int s) const { return slots_[static_cast<size_t>(s)]; }
    // List 1621: "per slot the member end and a tab" lines sorted by text; data: table index.
    const std::vector<SteelConnLine>& positions() const { return positions_; }
    // The member ends drawn in the view and their colours.
    const std::vector<SteelConnHighlight>& highlights() const { return highlights_; }
    // ">>" is enabled when the node list has lines.
    bool can_add() const { return !nodes_.empty(); }

    // A line of the node list chosen: the node's ends for every slot and the highlights.
    void select_node(int row);
    // An entry of a slot box chosen: for the key slot the other slots follow.
    void select_slot(int slot, int row);
    // ">>": the slots' current choice as a position. Returns its row in positions(), -1 when
    // nothing was added (the same position exists, the table is full or nothing is chosen).
    int add();
    // "<<": deletes the positions on `rows` of positions() and their highlights.
    void remove(std::vector<int> rows);
    // A selection in the list of positions: highlights the marked positions instead.
    void mark(const std::vector<int>& rows);
    // A pick of the first (kind 8) or second half (kind 9) of `member`: selects that node when
    // it is listed and returns its row, else -1 and nothing changes.
    int pick(int member, int kind);

  private:
    void fill(int mode);
    void list_positions();

    int type_;
    std::vector<SteelConnLine> nodes_;
    int node_row_ = -1;
    std::array<SteelConnSlotBox, SLOT_COUNT> slots_{};
    std::vector<SteelConnLine> positions_;
    std::vector<SteelConnHighlight> highlights_;
};

// The result sets offered on the positions page: the combination-rule checks of the linear
// results (limited to the design code's count unless test bit 6 is set), the nonlinear and the
// first-order group alternatives, the earthquake extremes.
constexpr int TEST_FLAG_ALL_LADEX_CHECKS = 1 << 6;
std::vector<ChoiceItem> steel_conn_position_choices(int test_flags);

// A line of the positions page's file list and the file it names.
struct SteelConnFileLine {
    std::string text;  // "%.2d.%.2d.%.4d  %.2d:%.2d   %s": last change in local time, file name
    std::filesystem::path path;
};
// The position files beside the current position, sorted by their text.
std::vector<SteelConnFileLine> steel_conn_list_files();

// Deletes each file (a path from steel_conn_list_files) with its ".teq" and ".rtf" companions;
// returns the number of files removed. The table of positions is not changed.
int steel_conn_delete_files(const std::vector<std::filesystem::path>& files);

}  // namespace rumo
