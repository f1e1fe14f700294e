// The logic of the dynamic calculation page and its spectrum dialogs.
#include "output/dynamic_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "output/linear_page.h"
#include "platform/text/c_format.h"

namespace rumo {

// Supplies the dynamic calculation page and its spectrum dialogs with texts, ranges and drawing
// data, without touching a window. The page functions read a SystemRecord and return strings,
// flags or arrow data. The spectrum functions form an edit cycle: spectrum_keep takes a copy,
// spectrum_field_get and spectrum_field_set move values between record and dialog,
// spectrum_field_range limits them by the neighbouring periods, and spectrum_restore puts the copy
// back. The earthquake code selects the dialog number, and that number selects captions, lists and
// visible fields.
const char* const DB_CODE_NAMES[4] = {"DIN 4149:2005", "SIA 261:2003", "EN 1998-1:2004",
                                      "DIN EN 1998-1/NA:2011"};

namespace {

// The position in these tables is the value held in quake_zone or ground_class, and both the
// summary and the dialog lists use them. Reordering an entry would change the meaning of stored
// records.
const std::vector<std::string> kDinZones = {"1", "2", "3"};
const std::vector<std::string> kDinGrounds = {"A-R", "B-R", "C-R", "B-T", "C-T", "C-S"};
const std::vector<std::string> kSiaZones = {"1", "2", "3a", "3b"};
const std::vector<std::string> kSiaGrounds = {"A", "B", "C", "D", "E"};

// A text of a table by an index read from the model, "?" when the index is outside.
const std::string& table_text(const std::vector<std::string>& table, int index) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string unknown = "?";
    return index >= 0 && index < static_cast<int>(table.size())
               ? table[static_cast<std::size_t>(index)]
               : unknown;
}

// Halves go away from zero: 0.125 with 2 decimals becomes 12.5, then 13, then 0.13.
double round_to(double value, int decimals) {
    const double p = std::pow(10.0, decimals);
    return std::round(value * p) / p;
}

}  // namespace

std::string db_translate(const std::string& text) {
    return lb_translate(text);
}

std::vector<std::string> db_summary_lines(const SystemRecord& h) {
    std::vector<std::string> lines;
    // Code 2 has no zone or ground class, so its spectrum parameters are listed directly.
    if (h.quake_code == 2) {
        const char* const names[] = {"a.gR=", "S=", "T.B=", "T.C=", "T.D="};
        // Index 2 of spectrum_en is the SF_BETA value, which the summary leaves out; names and
        // index must stay in step.
        const int index[] = {0, 1, 3, 4, 5};
        for (int k = 0; k < 5; ++k)
            lines.push_back(format_c("%s\t%.2lf", names[k], h.spectrum_en[index[k]]));
    } else {
        // Codes 0 and 3 share the DIN tables.
        const bool sia = h.quake_code == 1;
        lines.push_back(db_translate("Zone") + "\t" +
                        table_text(sia ? kSiaZones : kDinZones, h.quake_zone));
        lines.push_back(db_translate("Baugr.") + "\t" +
                        table_text(sia ? kSiaGrounds : kDinGrounds, h.ground_class));
    }
    lines.push_back(format_c("q.h=\t%.2lf", h.behaviour[0]));
    lines.push_back(format_c("q.o=\t%.2lf", h.behaviour[1]));
    lines.push_back(format_c("q.v=\t%.2lf", h.behaviour[2]));
    lines.push_back(format_c("gam.I=\t%.2lf", h.importance));
    lines.push_back(format_c("vertikal %.0lf%%", 100 * h.vertical_share));
    return lines;
}

std::string db_status_text(const SystemRecord& h, int modes_found) {
    // The sign is dropped and the decimal digits are unpacked: a status of -1232 gives k = 2,
    // degree of freedom 3 and node 12.
    const int status = std::abs(h.dyn_status);
    const int k = status % 10;
    switch (k) {
        case 0:
            return format_c(" %i %s %i %s", modes_found, db_translate("von").c_str(), h.nfreq,
                            db_translate("Eigenfrequenzen ermittelt").c_str());
        case 1:
        case 2: {
            const int dof = status / 10 % 10;
            // The digit can be 0 or 7 to 9, which would index outside the six texts.
            const char* dof_text = dof >= 1 && dof <= 6 ? LB_DOF_TEXTS[dof - 1] : "?";
            return format_c(" (%i) %s: %s=oo, %s %i", k, db_translate("instabil").c_str(), dof_text,
                            db_translate("Knoten").c_str(), status / 100);
        }
        case 3:
            return format_c(" (%i) %s", k, db_translate("keine bewegliche Masse").c_str());
        case 4:
            return format_c(" (%i) %s", k, db_translate("Fehler in Iteration").c_str());
        default:
            return format_c(" (%i) ?", k);
    }
}

