// Which menu items and tool-bar controls the main window offers, as a function of the model and
// the program's options, and the numbered hints with their "don't show again" bits. Nothing here
// needs a window: the main window applies the state to its actions and buttons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rumo {

// Test flags that add menu items and tool-bar buttons.
constexpr int32_t TEST_CSV_IMPORT = 0x800;   // item 40337, CSV import
constexpr int32_t TEST_CONNECTION = 0x1000;  // item 40339 and button 2634

// What the menu state depends on.
struct MenuInputs {
    bool results_exist = false;   // a result chapter holds a record
    int32_t test_flags = 0;       // AppRecord::test_flags
    bool project_centre = false;  // started from the project centre ("Option/norda")
    bool yoke_catalogue = false;  // the yoke generator's catalogue file exists
    int undo_levels = 0;          // copies in the undo ring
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
// option, the yoke catalogue "gets/common" + "rumo.qbn", and the given flags and undo levels.
MenuInputs menu_inputs(int32_t test_flags, int undo_levels);

// The fields of hint text 40400 + n, split at '@'.
struct HintFields {
    std::string text;
    bool offer_box = false;             // second field begins with "1"
    std::optional<std::string> first;   // caption of the first button
    std::optional<std::string> second;  // the second button is shown only with a caption
};
HintFields hint_fields(const std::string& resource);

// The hint's stored text, empty when there is no such hint.
std::string hint_resource(int n);

// Whether hint n is suppressed by the mask. Bits beyond 31 are never set.
bool hint_suppressed(int32_t mask, int n);
// Hint n's bit flipped: each click of the box changes the mask at once.
int32_t hint_mask_toggled(int32_t mask, int n);
// The mask a showing of hint n leaves, from the mask `before` it and the clicked mask `now`: the
// clicks count, except that a question (a hint with two buttons) that the first button did not
// end keeps its bit from before, so a declined question is not turned into a lasting yes.
int32_t hint_mask_after(int32_t before, int32_t now, int n, bool question, int result);

}  // namespace rumo
