// The four stress verification writers; see stress_tables.h.
#include "output/stress_tables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/matrix.h"
#include "engine/stress_search.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/stress_picture.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// The words of the point texts.
std::string word(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "dbs_rumo", text);
}

constexpr const char* kStress = "\\ql N/mm\\super 2";
constexpr const char* kForce = "\\ql kN";
constexpr const char* kMoment = "\\ql kNm";
constexpr const char* kBimoment = "\\ql kNm\\super 2";
constexpr const char* kNone = " ";

// The cell format of internal forces: the document's result decimals, read at every call.
std::string force_format() {
    // When the read returns zero or less the record falls back to its default values. The clamp
    // keeps the number a single digit from 0 to 9, so a stored 2 gives "@2" and a stored 12 gives
    // "@9".
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) <= 0) list = ListRecord{};
    return format_c("@%i", std::clamp(list.label_decimals, 0, 9));
}

// Pictures of the two sizes: width, height [cm] and the share of the diagram.
struct PictureSize {
    double width, height, share;
};
constexpr PictureSize kSmall = {4.4, 3.6, 0.2};
constexpr PictureSize kLarge = {10.0, 10.5, 0.5};

// The search's kind is shifted by kStressDiagram to select the diagram type. An empty image
// inserts nothing, and the table goes on with its text cells.
void picture(const PictureSize& size, int object, int type, int kind, double spacing,
             double governing, const double forces[8]) {
    const RtfPicture p = TEQEXT_StressPicture(object, size.width, size.height, size.share, type,
                                              kind + kStressDiagram, spacing, governing, forces);
    if (!p.png.empty()) RTFX_InsertMetafile(p);
}

// The widths are handed over as pointer and count, so the number of list entries fixes the number
// of columns. In this file the first entry is negative, which marks the picture column.
void begin(std::initializer_list<double> widths) {
    RTFX_BeginTable(static_cast<int>(widths.size()), std::data(widths));
}

// The stresses at a point of a partial element; zero when the library gives none there.
PointStresses stresses_at(int object, int type, int element, int edge, double position,
                          const double forces[8]) {
    double k[K_COUNT] = {};
    SectionValues values;
    TqeRecord part;
    // The order of the three calls matters: the section values and the partial element must be
    // loaded before TEQEXT_Stresses reads them, and the short circuit stops at the first failure.
    if (TEQEXT_GetValues(object, values) == 0 ||
        TEQ_PRO_GetResultTqe(object, 0, element, part) < 0 ||
        TEQEXT_Stresses(values, part, type, edge, position, 0, 0, k) != STRESS_OK) {
        // The factors are cleared again here because a failed call may have filled some of them.
        // With eight zero factors point_stresses returns zero for all stresses and sums.
        for (double& v : k) v = 0.0;
    }
    return point_stresses(forces, k);
}

std::string point_text(const char* side, const char* middle, int object, int element, int edge,
                       double position) {
    TqeRecord part;
    if (TEQ_PRO_GetResultTqe(object, 0, element, part) < 0) part = TqeRecord{};
    // Edge 0 takes the word for the middle of the part; a negative or positive edge takes the word
    // for its side. The sign then picks the suffix, -l for negative and -r for positive, after the
    // two point numbers of the part.
    const std::string w = word(edge == 0 ? middle : side);
    const char* format = edge < 0   ? "%s %i-%i-l, {\\f2 x }= %.2lf"
                         : edge > 0 ? "%s %i-%i-r, {\\f2 x }= %.2lf"
                                    : "%s %i-%i, {\\f2 x }= %.2lf";
    return format_c(format, w.c_str(), part.p1, part.p2, position);
}

// The verdict cells: "=", the value (red beyond 1.0) and the comparison with 1.0.
void verdict(std::string_view formula, double value) {
    // The comparison uses the unrounded value and lets exactly 1.0 pass. A value of 1.0004
    // therefore prints as 1.000 but is still red and marked "> 1.0".
    const bool beyond = value > 1.0;
    RTFX_CellText(formula);
    RTFX_CellText("\\b =");
    RTFX_CellDouble(beyond ? "\\b\\cf6 @3" : "\\b @3", value);
    // The two bytes are UTF-8 for U+00A3, the code at which the Symbol encoding has the
    // less-or-equal sign, so the text relies on font 2 being such a font. The formulas use font 2
    // in the same way for their Greek letters and the root sign.
    RTFX_CellText(beyond ? "\\ql\\b\\cf6 > 1.0" : "\\ql\\b {\\f2\xC2\xA3} 1.0");
}

