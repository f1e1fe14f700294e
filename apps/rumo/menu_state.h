// Which menu items and tool-bar controls rumo's main window offers, as a function of the model and
// the program's options. Nothing here needs a window: the main window applies the state to its
// actions and buttons.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rumo {

// What the menu state depends on.
struct MenuInputs {
    bool results_exist = false;   // a result chapter holds a record
    int32_t test_flags = 0;       // AppRecord::test_flags
    bool project_centre = false;  // started from the project centre ("Option/norda")
    bool yoke_catalogue = false;  // the yoke generator's catalogue file exists
    int undo_levels = 0;          // copies in the undo ring
    bool read_only = false;       // the position is open read-only (another program holds it)
};

// An optional menu item and the item it is inserted before.
struct OptionalItem {
    int command;
    int before;
    const char* text;  // German, translated when inserted
};
extern const OptionalItem kOptionalItems[3];

struct ControlState {
    int id = 0;
    bool visible = true;
    bool enabled = true;
};

struct MenuState {
    // Optional items that must be present (the others are removed).
    std::vector<int> present;
    // Menu commands and whether they are enabled; commands not listed keep their state.
    std::vector<std::pair<int, bool>> enabled;
    // Tool-bar controls whose visibility or enabling depends on the inputs.
    std::vector<ControlState> controls;

    bool has(int command) const;
    std::optional<bool> is_enabled(int command) const;
    const ControlState* control(int id) const;
};

MenuState menu_state(const MenuInputs& in);

// The inputs from the store and the host: results from chapters 14 to 17, the project-centre
// option, the yoke catalogue "gets/common" + "rumo.qbn", whether the position is open read-only,
// and the given flags and undo levels.
MenuInputs menu_inputs(int32_t test_flags, int undo_levels);

}  // namespace rumo
