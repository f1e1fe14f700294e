// The settings dialog's changes to the model, the language choice and the undo settings.
#include "frame/system_settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "engine/spectra.h"
#include "frame/app_settings.h"
#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_order.h"
#include "store/record_store.h"

namespace rumo {

// Applies the chosen settings to the system record, the stored model and the host's settings.
// settings_apply handles type and code: it updates the header, stores it as record 1 and only then
// converts the model, because the conversion works from the new type's degrees of freedom.
// Languages and undo settings are independent of that and go to the host under "setp/" keys. A
// changed undo place is passed on through a hook that another part installs.
const DesignCodeEntry kDesignCodes[4] = {
    {CODE_DIN, "DIN Deutschland", 1, 0},
    {CODE_SIA, "SIA Schweiz", 2, 1},
    {CODE_EN, "EN allgemein", 3, 2},
    {CODE_EN_DE, "EN Deutschland", 3, 3},
};

// The position in this table is the index that the language functions take and return. Entry 0
// must stay German, the one language that needs no file.
const LanguageEntry kLanguages[7] = {
    {"Deutsch", "deutsch"},         {"Englisch", "englisch"}, {"Französisch", "französisch"},
    {"Italienisch", "italienisch"}, {"Polnisch", "polnisch"}, {"Serbisch", "serbisch"},
    {"Tschechisch", "tschechisch"},
};

namespace {

// Empty until installed, so it is tested before the call.
std::function<void(int, int)> g_undo_move_hook;

// Every record of a chapter in sort order, by record number, so that deleting one does not move
// the others; the count is taken before the first record is visited.
template <typename Record, typename Visit>
void for_each_sorted(int ic, Visit visit) {
    // One buffer serves all records; a visitor that changes it has to store it itself. Numbers
    // that cannot be read are skipped.
    Record r;
    for (const int irec : dbm_pack_order(ic))
        if (dbm_get(ic, irec, &r)) visit(irec, r);
}

}  // namespace

const DesignCodeEntry* design_code(int code) {
    for (const DesignCodeEntry& e : kDesignCodes)
        if (e.code == code) return &e;
    return nullptr;
}

int settings_initial_type(const SystemRecord& header) {
    return header.sys_type >= SYS_PLANE_FRAME && header.sys_type <= SYS_SPACE_FRAME
               ? header.sys_type
               : SYS_SPACE_FRAME;
}

void settings_set_type(SystemRecord& header, int type) {
    set_system_type(header, type);
    if (header.sys_type == SYS_PLANE_FRAME) {
        header.quake_angle = 0;
        // Clears only the bit of value 2: 3 becomes 1.
        header.quake_dirs &= ~2;  // no orthogonal direction in the plane
    } else if (header.sys_type == SYS_GRILLAGE) {
        header.theory = -1;
    }
}

void settings_convert_model(const SystemRecord& header, int old_type) {
    const int type = header.sys_type;
    if (type == SYS_PLANE_FRAME || type == SYS_GRILLAGE) {
        // A plane frame loses y, a grillage z.
        for_each_sorted<KnotRecord>(CHAP_KNOT, [&](int irec, KnotRecord& k) {
            (type == SYS_PLANE_FRAME ? k.y : k.z) = 0;
            dbm_put(CHAP_KNOT, irec, &k);
        });
        for_each_sorted<StabRecord>(CHAP_STAB, [](int irec, StabRecord& s) {
            s.phi_x = 0;
            dbm_put(CHAP_STAB, irec, &s);
        });
        for_each_sorted<LastRecord>(CHAP_LAST, [&](int irec, LastRecord& l) {
            double* values[3] = {&l.x, &l.y, &l.z};
            for (int i = 0; i < 3; ++i)
                if (loadtype_value(l.type, i, header.dof_active) == 0) *values[i] = 0;
            // Exact comparison works because dropped values were set to exactly 0. A load that had
            // no value before the change is deleted as well.
            if (l.x == 0 && l.y == 0 && l.z == 0)
                dbm_del(CHAP_LAST, irec);
            else
                dbm_put(CHAP_LAST, irec, &l);
        });
    } else if (type == SYS_SPACE_FRAME && old_type == SYS_PLANE_FRAME) {
        // A plane frame's member turned over keeps its look in space when turned back by π.
        constexpr double pi = std::numbers::pi;
        for_each_sorted<StabRecord>(CHAP_STAB, [](int irec, StabRecord& s) {
            // A turn of 2.0 becomes about -1.14, and -2.0 becomes 1.14. Exactly a right angle
            // stays as it is.
            if (std::fabs(s.phi_x) <= pi / 2) return;
            s.phi_x += s.phi_x > 0 ? -pi : pi;
            dbm_put(CHAP_STAB, irec, &s);
        });
    }
    // Runs for every type, and after the loads that lost their values are gone.
    lastfall_sync(header.self_weight_lc);
}

void settings_set_code(SystemRecord& header, int code) {
    const DesignCodeEntry* e = design_code(code);
    // An unknown or unchanged code returns before anything is stored.
    if (!e || header.norm == code * 100) return;
    header.norm = code * 100;
    for (int irec = 1; irec <= dbm_mrec(CHAP_MATE); ++irec) {
        MateRecord m;
        if (!dbm_get(CHAP_MATE, irec, &m)) continue;
        // Keeps the last two digits: 205 becomes 5.
        m.kind %= 100;
        dbm_put(CHAP_MATE, irec, &m);
    }
    header.superposition = e->superposition;
    if (e->quake_code != header.quake_code) {
        // Record 1 carries the header across the call: it is stored first and read back
        // afterwards, so the final store does not overwrite what the call left there. Norm and
        // superposition have to be set before this, or reading back would lose them.
        dbm_put(CHAP_RUMO, 1, &header);
        spectrum_value(-2.0, e->quake_code);
        dbm_get(CHAP_RUMO, 1, &header);
    }
    dbm_put(CHAP_RUMO, 1, &header);
}

bool settings_type_editable(const SystemRecord& header, bool results_exist) {
    return !(results_exist && header.sys_type != 0);
}

SettingsOutcome settings_apply(SystemRecord& header, const SettingsChoice& choice) {
    SettingsOutcome out;
    const int old_type = header.sys_type;
    // Both flags compare with the old header, so each is worked out before the setter that
    // overwrites its field.
    out.type_changed = old_type != 0 && old_type != choice.type;
    settings_set_type(header, choice.type);
    out.code_changed = design_code(choice.code) && header.norm != choice.code * 100;
    settings_set_code(header, choice.code);
    // settings_set_code stores nothing when the code is unchanged, so a mere change of type
    // reaches record 1 here.
    dbm_put(CHAP_RUMO, 1, &header);
    if (out.type_changed) settings_convert_model(header, old_type);
    return out;
}

int settings_language_index(std::string_view group, int fallback) {
    const auto stored = host_get("getp/LOC/" + std::string(group));
    if (stored)
        for (int i = 0; i < 7; ++i)
            if (*stored == kLanguages[i].value) return i;
    return fallback;
}

bool settings_language_available(std::string_view file_key, int index) {
    if (index == 0) return true;  // the source texts
    if (index < 0 || index >= 7) return false;
    std::error_code ec;
    // With the error code a file that cannot be examined counts as missing instead of throwing.
    return std::filesystem::is_regular_file(loc_file(file_key, kLanguages[index].value), ec);
}

void settings_store_languages(int input_index, int output_index) {
    // An index outside the list is moved to its nearest end: -1 stores German, 9 Czech.
    const auto value = [](int i) { return kLanguages[std::clamp(i, 0, 6)].value; };
    host_set("setp/LOC/" + std::string(LANG_GROUP_INPUT), value(input_index));
    host_set("setp/LOC/" + std::string(LANG_GROUP_OUTPUT), value(output_index));
    LOC_Clear();
}

int settings_undo_min(int entries) {
    return std::clamp(entries, UNDO_LEVELS_MIN, UNDO_LEVELS_MAX);
}

void settings_store_undo(int count, int in_temp, int entries) {
    const int old_place = g_undo_in_temp;
    // The lower bound is itself limited to UNDO_LEVELS_MAX, so the bounds stay in order even when
    // the ring holds more copies than that.
    g_undo_max = std::clamp(count, settings_undo_min(entries), UNDO_LEVELS_MAX);
    g_undo_in_temp = in_temp != 0 ? 1 : 0;
    // A count of 20 with the temporary folder is written as "20,1,".
    host_set("setp/undo", std::to_string(g_undo_max) + "," + std::to_string(g_undo_in_temp) + ",");
    // Compares the normalised place, so a change of the count alone does not run the hook.
    if (g_undo_in_temp != old_place && g_undo_move_hook)
        g_undo_move_hook(old_place, g_undo_in_temp);
}

void settings_set_undo_move_hook(std::function<void(int, int)> hook) {
    g_undo_move_hook = std::move(hook);
}

}  // namespace rumo