void case_cell(std::string_view case_text) {
    // The braces form an RTF group, so formatting set inside the case text ends there and does not
    // reach the sign behind it.
    RTFX_CellText("\\ql{" + std::string(case_text) + "}  \\b\\f2 \xC3\x9E");
}

// The steel check: formula and value by kind.
struct SteelCheck {
    // Points to string literals, so the struct can be returned and copied without owning the text.
    const char* formula;
    double value;
};
// The value is a magnitude, so the sign of the stress does not matter to the verdict. With fyd =
// 200 and sum_tau = 80, kind 1 gives 80 / 200 * 1.732 = 0.693; with sum_sigma = 150 and sum_tau =
// 50, sigma_v is 173.2 and kind 2 gives 0.866. The design strength divides directly and must not
// be zero.
SteelCheck steel_check(int kind, const PointStresses& s, double fyd) {
    switch (kind) {
        case 1:
            return {"\\b{\\f2S t} / f{\\sub  y,d} * {\\f2\xC3\x96} 3 ",
                    std::abs(s.sum_tau / fyd * std::sqrt(3.0))};
        case 2:
            return {
                "\\b{\\f2\xC3\x96}( {\\f2S s}{\\super 2} + 3 {\\f2S t}{\\super 2} ) / "
                "{f\\sub  y,d} ",
                std::abs(s.sigma_v / fyd)};
        default:
            return {"\\b{\\f2S s} / f{\\sub  y,d} ", std::abs(s.sum_sigma / fyd)};
    }
}

// Unlike the check value, the stress handed to the picture keeps its sign; sigma_v is a root and
// cannot be negative.
double steel_governing(int kind, const PointStresses& s) {
    return kind == 0 ? s.sum_sigma : kind == 1 ? s.sum_tau : s.sigma_v;
}

// Kind 0 of timber refined by the sign of sigma_N: 2 tension, 3 compression.
int refined(int kind, double sigma_n) {
    // Shear passes through unchanged. Kind 0 stays 0 when sigma_N is exactly zero, which is the
    // case of pure bending without an axial term.
    if (kind != 0) return kind;
    return sigma_n > 0.0 ? 2 : sigma_n < 0.0 ? 3 : 0;
}

// " + " before a further term once the text holds more than its opening.
void add_term(std::string& text, const char* term) {
    // The opening "\\b " has 3 characters, while the shortest first term is far longer than 10, so
    // the length tells whether a term is already there. An opening of more than 10 characters
    // would put a plus sign before the first term.
    if (text.size() > 10) text += " + ";
    text += term;
}

// The six timber rows; `names` the labels of group 1 and 2 of rows 2 to 5 (bending and shear
// about Y and Z, or about the principal axes 1 and 2), `row5` the third group of row 5.
struct TimberRows {
    const char* force[4];   // rows 2..5
    const char* stress[4];  // rows 2..5
};
constexpr TimberRows kPartRows = {
    {"\\ql M\\sub Y", "\\ql M\\sub Z", "\\ql V\\sub Y", "\\ql V\\sub Z"},
    {"{\\f2 s}\\sub MY", "{\\f2 s}\\sub MZ", "{\\f2 t}\\sub VY", "{\\f2 t}\\sub VZ"}};
constexpr TimberRows kPrincipalRows = {
    {"\\ql M\\sub 1", "\\ql M\\sub 2", "\\ql V\\sub 1", "\\ql V\\sub 2"},
    {"{\\f2 s}\\sub M1", "{\\f2 s}\\sub M2", "{\\f2 t}\\sub V1", "{\\f2 t}\\sub V2"}};

// Values of the timber value table: forces in group 1, stresses in group 2 (rows 1..6).
struct TimberValues {
    // The order is N, the two bending moments, the two shear forces and the torsion moment. It is
    // the row order of the table and differs from the order of the force arrays, so the writers
    // rearrange the values when they fill this struct.
    double force[6];
    double stress[6];
};

