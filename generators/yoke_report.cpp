// The yoke report.
#include "generators/yoke_report.h"

#include <string>

#include "engine/combinations.h"
#include "frame/position_file_owner.h"
#include "generators/yoke_load_cases.h"
#include "generators/yoke_pictures.h"
#include "platform/combinations/ladex.h"
#include "platform/host/fpu_guard.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"

namespace rumo {

namespace {

// Texts of the document (output group); the notice at the top is an input text.
std::string out(std::string_view german) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_dlg_gen", german);
}

// A text of the records (Windows-1252) as RTF that shows it as typed.
std::string field(const std::string& bytes) {
    // Converts before escaping, so a record byte such as 0xFC becomes UTF-8 "ü" first. Control
    // words such as "\ql " must be added outside this call, because escaping would print them as
    // text.
    return rtf_escape(cp1252_to_utf8(bytes));
}

// Opens a table with one column per width and sets the style of the rows that follow. No call ends
// a row: cells fill it from left to right, so a skipped cell would shift all later ones, which is
// why empty cells are written too. The caller closes the table with RTFX_EndTable.
void table(std::initializer_list<double> widths, int style) {
    const std::vector<double> w(widths);
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
    RTFX_RowStyle(style);
}

void picture(int id, double x, double width) {
    RtfPicture p;
    p.png = yoke_picture_png(id);
    RTFX_InsertBitmapRes(p, x, 0.0, width, 0);
}

void blank_cell() {
    RTFX_CellText(" ");
}

// A spring: "starr" below 0, "frei" at 0, else its value.
void spring_cell(double c) {
    // The sign carries the meaning, so -1 prints "starr", exactly 0 prints "frei" and 250 prints
    // as a number. Callers write the unit cell themselves, so it follows the words as well.
    if (c < 0)
        RTFX_CellText(out("starr"));
    else if (c == 0)
        RTFX_CellText(out("frei"));
    else
        RTFX_CellDouble("@e5", c);
}

// Indexed by load case number minus one: case 3, "Schnee", is entry 2. The order must stay that of
// the load case numbers, because the single load table picks its names from here.
const char* const kReportCaseNames[YOKE_LOAD_CASES] = {"Eigengewicht (Joch)",
                                                       "ständige Last",
                                                       "Schnee",
                                                       "Wind +y",
                                                       "Wind -y",
                                                       "Wind +x",
                                                       "Wind -x",
                                                       "Ausnahmelast (e.L.)",
                                                       "Err.+Instandhaltung"};

}  // namespace

std::filesystem::path yoke_report_path() {
    // The host value is the position's path without extension, so the suffix is appended to the
    // string and not joined as a folder: "/a/P1" gives "/a/P1~joch.rtf". Without a position the
    // result is empty, which gen_yoke_report refuses.
    const auto dpf = host_get("file/dpf");
    if (!dpf || dpf->empty()) return {};
    return std::filesystem::path(*dpf + "~joch.rtf");
}