std::string db_mass_text(double reached, int modes_used) {
    // Formatted once: a translated word with a '%' in it stays text.
    return format_c(" => %s %.1lf %% %s %i EF", db_translate("vorh.").c_str(), 100 * reached,
                    db_translate("mit").c_str(), modes_used);
}

std::string db_mode_line(int mode, double frequency) {
    return format_c("%i: %.4lf", mode, frequency);
}

std::string db_case_line(int number, const char* name, double factor) {
    // The leading tab keeps number and name in their columns when the factor is left blank.
    if (std::fabs(factor) < 0.001) return format_c("\t%i\t%s", number, name);
    return format_c("%6.3f x\t%i\t%s", factor, number, name);
}

int db_zoom_position(double zoom) {
    // Written as a negation so that NaN is caught along with zero and negative zooms; position 0
    // stands for zoom 1.
    if (!(zoom > 0)) return 0;
    // Zoom 10 gives 1000 and zoom 0.01 gives -2000, the two ends of the slider; zoom 20 would give
    // 1301 and is clamped to 1000.
    const long pos = std::lround(std::log10(zoom) * 1000);
    return static_cast<int>(std::clamp<long>(pos, DB_ZOOM_MIN_POS, DB_ZOOM_MAX_POS));
}

double db_zoom_of(int position) {
    // Inverse of db_zoom_position within the slider's range: position -1000 gives 0.1.
    return std::pow(10.0, std::clamp(position, DB_ZOOM_MIN_POS, DB_ZOOM_MAX_POS) / 1000.0);
}

double db_mass_fraction(double percent) {
    return percent / 100;
}

std::vector<int> db_update_steps(int mode) {
    // Mode 0 is the full refresh, in which step 3 runs before step 2; another mode is itself the
    // single step to run.
    if (mode == 0) return {0, 1, 3, 2};
    return {mode};
}

bool db_orthogonal_available(const SystemRecord& h) {
    return h.sys_type != SYS_PLANE_FRAME;
}

bool db_vertical_available(const SystemRecord& h) {
    return h.vertical_share > 0;
}

int db_spectrum_dialog(int code) {
    if (code == 0 || code == 3) return 202;
    return code == 1 ? 203 : 204;
}

QuakeArrows db_quake_arrows(const SystemRecord& h, double model_radius) {
    struct Turn {
        double angle;
        std::array<double, 3> axis;
    };
    // Entries k and k + 3 belong to the same direction and turn opposite ways, which gives the
    // pair of arrows. The last entry needs no turn, hence its zero axis.
    static constexpr Turn kTurns[6] = {{-90, {0, 1, 0}}, {90, {1, 0, 0}},  {180, {1, 0, 0}},
                                       {90, {0, 1, 0}},  {-90, {1, 0, 0}}, {0, {0, 0, 0}}};
    static constexpr std::array<double, 3> kColours[3] = {
        {0, 0, 0.78}, {0, 0.59, 0.78}, {0.59, 0, 0.78}};
    static const char* const kLabels[3] = {"ah", "ao", "av"};
    QuakeArrows out;
    out.scale = model_radius / 10;
    out.angle = h.quake_angle;
    for (int k = 0; k < 6; ++k) {
        const int d = k % 3;
        // Bit d of quake_dirs switches direction d: a value of 5 (bits 0 and 2) passes k = 0, 2, 3
        // and 5, so four arrows result.
        if (!(h.quake_dirs & (1 << d))) continue;
        out.arrows.push_back({d, kTurns[k].angle, kTurns[k].axis, kColours[d], kLabels[d]});
    }
    return out;
}

// ---- spectrum dialogs

const SpectrumFieldDef SPECTRUM_FIELDS[SF_COUNT] = {
    {1401, 2, 0.1, 10, "%.2lf"}, {1402, 0, 0, 100, "%.0lf"},  {1410, 2, 0.1, 10, "%.2lf"},
    {1411, 2, 0.1, 10, "%.2lf"}, {1412, 2, 0.1, 10, "%.2lf"}, {1420, 2, 0.1, 5, "%.2lf"},
    {1421, 2, 0.5, 5, "%.2lf"},  {1422, 2, 0, 1, "%.2lf"},    {1423, 2, 0.01, 5, "%.2lf"},
    {1424, 2, 0.01, 5, "%.2lf"}, {1425, 2, 0.01, 5, "%.2lf"},
};

bool spectrum_field_shown(int dialog, SpectrumField field) {
    // Relies on the enum order: the fields up to SF_Q_V are common to the three dialogs, the later
    // ones belong to 204.
    return field <= SF_Q_V || dialog == 204;
}