// Prints six rows beside the picture column, with three groups of four cells: force, stress and
// design value. Here `kind` is the refined one, 0 to 3, and it decides which strengths appear in
// the last two rows. The table is left open for the verdict table that follows.
void timber_value_table(const TimberRows& names, const TimberValues& v, int kind,
                        const double strengths[4], double k_cr, bool principal, double gamma_m,
                        double k_mod, int service_class, int duration) {
    const std::string ff = force_format();
    begin({-4.4, 0.7, 0.4, 1.7, 1.0, 0.8, 0.4, 1.4, 1.3, 0.9, 0.4, 1.4, 1.2});
    const char* units[6] = {kForce, kMoment, kMoment, kForce, kForce, kMoment};
    for (int r = 0; r < 6; ++r) {
        // The style is set for the first row and once more for the second; the rows after that set
        // none.
        if (r <= 1) RTFX_RowStyle(r == 0 ? 15 : 13);
        // The first and last rows have fixed labels. Rows 1 to 4 read the names at r - 1, so index
        // 0 of TimberRows belongs to the second printed row.
        const char* force = r == 0   ? "\\ql N\\sub X"
                            : r == 5 ? "\\ql M\\sub X"
                                     : names.force[r - 1];
        const char* stress = r == 0   ? "{\\f2 s}\\sub NX"
                             : r == 5 ? "{\\f2 t}\\sub MX"
                                      : names.stress[r - 1];
        rtf_stress_cells(true, force, ff, units[r], v.force[r]);
        rtf_stress_cells(true, stress, "@2", kStress, v.stress[r]);
        switch (r) {
            case 0:
                rtf_stress_cells(true, "{\\f2 g}\\sub M", "@2", kNone, gamma_m);
                break;
            case 1:
                rtf_stress_cells(true, "N", "@0", kNone, service_class);
                break;
            case 2:
                // The load-duration class counts from 0 and is shown counting from 1, so a stored
                // 2 prints as 3.
                rtf_stress_cells(true, "K", "@0", kNone, duration + 1);
                break;
            case 3:
                rtf_stress_cells(true, "k\\sub mod", "@2", kNone, k_mod);
                break;
            case 4:
                // The fifth row shows the strength that the axial ratio uses: tension for kind 2,
                // compression for kind 3. Shear about the principal axes shows k_cr instead, since
                // its stresses are already divided by it. In the other cases the row is ended
                // after two groups, so that the next label starts in a new row.
                if (kind == 2)
                    rtf_stress_cells(true, "f\\sub  t0,d", "@2", kStress, strengths[0]);
                else if (kind == 3)
                    rtf_stress_cells(true, "f\\sub  c0,d", "@2", kStress, strengths[1]);
                else if (kind == 1 && principal)
                    rtf_stress_cells(true, "k\\sub  cr", "@2", kNone, k_cr);
                else
                    RTFX_EndRow();
                break;
            default:
                // Index 3 is the shear strength and index 2 the bending strength, which the three
                // normal stress kinds 0, 2 and 3 share.
                if (kind == 1)
                    rtf_stress_cells(true, "f\\sub  v,d", "@2", kStress, strengths[3]);
                else
                    rtf_stress_cells(true, "f\\sub  m,d", "@2", kStress, strengths[2]);
        }
    }
}

void verdict_table(std::string_view case_text, std::string_view formula, double value) {
    // Six columns: the picture column, one cell for the case and the four cells written by
    // verdict.
    begin({-4.4, 2.8, 5.8, 0.4, 1.4, 1.2});
    RTFX_RowStyle(14);
    case_cell(case_text);
    verdict(formula, value);
    // Closes the output of the small-picture writers. Their header and value tables are not ended
    // one by one; the next begin follows directly, and this one call comes after the last table.
    RTFX_EndTable();
}

// The header of the small-picture writers: picture, member text and point text.
void small_header(std::string_view member_text, std::string_view point, int object, int type,
                  int kind, double spacing, double governing, const double forces[8]) {
    // The picture goes in first because it belongs to the first column; the two texts then fill
    // the other two.
    begin({-4.4, 7.7, 3.9});
    RTFX_RowStyle(5);
    picture(kSmall, object, type, kind, spacing, governing, forces);
    RTFX_CellText("\\ql " + std::string(member_text));
    RTFX_CellText(point);
}

}  // namespace

