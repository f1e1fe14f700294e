// The load page ("Belastung"): the load cases of chapter STLB with their loads in chapter LAST and
// the construction self weight. The page's LastRecord holds the current load or, with no load
// selected, the template that picks in "Z" mode apply to nodes or members. The current load case
// is that record's load case; 0 is the self-weight entry "* G *". Closing packs the loads, writes
// the system record and brings load cases and collectives in step with the loads.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "edit/object_page.h"
#include "store/load_types.h"
#include "store/records.h"

namespace rumo {

// The display settings of the loads; they live as long as the program.
struct LoadDisplaySettings {
    std::array<int, LOAD_CAT_IMPERFECTION - LOAD_CAT_DISPLACEMENT + 1> scales{100, 100, 100, 100,
                                                                              100};
    bool equal_size = false;
};
LoadDisplaySettings& load_display_settings();

// Everything the load page's widget shows.
struct LoadPageState {
    std::vector<ListEntry> cases;  // 1991: "%5i", "%5i+G", last "* G *" (data 0)
    int case_selected = -1;
    FieldState name;                   // 2219
    bool self_weight_entry = false;    // shows 2222, 2507 and the direction vector
    bool self_weight_checked = false;  // 2212
    bool self_weight_enabled = false;
    std::string weight_text;           // 2507
    std::string heading;               // 2223
    std::string caption;               // the view's caption
    bool case_insert_enabled = false;  // 2199
    bool case_delete_enabled = false;  // 2198

    bool load_controls = false;    // the load list and fields: a load case above 0
    std::vector<ListEntry> loads;  // 1076: data = load number
    int load_selected = -1;
    bool load_list_enabled = false;
    bool load_insert_enabled = false;         // 1885
    bool load_delete_enabled = false;         // 1884
    ComboState types;                         // 2195: data = load type
    ComboState references;                    // 2164: data = reference 1..8
    std::string target_label;                 // 2500
    FieldState target;                        // 1400
    FieldState ref_length;                    // 1401
    std::array<std::string, 2> pos_labels;    // 2502, 2503
    std::array<FieldState, 2> pos;            // 1402, 1403
    bool units_m = false;                     // 2511..2513
    std::array<std::string, 3> value_labels;  // 2504..2506
    std::array<FieldState, 3> values;         // 1404..1406
    std::array<std::string, 3> value_units;   // 2514..2516 (self weight: normalised vector)
    std::array<bool, 3> value_shown{};
    bool target_warning = false;       // 2521
    bool mode_show_enabled = false;    // "A" 2333
    bool mode_assign_enabled = false;  // "Z" 2334
    bool toolboxes_enabled = false;    // 1631, 1632
    int assign_mode = 0;               // 0 "A", 1 "Z"
    std::string category_text;         // 2520
    int category = 0;                  // the scale on 1947
};

class LoadPage final : public ObjectPage {
  public:
    static constexpr int PICK_NODE = 4;
    static constexpr int PICK_MEMBER = 6;
    static constexpr int PICK_LOAD = 7;
    static constexpr int PICK_CTRL = 1;

    explicit LoadPage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    // List 1991's entry with that data (0: the self-weight entry).
    void choose_load_case(int lc);
    // Delete on the load-case list: asks first when the load case holds loads.
    bool delete_load_case();
    Entry enter_name(std::string_view text);
    void assign_self_weight(bool on);

    void choose_load(int nr);
    void insert_load();
    bool delete_load();
    void choose_type(int type);
    void choose_reference(int ref);
    Entry enter_target(std::string_view text);
    // Position a (0) or b (1).
    Entry enter_position(int which, std::string_view text);
    // Value X, Y, Z (0..2), or a component of the self-weight direction on the self-weight entry.
    Entry enter_value(int which, std::string_view text);
    void set_assign_mode(int mode) { mode_ = mode == 1 ? 1 : 0; }

    // Before a toolbox runs: pick mode "A"; returns the former mode for end_toolbox.
    int begin_toolbox();
    // After it: with result 0 the former mode comes back and nothing else changes; otherwise the
    // load cases (result 2) and the current case's loads are read anew.
    void end_toolbox(int result, int former_mode);

    void set_scale(int percent);
    void reset_scales();
    void set_equal_size(bool on);
    void set_values_shown(bool on);
    void set_label_size(int size);
    // The view's value labels and their font size, as the page shows them.
    bool values_shown();
    int label_size();

    // The page's record survives a change of pages; tests start from the program's start.
    static LastRecord& record();
    static void reset_record();

    int load_number() const { return load_nr_; }
    int load_case() const { return rec().lc; }
    LoadPageState state() const;

  protected:
    int current_number() const override { return rec().lc; }
    // A new load case takes the first free number from 1.
    int insert_after() const override { return 0; }
    void load(int nr) override;
    void create(int nr) override;
    void before_delete(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    static const LastRecord& rec() { return record(); }
    void fill_loads(int select);
    void choose_case(int lc);
    void set_mode_after_choice();
    void store_current();
    int add_load(const LastRecord& load);
    void rebuild();
    bool target_exists() const;
    bool dof_active(int type, int slot) const;
    double total_weight() const;

    std::vector<ListEntry> loads_;
    int load_nr_ = 0;
    int mode_ = 0;
    std::vector<ListEntry> type_items_;
    std::vector<ListEntry> ref_items_;
};

// Node and member loads of the plane frame, grillage and space frame: the types 1..32 that act on
// at least one active degree of freedom, as "%s %s" of code and description.
std::vector<ListEntry> load_type_items(const SystemRecord& sys);

}  // namespace rumo
