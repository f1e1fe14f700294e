// The result tables: the shared pattern of driver, lazy header and row function, and the node,
// coupling and member chapters built on it.
#include "output/result_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/combinations.h"
#include "engine/member_results.h"
#include "engine/result_iter.h"
#include "engine/result_rows.h"
#include "output/result_document.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"

namespace rumo {
namespace {

// Writes the node, coupling and member results as tables, fed point by point by the result
// iterators. A chapter function decodes its code, resets the shared state, starts the walk with
// its row function and ends the chapter. The row function builds a rule and a start_row callback;
// rtf_object_rows picks the rows to show and calls start_row just before each. The callback writes
// the table head if none is there yet, so a chapter without shown rows opens no table.
// g_rtf_last_object carries this state: 0 before the first row, then the number of the object last
// written.
std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

// The factor of deformations: m and rad shown as mm and rad*1000.
constexpr double DEFORMATION_FACTOR = 1000.0;
// A governing value that would show as 0.00 gives no row.
constexpr double SHOWN_LIMIT = 0.01;

constexpr const char* kLocalNote =
    "Die Ergebnisse sind bezogen auf das jeweilige lokale Koordinatensystem";
constexpr const char* kGlobalNote = "Die Ergebnisse sind bezogen auf das globale Koordinatensystem";

// Indexed by component: 0 to 2 are translations and 3 to 5 rotations about the same axes, so the
// letter alone does not tell them apart.
const char* const kAxes[6] = {"X", "Y", "Z", "X", "Y", "Z"};

// Labels of the active components: `translation` for X, Y, Z and `rotation` for the rotations,
// each followed by the subscript axis and `frame` ("L" or "G").
std::vector<std::string> component_labels(const char* translation, const char* rotation,
                                          const char* frame) {
    // With components 0, 2 and 4 active, "F", "M" and "L" give F with XL, F with ZL and M with YL
    // as subscripts.
    std::vector<std::string> out;
    for (int d : rtf_active_components())
        out.push_back(std::string(d < 3 ? translation : rotation) + "\\sub " + kAxes[d] + frame);
    return out;
}

// Walks the active components in the same order as component_labels, so each unit stands below its
// label.
std::vector<std::string> component_units(bool deformations) {
    std::vector<std::string> out;
    for (int d : rtf_active_components())
        out.push_back(deformations ? (d < 3 ? "[mm]" : "[rad*1000]") : (d < 3 ? "[kN]" : "[kNm]"));
    return out;
}

// `first` followed by `per_component` once per active component.
std::vector<double> widths(std::initializer_list<double> first, double per_component) {
    std::vector<double> w(first);
    w.insert(w.end(), rtf_active_components().size(), per_component);
    return w;
}

std::vector<std::string> row(std::initializer_list<std::string> first,
                             const std::vector<std::string>& rest) {
    std::vector<std::string> r(first);
    r.insert(r.end(), rest.begin(), rest.end());
    return r;
}

// The number of columns is the length of the width list, so the rows that follow must write
// exactly as many cells.
void begin_table(const std::vector<double>& w) {
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
}

// Bit `bit` of the governing quantities of superpositions (g_output_list).
bool governing_bit(int bit) {
    // Bits 0 to 5 are read for deformations and bits 6 to 11 for member forces. A mask of 5
    // selects components 0 and 2 of the deformations.
    return (g_output_list.leading_mask >> bit) & 1;
}

// The member table's component: the undeformed axis has a table of its own only for nonlinear
// results.
int member_table_component(int source, int component) {
    return source != RESULTS_NB && component == MEMBER_FORCES ? MEMBER_FORCES_DEFORMED : component;
}

// The component of the member chapter being written (rtf_member_results).
int g_member_component = 0;

// Whether the chapter being written was handed any result row: without one there is nothing to
// choose from, whatever the selection says.
bool g_rows_found = false;

// The block row that opens a coupling's or member's rows: number, nodes, name.
void object_block(int nr, int node_a, int node_b, const char* name, size_t name_size,
                  int n_values) {
    // The middle width 3.2 equals the 1.5 + 0.9 + 0.8 of the value rows, and the last spans their
    // value columns. The block row therefore ends flush with them; six components make it 11.4
    // wide.
    const double w[3] = {1.4, 3.2, n_values * 1.9};
    RTFX_BeginTable(3, w);
    RTFX_RowStyle(3);
    RTFX_CellInt("\\b @0", nr);
    RTFX_CellText(format_c("\\b ( %i {\\f2Þ} %i )", node_a, node_b));
    RTFX_CellText("\\b " + rtf_escape_field(name, name_size));
    // The block row has three columns of its own, so the value columns must be set up again before
    // the next row.
    begin_table(widths({1.4, 1.5, 0.9, 0.8}, 1.9));
    RTFX_RowStyle(0);
}

}  // namespace

ResultItem result_item_of(int code) {
    // Widened before the absolute value is taken, because the lowest int has no positive
    // counterpart. The thousands digit is the source, the tens digit the component and the
    // ten-thousands digit the set group: 23310 gives source 3, component 1 and group 2.
    const long long v = std::llabs(code);
    ResultItem item;
    item.source = static_cast<int>(v / 1000 % 100 % 10);
    item.component = static_cast<int>(v % 1000 / 10 % 10);
    item.set_group = static_cast<int>(v / 10000 % 10);
    return item;
}

int rtf_precision() {
    // The stored number of decimals may be anything; -1 becomes 0 and 12 becomes 9.
    return std::clamp(g_output_list.label_decimals, 0, 9);
}

std::vector<int> rtf_active_components() {
    // Ascending component numbers. Heads, units, widths and value cells all build on this list,
    // which keeps their columns aligned.
    std::vector<int> out;
    for (int d = 0; d < 6; ++d)
        if (g_output_header.dof_active[d]) out.push_back(d);
    return out;
}

std::string rtf_value_text(double value, int decimals, bool governing) {
    // A value that would round to zero is set to 0.0 so that it never prints with a minus sign: at
    // two decimals the limit is 0.005, and -0.004 shows as 0.00 instead of -0.00.
    const double v = std::fabs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return format_c(governing ? "\\cf6\\b %.*lf" : "%.*lf", decimals, v);
}

void rtf_chapter_title(const std::string& status, const std::string& heading) {
    // The cancelable status comes first, so a cancel at this point leaves no heading without its
    // table.
    status_out(STATUS_TEXT_CANCELABLE, 0, 0, status.c_str());
    RTFX_Paragraph(g_rtf_heading_level, heading);
    rtf_group_note(0);
}

void rtf_table_head(const RtfTableHead& head) {
    // The row functions ask for the head again and again; only the first row of a chapter gets it.
    if (g_rtf_last_object != 0) return;
    rtf_chapter_title(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", head.title),
                      tr(head.title));
    for (const char* note : head.notes) RTFX_Paragraph(0, tr(note));
    // Head and body have different columns: the head has one wide cell where the body has two, for
    // the case number and for max or min, as 1.7 is 0.9 + 0.8. Labels and units run on as two rows
    // of cells, so each list needs one entry per head width.
    begin_table(head.head_widths);
    RTFX_RowStyle(1);
    for (const std::string& cell : head.labels) RTFX_CellText(cell);
    for (const std::string& cell : head.units) RTFX_CellText(cell);
    begin_table(head.body_widths);
    RTFX_RowStyle(0);
}

// Writes the rows of one object at one point; `values` holds six numbers per row. Without a
// combination it lists the flagged rows, with one it lists up to twelve extremes. Since start_row
// runs only for a row that is really written, heads and object blocks do not appear for suppressed
// rows.
void rtf_object_rows(int source, int rows, const int* cases, const double* values,
                     const RtfRowRule& rule, const std::function<void()>& start_row) {
    // Noted before any selection, so that rtf_chapter_end can tell missing results from results
    // that the selection left out.
    if (rows > 0) g_rows_found = true;
    const std::vector<int> active = rtf_active_components();
    const int decimals = rtf_precision();
    auto value_cells = [&](const double* v, int governing) {
        for (int d : active)
            RTFX_CellText(rtf_value_text(v[d] * rule.factor, decimals, d == governing));
    };
    if (combi_mode() == 0) {
        const int n = std::min(rows, RESULT_ROWS_MAX);
        for (int q = 0; q < n; ++q) {
            if (!g_rtf_cases[q]) continue;
            start_row();
            // The last row of the dynamic results is the check collective, collective 0.
            const bool check_collective = source == RESULTS_DB && q == rows - 1;
            RTFX_CellInt("@0", check_collective ? 0 : cases[q]);
            RTFX_CellText(" ");
            // Single rows have no governing component; -1 matches none, so no value is emphasised.
            value_cells(values + 6 * q, -1);
        }
        return;
    }
    // j counts max and min of each component in turn: j = 4 is the maximum and j = 5 the minimum
    // of component 2. Inactive components and those not chosen as governing are passed over.
    for (int j = 0; j < 12; ++j) {
        const int d = j / 2;
        if (!g_output_header.dof_active[d] || !rule.governing[d]) continue;
        double out[6];
        const int governing =
            combi_extreme(rows, 6, j, cases, values, out, rule.tolerance, nullptr);
        // Tests only the governing component, in shown units: 0.000009 m becomes 0.009 mm and
        // gives no row. The negated comparison also drops a value that is not a number.
        if (!(std::fabs(out[d] * rule.factor) >= SHOWN_LIMIT)) continue;
        start_row();
        // The number returned by combi_extreme takes the place of the case number, and the whole
        // set of values belonging to the extreme follows it.
        RTFX_CellInt("@0", governing);
        RTFX_CellText(j % 2 == 0 ? "max" : "min");
        value_cells(out, d);
    }
}

// Must run before the walk. A leftover object number would make the first row believe that the
// table head is already written.
void rtf_chapter_start(int level) {
    g_rtf_heading_level = level;
    g_rtf_last_object = 0;
    g_rows_found = false;
}

// Ends the table if a row opened one. Otherwise it gives the reason, if asked to: missing results
// come first, then the selection that applies, governing quantities for set groups above 1 and
// single output for the rest.
void rtf_chapter_end(int set_group, bool say_empty) {
    const bool rows_found = g_rows_found;
    g_rows_found = false;
    if (g_rtf_last_object > 0) {
        RTFX_EndTable();
        return;
    }
    if (!say_empty) return;
    const char* why =
        !rows_found ? "Ausgabe nicht möglich, da keine Ergebnisse vorhanden sind!"
        : set_group > 1
            ? "Ausgabe nicht möglich, da Auswahl der Leitgrößen für Überlagerung nicht gesetzt!"
            : "Ausgabe nicht möglich, da Auswahl für Einzelausgabe nicht gesetzt!";
    RTFX_Paragraph(0, tr(why));
}

// ---------------------------------------------------------------------------------------------
// Nodes

void rtf_node_header(int node, int component) {
    if (g_rtf_last_object == 0) {
        static const char* const titles[4] = {"Knotenverformungen lokal",
                                              "Knotenverformungen global", "Lagerreaktionen lokal",
                                              "Lagerreaktionen global"};
        // Keeps the index within the four titles. Even components are local and odd ones global;
        // the first two are deformations, the others reactions.
        const int c = std::clamp(component, 0, 3);
        const bool deformations = c < 2;
        const char* frame = c % 2 == 0 ? "L" : "G";
        RtfTableHead head;
        head.title = titles[c];
        head.notes = {c % 2 == 0 ? kLocalNote : kGlobalNote};
        head.head_widths = widths({1.6, 1.7}, 2.0);
        head.labels = row({tr("Knoten"), tr("Ursache")},
                          deformations ? component_labels("w", "{\\f2 f}", frame)
                                       : component_labels("A", "M", frame));
        head.units = row({" ", g_rtf_case_abbrev}, component_units(deformations));
        head.body_widths = widths({1.6, 0.9, 0.8}, 2.0);
        rtf_table_head(head);
    }
    // The first row of a node has its own style and a bold number; further rows repeat the number
    // in colour 16.
    if (node != g_rtf_last_object) {
        RTFX_RowStyle(4);
        RTFX_CellInt("\\b @0", node);
    } else {
        RTFX_RowStyle(0);
        RTFX_CellInt("\\cf16 @0", node);
    }
    // Set last, because both tests above compare with the object of the previous row.
    g_rtf_last_object = node;
}

int rtf_node_row(int source, int component, int node, int rows, const int* cases,
                 const double* values, double /*distance*/) {
    RtfRowRule rule;
    // Only deformations are scaled and use the chosen governing quantities; reactions keep the
    // defaults of RtfRowRule. The tolerance is 0.001 in shown units, divided by the factor because
    // combi_extreme compares unscaled values.
    if (component < NODE_REACTIONS) {
        rule.factor = DEFORMATION_FACTOR;
        rule.tolerance = 0.001 / DEFORMATION_FACTOR;
        for (int d = 0; d < 6; ++d) rule.governing[d] = governing_bit(d);
    }
    rtf_object_rows(source, rows, cases, values, rule, [&] { rtf_node_header(node, component); });
    return 1;
}

void rtf_node_results(int level, int code, int case_filter) {
    const ResultItem item = result_item_of(code);
    // Resets the state before the iterator calls the row function, and the set group from the code
    // later chooses the reason given for an empty chapter.
    rtf_chapter_start(level);
    result_iter_nodes(item.source, item.component, 0, case_filter, rtf_node_row);
    rtf_chapter_end(item.set_group, true);
}

// ---------------------------------------------------------------------------------------------
// Couplings

void rtf_coupling_header(int coupling, int component) {
    if (g_rtf_last_object == 0) {
        const bool local = component % 2 == 0;
        RtfTableHead head;
        head.title = local ? "Koppelkräfte lokal" : "Koppelkräfte global";
        head.notes = {local ? kLocalNote : kGlobalNote,
                      "Die ausgewiesenen Kopplungskräfte wirken im angegebenen Abstand auf den "
                      "ersten Knoten der Kopplung. Sie sind positiv, wenn sie in positiver "
                      "Koordinatenrichtung wirken"};
        head.head_widths = widths({1.4, 1.5, 1.7}, 1.9);
        head.labels = row({tr("\\qc Kopp-"), tr("Stelle"), tr("Ursache")},
                          component_labels("F", "M", local ? "L" : "G"));
        head.units = row({tr("\\qc lung"), "[m]", g_rtf_case_abbrev}, component_units(false));
        head.body_widths = widths({1.4, 1.5, 0.9, 0.8}, 1.9);
        rtf_table_head(head);
    }
    // A new coupling opens with a block row of its nodes and name. If its record cannot be read,
    // an empty one is used, so the rows below still get their block.
    if (coupling != g_rtf_last_object) {
        KoppRecord k;
        if (!dbm_get(CHAP_KOPP, coupling, &k)) k = KoppRecord{};
        object_block(coupling, k.node_a, k.node_b, k.name, sizeof k.name,
                     static_cast<int>(rtf_active_components().size()));
    }
    g_rtf_last_object = coupling;
}

int rtf_coupling_row(int source, int component, int coupling, int rows, const int* cases,
                     const double* values, double distance) {
    rtf_object_rows(source, rows, cases, values, RtfRowRule{}, [&] {
        // Read before the header is called, since that sets g_rtf_last_object to this coupling. It
        // makes the distance bold in the coupling's first row only.
        const bool first = coupling != g_rtf_last_object;
        rtf_coupling_header(coupling, component);
        RTFX_CellInt("\\cf16 @0", coupling);
        RTFX_CellDouble(first ? "\\b @3" : "\\cf16 @3", distance);
    });
    return 1;
}

void rtf_coupling_results(int level, int code, int case_filter) {
    const ResultItem item = result_item_of(code);
    rtf_chapter_start(level);
    result_iter_couplings(item.source, item.component, 0, case_filter, rtf_coupling_row);
    // Unlike nodes and members, an empty coupling chapter gives no reason and leaves no trace.
    rtf_chapter_end(item.set_group, false);
}

// ---------------------------------------------------------------------------------------------
// Members

void rtf_member_header(int member, int component, int source) {
    if (g_rtf_last_object == 0) {
        static const char* const titles[4] = {
            "Stabverformungen lokal", "Stabverformungen global", "Stabschnittgrößen",
            "Stabschnittgrößen(*) bezogen auf unverformte Stabachse"};
        // Title, notes and labels follow this mapped component, so linear member forces are headed
        // as plain section forces, without the asterisk kept for the undeformed axis of nonlinear
        // results.
        const int c = std::clamp(member_table_component(source, component), 0, 3);
        const bool deformations = c < 2;
        RtfTableHead head;
        head.title = titles[c];
        if (c == MEMBER_DISPLACEMENTS) head.notes.push_back(kLocalNote);
        if (c == MEMBER_DISPLACEMENTS_GLOBAL) head.notes.push_back(kGlobalNote);
        if (source == RESULTS_NB) {
            if (c == MEMBER_FORCES_DEFORMED)
                head.notes.push_back("Die Schnittgrößen sind bezogen auf die verformte Stabachse");
            if (c == MEMBER_FORCES)
                head.notes.push_back(
                    "Die Schnittgrößen sind bezogen auf die unverformte Stabachse");
            head.notes.push_back(
                "Stabbereiche, die nur Zug oder nur Druck aufnehmen sind mit + oder - "
                "gekennzeichnet");
        }
        head.head_widths = widths({1.4, 1.5, 1.7}, 1.9);
        std::vector<std::string> labels;
        if (deformations)
            labels = component_labels("w", "{\\f2 f}", c == MEMBER_DISPLACEMENTS ? "L" : "G");
        else
            for (int d : rtf_active_components())
                labels.push_back(std::string(d == 0  ? "N"
                                             : d < 3 ? "V"
                                                     : "M") +
                                 "\\sub " + kAxes[d] + (c == MEMBER_FORCES ? "*" : ""));
        head.labels = row({tr("Stab"), tr("Stelle"), g_rtf_case_abbrev}, labels);
        head.units = row({" ", "[m]", " "}, component_units(deformations));
        head.body_widths = widths({1.4, 1.5, 0.9, 0.8}, 1.9);
        rtf_table_head(head);
    }
    // The block row is written once per member, although the walk comes back for each point along
    // it.
    if (member != g_rtf_last_object) {
        StabRecord s;
        if (!dbm_get(CHAP_STAB, member, &s)) s = StabRecord{};
        object_block(member, s.node_a, s.node_b, s.name, sizeof s.name,
                     static_cast<int>(rtf_active_components().size()));
    }
    g_rtf_last_object = member;
}

// The table keeps the component it was started with, whichever the walk delivers.
int rtf_member_row(int source, int /*component*/, int member, int rows, const int* cases,
                   const double* values, double x, int /*section_object*/, const QuerRecord& quer,
                   const MateRecord& /*mate*/) {
    const int c = g_member_component;
    RtfRowRule rule;
    if (c < MEMBER_FORCES_DEFORMED) {
        rule.factor = DEFORMATION_FACTOR;
        rule.tolerance = 0.001 / DEFORMATION_FACTOR;
    }
    // Deformations use bits 0 to 5 and section forces bits 6 to 11, so component 0 of the forces
    // is governed by bit 6.
    for (int d = 0; d < 6; ++d)
        rule.governing[d] = governing_bit(c < MEMBER_FORCES_DEFORMED ? d : d + 6);
    // Members of nonlinear results that take only tension or only compression are marked.
    const char* number = "\\cf16 @0";
    if (source == RESULTS_NB) {
        // The remainder keeps the sign of DBZ in C++: -12 gives -2 and a minus mark, 20 gives 0
        // and no mark.
        const int property = quer.DBZ % 10;
        if (property < 0) number = "\\cf16 -@0";
        if (property > 0) number = "\\cf16 +@0";
    }
    // Lives for one call, that is for one point of the member. The first row written there shows
    // the position normally, the others repeat it in colour 16.
    bool first_at_point = true;
    rtf_object_rows(source, rows, cases, values, rule, [&] {
        rtf_member_header(member, c, source);
        RTFX_CellInt(number, member);
        RTFX_CellDouble(first_at_point ? "@3" : "\\cf16 @3", x);
        first_at_point = false;
    });
    return 1;
}

// Takes the points to visit from the output list: 1 in at_discontinuities selects the load points,
// anything else the divisions. A negative number of divisions is passed on as 0.
void rtf_member_walk(int source, int component, int case_filter, const member_row_fn& row) {
    const int point_mode = g_output_list.at_discontinuities == 1 ? POINTS_LOADS : POINTS_DIVISIONS;
    result_iter_members(source, component, 0, case_filter, point_mode,
                        std::max(g_output_list.divisions, 0), g_output_list.spacing, row);
}

void rtf_member_results(int level, int code, int case_filter) {
    const ResultItem item = result_item_of(code);
    rtf_chapter_start(level);
    // Set before the walk, because the row function reads the component from here and ignores the
    // one handed to it.
    g_member_component = item.component;
    rtf_member_walk(item.source, item.component, case_filter, rtf_member_row);
    rtf_chapter_end(item.set_group, true);
}

void rtf_register_result_tables() {
    // The tens digit of an item is the component that result_item_of extracts, so 100 to 130 are
    // node components 0 to 3, and 220 and 230 are coupling components 2 and 3. One function can
    // therefore serve several items. Registering again replaces the earlier writer.
    auto& items = rtf_writers().items;
    for (int c : {100, 110, 120, 130}) items[c] = rtf_node_results;
    for (int c : {220, 230}) items[c] = rtf_coupling_results;
    for (int c : {300, 310, 320, 330}) items[c] = rtf_member_results;
}

}  // namespace rumo