PointStresses point_stresses(const double f[8], const double k[8]) {
    PointStresses s;
    // The powers of ten convert kN and kNm to N/mm2 for factors based on centimetres. 1 kN/cm2 is
    // 10 N/mm2, 1 kNm is 100 kNcm, hence 1000, and 1 kNm2 is 10000 kNcm2, hence 100000. N = 100 kN
    // with a factor of 0.02 per cm2 gives 10 * 100 * 0.02 = 20 N/mm2.
    s.sigma_n = 10.0 * f[0] * k[K_N];
    s.sigma_my = 1000.0 * f[4] * k[K_MY];
    s.sigma_mz = 1000.0 * f[5] * k[K_MZ];
    // The force array does not run parallel to the members: index 3 is Mx, 4 and 5 are My and Mz,
    // 6 is Mxs and 7 is Mw.
    s.sigma_mw = 100000.0 * f[7] * k[K_MW];
    s.tau_vy = 10.0 * f[1] * k[K_VY];
    s.tau_vz = 10.0 * f[2] * k[K_VZ];
    s.tau_mx = 1000.0 * f[3] * k[K_MX];
    s.tau_mxs = 1000.0 * f[6] * k[K_MXS];
    // The sums are signed, so parts of opposite sign cancel, as they do at one point of the
    // section. Summing magnitudes would give a larger check value.
    s.sum_sigma = s.sigma_n + s.sigma_my + s.sigma_mz + s.sigma_mw;
    s.sum_tau = s.tau_vy + s.tau_vz + s.tau_mx + s.tau_mxs;
    s.sigma_v = std::sqrt(s.sum_sigma * s.sum_sigma + 3.0 * s.sum_tau * s.sum_tau);
    return s;
}

void rtf_stress_cells(bool present, std::string_view label, std::string_view format,
                      std::string_view unit, double value) {
    if (!present) {
        // The empty cells keep the column count, so a following group still lands in its own
        // columns.
        for (int i = 0; i < 4; ++i) RTFX_CellText("");
        return;
    }
    RTFX_CellText(label);
    RTFX_CellText("=");
    RTFX_CellDouble(format, value);
    RTFX_CellText(unit);
}

// The value table has three groups per row: force, the stress it causes, and a result or design
// value. Where the third group does not apply, the row is ended early. Stresses are computed here
// once and feed the picture, the table and the verdict alike.
void rtf_stress_steel_a(int kind, int object, int type, int element, int edge, double position,
                        double spacing, double fyd, double gamma_m, const double f[8],
                        std::string_view member_text, std::string_view case_text) {
    const PointStresses s = stresses_at(object, type, element, edge, position, f);
    const std::string ff = force_format();
    small_header(member_text, point_text("Blech", "Rand", object, element, edge, position), object,
                 type, kind, spacing, steel_governing(kind, s), f);

    begin({-4.4, 0.7, 0.4, 1.7, 1.0, 0.8, 0.4, 1.4, 1.3, 0.9, 0.4, 1.4, 1.2});
    RTFX_RowStyle(15);
    rtf_stress_cells(true, "\\ql N\\sub X", ff, kForce, f[0]);
    rtf_stress_cells(true, "{\\f2 s}\\sub NX", "@1", kStress, s.sigma_n);
    // The normal stress sum is shown for kinds 0 and 2, the shear sum further down for kinds 1 and
    // 2. The equivalent stress thus appears together with both sums it is made of.
    if (kind != 1)
        rtf_stress_cells(true, "\\f2 S s", "@2", kStress, s.sum_sigma);
    else
        RTFX_EndRow();
    RTFX_RowStyle(13);
    rtf_stress_cells(true, "\\ql M\\sub Y", ff, kMoment, f[4]);
    rtf_stress_cells(true, "{\\f2 s}\\sub MY", "@1", kStress, s.sigma_my);
    if (kind != 0)
        rtf_stress_cells(true, "\\f2 S t", "@2", kStress, s.sum_tau);
    else
        RTFX_EndRow();
    rtf_stress_cells(true, "\\ql M\\sub Z", ff, kMoment, f[5]);
    rtf_stress_cells(true, "{\\f2 s}\\sub MZ", "@1", kStress, s.sigma_mz);
    if (kind == 2)
        rtf_stress_cells(true, "{\\f2 s}\\sub V", "@2", kStress, s.sigma_v);
    else
        RTFX_EndRow();
    // Without a warping moment the row is left out. Its stress is then zero too, so the printed
    // parts still add up to the printed sum. The same holds for the Mxs row below.
    if (f[7] != 0.0) {
        rtf_stress_cells(true, "\\ql M\\sub W", ff, kBimoment, f[7]);
        rtf_stress_cells(true, "{\\f2 s}\\sub MW", "@1", kStress, s.sigma_mw);
        RTFX_EndRow();
    }
    rtf_stress_cells(true, "\\ql V\\sub Y", ff, kForce, f[1]);
    rtf_stress_cells(true, "{\\f2 t}\\sub VY", "@1", kStress, s.tau_vy);
    RTFX_EndRow();
    rtf_stress_cells(true, "\\ql V\\sub Z", ff, kForce, f[2]);
    rtf_stress_cells(true, "{\\f2 t}\\sub VZ", "@1", kStress, s.tau_vz);
    // The safety factor and the strength stand in the rows of V_Z and M_X because these two are
    // printed in all cases, unlike the optional rows.
    rtf_stress_cells(true, "{\\f2 g}\\sub M", "@2", kNone, gamma_m);
    rtf_stress_cells(true, "\\ql M\\sub X", ff, kMoment, f[3]);
    rtf_stress_cells(true, "{\\f2 t}\\sub MX", "@1", kStress, s.tau_mx);
    rtf_stress_cells(true, "f\\sub  y,d", "@2", kStress, fyd);
    if (f[6] != 0.0) {
        rtf_stress_cells(true, "\\ql M\\sub Xs", ff, kMoment, f[6]);
        rtf_stress_cells(true, "{\\f2 t}\\sub MXs", "@1", kStress, s.tau_mxs);
        RTFX_EndRow();
    }

    const SteelCheck check = steel_check(kind, s, fyd);
    verdict_table(case_text, check.formula, check.value);
}

