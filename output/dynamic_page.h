// The logic of the dynamic calculation page and of its three response-spectrum dialogs, without
// any window: the texts the page shows, the preview's zoom scale, the order of its refresh steps,
// the earthquake direction arrows as data, and the spectrum dialogs' fields with their ranges,
// moving period limits and the values Cancel restores. Texts are UTF-8 and translated here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/records.h"

namespace rumo {

// The four earthquake codes of the code combo (index = SystemRecord::quake_code).
extern const char* const DB_CODE_NAMES[4];

// ---- page texts

// The summary lines of the spectrum parameters, tab-separated. A zone or ground class outside
// the code's table shows as "?".
std::vector<std::string> db_summary_lines(const SystemRecord& header);

// The status text from the last digit of the dynamic status; `modes_found` is the number of
// eigenmodes when dynamic results exist, else 0.
std::string db_status_text(const SystemRecord& header, int modes_found);

// The participating mass reached (fraction) with the number of modes used, formatted once.
std::string db_mass_text(double reached, int modes_used);

// One entry of the frequency combo: "mode: frequency".
std::string db_mode_line(int mode, double frequency);

// One line of the check-collective list: the load case's factor (blank below 0.001), number and
// name.
std::string db_case_line(int number, const char* name, double factor);

// ---- preview zoom: the slider's position is log10(zoom) * 1000 over -2000 .. 1000.
constexpr int DB_ZOOM_MIN_POS = -2000;
constexpr int DB_ZOOM_MAX_POS = 1000;
constexpr int DB_ZOOM_STEP = 100;  // page size and tick distance
int db_zoom_position(double zoom);
double db_zoom_of(int position);

// The participating mass field shows percent; the record keeps the fraction.
constexpr double DB_MASS_MIN_PERCENT = 10;
constexpr double DB_MASS_MAX_PERCENT = 100;
double db_mass_fraction(double percent);

// The refresh steps a page update of `mode` runs, in order (mode 0 runs 0, 1, 3, 2).
std::vector<int> db_update_steps(int mode);

// What a plane frame (system type 1) and the vertical share allow.
bool db_orthogonal_available(const SystemRecord& header);
bool db_vertical_available(const SystemRecord& header);

// The spectrum dialog of a code: 202 DIN 4149 and DIN EN 1998-1/NA, 203 SIA 261, 204 EN 1998-1.
int db_spectrum_dialog(int code);

// ---- earthquake direction arrows

// One arrow of an active direction, drawn in the frame scaled by `scale` and turned by `angle`
// about z: turned by `turn` degrees about `axis` (no turn when the axis is all zero), its label
// at (0, 0, -1.2), its head at (0, 0, -1) pointing to the origin.
struct QuakeArrow {
    int direction = 0;  // 0 h, 1 o, 2 v
    double turn = 0;
    std::array<double, 3> axis{};
    std::array<double, 3> colour{};
    const char* label = "";
};
struct QuakeArrows {
    double scale = 1;
    double angle = 0;  // degrees about z
    std::vector<QuakeArrow> arrows;
};
// Two arrows in opposite senses per direction flagged in SystemRecord::quake_dirs.
QuakeArrows db_quake_arrows(const SystemRecord& header, double model_radius);

// ---- the spectrum dialogs

enum SpectrumField {
    SF_IMPORTANCE = 0,  // 1401
    SF_VERTICAL,        // 1402, in percent
    SF_Q_H,             // 1410
    SF_Q_O,             // 1411
    SF_Q_V,             // 1412
    SF_AGR,             // 1420
    SF_S,               // 1421
    SF_BETA,            // 1422
    SF_TB,              // 1423
    SF_TC,              // 1424
    SF_TD,              // 1425
    SF_COUNT
};

struct SpectrumFieldDef {
    int id;  // control id
    int decimals;
    double min, max;  // fixed limits; the periods narrow them further (spectrum_field_range)
    const char* format;
};
extern const SpectrumFieldDef SPECTRUM_FIELDS[SF_COUNT];

// Whether dialog 202, 203 or 204 shows the field.
bool spectrum_field_shown(int dialog, SpectrumField field);

// The value of a field as the dialog shows it (the vertical share in percent) and its store.
double spectrum_field_get(const SystemRecord& header, SpectrumField field);
void spectrum_field_set(SystemRecord& header, SpectrumField field, double shown);

// The range a field accepts now: the periods keep T.B < T.C < T.D at least 0.01 s apart.
struct FieldRange {
    double min, max;
};
FieldRange spectrum_field_range(const SystemRecord& header, SpectrumField field);

// The fields a dialog puts back on Cancel: zone, ground class, importance and behaviour factors
// and, in dialog 204, the six EN parameters. The vertical share is not among them.
struct SpectrumKeep {
    int zone = 0, ground = 0;
    double importance = 0;
    std::array<double, 3> behaviour{};
    std::array<double, 6> en{};
};
SpectrumKeep spectrum_keep(const SystemRecord& header);
void spectrum_restore(SystemRecord& header, const SpectrumKeep& keep, int dialog);

// Texts by dialog and code.
std::string spectrum_caption(int dialog, int code);
std::vector<std::string> spectrum_zone_texts(int dialog);    // empty: not shown
std::vector<std::string> spectrum_ground_texts(int dialog);  // empty: not shown
std::array<std::string, 3> spectrum_ductility_labels(int code);
std::array<const char*, 5> spectrum_headings(int dialog);  // statics 2510 .. 2514, "" none

std::string db_translate(const std::string& text);

}  // namespace rumo
