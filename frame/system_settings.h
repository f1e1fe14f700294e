// What the settings dialog changes, without the dialog: the system type with the conversion of the
// model, the design code with its superposition rule and earthquake code, the languages of input
// and output texts, and the number and place of the undo copies. The dialog collects the choices
// and calls these; tests call them on a model built in the store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/records.h"

namespace rumo {

// Design codes of the code box (SystemRecord::norm / 100).
constexpr int CODE_EN = 1;
constexpr int CODE_DIN = 2;
constexpr int CODE_SIA = 3;
constexpr int CODE_EN_DE = 11;

struct DesignCodeEntry {
    int code;
    const char* text;   // German, translated when shown
    int superposition;  // SystemRecord::superposition under the code
    int quake_code;     // SystemRecord::quake_code under the code
};
// In the order of the code box.
extern const DesignCodeEntry kDesignCodes[4];
// The entry of a code, nullptr for an unknown one.
const DesignCodeEntry* design_code(int code);

// The type the dialog starts with: the header's, or the space frame when it has none.
int settings_initial_type(const SystemRecord& header);

// ndof, dof_active and the type's further settings (earthquake angle and the dynamic page's
// orthogonal direction for the plane frame, first order for the grillage); sys_type = type.
void settings_set_type(SystemRecord& header, int type);

// Converts the model in the store after its type changed from `old_type` to `new_type`: values the
// new type cannot carry become 0, loads left without any value are deleted, a plane frame's
// members turned over by more than a right angle are turned back by π when it becomes a space
// frame. `header` is the system record already set to the new type.
void settings_convert_model(const SystemRecord& header, int old_type);

// Sets the design code: norm = code × 100, every material key loses its code, superposition and
// earthquake code follow the code (the earthquake settings carried over to the new earthquake
// code). The header is stored as record 1. Nothing happens when the code is unchanged.
void settings_set_code(SystemRecord& header, int code);

// The choices of the dialog when "Übernehmen" is pressed.
struct SettingsChoice {
    int type = SYS_SPACE_FRAME;
    int code = CODE_EN;
};
struct SettingsOutcome {
    bool type_changed = false;  // the model was converted; the view must be rebuilt
    bool code_changed = false;
};
// Applies type and code to `header` and the store (the header is stored as record 1). A position
// without a type takes the chosen one without conversion.
SettingsOutcome settings_apply(SystemRecord& header, const SettingsChoice& choice);
// Whether type and code can still be chosen: not while results exist for a typed position.
bool settings_type_editable(const SystemRecord& header, bool results_exist);

// The languages of the two language boxes, in list order.
struct LanguageEntry {
    const char* display;  // German, translated when shown
    const char* value;    // stored value and language-file word
};
extern const LanguageEntry kLanguages[7];
constexpr const char* LANG_GROUP_INPUT = "Brix Eingabe";
constexpr const char* LANG_GROUP_OUTPUT = "Brix Ausgabe";
// The list index of the language stored for `group` (exact comparison), else `fallback`.
int settings_language_index(std::string_view group, int fallback);
// Whether list entry `index` has texts for `file_key` ("rumo_i", "rumo_o"): German always (the
// source texts), the others when their language file exists.
bool settings_language_available(std::string_view file_key, int index);
// Stores both choices where the translation layer reads them and forgets loaded translations.
void settings_store_languages(int input_index, int output_index);

// The range of the undo count: from the copies the ring holds (at least UNDO_LEVELS_MIN) to
// UNDO_LEVELS_MAX.
int settings_undo_min(int entries);
// Stores count (clamped to the range) and place (1 temporary folder, 0 beside the position) in
// g_undo_max and g_undo_in_temp and writes "setp/undo" at once. When the place changed the move
// hook runs with the old and the new place, after both values are set.
void settings_store_undo(int count, int in_temp, int entries);
// Moves the existing undo copies to the new place; the position files supply it.
void settings_set_undo_move_hook(std::function<void(int old_in_temp, int new_in_temp)> hook);

}  // namespace rumo
