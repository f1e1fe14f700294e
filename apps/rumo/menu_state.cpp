// Menu and tool-bar state.
#include "apps/rumo/menu_state.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "frame/position_start.h"
#include "frame/test_settings.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Turns the model's condition and the program's options into plain lists saying which optional
// items exist, which commands are enabled and how tool-bar controls look. menu_inputs takes a
// snapshot from the store and the host, and menu_state derives the lists from that snapshot alone,
// so the same inputs give the same state. Results in the store lock the commands that change the
// model, read-only access locks those that write files, and a command under both rules needs both
// conditions met.
const OptionalItem kOptionalItems[3] = {
    {40044, 40335, "3D QBN Jochträger ..."},
    {40337, 40049, "aus MS-Excel (CSV) ..."},
    {40339, 40036, "Idea Connect ..."},
};

namespace {

// Commands that change the model, greyed while results exist.
constexpr int kInputCommands[] = {40035, 40048, 40049, 40330, 40041, 40042, 40043, 40335,
                                  40336, 40044, 40045, 40047, 40046, 40337, 40030};

// Commands that write the position's files (saving, or saving to hand the position to another
// program), and their tool-bar buttons: greyed while the position is open read-only.
constexpr int kWritingCommands[] = {40054, 40048, 40034, 40334, 40039};
constexpr int kWritingButtons[] = {1626, 1630, 1560, 1561, 1740};

bool writes(int command) {
    return std::find(std::begin(kWritingCommands), std::end(kWritingCommands), command) !=
           std::end(kWritingCommands);
}

}  // namespace

bool MenuState::has(int command) const {
    return std::find(present.begin(), present.end(), command) != present.end();
}

std::optional<bool> MenuState::is_enabled(int command) const {
    for (const auto& [id, on] : enabled)
        if (id == command) return on;
    return std::nullopt;
}

const ControlState* MenuState::control(int id) const {
    for (const ControlState& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

MenuState menu_state(const MenuInputs& in) {
    MenuState s;
    if (in.yoke_catalogue) s.present.push_back(40044);
    if (in.test_flags & TEST_CSV_IMPORT) s.present.push_back(40337);
    if (in.test_flags & TEST_CONNECTION) s.present.push_back(40339);

    const bool input = !in.results_exist;
    const bool writable = !in.read_only;
    // 1549 and 1714 have opposite visibility, so exactly one of them shows. 1627 and 2717 also
    // need at least one undo copy.
    s.controls = {
        {2634, (in.test_flags & TEST_CONNECTION) != 0, true},
        {1549, in.results_exist, true},
        {1714, input, true},
        {1631, true, input},
        {1630, true, input && writable},
        {1634, true, input && writable},
        {1051, true, !in.project_centre},
        {1627, true, input && writable && in.undo_levels > 0},
        {2717, true, input && writable && in.undo_levels > 0},
    };
    // Buttons that already have a rule are skipped: 1630 keeps its stricter one, which also
    // demands that no results exist.
    for (const int b : kWritingButtons)
        if (!s.control(b)) s.controls.push_back({b, true, writable});

    s.enabled.emplace_back(40040, in.results_exist);
    for (const int c : kInputCommands) s.enabled.emplace_back(c, input && (writable || !writes(c)));
    // 40048 is in both tables and already has its entry. With results present and a writable
    // position that entry says false; a second one from here would say true and contradict it.
    for (const int c : kWritingCommands)
        if (!s.is_enabled(c)) s.enabled.emplace_back(c, writable);
    s.enabled.emplace_back(40053, !in.project_centre);
    s.enabled.emplace_back(40055, !in.project_centre);
    return s;
}

MenuInputs menu_inputs(int32_t test_flags, int undo_levels) {
    MenuInputs in;
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB})
        if (dbm_nrec(ic) > 0) in.results_exist = true;
    // A missing option, an empty one and "0" all mean that the program was not started from the
    // project centre.
    const auto centre = host_get("Option/norda");
    in.project_centre = centre && !centre->empty() && *centre != "0";
    if (const auto common = host_get("gets/common"); common && !common->empty()) {
        // With the error code passed in, a path that cannot be examined counts as no catalogue
        // instead of throwing.
        std::error_code ec;
        in.yoke_catalogue =
            std::filesystem::is_regular_file(std::filesystem::path(*common) / "rumo.qbn", ec);
    }
    in.test_flags = test_flags;
    in.undo_levels = undo_levels;
    in.read_only = position_read_only();
    return in;
}

}  // namespace rumo