// Holds the same stresses and the same check as the small-picture writer, but with one group per
// row in the narrow strip beside the large picture. The case text stands in the header here, so
// the last table has no case cell.
void rtf_stress_steel_b(int kind, int object, int type, int element, int edge, double position,
                        double spacing, double fyd, double gamma_m, const double f[8],
                        std::string_view member_text, std::string_view case_text) {
    const PointStresses s = stresses_at(object, type, element, edge, position, f);
    const std::string ff = force_format();
    begin({-10.0, 6.0});
    RTFX_RowStyle(5);
    // The large picture gets the magnitude of the spacing, while the small-picture writers pass
    // the value with its sign.
    picture(kLarge, object, type, kind, std::abs(spacing), steel_governing(kind, s), f);
    RTFX_CellText("\\ql " + std::string(case_text));
    RTFX_RowStyle(13);
    RTFX_CellText("\\ql " + std::string(member_text));
    RTFX_CellText(point_text("Blech", "Rand", object, element, edge, position));

    // One picture column and four cells, so a single call of rtf_stress_cells fills exactly one
    // row and no row has to be ended by hand.
    begin({-10.0, 2.4, 0.4, 1.8, 1.4});
    RTFX_RowStyle(15);
    rtf_stress_cells(true, "N\\sub X", ff, kForce, f[0]);
    RTFX_RowStyle(13);
    rtf_stress_cells(true, "M\\sub Y", ff, kMoment, f[4]);
    rtf_stress_cells(true, "M\\sub Z", ff, kMoment, f[5]);
    if (f[7] != 0.0) rtf_stress_cells(true, "M\\sub W", ff, kBimoment, f[7]);
    rtf_stress_cells(true, "V\\sub Y", ff, kForce, f[1]);
    rtf_stress_cells(true, "V\\sub Z", ff, kForce, f[2]);
    rtf_stress_cells(true, "M\\sub X", ff, kMoment, f[3]);
    if (f[6] != 0.0) rtf_stress_cells(true, "M\\sub Xs", ff, kMoment, f[6]);
    // Style 15 opens a new block (forces, stresses, results) and style 13 serves the rows after
    // its first.
    RTFX_RowStyle(15);
    rtf_stress_cells(true, "{\\f2 s}\\sub NX", "@2", kStress, s.sigma_n);
    RTFX_RowStyle(13);
    rtf_stress_cells(true, "{\\f2 s}\\sub MY", "@2", kStress, s.sigma_my);
    rtf_stress_cells(true, "{\\f2 s}\\sub MZ", "@2", kStress, s.sigma_mz);
    if (f[7] != 0.0) rtf_stress_cells(true, "{\\f2 s}\\sub MW", "@2", kStress, s.sigma_mw);
    rtf_stress_cells(true, "{\\f2 t}\\sub VY", "@2", kStress, s.tau_vy);
    rtf_stress_cells(true, "{\\f2 t}\\sub VZ", "@2", kStress, s.tau_vz);
    rtf_stress_cells(true, "{\\f2 t}\\sub MX", "@2", kStress, s.tau_mx);
    if (f[6] != 0.0) rtf_stress_cells(true, "{\\f2 t}\\sub MXs", "@2", kStress, s.tau_mxs);
    RTFX_RowStyle(15);
    // Whichever sum is printed first takes the style 15 set above and then switches to 13. For
    // kind 1 the first branch is skipped and the shear row opens the block; for kind 0 the second
    // one is skipped.
    if (kind != 1) {
        rtf_stress_cells(true, "\\f2S s", "@2", kStress, s.sum_sigma);
        RTFX_RowStyle(13);
    }
    if (kind != 0) {
        rtf_stress_cells(true, "\\f2S t", "@2", kStress, s.sum_tau);
        RTFX_RowStyle(13);
    }
    if (kind == 2) rtf_stress_cells(true, "{\\f2 s}\\sub  V", "@2", kStress, s.sigma_v);
    rtf_stress_cells(true, "{\\f2 g}\\sub M", "@2", kNone, gamma_m);
    rtf_stress_cells(true, "f\\sub  y,d", "@2", kStress, fyd);

    const SteelCheck check = steel_check(kind, s, fyd);
    // Five columns: the picture column and the four cells of verdict.
    begin({-10.0, 3.6, 0.3, 1.2, 0.9});
    RTFX_RowStyle(14);
    verdict(check.formula, check.value);
    RTFX_EndTable();
}