// Checks the yoke type, the path and its owner before opening the document, so these refusals
// write nothing. Then the sections are written strictly from top to bottom, each table being
// closed before the next begins. An unknown type or an empty path returns false and leaves `why`
// as it was.
bool gen_yoke_report(const std::filesystem::path& path, const YokeParams& p,
                     const std::vector<YokeLoad>& loads, int code, int close_flag,
                     std::string* why) {
    // Passes on the last failure recorded by the RTF writer and returns false, so it can stand
    // directly in a return statement. Call it straight after the call that failed.
    const auto failed = [why] {
        if (why) {
            const RtfFailure failure = rtf_last_error();
            *why = failure.file + ": " + failure.reason;
        }
        return false;
    };
    // The first two letters choose the title and both pictures. The text from the fourth character
    // on becomes the tail of the heading, so "TN-12" is shown with "12", and a name of three
    // characters or fewer gives an empty tail.
    const std::string kind = p.type_name.substr(0, 2);
    const char* title = nullptr;
    int first = 0, second = 0;
    if (kind == "TN") {
        title = "QBN Tragjoch (neu) %s";
        first = YOKE_PICTURE_NEW;
        second = YOKE_PICTURE_SECTION;
    } else if (kind == "TA") {
        title = "QBN Tragjoch (alt) %s";
        first = YOKE_PICTURE_OLD;
        second = YOKE_PICTURE_SECTION;
    } else if (kind == "AJ") {
        title = "QBN Abfangjoch %s";
        first = YOKE_PICTURE_CATCHING;
        second = YOKE_PICTURE_CATCHING_SECTION;
    } else {
        return false;
    }
    const bool catching = kind == "AJ";
    if (path.empty()) return false;
    // "<P>~joch.rtf" beside a position "<P>~joch" is that position's document.
    if (std::string other = other_position_file(path); !other.empty()) {
        if (why) *why = std::move(other);
        return false;
    }
    const std::string options = rtf_option_block({"nologo"});
    if (RTFX_OpenDoc(path.string().c_str(), RTFX_MODE_NEW, 1, 1, options.c_str()) == 0)
        return failed();

    RTFX_Paragraph(
        0, "\\fs24\\cf6 " + rtf_escape(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                                     "Dieser Generator darf nur für Aufträge der "
                                                     "QBN verwendet werden!")));
    const std::string name_tail = p.type_name.size() > 3 ? p.type_name.substr(3) : "";
    // The title is cut at "%s" and the name is appended instead of being formatted in, so that
    // fixed text and record text are each escaped in their own way. Every title set above must
    // therefore contain "%s".
    const std::string heading(title, std::string_view(title).find("%s"));
    RTFX_Paragraph(1, rtf_escape(heading) + field(name_tail));
    picture(first, 5.5, 10.5);

    // System data.
    table({9.5}, 1);
    RTFX_CellText("\\qc " + out("Systemdaten"));
    RTFX_EndTable();
    // The four columns add up to the 9.5 of the title table above: 4.5 + 1.0 + 2.5 + 1.5. Change
    // both together, or the title bar no longer matches its table.
    table({4.5, 1.0, 2.5, 1.5}, 0);
    RTFX_CellText("\\ql " + out("Gesamtlänge"));
    RTFX_CellText("L = ");
    RTFX_CellText(field(p.length_text));
    RTFX_CellText("\\ql mm");
    RTFX_CellText("\\ql " + out("Lagerabstände"));
    RTFX_CellText("e{\\sub  xl} = ");
    RTFX_CellInt("@0", p.ex_left);
    RTFX_CellText("\\ql mm");
    RTFX_CellText("");
    RTFX_CellText("e{\\sub  xr} = ");
    RTFX_CellInt("@0", p.ex_right);
    RTFX_CellText("\\ql mm");
    RTFX_CellText("\\ql " + out("Lager in Längsrichtung"));
    RTFX_CellText("C{\\sub  xl} = ");
    spring_cell(p.c_left);
    RTFX_CellText("\\ql kN/m");
    RTFX_CellText("");
    RTFX_CellText("C{\\sub  xr} = ");
    spring_cell(p.c_right);
    RTFX_CellText("\\ql kN/m");
    const std::string material = out("Material: %s");
    // The steel name replaces "%s" wherever a translation puts it. If a translation has no "%s",
    // find gives npos, substr returns the whole text and the name is simply added at the end.
    const size_t at = material.find("%s");
    RTFX_CellText("\\ql " + rtf_escape(material.substr(0, at)) + field(p.steel_name) +
                  (at == std::string::npos ? "" : rtf_escape(material.substr(at + 2))));
    RTFX_CellText("E = ");
    RTFX_CellDouble("@0", p.steel_e);
    RTFX_CellText("\\ql N/mm²");
    // One row per further steel property. Their first cell stays empty, so the material name
    // appears only beside E, and the partial factor has no unit because it is a plain ratio.
    const struct {
        const char* symbol;
        const char* format;
        double value;
        const char* unit;
    } steel[] = {{"G = ", "@0", p.steel_g, "\\ql N/mm²"},
                 {"{\\f2 g} = ", "@1", p.steel_gamma, "\\ql kN/m³"},
                 {"{\\f2 a}{\\sub  T} = ", "@6", p.steel_alpha_t, "\\ql 1/°C"},
                 {"f{\\sub  y,k} = ", "@0", p.steel_fyk, "\\ql N/mm²"},
                 {"{\\f2 g}{\\sub  M} = ", "@2", p.steel_gamma_m, ""}};
    for (const auto& s : steel) {
        RTFX_CellText("");
        RTFX_CellText(s.symbol);
        RTFX_CellDouble(s.format, s.value);
        RTFX_CellText(s.unit);
    }
    RTFX_EndTable();
    RTFX_Paragraph(0, " ");

    // Load cases and factors. Modes 1 and 3 follow the model's design code.
    const bool actions = p.factor_mode == YOKE_CODE_ACTIONS;
    std::string method;
    switch (p.factor_mode) {
        case YOKE_AB_EBV:
            method = out("nach AB-EBV (RTE 27200)");
            break;
        case YOKE_FREE:
            method = out("frei eingegeben");
            break;
        default:
            // Reached by the modes that take their values from the design code, so the code's name
            // is shown. The finished text is used again in the title of the uniform loads.
            method = out("nach") + " " + norm_name(code + 100);
    }
    // The title spans the table below it: 1.8 + 5.0 + 5.0 plus four columns of 1.0 gives 15.8, and
    // with two such columns 13.8.
    table({actions ? 15.8 : 13.8}, 1);
    RTFX_CellText("\\qc " + out("Lastfälle und Faktoren") + " " + rtf_escape(method));
    RTFX_EndTable();
    if (actions) {
        const std::vector<double> w = {1.8, 5.0, 5.0, 1.0, 1.0, 1.0, 1.0};
        RTFX_BeginTable(7, w.data());
    } else {
        const std::vector<double> w = {1.8, 5.0, 5.0, 1.0, 1.0};
        RTFX_BeginTable(5, w.data());
    }
    RTFX_RowStyle(1);
    RTFX_CellText("\\ql " + out("Lastfall"));
    RTFX_CellText("\\qc " + out("Gruppe"));
    RTFX_CellText("\\qc " + out("Kategorie"));
    // Formatted before the branch because both layouts can show it. A site height of 400 gives " (
    // H=400m )".
    const std::string height = format_c(" ( H=%.0lfm )", p.site_height);
    if (actions) {
        for (const char* h :
             {"{\\f2y}\\sub  0", "{\\f2y}\\sub  1", "{\\f2y}\\sub  2", "{\\f2g}\\sub  sup"})
            RTFX_CellText(h);
        RTFX_RowStyle(0);
        // The same code, groups and categories the model's load cases were given.
        const YokeCategories cat = yoke_categories(code, p.site_height);
        // Norm and site height are set before the first query, since the factors are asked for
        // under them. Nothing between here and LADEX_CloseSession returns early, and an added
        // return would have to close the session too.
        const int session = LADEX_StartSession();
        LADEX_SetNorm(session, norm_name(code));
        LADEX_SetVariable(session, "h", p.site_height);
        const struct {
            const char* cases;
            int lc;
            const char* group;
            std::string category;
        } rows[] = {{"\\ql 1, 2", 1, "ständig", " "},
                    {"\\ql 3", 3, "verkehr additiv", "\\qc " + out("Schnee") + height},
                    {"\\ql 4, 5, 6, 7", 4, "verkehr alternativ", "\\qc " + out("Windlast")},
                    {"\\ql 8", 8, "aussergewöhnlich", " "},
                    {"\\ql 9", 9, "verkehr additiv", "\\qc " + out("Nutzlast Kat. A/B")}};
        for (const auto& r : rows) {
            const YokeClass c = yoke_load_case_class(r.lc, cat);
            RTFX_CellText(r.cases);
            RTFX_CellText("\\qc " + out(r.group));
            RTFX_CellText(r.category);
            // Both arrays are cleared for each row, so a lookup that fills nothing prints zeros
            // and not the values of the row before. Of the two γ only gamma[1] is shown, under the
            // "sup" heading.
            double psi[3] = {0, 0, 0}, gamma[2] = {0, 0};
            LADEX_GetPsi(session, c.group, c.category, psi);
            LADEX_GetGamma(session, c.group, 0, gamma);
            for (const double v : psi) RTFX_CellDouble("@2", v);
            RTFX_CellDouble("@2", gamma[1]);
        }
        LADEX_CloseSession(session);
    } else {
        RTFX_CellText("f\\sub  leit");
        RTFX_CellText("f\\sub  begl.");
        RTFX_RowStyle(0);
        const auto& F = p.load_factors;
        // The site height is added only when the factors come from the code; for the other modes
        // of this layout the snow row shows the bare name.
        const std::string snow =
            "\\qc " + out("Schnee") + (p.factor_mode == YOKE_CODE ? height : std::string());
        const struct {
            const char* cases;
            const char* group;
            std::string category;
            double leading;
            // Only snow and wind have an accompanying factor, F[5] and F[6]. The -1 of the other
            // rows is a marker and is not printed, whereas a real factor of 0 appears as a number.
            double accompanying;  // < 0: blank
        } rows[] = {
            {"\\ql 1", "ständig", "\\qc " + out("Eigengewicht (Joch)"), F[0], -1},
            {"\\ql 2", "ständig", "\\qc " + out("ständige Last"), F[1], -1},
            {"\\ql 3", "verkehr additiv", snow, F[2], F[5]},
            {"\\ql 4, 5, 6, 7", "verkehr alternativ", "\\qc " + out("Windlasten"), F[3], F[6]},
            {"\\ql 8", "aussergewöhnlich", "\\qc " + out("Ausnahmelast (e.L)"), F[4], -1},
            {"\\ql 9", "verkehr additiv", "\\qc " + out("Err.+Instandhaltung"), F[7], -1}};
        for (const auto& r : rows) {
            RTFX_CellText(r.cases);
            RTFX_CellText("\\qc " + out(r.group));
            RTFX_CellText(r.category);
            RTFX_CellDouble("@2", r.leading);
            if (r.accompanying < 0)
                blank_cell();
            else
                RTFX_CellDouble("@2", r.accompanying);
        }
    }
    RTFX_EndTable();
    // The remark belongs to the stored factors only, so the layout with ψ and γ leaves it out even
    // when the option is set.
    if (!actions && p.extra_unit_cases == 1)
        RTFX_Paragraph(0, out("Die Lastfälle (1) und (2) werden zusätzlich auch mit Faktor 1.0 "
                              "berücksichtigt"));
    RTFX_Paragraph(0, " ");
    RTFX_Paragraph(0, " ");
    picture(second, 2.5, 13.5);

    // Uniform loads.
    const bool basis = p.factor_mode != YOKE_FREE;
    if (basis)
        table({9.5, 1.7}, 1);
    else
        table({9.5}, 1);
    RTFX_CellText("\\qc " + out("Gleichlasten") + " " + rtf_escape(method));
    if (basis) RTFX_CellText(out("Grund"));
    RTFX_EndTable();
    if (basis) {
        const std::vector<double> w = {0.8, 3.6, 1.7, 1.7, 1.7, 1.7};
        RTFX_BeginTable(6, w.data());
    } else {
        const std::vector<double> w = {0.8, 3.6, 1.7, 1.7, 1.7};
        RTFX_BeginTable(5, w.data());
    }
    RTFX_RowStyle(1);
    blank_cell();
    blank_cell();
    RTFX_CellText(out("P 1+3"));
    RTFX_CellText(out("P 2+4"));
    RTFX_CellText(out("gesamt"));
    if (basis) RTFX_CellText("wert");
    blank_cell();
    RTFX_CellText("\\ql " + out("Lastfall"));
    for (int i = 0; i < 3; ++i) RTFX_CellText(out("[kN/m]"));
    if (basis) RTFX_CellText("[kN/m²]");
    RTFX_RowStyle(0);
    const double w1 = p.wind_line_load_1, w2 = p.wind_line_load_2;
    blank_cell();
    RTFX_CellText("\\ql 3 " + out("Schnee"));
    blank_cell();
    blank_cell();
    RTFX_CellDouble("@3", p.snow_line_load);
    // The pressure comes from the choice made in the dialog, while the line load beside it is the
    // stored value; neither is computed from the other here.
    if (basis) RTFX_CellDouble("@2", yoke_snow_pressure(p.snow_choice));
    const struct {
        const char* lc;
        const char* name;
        double a, b;
    } wind[] = {{"\\ql 4 ", "Wind +y", w1, w2}, {"\\ql 5 ", "Wind -y", -w2, -w1}};
    for (const auto& r : wind) {
        blank_cell();
        RTFX_CellText(r.lc + out(r.name));
        RTFX_CellDouble("@3", r.a);
        RTFX_CellDouble("@3", r.b);
        RTFX_CellDouble("@3", r.a + r.b);
        if (basis) RTFX_CellDouble("@2", yoke_wind_pressure(p.wind_choice));
    }
    RTFX_EndTable();

    // Single loads.
    if (!loads.empty()) {
        RTFX_Paragraph(0, " ");
        // The group titles span the columns of the next table: 5.1 covers the three forces of 1.7
        // each, and 3.9 covers 1.7 + 1.7 + 0.5 for the point of attack.
        table({0.8, 3.6, 5.1, 3.9}, 1);
        RTFX_CellText("");
        RTFX_CellText("");
        RTFX_CellText("\\qc " + out("Einzellasten"));
        RTFX_CellText("\\qc " + out("Lastangriff"));
        RTFX_EndTable();
        table({0.8, 3.6, 1.7, 1.7, 1.7, 1.7, 1.7, 0.5}, 1);
        RTFX_CellText("\\qc " + out("Nr."));
        RTFX_CellText("\\ql " + out("Lastfall"));
        RTFX_CellText("F{\\sub  x} [kN]");
        RTFX_CellText("F{\\sub  y} [kN]");
        RTFX_CellText("F{\\sub  z} [kN]");
        RTFX_CellText("e{\\sub  x} [mm]");
        RTFX_CellText(catching ? "e{\\sub  z} [mm]" : "");
        RTFX_CellText("P");
        RTFX_RowStyle(0);
        for (size_t i = 0; i < loads.size(); ++i) {
            const YokeLoad& l = loads[i];
            // Single loads count their load case from 0, starting at case 2, because case 1 is the
            // yoke's own weight. A stored 1 thus becomes case 3 and takes name entry 2; the name
            // table covers stored values 0 to 7.
            const int lc = l.load_case + 2;
            RTFX_CellInt("\\qc @0", static_cast<int>(i) + 1);
            RTFX_CellText("\\ql " + std::to_string(lc) + " " +
                          rtf_escape(out(kReportCaseNames[lc - 1])));
            RTFX_CellDouble("@3", l.fx);
            RTFX_CellDouble("@3", l.fy);
            RTFX_CellDouble("@3", l.fz);
            RTFX_CellInt("@0", l.ex);
            // Only the catching yoke has an eccentricity in z. The other types still write an
            // empty cell, which keeps the point number in the eighth column.
            if (catching)
                RTFX_CellInt("@0", l.ez);
            else
                RTFX_CellText("");
            RTFX_CellInt("@0", l.point + 1);
        }
        RTFX_EndTable();
    }
    // The guard is raised only around closing the document and must be lowered on success and
    // failure alike, so the result is kept in a variable until the second call has run.
    app_fpu_guard(1);
    const int closed = RTFX_CloseDoc(close_flag);
    app_fpu_guard(-1);
    return closed != 0 || failed();
}

}  // namespace rumo
