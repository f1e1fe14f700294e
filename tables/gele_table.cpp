// The support and hinge page of rumod.
#include "tables/gele_table.h"

#include <cstddef>

#include "store/chapters.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

// Indexed by flag + 1, so -1 gives "-", 0 gives " " and 1 gives "+".
const char* const kSignStrings[3] = {"-", " ", "+"};

// The push order fixes the column numbers: the type name is column 1, then each degree of freedom
// adds its sign and its value. For i = 2 that is columns 6 and 7, as gele_sign_column and
// gele_value_column compute them, so a column put in between would break both.
TableSetup gele_setup() {
    TableSetup setup;
    setup.chapter = CHAP_GELE;
    setup.limit = MAX_GELE_NR;
    static const char* const kHeadings[GELE_DOFS] = {"Cx\n[kN/m]",     "Cy\n[kN/m]",
                                                     "Cz\n[kN/m]",     "Cmx\n[kNm/rad]",
                                                     "Cmy\n[kNm/rad]", "Cmz\n[kNm/rad]"};
    // Which system types leave a degree of freedom out: a plane frame uy, rx, rz; a grillage ux,
    // uy, rz.
    static const int kHidden[GELE_DOFS] = {
        HIDE_GRILLAGE, HIDE_PLANE | HIDE_GRILLAGE, 0, HIDE_PLANE, 0, HIDE_PLANE | HIDE_GRILLAGE};
    CellStyle sign;
    sign.text_colour = grid_rgb(120, 0, 0);
    sign.bold = true;
    sign.horizontal_alignment = 1;
    setup.columns.push_back(TableColumn("Lager, Gelenk", 50).translate());
    for (int i = 0; i < GELE_DOFS; ++i) {
        // Sign and value carry the same hide mask, so a system type drops the pair together.
        setup.columns.push_back(TableColumn("±", 16).hide_for(kHidden[i]).with_look(sign));
        setup.columns.push_back(TableColumn(kHeadings[i], 70, "%.1lf").hide_for(kHidden[i]));
    }
    setup.dependents = {
        int32_references(CHAP_KNOT, {offsetof(KnotRecord, support)}),
        int32_references(CHAP_STAB, {offsetof(StabRecord, hinge_a), offsetof(StabRecord, hinge_b)}),
        int32_references(CHAP_KOPP, {offsetof(KoppRecord, hinge)})};
    return setup;
}

// Sign columns are the even numbers 2 to 12; column 1 is the type name and the odd columns from 3
// hold the values.
bool is_sign_column(int col) {
    return col >= 2 && col <= gele_sign_column(GELE_DOFS - 1) && col % 2 == 0;
}

// Strips blanks only, not tabs. The result points into the caller's text and must not outlive it.
std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

}  // namespace

int ParseSign(std::string_view text) {
    text = without_leading_blanks(text);
    if (text.empty()) return 0;
    return text.front() == '-' ? -1 : text.front() == '+' ? 1 : 0;
}

const char* sign_text(int flag) {
    // The range test comes before the indexing, since a record may hold any number here.
    return flag >= -1 && flag <= 1 ? kSignStrings[flag + 1] : " ";
}

// Only the shown number is clamped: -25 appears as -1.0, while -0.5 passes unchanged. The stored
// value stays as it is.
std::string spring_text(double value) {
    return cell_number("%.1lf", value < -1.0 ? -1.0 : value);
}

GeleTable::GeleTable() : RecordTablePage(gele_setup()) {}

void GeleTable::show(const GeleRecord& record, int row) {
    for (int i = 0; i < GELE_DOFS; ++i) {
        set_text(row, gele_sign_column(i), sign_text(record.one_sided[i]));
        set_text(row, gele_value_column(i), spring_text(record.spring[i]));
    }
}

void GeleTable::read(int row, GeleRecord& record) {
    for (int i = 0; i < GELE_DOFS; ++i) {
        // The last argument has to be the text show() wrote for this value, built by the same
        // spring_text, because it is what tells an untouched cell from an edited one.
        record.spring[i] =
            read_number(row, gele_value_column(i), record.spring[i], spring_text(record.spring[i]));
        // An unedited sign keeps the stored flag, whatever it held.
        const std::string& sign = text(row, gele_sign_column(i));
        // A stored 7 shows as " "; as long as the cell still says " ", the 7 stays in the record.
        if (sign != sign_text(record.one_sided[i]))
            record.one_sided[i] = static_cast<int16_t>(ParseSign(sign));
    }
}

std::string GeleTable::first_row_default(int col) const {
    return is_sign_column(col) ? " " : "0.0";
}

// A col of -1 checks all six sign cells; a value column matches none and changes nothing.
void GeleTable::check_page_cell(int row, int col) {
    for (int i = 0; i < GELE_DOFS; ++i) {
        const int j = gele_sign_column(i);
        if (col != j && col != -1) continue;
        const std::string shown = text(row, j);  // kept alive for the view below
        const std::string_view kept = without_leading_blanks(shown);
        const bool sign = !kept.empty() && (kept.front() == '-' || kept.front() == '+');
        // "  +" becomes "+", and a text such as "5" becomes the single blank that sign_text gives
        // for 0.
        set_text(row, j, sign ? std::string(kept) : std::string(" "));
    }
}

// The visible entries follow the system type at the time of the call, matching the columns the
// page hides.
SelectorForm GeleTable::selector(int preset, double none_value) {
    const int type = g_tabHeader.sys_type;
    SelectorForm s;
    s.caption = " Auswahl: Lager- oder Gelenke";
    s.list_id = 1243;
    s.format = "%.1lf ";
    s.statics = {SelectorStatic(1244, " Cx", " kN/m", type != SYS_GRILLAGE),
                 SelectorStatic(1245, " Cy", " kN/m", type == SYS_SPACE_FRAME),
                 SelectorStatic(1246, " Cz", " kN/m", true),
                 SelectorStatic(1240, " Cmx", " kNm/rad", type != SYS_PLANE_FRAME),
                 SelectorStatic(1241, " Cmy", " kNm/rad", true),
                 SelectorStatic(1242, " Cmz", " kNm/rad", type == SYS_SPACE_FRAME)};
    s.numbers = selector_numbers(CHAP_GELE, true);
    s.preset = preset;
    // none_value is captured by value because the form calls this after selector() has returned.
    // Number 0 yields six times none_value; a negative number or one without a record yields six
    // zeros.
    s.values = [none_value](int nr) {
        GeleRecord r;
        if (nr < 1 || dbm_get(CHAP_GELE, nr, &r) < 1)
            return std::vector<double>(GELE_DOFS, nr == 0 ? none_value : 0.0);
        return std::vector<double>(r.spring, r.spring + GELE_DOFS);
    };
    return s;
}

}  // namespace rumo::tables