void rtf_stress_timber(int kind, int object, int type, int element, int edge, double position,
                       double spacing, const double strengths[4], double gamma_m, double k_mod,
                       int service_class, int duration, const double f[8],
                       std::string_view member_text, std::string_view case_text) {
    const PointStresses s = stresses_at(object, type, element, edge, position, f);
    // The picture gets the unrefined kind, as its diagram types follow the search; the split into
    // tension and compression below concerns the table and the formula.
    small_header(member_text, point_text("Teil", "Rand", object, element, edge, position), object,
                 type, kind, spacing, kind == 0 ? s.sum_sigma : s.sum_tau, f);
    const int k = refined(kind, s.sigma_n);
    // Moves the forces from their array order into the row order of the table, N, My, Mz, Vy, Vz,
    // Mx, with the stresses in step.
    const TimberValues values = {{f[0], f[4], f[5], f[1], f[2], f[3]},
                                 {s.sigma_n, s.sigma_my, s.sigma_mz, s.tau_vy, s.tau_vz, s.tau_mx}};
    timber_value_table(kPartRows, values, k, strengths, 0.0, false, gamma_m, k_mod, service_class,
                       duration);

    std::string formula = "\\b ";
    double value = 0.0;
    if (k == 1) {
        // A shear stress of up to 0.001 N/mm2 counts as zero, so its term drops out of both the
        // value and the formula text and the two stay in step.
        const auto ratio = [&](double tau) {
            return std::abs(tau) <= 0.001 ? 0.0 : tau / strengths[3];
        };
        const double t_mx = ratio(s.tau_mx), t_vy = ratio(s.tau_vy), t_vz = ratio(s.tau_vz);
        // The ratios are added with their signs before the magnitude is taken. With a strength of
        // 2.0, stresses of 0.8 and -0.3 give 0.4 - 0.15 = 0.25.
        value = std::abs(t_mx + t_vy + t_vz);
        if (t_mx != 0.0) formula += "{\\f2 t}{\\sub MX} / f{\\sub v,d}";
        if (t_vy != 0.0) add_term(formula, "{\\f2 t}{\\sub VY} / f{\\sub v,d}");
        if (t_vz != 0.0) add_term(formula, "{\\f2 t}{\\sub VZ} / f{\\sub v,d}");
    } else {
        // The ratio keeps the sign of sigma_N, negative for compression, so both strengths have to
        // be passed as positive numbers. The code below reads the sign of rn to choose the
        // interaction.
        const double rn = s.sigma_n > 0.0   ? s.sigma_n / strengths[0]
                          : s.sigma_n < 0.0 ? s.sigma_n / strengths[1]
                                            : 0.0;
        const double b = s.sigma_my / strengths[2] + s.sigma_mz / strengths[2];
        // Tension adds linearly to the signed bending ratio. For compression the squared axial
        // ratio is taken off the bending ratio, and the result counts when it lies below rn
        // itself: rn = -0.5 and b = -0.4 give -0.65, so the value is 0.65; with b = -0.1 the
        // result is -0.35 and the value stays at 0.5.
        if (rn >= 0.0)
            value = std::abs(rn + b);
        else
            value = b - rn * rn < rn ? std::abs(b - rn * rn) : std::abs(rn);
        if (rn > 0.0)
            formula = "\\b  {\\f2 s}{\\sub N} / f{\\sub t0,d}";
        else if (rn < 0.0)
            formula = s.sigma_my != 0.0 || s.sigma_mz != 0.0
                          ? "\\b ({\\f2 s}{\\sub N} / f{\\sub c0,d})\xC2\xB2"
                          : "\\b  {\\f2 s}{\\sub N} / f{\\sub c0,d}";
        if (s.sigma_my != 0.0) add_term(formula, "{\\f2 s}{\\sub MY} / f{\\sub m,d}");
        if (s.sigma_mz != 0.0) add_term(formula, "{\\f2 s}{\\sub MZ} / f{\\sub m,d}");
    }
    verdict_table(case_text, formula, value);
}

