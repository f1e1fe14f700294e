// The load toolbox (" Toolbox Lasten"): one bulk operation on the loads of the load page's
// current load case inside group A: put the page's load on every node or member, delete, scale,
// copy or move loads from another load case, or change load types. The operations are undoable;
// before one runs, the view previews the loads it would touch in its second load display.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

enum LoadToolOperation : int {
    LOAD_TOOL_PUT_ON_ALL = 0,
    LOAD_TOOL_DELETE,
    LOAD_TOOL_SCALE,
    LOAD_TOOL_COPY,
    LOAD_TOOL_MOVE,
    LOAD_TOOL_CHANGE_TYPE,
    LOAD_TOOL_OPERATIONS
};

// What the toolbox remembers while the program runs.
struct LoadToolboxSettings {
    int operation = LOAD_TOOL_PUT_ON_ALL;
    double factor = 1.0;       // operations 2..4
    double type_factor = 1.0;  // operation 5
    int source_type = 3;       // "FLK"
};
LoadToolboxSettings& load_toolbox_settings();

// The line that names group A: " Gruppe 001 name", or number 0 and "Gesamtsystem".
std::string toolbox_group_line(int group);

// The types a load of `type` can be changed into (empty for types that cannot be changed).
std::vector<int> load_type_change_targets(int type, const SystemRecord& sys);

struct LoadToolboxState {
    std::string caption;
    std::string group_line;       // 2500
    std::string put_on_all_text;  // 1300
    std::string template_type;    // 2501
    int operation = 0;            // radios 1300..1305
    std::array<bool, LOAD_TOOL_OPERATIONS> operation_enabled{};
    ComboState filter;               // 2300, data = load type, 0 all
    ComboState sources;              // 2301, data = load case
    ComboState source_types;         // 2302
    ComboState target_types;         // 2303
    FieldState factor;               // 1402
    FieldState type_factor;          // 1403
    bool filter_shown = false;       // 2510
    bool source_shown = false;       // 2511
    bool factor_shown = false;       // 2512, 1402
    bool type_change_shown = false;  // 2513..2515, 1403
};

class LoadToolbox {
  public:
    // `record` is the load page's record: its load case is the toolbox's, its type and target
    // kind the template of operation 0. `template_load` is the load that record was read from,
    // 0 when the page shows a template that lies on no object.
    LoadToolbox(EditServices& services, LastRecord& record, int template_load);

    // Opening and the re-read message: lists, choices and the preview.
    void fill();
    // The refresh notification: group A may have changed.
    void refresh_group() { group_line_ = toolbox_group_line(services_.header().current_group); }

    void choose_operation(int op);
    void choose_filter(int type);
    void choose_source(int lc);
    void choose_source_type(int type);
    void choose_target_type(int type);
    // Factors 1402 (which 0) and 1403 (which 1): -10..10 with 3 decimals, a magnitude below
    // 0.001 taken as 1.
    Entry enter_factor(int which, std::string_view text);

    // Runs the chosen operation after an undo copy; clears the preview. Returns 2 when the
    // number of load cases changed, else 1.
    int run();
    // Closing without an operation: clears the preview and returns 0.
    int cancel();

    LoadToolboxState state() const;

  private:
    void fill_targets();
    void set_source_case();
    void preview();
    bool inside(const LastRecord& l) const;
    bool passes_filter(const LastRecord& l) const;

    EditServices& services_;
    LastRecord& record_;
    int template_load_;
    std::string caption_;
    std::string group_line_;
    std::vector<ListEntry> filter_items_;
    std::vector<ListEntry> source_items_;
    std::vector<ListEntry> source_type_items_;
    std::vector<ListEntry> target_items_;
    int filter_ = 0;
    int source_index_ = 0;
    int target_type_ = 0;
    int source_case_ = -1;
};

}  // namespace rumo
