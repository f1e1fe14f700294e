// The graphic output page's rules without widgets: the result-set tree and the titles it leaves for
// the picture caption, the quantity tree with its signature, the units, the value, object and case
// texts of the extremes, the caption, the animation phase, the detail point and the member view.
// The page state lives here for the program's run, so closing and reopening the page keeps it. The
// Qt page (output/ui/graphic_page.*) shows these and drives the view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace rumo {

// The page's choices, kept for the whole run.
struct GraphicPageState {
    int set = 0;                // output code of the selected result set (or heading)
    int quantity = 0;           // item C of the selected quantity
    int detail_member = 1;      // member of the detail point
    int detail_permille = 500;  // its position, 0..1000 of the member length
    int scale = 100;            // 0..500
    int scale_sign = 1;         // -1 keeps the current scaling
    int speed = 5;              // 1..15
    int phase = 0;              // 0..399, 0..799 for eigenmodes
    int signature = -1;         // optional branches the quantity tree holds, -1 none built
};
GraphicPageState& graphic_page_state();

// ---- what the trees are built from

struct GraphicModel {
    int materials = 0;  // 2 steel, 4 timber, 8 reinforced concrete (designed), 16 aluminium
    int first_concrete_section = 0;
    bool linear = false, nonlinear = false, first_order = false, dynamic = false;
    bool coordinate_systems = false, couplings = false;
    int theory = 0;  // 0 or more: second order
    int quake_dirs = 0;
    uint8_t dof_active[6] = {1, 1, 1, 1, 1, 1};
    // Verification names of the design code (already limited): input and output language.
    std::vector<std::string> verifications, verification_titles;
    struct Action {
        int action = 0;
        std::string group, group_title;  // load-group name, input and output language
    };
    std::vector<Action> actions;  // in the order of the action list
    struct Case {
        int nr = 0;
        std::string text;  // load case: its name (UTF-8); collective: "A1 = " and its factors
    };
    std::vector<Case> load_cases, nb_collectives, n1_collectives;
    std::vector<int> letters;         // collective letters present, increasing
    std::vector<double> frequencies;  // of modes 1..n
};
// Reads the model from the program's store (chapters sorted and collective types updated first).
GraphicModel graphic_model_read(bool all_verifications);

// The action list: action × 100 + load group of the load cases in the given order, each pair
// once; cases without an action (0 or below) add nothing.
std::vector<int> graphic_action_list(const std::vector<StlbRecord>& cases);

// ---- the result-set tree

struct GraphicItem {
    int code = 0;
    std::string text;
    std::vector<GraphicItem> children;
};
// Output-language titles of sets whose caption differs from their tree text. Grows as needed.
struct GraphicTitle {
    int code = 0;
    std::string title;
};
struct GraphicSetTree {
    std::vector<GraphicItem> roots;
    std::vector<GraphicTitle> titles;
};
GraphicSetTree graphic_set_tree(const GraphicModel& m);
// The item of `code` in the forest, nullptr when none.
const GraphicItem* graphic_find(const std::vector<GraphicItem>& items, int code);
// The output title of a set, nullptr when none is kept.
const std::string* graphic_title(const std::vector<GraphicTitle>& titles, int code);

// ---- the quantity tree

// Branches: 1 deformed system, 2 design checks, 4 internal forces on the undeformed system.
int graphic_signature(int set, int materials, int theory);
std::vector<GraphicItem> graphic_quantity_items(int signature, const GraphicModel& m);
// Rebuilds `tree` for set `set` when its signature differs from `signature_arg` (0: the stored
// one, -1: always) and returns the quantity to select: `quantity` when the tree is kept or still
// offers it, else the first item's. Set 0 leaves everything as it is.
int graphic_quantity_tree(std::vector<GraphicItem>& tree, int& stored_signature,
                          const GraphicModel& m, int signature_arg, int set, int quantity);

// ---- showing a result

const char* graphic_unit(int quantity);
// Whether the set and quantity show a picture (no heading, no group heading).
bool graphic_shows(int set, int quantity);
// Decimals of an extreme: 3 − trunc(log10 |e|) within [1, list decimals + 1]; 1 for |e| < 5e-6.
int graphic_decimals(double e, int list_decimals);
std::string graphic_value_text(double e, int list_decimals);
// Object text and its tooltip by family (quantity / 100).
struct GraphicObjectText {
    std::string text, tip;
};
GraphicObjectText graphic_object_text(int quantity, int object, double x, int coupling_node);
// Case text by set kind; `letter` of the collective (0..25).
std::string graphic_case_text(int set, int case_nr, int letter);
// "LB", "NB", "DB", "N1" by (set / 1000) mod 10, "" else.
const char* graphic_source_name(int set);
// Characters of the set text shown: a collective's short name before " =", else at most 40.
int graphic_set_length(int set, std::string_view text);

// Everything the page shows for a result.
struct GraphicExtremes {
    double value[2] = {0, 0};
    int object[2] = {0, 0};
    int case_nr[2] = {0, 0};
    double x[2] = {0, 0};
};
struct GraphicLookup {
    std::function<int(int coupling)> coupling_node;  // first node of a coupling
    std::function<int(int collective)> letter;       // letter index of a collective
};
GraphicLookup graphic_store_lookup();
struct GraphicTexts {
    bool shown = false;    // false: overlay off, all texts " "
    bool error = false;    // failed reinforcement design
    std::string text[10];  // controls 2510 .. 2519
    std::string tip[2];    // of 2516, 2517
    std::string caption;
};
// Resets the section library's check state before a new result picture.
void graphic_reset_check();
GraphicTexts graphic_texts(int set, std::string_view set_text, int quantity,
                           const GraphicExtremes& e, int list_decimals,
                           const std::vector<GraphicTitle>& titles, const GraphicLookup& lookup);

// Enabled controls for a quantity.
struct GraphicEnables {
    bool deformed = false;  // 1210, 1211, 1949, 2729
    bool areas = false;     // 2734, 1939, 1946
};
GraphicEnables graphic_enables(int quantity);

// ---- the output setting the page edits

// The division ("Teilung") of the member diagrams into the output settings as the store holds
// them now; the page edits no other field of them.
void graphic_store_division(double step);

// ---- animation, detail point, member view

int graphic_phase_next(int phase, int speed, int set);
// Metres of the detail point; per mille of metres, -1 when the member has no length.
double graphic_detail_metres(int permille, double length);
int graphic_detail_permille(double metres, double length);
// Rotation centre and view rotation of the member view.
void graphic_member_view(const double a[3], const double b[3], double plan_angle, double rotation,
                         double centre[3], double matrix[16]);

}  // namespace rumo