double spectrum_field_get(const SystemRecord& h, SpectrumField field) {
    switch (field) {
        case SF_IMPORTANCE:
            return h.importance;
        case SF_VERTICAL:
            return 100 * h.vertical_share;
        case SF_Q_H:
        case SF_Q_O:
        case SF_Q_V:
            // The enum order of the three factors must match the order in behaviour.
            return h.behaviour[field - SF_Q_H];
        default:
            // The fields from SF_AGR on map one to one onto spectrum_en, so SF_TB reads index 3,
            // SF_TC index 4 and SF_TD index 5.
            return h.spectrum_en[field - SF_AGR];
    }
}

// Mirrors spectrum_field_get, so a shown 50 percent is stored as 0.5. The value is stored
// unchecked; the range has to be applied before the call.
void spectrum_field_set(SystemRecord& h, SpectrumField field, double shown) {
    switch (field) {
        case SF_IMPORTANCE:
            h.importance = shown;
            return;
        case SF_VERTICAL:
            h.vertical_share = shown / 100;
            return;
        case SF_Q_H:
        case SF_Q_O:
        case SF_Q_V:
            h.behaviour[field - SF_Q_H] = shown;
            return;
        default:
            h.spectrum_en[field - SF_AGR] = shown;
    }
}

// The limits follow the record's current periods, so they must be fetched again after a period
// changes. With T.B = 0.1 and T.D = 2, T.C may run from 0.11 to 1.99.
FieldRange spectrum_field_range(const SystemRecord& h, SpectrumField field) {
    const SpectrumFieldDef& def = SPECTRUM_FIELDS[field];
    FieldRange r{def.min, def.max};
    constexpr double gap = 0.01;
    // Limits rounded to the field's decimals, so that a gap of exactly 0.01 is accepted.
    if (field == SF_TB) r.max = round_to(h.spectrum_en[4] - gap, def.decimals);
    if (field == SF_TC) {
        r.min = round_to(h.spectrum_en[3] + gap, def.decimals);
        r.max = round_to(h.spectrum_en[5] - gap, def.decimals);
    }
    if (field == SF_TD) r.min = round_to(h.spectrum_en[4] + gap, def.decimals);
    return r;
}

// Must be taken before the dialog writes its first change, since spectrum_restore can return only
// to this state.
SpectrumKeep spectrum_keep(const SystemRecord& h) {
    SpectrumKeep k;
    k.zone = h.quake_zone;
    k.ground = h.ground_class;
    k.importance = h.importance;
    std::copy(std::begin(h.behaviour), std::end(h.behaviour), k.behaviour.begin());
    std::copy(std::begin(h.spectrum_en), std::end(h.spectrum_en), k.en.begin());
    return k;
}

void spectrum_restore(SystemRecord& h, const SpectrumKeep& k, int dialog) {
    h.quake_zone = k.zone;
    h.ground_class = k.ground;
    h.importance = k.importance;
    std::copy(k.behaviour.begin(), k.behaviour.end(), std::begin(h.behaviour));
    // The other dialogs do not show these parameters, so the record's present values stay.
    if (dialog == 204) std::copy(k.en.begin(), k.en.end(), std::begin(h.spectrum_en));
}

std::string spectrum_caption(int dialog, int code) {
    // Dialog 202 serves two codes, so the code is needed to tell them apart.
    if (dialog == 202) return code == 3 ? " DIN EN 1998-1/NA:2011-01" : " DIN 4149:2005-04";
    return dialog == 203 ? " SIA 261" : " EN 1998";
}

std::vector<std::string> spectrum_zone_texts(int dialog) {
    if (dialog == 202) return kDinZones;
    if (dialog == 203) return kSiaZones;
    return {};
}

std::vector<std::string> spectrum_ground_texts(int dialog) {
    if (dialog == 202) return kDinGrounds;
    if (dialog == 203) return kSiaGrounds;
    return {};
}

std::array<std::string, 3> spectrum_ductility_labels(int code) {
    // Only the labels differ for code 3; the three places stay the same.
    if (code == 3) return {"DCL", "DCM", "DCH"};
    return {"1", "2", "3"};
}

// The five places are fixed: an empty string holds the place of the ground heading that dialog 204
// lacks.
std::array<const char*, 5> spectrum_headings(int dialog) {
    if (dialog == 202)
        return {"Erdbebenzone", "Baugrund - Untergrundklasse", "Verhaltensbeiwert",
                "Bedeutungsbeiwert", "Vertikalbeschleunigung"};
    if (dialog == 203)
        return {"Erdbebenzone", "Baugrundklasse", "Verhaltensbeiwert", "(BWK) Bedeutungsfaktor",
                "Vertikalbeschl."};
    return {"Parameter", "", "Verhaltensbeiwert", "Bedeutungsbeiwert", "Vertikalbeschl."};
}

}  // namespace rumo
