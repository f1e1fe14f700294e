// Menu and tool-bar state, hint texts.
#include "frame/menu_state.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Turns a few facts about the open model and the options into plain data for menus, tool bar and
// hints. menu_inputs gathers the facts from store and host, menu_state derives the lists from them
// alone, and the MenuState lookups search those lists. For hints, hint_resource yields the raw
// string that hint_fields splits, while the mask functions compute on a bit mask passed in and
// returned. Nothing is kept between calls, so the caller must store the returned mask and ask
// again when the model changes.
const OptionalItem kOptionalItems[3] = {
    {40044, 40335, "3D QBN Jochträger ..."},
    {40337, 40049, "aus MS-Excel (CSV) ..."},
    {40339, 40036, "Idea Connect ..."},
};

namespace {

// Commands that change the model, greyed while results exist.
constexpr int kInputCommands[] = {40035, 40048, 40049, 40330, 40041, 40042, 40043, 40335,
                                  40336, 40044, 40045, 40047, 40046, 40337, 40030};

// Hint texts 40400 + n: text @ box flag @ first button [@ second button]. They are also the
// translation keys, so they stay exactly as written.
constexpr const char* kHints[] = {
    "Die aufgerufene Position wurde mit einer älteren Version von KV-RUMO erstellt. Die "
    "vorhandenen Eingabedaten werden automatisch aktualisiert.\nÜberprüfen Sie bitte "
    "anschließend die Eingaben auf Vollständigkeit.@1@&weiter",
    "Die Umwandlung eines räumlichen in ein ebenes System führt zu Datenverlust.\nBei Umwandlung "
    "eines ebenen in ein räumliches System, empfiehlt sich die Überprüfung der Lagerung bezüglich "
    "der zusätzlichen Freiheitsgrade.@1@&weiter@&abbrechen",
    "Wählen Sie einen Querschnitt aus der globalen Datenbank, definieren Sie einen "
    "parametrisierten Querschnitt oder geben Sie die Querschnittswerte direkt ein@1@weiter",
    "Das System wurde bereits berechnet. Um wieder in den Eingabemodus zu gelangen, löschen Sie "
    "bitte zunächst die gespeicherten Ergebnisse.@1@&weiter",
    "Die Daten wurden für eine Berechnung unter 1,35-facher Last aufbereitet.\nOrdnen Sie daher "
    "den Holzquerschnitten ggf. die entsprechenden Güteklassen nach EC 5 zu.@1@weiter",
    "Die aufgerufene Position wurde mit einer neueren Version von KV-RUMO erstellt. Dies könnte "
    "zu Problemen bei der Bearbeitung führent.\nSoll die Position trotzdem geöffnet "
    "werden?@0@&ja@&nein",
    "Soll das aktuelle Dokument unter einem anderen Namen gespeichert werden?@1@&ja@&nein",
    "Diese Eingabemöglichkeit setzt Grundkenntnisse\nin der Bedienung von KV-DRAF "
    "voraus!@1@&weiter@&abbrechen",
    "Das Ändern der Berechnungsgrundlagen erfordert möglicherweise eine andere "
    "Materialauswahl\nÜberprüfen Sie daher bitte die gewählten Materialien.@1@&weiter@&abbrechen",
    "-",
};

}  // namespace

bool MenuState::has(int command) const {
    return std::find(present.begin(), present.end(), command) != present.end();
}

// No value means the command isn't listed, which differs from false: the caller must then leave
// the item as it is.
std::optional<bool> MenuState::is_enabled(int command) const {
    for (const auto& [id, on] : enabled)
        if (id == command) return on;
    return std::nullopt;
}

