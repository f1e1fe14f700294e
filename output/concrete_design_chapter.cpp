// The reinforced-concrete design chapter: driver, lazy header with legend, the row function over
// the engine's bending and shear design, and the error list.
#include "output/concrete_design_chapter.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/combinations.h"
#include "engine/concrete_design.h"
#include "engine/member_results.h"
#include "engine/result_iter.h"
#include "engine/result_rows.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/messages.h"

namespace rumo {

uint32_t g_rc_errors = 0;

namespace {

std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

// The five quantities in their column order: bending below and above, stirrups for Vm, Vn, Mx.
struct Quantity {
    const char* head;
    const char* unit;
    const char* meaning;
};
constexpr Quantity kQuantities[5] = {
    {"A\\sub S,u", "\\fs16 [cm²]", "\\ql Summe der unteren Bewehrung"},
    {"A\\sub S,o", "\\fs16 [cm²]", "\\ql Summe der oberen Bewehrung"},
    {"a\\sub S,Vm", "\\fs16 [cm²/m]",
     "\\ql erf.a{\\sub\\fs18 SW} {\\b\\ul aller} Bügelschenkel infolge Vm"},
    {"a\\sub S,Vn", "\\fs16 [cm²/m]",
     "\\ql erf.a{\\sub\\fs18 SW} {\\b\\ul aller} Bügelschenkel infolge Vn"},
    {"a\\sub S,Mx", "\\fs16 [cm²/m]",
     "\\ql erf.a{\\sub\\fs18 SW} {\\b\\ul eines} Bügelschenkels, erf.a{\\sub\\fs18 SL} bezogen "
     "auf den Umfang infolge Mx"},
};

// Column widths [cm]. The data rows have the same 15 columns in every system type.
constexpr double kHeadWidths1[] = {1.3, 1.4, 1.1, 1.2, 2.2, 2.2, 2.2, 2.2, 2.2};
constexpr double kHeadWidths2[] = {1.3, 1.4, 1.1, 1.2, 1.0, 1.2, 1.0,
                                   1.2, 1.0, 1.2, 1.0, 1.2, 1.0, 1.2};
constexpr double kObjectWidths[] = {1.3, 3.7, 4.4};
constexpr double kDataWidths[] = {1.3, 1.4, 1.1, 0.3, 0.9, 1.0, 1.2, 1.0,
                                  1.2, 1.0, 1.2, 1.0, 1.2, 1.0, 1.2};
static_assert(std::size(kDataWidths) == 15);

template <size_t N>
void begin_table(const double (&widths)[N]) {
    RTFX_BeginTable(static_cast<int>(N), widths);
}

// Marks a design code (0 or negative) as met.
void note_code(int code) {
    const int bit = -code;
    if (bit >= 0 && bit < 32) g_rc_errors |= 1u << bit;
}

// A value cell: the value, or the code in brackets in colour 6.
void value_cell(double value, int code) {
    if (code == 0)
        RTFX_CellDouble("@2", value);
    else
        RTFX_CellInt("\\cf6 [@0]", -code);
}

// One row's results: the two bending and three shear values, each with its case, and the codes.
struct RcResults {
    double as[2] = {0, 0};
    int as_case[2] = {0, 0};
    int bending = 0;
    double asw[3] = {0, 0, 0};
    int asw_case[3] = {0, 0, 0};
    int shear = 0;
};

void result_cells(const RcResults& r) {
    for (int k = 0; k < 2; ++k) {
        RTFX_CellInt("@0", r.as_case[k]);
        value_cell(r.as[k], r.bending);
    }
    for (int k = 0; k < 3; ++k) {
        RTFX_CellInt("@0", r.asw_case[k]);
        value_cell(r.asw[k], r.shear);
    }
}

// An over-reinforced unsymmetric design is tried once more with Aso = Asu; the caller's section
// record keeps its switches.
template <class Design>
int design_bending(QuerRecord quer, const Design& design) {
    const int code = design(quer);
    if (code != -3 || (quer.btyp & BTYP_SYMMETRIC) != 0) return code;
    quer.btyp |= BTYP_SYMMETRIC;
    return design(quer);
}

// The design of one case's forces.
RcResults design_case(int member, double x, int section, const QuerRecord& quer,
                      const MateRecord& mate, const double* forces, int case_number) {
    RcResults r;
    r.bending = design_bending(quer, [&](const QuerRecord& q) {
        return rc_design_bending(member, x, section, q, mate, forces, r.as);
    });
    r.shear = rc_design_shear(member, x, section, quer, mate, forces, r.asw);
    note_code(r.bending);
    note_code(r.shear);
    std::fill(std::begin(r.as_case), std::end(r.as_case), case_number);
    std::fill(std::begin(r.asw_case), std::end(r.asw_case), case_number);
    return r;
}

// The design under the prepared combination: bending over the partial elements, stirrups for the
// greatest and the smallest shear force and torsion of each active component, the largest of each
// quantity with its combination. The first failing shear design ends the search.
RcResults design_combination(int member, double x, int section, const QuerRecord& quer,
                             const MateRecord& mate, int rows, const int* cases,
                             const double* values) {
    RcResults r;
    const auto* forces = reinterpret_cast<const double(*)[6]>(values);
    r.bending = design_bending(quer, [&](const QuerRecord& q) {
        return rc_design_bending_parts(member, x, section, q, mate, rows, cases, forces, r.as,
                                       r.as_case);
    });
    note_code(r.bending);
    for (int j = 2; j <= 7; ++j) {
        if (!g_output_header.dof_active[j / 2]) continue;
        double governing[6] = {};
        const int c = combi_extreme(rows, 6, j, cases, values, governing, 0.1, nullptr);
        double asw[3] = {0, 0, 0};
        r.shear = rc_design_shear(member, x, section, quer, mate, governing, asw);
        note_code(r.shear);
        if (r.shear != 0) break;
        for (int k = 0; k < 3; ++k) {
            if (asw[k] < r.asw[k]) continue;
            r.asw[k] = asw[k];
            r.asw_case[k] = c;
        }
    }
    return r;
}

}  // namespace

char rc_type_letter(int section_type) {
    switch (section_type) {
        case IQT_RECTANGLE:
            return 'R';
        case IQT_CIRCLE:
            return 'K';
        case IQT_DOUBLE_T:
            return 'H';
        case IQT_T_BEAM:
            return 'T';
        default:
            return section_type >= 100 && section_type <= 199 ? 'B' : 'D';
    }
}

void rtf_rc_legend() {
    const double types[] = {1.0, 3.5, 5.0, 5.0};
    begin_table(types);
    RTFX_RowStyle(1);
    RTFX_CellText("\\qc T");
    RTFX_CellText(tr("\\ql Querschnitsstyp"));
    RTFX_CellText(tr("\\qc Biegebemessung"));
    RTFX_CellText(tr("\\qc Schubbemessung"));
    RTFX_RowStyle(3);
    const std::string web_only = tr("\\qc nur für den Steg: Vm, Vn, Mx");
    const struct {
        const char* letter;
        const char* type;
        const char* bending;
        std::string shear;
    } rows[] = {
        {"\\qc\\b R", "\\ql Rechteck", "\\qc Nx, Mm, Mn(optional)", "\\qc Vn, Vm, Mx"},
        {"\\qc\\b K", "\\ql Kreis", "\\qc Nx, Mm, Mn", tr("\\qc keine")},
        {"\\qc\\b H", "\\ql Doppel T", "\\qc Nx, Mm, Mn(optional)", web_only},
        {"\\qc\\b T", "\\ql Plattenbalken", "\\qc Nx, Mm, Mn(optional)", web_only},
    };
    for (const auto& row : rows) {
        RTFX_CellText(row.letter);
        RTFX_CellText(tr(row.type));
        RTFX_CellText(row.bending);
        RTFX_CellText(row.shear);
    }

    const double notes[] = {1.0, 13.5};
    begin_table(notes);
    RTFX_RowStyle(3);
    RTFX_CellText(" ");
    RTFX_CellText(
        tr("\\ql Die Stabschnittgrößen ( Vy, Vz, My, Mz ) wurden für die Bemessung in  "
           "querschnitts- bezogene Schnittgrößen ( Vm, Vn, Mn, Mm ) transformiert (siehe "
           "Querschnittswerte)"));
    for (const Quantity& q : kQuantities) {
        RTFX_CellText(std::string("\\qc\\b ") + q.head);
        RTFX_CellText(tr(q.meaning));
    }
    RTFX_EndTable();
}

void rtf_rc_header(int member, int /*component*/) {
    if (g_rtf_last_object == 0) {
        const std::string code_name = matkind_text(g_output_header.norm + 3, 3);
        const std::string status =
            LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", "Stahlbetonbemessung") + " (" +
            code_name + ")";
        status_out(STATUS_TEXT_CANCELABLE, 0, 0, status.c_str());
        RTFX_Paragraph(g_rtf_heading_level,
                       tr("Stahlbetonbemessung") + " (" + rtf_escape(code_name) + ")");
        rtf_group_note(0);
        rtf_rc_legend();
        RTFX_Paragraph(0, " ");

        begin_table(kHeadWidths1);
        RTFX_RowStyle(1);
        RTFX_CellText(tr("Stab"));
        RTFX_CellText(tr("Stelle"));
        RTFX_CellText(tr("\\qc Quer-"));
        RTFX_CellText(tr("\\qc Mate-"));
        for (const Quantity& q : kQuantities) RTFX_CellText(q.head);

        begin_table(kHeadWidths2);
        RTFX_RowStyle(1);
        RTFX_CellText(" ");
        RTFX_CellText("[m]");
        RTFX_CellText(tr("\\qc schn."));
        RTFX_CellText(tr("\\qc rial"));
        for (const Quantity& q : kQuantities) {
            RTFX_CellText("\\fs16 " + g_rtf_case_abbrev);
            RTFX_CellText(q.unit);
        }
    }
    if (member != g_rtf_last_object) {
        StabRecord s;
        if (!dbm_get(CHAP_STAB, member, &s)) s = StabRecord{};
        begin_table(kObjectWidths);
        RTFX_RowStyle(3);
        RTFX_CellInt("\\b @0", member);
        RTFX_CellText(format_c("\\b ( %i {\\f2Þ} %i )", s.node_a, s.node_b));
        RTFX_CellText("\\b " + rtf_escape_field(s.name, sizeof s.name));
        begin_table(kDataWidths);
        RTFX_RowStyle(0);
    }
    g_rtf_last_object = member;
}

int rtf_rc_row(int source, int component, int member, int rows, const int* cases,
               const double* values, double x, int section_object, const QuerRecord& quer,
               const MateRecord& mate) {
    if ((quer.btyp & BTYP_DESIGN) == 0 || mate.kind % 100 != MAT_CONCRETE) return 1;
    combi_set_timber_class(0);
    const int mode = combi_mode();
    // Members of nonlinear results that take only tension or only compression are marked.
    const char* number = "\\cf16 @0";
    if (source == RESULTS_NB) {
        const int property = quer.DBZ % 10;
        if (property < 0) number = "\\cf16 -@0";
        if (property > 0) number = "\\cf16 +@0";
    }
    const std::string letter(1, rc_type_letter(quer.IQT));
    bool first_at_point = true;
    auto lead_cells = [&] {
        rtf_rc_header(member, component);
        RTFX_CellInt(number, member);
        if (first_at_point) {
            RTFX_CellDouble("@3", x);
            RTFX_CellInt("@0", quer.nr);
            RTFX_CellText(" " + letter);
            RTFX_CellInt("@0", mate.nr);
        } else {
            RTFX_CellDouble("\\cf16 @3", x);
            RTFX_CellInt("\\cf16 @0", quer.nr);
            RTFX_CellText("\\cf16 " + letter);
            RTFX_CellInt("\\cf16 @0", mate.nr);
        }
        first_at_point = false;
    };

    if (mode != 0) {
        lead_cells();
        result_cells(
            design_combination(member, x, section_object, quer, mate, rows, cases, values));
        return 1;
    }
    const int n = std::min(rows, RESULT_ROWS_MAX);
    for (int j = 0; j < n; ++j) {
        if (!g_rtf_cases[j]) continue;
        // Dynamic results name no case.
        const int case_number = source == RESULTS_DB ? 0 : cases[j];
        lead_cells();
        result_cells(
            design_case(member, x, section_object, quer, mate, values + 6 * j, case_number));
    }
    return 1;
}

void rtf_rc_design(int level, int code, int case_filter) {
    const ResultItem item = result_item_of(code);
    g_rtf_heading_level = level;
    g_rtf_last_object = 0;
    g_rc_errors = 0;
    const int point_mode = g_output_list.at_discontinuities == 1 ? POINTS_LOADS : POINTS_DIVISIONS;
    result_iter_members(item.source, MEMBER_FORCES_DEFORMED, 0, case_filter, point_mode,
                        std::max(g_output_list.divisions, 0), g_output_list.spacing, rtf_rc_row);
    rtf_rc_end();
}

void rtf_rc_end() {
    if (g_rtf_last_object == 0) return;
    RTFX_EndTable();
    if (g_rc_errors == 1) return;

    RTFX_Paragraph(0, " ");
    const double widths[] = {1.5, 10.0};
    begin_table(widths);
    RTFX_RowStyle(1);
    RTFX_CellText(tr("\\qc Fehler"));
    RTFX_CellText(tr("\\ql Ursache"));
    RTFX_RowStyle(3);
    for (int c = 1; c < 32; ++c) {
        if ((g_rc_errors >> c & 1u) == 0) continue;
        const std::string text(rc_code_legend(c));
        if (text.empty()) continue;
        RTFX_CellText(format_c("\\qc [%i]", c));
        RTFX_CellText(tr(text.c_str()));
    }
    RTFX_EndTable();
}

void rtf_register_concrete_design_chapter() {
    rtf_writers().items[360] = rtf_rc_design;
}

}  // namespace rumo
