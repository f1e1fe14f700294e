// The steel, aluminium and timber checks per member; see member_checks.h. The aluminium family is
// the steel family with other texts and material kind; timber differs in its search, letters,
// columns and legend.
#include "output/member_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/combinations.h"
#include "output/check_rows.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "engine/stress_search.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_check.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/material_db.h"

namespace rumo {
namespace {

std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

struct Family {
    int material;     // kind modulo 100
    int code_offset;  // added to the design-code base for the code's name
    const char* title;
    bool timber;
};
constexpr Family kSteel = {MAT_STEEL, 1, "Nachweise für Stahl je Stab", false};
constexpr Family kAluminium = {MAT_ALUMINIUM, 4, "Nachweise für Aluminium je Stab", false};
constexpr Family kTimber = {MAT_TIMBER, 2, "Nachweise für Holz je Stab", true};

// Check kinds of a row: the search's 0 normal, 1 shear, 2 equivalent stress, and the plastic
// re-check.
constexpr int kPlastic = 3;

const char* const kForceNames[6] = {"N\\sub X", "V\\sub Y", "V\\sub Z",
                                    "M\\sub X", "M\\sub Y", "M\\sub Z"};

const char* check_text(int kind) {
    switch (kind) {
        case 0:
            return "\\qc\\f2 s";
        case 1:
            return "\\qc\\f2 t";
        case 2:
            return "\\qc{\\f2 s}\\sub  V";
        case kPlastic:
            return "\\qc\\cf2\\b pl.";
        default:
            return " ";
    }
}

bool thin_walled(int type) {
    return type >= 100 && type <= 199;
}

char type_letter(int type, bool timber) {
    if (type == IQT_RECTANGLE) return 'R';
    if (type == IQT_CIRCLE) return 'K';
    if (!timber && type == 108) return 'O';
    if (!timber && type >= 130 && type <= 139) return 'H';
    if (thin_walled(type)) return 'B';
    return 'D';
}

const char* code_name(const Family& f) {
    return matkind_text(g_output_header.norm + f.code_offset, 3);
}

// Widths [cm]: a column of 1.5 (timber 1.4) per active component.
double force_width(const Family& f) {
    return f.timber ? 1.4 : 1.5;
}
std::vector<double> head_widths(const Family& f) {
    const double forces = force_width(f) * static_cast<double>(rtf_active_components().size());
    return {1.3, 1.4, 1.1, 0.3, f.timber ? 1.8 : 1.2, forces, 1.7};
}
std::vector<double> data_widths(const Family& f) {
    std::vector<double> w = {1.3, 1.4, 1.1, 0.3};
    if (f.timber)
        w.insert(w.end(), {1.0, 0.8});
    else
        w.push_back(1.2);
    w.insert(w.end(), rtf_active_components().size(), force_width(f));
    w.insert(w.end(), {0.7, 1.0});
    return w;
}
std::vector<double> object_widths(const Family& f) {
    return f.timber ? std::vector<double>{1.3, 4.6, 8.4} : std::vector<double>{1.3, 4.0, 9.0};
}

void cells(std::initializer_list<std::string> texts) {
    for (const std::string& t : texts) RTFX_CellText(t);
}

// ---------------------------------------------------------------------------------------------
// Legend

void spacing_note(int flag) {
    const std::string every = tr("Die Auswertung erfolgt mindestens alle");
    const std::string section = tr("cm am Querschnitt");
    if (flag == 1)
        RTFX_Paragraph(0, format_c("%s %.1lf %s.", every.c_str(), g_output_list.stress_step_section,
                                   section.c_str()));
    else
        RTFX_Paragraph(
            0, format_c("%s %.1lf %s %.1lf %s.", every.c_str(),
                        g_output_list.stress_step_member * 100.0, tr("cm am Stab und alle").c_str(),
                        g_output_list.stress_step_section, section.c_str()));
}

void steel_legend(const Family& f, int flag) {
    rtf_check_layout({0.5, 3.5, 2.5, 2.5, 7.0});
    RTFX_RowStyle(1);
    cells({"\\qc T", tr("\\ql Querschnitsstyp"), tr("\\qc Auswertung \\f2 s"),
           tr("\\qc Auswertung \\f2 t"), tr("\\qc wenn lim.S/R überschritten")});
    RTFX_RowStyle(3);
    const std::string edge = tr("\\qc am Rand");
    cells({"\\qc\\b R", tr("\\ql Rechteck"), edge, edge, "\\qc -"});
    cells({"\\qc\\b K", tr("\\ql Kreis"), edge, edge, "\\qc -"});
    cells({"\\qc\\b O", tr("\\ql Rohr"), edge, edge, tr("\\qc\\cf2 plastisch")});
    cells({"\\qc\\b H", "\\ql HVH", edge, edge, tr("\\qc{\\cf2 plastisch} TSV mit Umlagerung")});
    cells({"\\qc\\b B", tr("\\ql dünnwandig (Blech)"), edge, edge,
           tr("\\qc{\\cf2 plastisch} TSV ohne Umlagerung")});
    cells({"\\qc\\b D", tr("\\ql dickwandig"), edge, "\\qc -", "\\qc -"});
    RTFX_EndTable();
    // The first author's affiliation between the marks becomes a footnote of the document.
    RTFX_Paragraph(0, tr("Alle plastischen Nachweise erfolgen in Anlehnung an das Buch") +
                          " {\\i \xE2\x80\x9E" +
                          tr("Elastische und plastische Querschnittstragfähigkeit") +
                          "\xE2\x80\x9C} (R. Kindmann[@" +
                          tr("Lehrstuhl für Stahl- und Verbundbau, Ruhr-Universität Bochum") +
                          "@], J. Frickel; Ernst & Sohn, Berlin 2002).");
    spacing_note(flag);
    RTFX_Paragraph(0, format_c("\\b %s %s %s!",
                               tr("Für Blechquerschnitte ist die Einhaltung der "
                                  "Grenzschlankheiten nach")
                                   .c_str(),
                               code_name(f), tr("sicherzustellen").c_str()));
}

void timber_legend(int flag) {
    rtf_check_layout({0.5, 3.5, 2.5, 2.5});
    RTFX_RowStyle(1);
    cells({"\\qc T", tr("\\ql Querschnitsstyp"), tr("\\qc Auswertung \\f2 s"),
           tr("\\qc Auswertung \\f2 t")});
    RTFX_RowStyle(3);
    const std::string edge = tr("\\qc am Rand");
    cells({"\\qc\\b R", tr("\\ql Rechteck"), edge, tr("\\qc maximal")});
    cells({"\\qc\\b K", tr("\\ql Kreis"), edge, edge});
    cells({"\\qc\\b B", tr("\\ql dünnwandig (Blech)"), edge, edge});
    cells({"\\qc\\b D", tr("\\ql dickwandig"), edge, tr("\\qc keine")});
    RTFX_EndTable();
    spacing_note(flag);
    RTFX_Paragraph(0, " ");
    rtf_check_layout({0.5, 4.1, 1.9, 1.9, 1.9, 1.8, 2.0, 1.9});
    RTFX_RowStyle(0);
    cells({"\\qc\\b N", tr("\\ql Nutzungsklasse, Feuchte"), "\\ql 1) 5-15%", "\\ql 2) 10-20%",
           "\\ql 3) 12-24%", " ", " ", " "});
    RTFX_RowStyle(3);
    cells({"\\qc\\b K", tr("\\ql Lasteinwirkungsdauer"), tr("\\ql 1) ständig"), tr("\\ql 2) lang"),
           tr("\\ql 3) mittel"), tr("\\ql 4) kurz"), tr("\\ql 5) sehr kurz"),
           tr("\\ql 6) kurz/s.k.")});
    RTFX_EndTable();
}

void legend(const Family& f, int flag) {
    if (f.timber)
        timber_legend(flag);
    else
        steel_legend(f, flag);
}

// ---------------------------------------------------------------------------------------------
// Header, rows and driver

void header(const Family& f, int member) {
    if (g_rtf_last_object == 0) {
        const char* code = code_name(f);
        rtf_chapter_title(
            format_c("%s (%s)",
                     LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", f.title).c_str(), code),
            format_c("%s (%s)", tr(f.title).c_str(), code));
        legend(f, 1);
        RTFX_Paragraph(0, " ");
        rtf_check_layout(head_widths(f));
        RTFX_RowStyle(1);
        cells({tr("Stab"), tr("Stelle"), tr("Quer-"), "T", g_rtf_case_abbrev,
               tr("\\qc zug. Schnittgrößen"),
               tr(f.timber ? "\\qc\\fs16\\b0 Ausnutzung" : "\\qc\\b0\\fs16 Ausnutzung")});
        rtf_check_layout(data_widths(f));
        RTFX_RowStyle(1);
        cells({" ", "[m]", tr("schn."), " ", tr("Nr.")});
        if (f.timber) RTFX_CellText("N/K");
        for (int d : rtf_active_components()) RTFX_CellText(kForceNames[d]);
        cells({f.timber ? "\\fs16\\b0 max" : "\\b0\\fs16 max", "S/R"});
    }
    if (member != g_rtf_last_object) rtf_check_object_row(member, object_widths(f), data_widths(f));
    g_rtf_last_object = member;
}

int check_row(const Family& f, int source, int member, int n, const int* cases,
              const double* forces, double x, int section_object, const QuerRecord& quer,
              const MateRecord& mate) {
    if (quer.npro == 0 || mate.kind % 100 != f.material) return 1;
    if (n < 0 || n > STRESS_MAX_CASES) return 1;
    std::vector<StressHit> hits(static_cast<size_t>(std::max(n, 3)));
    int governing = -1;
    if (f.timber) {
        combi_set_timber_class(mate.service_class + 10 * mate.timber_kind);
        governing = quer.IQT == IQT_RECTANGLE
                        ? stress_timber_rect(source, section_object, quer, mate, n, cases, forces,
                                             hits.data())
                        : stress_timber_parts(source, section_object, quer, mate, n, cases, forces,
                                              hits.data());
    } else {
        combi_set_timber_class(0);
        governing =
            stress_steel_parts(source, section_object, quer, mate, n, cases, forces, hits.data());
    }
    if (governing < 0 || governing >= static_cast<int>(hits.size())) return 1;

    const int sign = rtf_check_sign(source, quer);
    const char letter = type_letter(quer.IQT, f.timber);
    const bool plastic_possible = !f.timber && thin_walled(quer.IQT);
    rtf_check_rows(n, governing, [&](int j, bool first) {
        const StressHit& hit = hits[static_cast<size_t>(j)];
        if (hit.kind < 0) return false;  // no stress point of the section was reached
        double u = hit.utilisation;
        int kind = hit.kind;
        if (plastic_possible && u > mate.extra1) {
            const double f8[8] = {hit.forces[0], hit.forces[1], hit.forces[2], hit.forces[3],
                                  hit.forces[4], hit.forces[5], 0.0,           0.0};
            const double plastic =
                TEQEXT_CheckValue(section_object, mate.strength[0] / mate.gamma_m, f8);
            // A section the library cannot check keeps its elastic value.
            if (plastic >= 0.0) {
                u = plastic;
                kind = kPlastic;
            }
        }
        header(f, member);
        rtf_check_lead_cells(member, sign, x, quer.nr, letter, first);
        RTFX_CellInt("@0", hit.case_number);
        if (f.timber)
            RTFX_CellText(format_c("%i/%i", mate.service_class, std::max(hit.duration, -1) + 1));
        for (int d : rtf_active_components()) RTFX_CellDouble("@1", hit.forces[d]);
        RTFX_CellText(check_text(kind));
        RTFX_CellDouble(u > mate.extra2 ? "\\cf6\\b @3" : "\\b @3", u);
        return true;
    });
    return 1;
}

void chapter(const Family& f, int level, int code, int case_filter) {
    rtf_check_chapter(
        level, code, case_filter,
        [&f](int source, int, int member, int n, const int* cases, const double* forces, double x,
             int object, const QuerRecord& quer, const MateRecord& mate) {
            return check_row(f, source, member, n, cases, forces, x, object, quer, mate);
        });
}

}  // namespace

void rtf_steel_checks(int level, int code, int case_filter) {
    chapter(kSteel, level, code, case_filter);
}
void rtf_alu_checks(int level, int code, int case_filter) {
    chapter(kAluminium, level, code, case_filter);
}
void rtf_timber_checks(int level, int code, int case_filter) {
    chapter(kTimber, level, code, case_filter);
}

int rtf_steel_row(int source, int, int member, int n, const int* cases, const double* forces,
                  double x, int section_object, const QuerRecord& quer, const MateRecord& mate) {
    return check_row(kSteel, source, member, n, cases, forces, x, section_object, quer, mate);
}
int rtf_alu_row(int source, int, int member, int n, const int* cases, const double* forces,
                double x, int section_object, const QuerRecord& quer, const MateRecord& mate) {
    return check_row(kAluminium, source, member, n, cases, forces, x, section_object, quer, mate);
}
int rtf_timber_row(int source, int, int member, int n, const int* cases, const double* forces,
                   double x, int section_object, const QuerRecord& quer, const MateRecord& mate) {
    return check_row(kTimber, source, member, n, cases, forces, x, section_object, quer, mate);
}

void rtf_steel_header(int member, int) {
    header(kSteel, member);
}
void rtf_alu_header(int member, int) {
    header(kAluminium, member);
}
void rtf_timber_header(int member, int) {
    header(kTimber, member);
}

void rtf_steel_legend(int flag) {
    legend(kSteel, flag);
}
void rtf_alu_legend(int flag) {
    legend(kAluminium, flag);
}
void rtf_timber_legend(int flag) {
    legend(kTimber, flag);
}

void rtf_register_member_checks() {
    auto& items = rtf_writers().items;
    items[341] = rtf_steel_checks;
    items[342] = rtf_timber_checks;
    items[344] = rtf_alu_checks;
}

}  // namespace rumo
