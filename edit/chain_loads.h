// The member-chain load toolbox (" Toolbox Lasten auf Stabzug"): one load entered for the member
// chain of group A is put onto its members. A point load lands on the member that holds its
// position, a line load or temperature is cut into one piece per member with its values
// interpolated, and a bow or sway imperfection of the whole chain becomes bows and sways of the
// members. The pieces are shown as loads of a preview load case until OK puts them into the load
// page's load case.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

// The preview's load case, one above the highest real one.
constexpr int CHAIN_PREVIEW_CASE = MAX_LOAD_CASES + 1;

// What the toolbox remembers while the program runs.
struct ChainLoadSettings {
    int type = 9;       // "FLS"
    int reference = 6;  // 0..7, "L"
    double a = 0;
    double b = 0;
    std::array<double, 3> values{};
};
ChainLoadSettings& chain_load_settings();

// A chain's members with their lengths along the walk (the reference's measure, true lengths for
// "L" and "L/L") and their true lengths.
struct ChainSpan {
    int member = 0;
    double walk = 0;
    double length = 0;
};

// The pieces of one load of `type` on the chain: member loads without load case. `reference` is
// 0..7; `a`, `b` and `values` as entered (inactive components already 0); `s` the chain length
// in the reference's measure (1 for the relative reference).
std::vector<LastRecord> chain_load_pieces(const std::vector<ChainSpan>& chain, int type,
                                          int reference, double a, double b, double s,
                                          const std::array<double, 3>& values);

struct ChainLoadState {
    std::string caption;
    std::string group_line;                   // 2520
    std::string chain_message;                // 2521
    ComboState types;                         // 2300, data = load type
    ComboState references;                    // 2301, data = 0..7
    FieldState s;                             // 2501
    std::array<std::string, 2> pos_labels;    // 2502, 2503
    std::array<FieldState, 2> pos;            // 1402, 1403
    std::array<std::string, 3> value_labels;  // 2504..2506
    std::array<FieldState, 3> values;         // 1404..1406
    std::array<std::string, 3> value_units;   // 2514..2516
    bool ok_enabled = false;
};

class ChainLoadToolbox {
  public:
    ChainLoadToolbox(EditServices& services, int load_case);

    // Opening and the re-read message. False when the load case does not exist: the dialog then
    // ends with 2.
    bool fill();
    // The refresh notification: group A may form another chain now.
    void refresh() { update(1); }

    void choose_type(int type);
    void choose_reference(int reference);
    // Position a (0) or b (1): 3 decimals in 0..9999.999.
    Entry enter_position(int which, std::string_view text);
    // Value X, Y or Z with the type's decimals in -9999.999..9999.999.
    Entry enter_value(int which, std::string_view text);

    // OK: puts the pieces into the load case after an undo copy that holds no preview load; the
    // dialog stays open.
    void commit();
    // Closing: removes the preview loads; 2 when OK was used, else 0.
    int close();

    int members() const { return n_; }
    double chain_length() const { return total_; }
    ChainLoadState state() const;

  private:
    // 0 opening, 1 refresh: group line and chain, then 2; 2 type or reference changed: s and the
    // fields, then 3; 3 a number changed. Every mode rebuilds the preview.
    void update(int mode);
    bool ok_enabled() const;
    std::array<double, 3> active_values() const;
    bool active(int slot) const;
    void remove_preview();
    void build_preview();

    EditServices& services_;
    int lc_;
    bool committed_ = false;
    std::string caption_;
    std::string group_line_;
    std::string message_;
    std::vector<ListEntry> type_items_;
    std::vector<ChainSpan> chain_;
    int n_ = 0;
    double total_ = 0;
    double s_ = 0;
};

}  // namespace rumo