// The pointer leads into `controls`, so it lasts only as long as this MenuState and its unchanged
// list. Null for an unlisted id.
const ControlState* MenuState::control(int id) const {
    for (const ControlState& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

MenuState menu_state(const MenuInputs& in) {
    MenuState s;
    // 40044 and 40337 also get an entry in `enabled` below, whether present or not; 40339 gets
    // none, so results don't grey it.
    if (in.yoke_catalogue) s.present.push_back(40044);
    if (in.test_flags & TEST_CSV_IMPORT) s.present.push_back(40337);
    if (in.test_flags & TEST_CONNECTION) s.present.push_back(40339);

    const bool input = !in.results_exist;
    // Each row is id, visible, enabled. 1549 and 1714 swap places: with results the first shows
    // and the second is hidden, without them the reverse.
    s.controls = {
        {2634, (in.test_flags & TEST_CONNECTION) != 0, true},
        {1549, in.results_exist, true},
        {1714, input, true},
        {1631, true, input},
        {1630, true, input},
        {1634, true, input},
        {1051, true, !in.project_centre},
        {1627, true, input && in.undo_levels > 0},
        {2717, true, input && in.undo_levels > 0},
    };

    // Runs opposite to the input commands: 40040 is enabled only while results exist.
    s.enabled.emplace_back(40040, in.results_exist);
    for (const int c : kInputCommands) s.enabled.emplace_back(c, input);
    s.enabled.emplace_back(40053, !in.project_centre);
    s.enabled.emplace_back(40055, !in.project_centre);
    return s;
}

MenuInputs menu_inputs(int32_t test_flags, int undo_levels) {
    MenuInputs in;
    // One record in any of these chapters is enough; an empty chapter never resets the flag.
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB})
        if (dbm_nrec(ic) > 0) in.results_exist = true;
    const auto centre = host_get("Option/norda");
    // A missing option, an empty one and exactly "0" mean no; any other text means yes.
    in.project_centre = centre && !centre->empty() && *centre != "0";
    if (const auto common = host_get("gets/common"); common && !common->empty()) {
        std::error_code ec;
        // With `ec` a failed look at the path gives false instead of throwing.
        in.yoke_catalogue =
            std::filesystem::is_regular_file(std::filesystem::path(*common) / "rumo.qbn", ec);
    }
    in.test_flags = test_flags;
    in.undo_levels = undo_levels;
    return in;
}

HintFields hint_fields(const std::string& resource) {
    std::vector<std::string> f;
    size_t start = 0;
    // Stops after three separators, so a further '@' stays in the last field.
    while (f.size() < 3) {
        const size_t at = resource.find('@', start);
        if (at == std::string::npos) break;
        f.push_back(resource.substr(start, at - start));
        start = at + 1;
    }
    // Runs even without any '@', so f[0] exists: "-" gives just a text, no box and no captions.
    f.push_back(resource.substr(start));
    HintFields h;
    h.text = f[0];
    h.offer_box = f.size() > 1 && !f[1].empty() && f[1][0] == '1';
    // An empty field still counts as a caption: "x@1@" sets `first` to "", not to no value.
    if (f.size() > 2) h.first = f[2];
    if (f.size() > 3) h.second = f[3];
    return h;
}

std::string hint_resource(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(kHints))) return {};
    return kHints[n];
}

bool hint_suppressed(int32_t mask, int n) {
    // Stopping at bit 30 keeps the sign bit out of use; a hint outside that range is never
    // suppressed.
    return n >= 0 && n < 31 && (mask >> n & 1) != 0;
}

int32_t hint_mask_toggled(int32_t mask, int n) {
    if (n >= 0 && n < 31) mask ^= int32_t{1} << n;
    return mask;
}

int32_t hint_mask_after(int32_t before, int32_t now, int n, bool question, int result) {
    if (!question || result == 1 || n < 0 || n >= 31) return now;
    const int32_t bit = int32_t{1} << n;
    // Only bit n goes back, other clicks stay: before 1, now 5, n 2 gives (5 & ~4) | (1 & 4) = 1.
    return (now & ~bit) | (before & bit);
}

}  // namespace rumo