void rtf_stress_timber_principal(int kind, int object, int type, double angle, double spacing,
                                 const double design[6], double gamma_m, double k_mod,
                                 int service_class, int duration, const double f[8],
                                 std::string_view member_text, std::string_view case_text) {
    // A copy, because the picture below still needs the forces about the original axes. The six
    // entries form two vectors in x, y, z order, N, Vy, Vz and Mx, My, Mz, which is why one
    // rotation serves both. Below 1e-6 rad the rotation is skipped.
    double p[6] = {f[0], f[1], f[2], f[3], f[4], f[5]};
    if (std::abs(angle) > 1e-6) {
        double rot[9];
        mat_rotation(angle, 0.0, 0.0, rot);
        mat_transform_vec3(p, rot, 6, 1);
    }
    SectionValues v;
    if (TEQEXT_GetValues(object, v) == 0) v = SectionValues{};
    const TimberRectangle r = timber_rectangle(v.v[SV_AREA], v.v[SV_I1], v.v[SV_I2]);
    const double k_cr = design[4], k_m = design[5];
    // No powers of ten appear here, so the areas and moduli of `r` must already be scaled to turn
    // kN and kNm into N/mm2. The axial stress alone keeps its sign, which refined needs; the
    // others are magnitudes.
    const double sigma_n = p[0] / r.an;
    const double sigma_m1 = std::abs(p[4]) / r.w1, sigma_m2 = std::abs(p[5]) / r.w2;
    // k_cr reduces the section that carries shear, so dividing by it raises the stress: a k_cr of
    // 0.5 doubles it. It must not be zero.
    const double tau_v1 = std::abs(p[1]) / r.av / k_cr, tau_v2 = std::abs(p[2]) / r.av / k_cr;
    const double tau_mx = std::abs(p[3]) / r.wt / k_cr;
    const double governing =
        kind == 0 ? std::abs(sigma_n) + sigma_m1 + sigma_m2 : tau_v1 + tau_v2 + tau_mx;
    // atan(1) is a quarter of pi, so the expression turns radians into degrees: 0.5236 becomes
    // 30.000.
    small_header(member_text,
                 format_c("\\ql phi{\\sub y-1} = %.3lf\xC2\xB0", angle * 45.0 / std::atan(1.0)),
                 object, type, kind, spacing, governing, f);
    const int k = refined(kind, sigma_n);
    // The force column shows the rotated forces with their signs, the stress column the magnitudes
    // used in the check.
    const TimberValues values = {{p[0], p[4], p[5], p[1], p[2], p[3]},
                                 {sigma_n, sigma_m1, sigma_m2, tau_v1, tau_v2, tau_mx}};
    timber_value_table(kPrincipalRows, values, k, design, k_cr, true, gamma_m, k_mod, service_class,
                       duration);

    std::string formula = "\\b ";
    double value = 0.0;
    if (k == 1) {
        const double t = tau_mx / design[3], t1 = tau_v1 / design[3], t2 = tau_v2 / design[3];
        // Squaring makes a ratio below 1 smaller, so a single shear force can outweigh the
        // combination. With t1 = 0.8, t2 = 0.1 and t = 0.1 the combination is 0.64 + 0.1 + 0.01 =
        // 0.75, and V1 alone governs with 0.8. The texts must stay in the order of the candidates.
        const double candidates[4] = {t1 * t1 + t + t2 * t2, t1, t2, t};
        static const char* const texts[4] = {
            "{\\f2 t}{\\sub MX} / f{\\sub v,d} + ({\\f2 t}{\\sub V1} / f{\\sub v,d})\xC2\xB2 + "
            "({\\f2 t}{\\sub V2} / f{\\sub v,d})\xC2\xB2 ",
            "{\\f2 t}{\\sub V1} / f{\\sub v,d} ", "{\\f2 t}{\\sub V2} / f{\\sub v,d} ",
            "{\\f2 t}{\\sub MX} / f{\\sub v,d} "};
        // The strict comparison keeps the earlier candidate on a tie, so the combined formula is
        // printed when no single ratio exceeds it.
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (candidates[i] > candidates[best]) best = i;
        value = candidates[best];
        formula += texts[best];
    } else {
        const double rn = sigma_n > 0.0   ? sigma_n / design[0]
                          : sigma_n < 0.0 ? sigma_n / design[1]
                                          : 0.0;
        const double r1 = sigma_m1 / design[2], r2 = sigma_m2 / design[2];
        // k_m reduces one bending ratio at a time and the worse combination counts. With r1 = 0.6,
        // r2 = 0.4 and k_m = 0.7 these are 0.88 and 0.82, so bending is 0.88.
        const double bending = std::max(k_m * r2 + r1, k_m * r1 + r2);
        std::string n_term, m_term;
        bool with_bending = true;
        if (rn > 0.0) {
            n_term = "{\\f2 s}{\\sub N} / f{\\sub t0,d}";
            value = rn;
        } else if (rn < 0.0) {
            // Compression alone governs when the squared interaction gives no more: rn = -0.8 with
            // bending 0.1 gives 0.74, so 0.8 stands; with bending 0.3 the sum 0.94 takes over. The
            // second condition covers missing bending at ratios beyond 1, where the square is the
            // larger number.
            if (rn * rn + bending <= -rn || bending <= 0.0) {
                n_term = "{\\f2 s}{\\sub N} / f{\\sub c0,d}";
                value = -rn;
                with_bending = false;
            } else {
                n_term = "({\\f2 s}{\\sub N} / f{\\sub c0,d})\xC2\xB2";
                value = rn * rn;
            }
        }
        if (with_bending && (r1 != 0.0 || r2 != 0.0)) {
            value += bending;
            // The text mirrors the combination chosen above. A zero ratio drops its term, and a
            // k_m of 1 is not printed. Otherwise a k_m below 1 stands at the smaller ratio, since
            // reducing the smaller one leaves the larger sum.
            if (r2 == 0.0)
                m_term = "{\\f2 s}{\\sub M1} / f{\\sub m,d}";
            else if (r1 == 0.0)
                m_term = "{\\f2 s}{\\sub M2} / f{\\sub m,d}";
            else if (k_m == 1.0)
                m_term = "{\\f2 s}{\\sub M1} / f{\\sub m,d} + {\\f2 s}{\\sub M2} / f{\\sub m,d}";
            else if (r1 < r2)
                m_term = format_c(
                    "%.2lf {\\f2 s}{\\sub M1} / f{\\sub m,d} + {\\f2 s}{\\sub M2} / f{\\sub m,d}",
                    k_m);
            else
                m_term = format_c(
                    "{\\f2 s}{\\sub M1} / f{\\sub m,d} + %.2lf {\\f2 s}{\\sub M2} / f{\\sub m,d}",
                    k_m);
        }
        formula += n_term;
        // The plus sign is set when both parts exist; pure bending and pure axial stress print
        // their single term.
        if (!n_term.empty() && !m_term.empty()) formula += " + ";
        formula += m_term;
    }
    verdict_table(case_text, formula, value);
}

}  // namespace rumo
