// The node page of rumod.
#include "tables/knot_table.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "store/chapters.h"
#include "tables/gele_table.h"
#include "tables/kosy_table.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

// The Show column has the format "%d" but is filled with the text of group_mask_text; this
// attribute goes with the column so that its cells take a text.
CellStyle text_allowed() {
    CellStyle s;
    s.set_attribute(IDS_UA_ALLOW_TEXT, "TRUE");
    return s;
}

TableSetup knot_setup() {
    TableSetup setup;
    setup.chapter = CHAP_KNOT;
    setup.limit = MAX_OBJECT_NR;
    // The order is that of KnotColumn, which starts at KNOT_NR = 1. show and read address cells by
    // those numbers, so a column added or moved here needs the same change in the enum.
    setup.columns = {
        TableColumn("Knoten", 50).translate(),
        TableColumn("x[m]", 80, "%.3lf").coordinate(),
        TableColumn("y[m]", 80, "%.3lf").hide_for(HIDE_PLANE).coordinate(),
        TableColumn("z[m]", 80, "%.3lf").hide_for(HIDE_GRILLAGE).coordinate(),
        TableColumn("Koord.- system", 60, "%d").translate().refers_to(CHAP_KOSY),
        TableColumn("Lagertyp", 60, "%d").translate().refers_to(CHAP_GELE),
        TableColumn("Show", 100, "%d").internal_only().with_look(text_allowed()),
    };
    // Node loads only: a member load's target is a member.
    DependentChapter loads{CHAP_LAST, [](std::byte* record, const NumberMap& map) {
                               // The record arrives as raw bytes and is copied into a LastRecord
                               // and back rather than cast, which keeps the alignment and aliasing
                               // rules. The result tells whether the bytes were changed. With the
                               // map 5 -> 8 a load on node 5 moves to node 8, while a load on
                               // member 5 returns false and stays.
                               LastRecord l;
                               std::memcpy(static_cast<void*>(&l), record, sizeof l);
                               if (l.target_kind != LOAD_ON_NODE) return false;
                               const auto it = map.find(l.target);
                               if (it == map.end()) return false;
                               l.target = it->second;
                               std::memcpy(record, static_cast<const void*>(&l), sizeof l);
                               return true;
                           }};
    // A member and a coupling name a node at both ends, so both fields are listed; one left out
    // would go on holding the old number after a renumbering.
    setup.dependents = {
        int32_references(CHAP_STAB, {offsetof(StabRecord, node_a), offsetof(StabRecord, node_b)}),
        int32_references(CHAP_KOPP, {offsetof(KoppRecord, node_a), offsetof(KoppRecord, node_b)}),
        loads};
    return setup;
}

}  // namespace

std::array<double, 3> polar_point(const std::array<double, 3>& centre, double r, double ay_deg,
                                  double az_deg) {
    // atan(1) is pi/4, the angle of 45 degrees, so a 45th of it is one degree in radians.
    const double to_rad = std::atan(1.0) / 45.0;
    const double ay = ay_deg * to_rad, az = az_deg * to_rad;
    // A positive ay leads to smaller z. From a centre at 0 with r = 2, ay = 0 and az = 90 give (0,
    // 2, 0), and ay = 90 gives (0, 0, -2), up to rounding.
    return {centre[0] + r * std::cos(ay) * std::cos(az),
            centre[1] + r * std::cos(ay) * std::sin(az), centre[2] - r * std::sin(ay)};
}

KnotTable::KnotTable() : RecordTablePage(knot_setup()) {
    // Members, couplings and loads on a deleted node go when the model is written: the user
    // hears which before the rows go.
    grid().set_delete_check([this](const std::vector<int>& rows) {
        // The grid names rows, while removal_with and the question to the user work on node
        // numbers, so the rows are translated first.
        const std::vector<int> nodes = original_numbers(rows);
        return confirm_removal(page_text("Knoten"), page_text("Knoten"), nodes,
                               removal_with(nodes, {}));
    });
}

// The counterpart of read: both go through the same columns, and a field added to one of them
// belongs in the other too. The number column is not filled here.
void KnotTable::show(const KnotRecord& record, int row) {
    set_number(row, KNOT_X, record.x);
    set_number(row, KNOT_Y, record.y);
    set_number(row, KNOT_Z, record.z);
    set_text(row, KNOT_KOSY, cell_int(record.kosy));
    set_text(row, KNOT_SUPPORT, cell_int(record.support));
    set_text(row, KNOT_SHOW, group_mask_text(record.grp));
}

// The record comes in with its former values. The coordinates pass theirs along to read_number;
// the system and the support are replaced by what the cell gives.
void KnotTable::read(int row, KnotRecord& record) {
    record.x = read_number(row, KNOT_X, record.x);
    record.y = read_number(row, KNOT_Y, record.y);
    record.z = read_number(row, KNOT_Z, record.z);
    record.kosy = read_int(row, KNOT_KOSY);
    record.support = read_int(row, KNOT_SUPPORT);
    const std::string& mask = text(row, KNOT_SHOW);
    // The mask is parsed only when it differs from what the record itself would show, so an
    // untouched cell leaves record.grp exactly as it was.
    if (mask != group_mask_text(record.grp)) group_mask_from_text(mask, record.grp);
}

std::string KnotTable::first_row_default(int col) const {
    // KNOT_Z is the last coordinate column, so one comparison separates the two formats. In the
    // reference columns behind it, 0 means that no system and no support is set.
    return col <= KNOT_Z ? "0.0" : "0";
}

GeneratorForm KnotTable::linear_generator() {
    const int type = g_tabHeader.sys_type;
    GeneratorForm g;
    g.caption = " Generierung: Knoten linear";
    g.help_topic = "/tab_knot.htm";
    // A line that the system type does not use is switched off but stays in the list, because
    // generate finds its values by position: 0 to 2 are the indices, 3 to 5 the coordinates.
    g.lines = {GeneratorLine(" Knoten", false, 1, 1),
               GeneratorLine(" Ko.-System", false, 0, 0),
               GeneratorLine(" Lager", false, 0, 0),
               GeneratorLine(" x [m]", true, 0, 0).coordinate(),
               GeneratorLine(" y [m]", true, 0, 0, type != SYS_PLANE_FRAME).coordinate(),
               GeneratorLine(" z [m]", true, 0, 0, type != SYS_GRILLAGE).coordinate()};
    g.count = 1;
    // A count of 0 is allowed; the loop in generate then stores nothing.
    g.count_min = 0;
    g.count_max = MAX_OBJECT_NR;
    g.first_min = 1;
    g.first_max = MAX_OBJECT_NR;
    return g;
}

GeneratorForm KnotTable::polar_generator() {
    const int type = g_tabHeader.sys_type;
    GeneratorForm g = linear_generator();
    g.caption = " Generierung: Knoten polar";
    g.lines[3] = GeneratorLine(" Radius [m]", true, 1.0, 0);
    // A grillage has no z input, so its circle lies in the x-y plane and needs alfa.z alone; a
    // plane frame has no y input and needs alfa.y alone.
    g.lines[4] = GeneratorLine(" alfa.y [°]", true, 0, 0, type != SYS_GRILLAGE);
    g.lines[5] = GeneratorLine(" alfa.z [°]", true, 0, 0, type != SYS_PLANE_FRAME);
    g.fields_heading = " Mittelpunkt";
    g.fields_heading_id = 1481;
    g.fields = {GeneratorField(" x.m [m]", 1184, 1484, 0, true),
                GeneratorField(" y.m [m]", 1185, 1482, 0, type != SYS_PLANE_FRAME),
                GeneratorField(" z.m [m]", 1186, 1483, 0, type != SYS_GRILLAGE)};
    // Centre plus radius, each within half the coordinate limit: every polar node within it.
    g.lines[3].magnitude_max = INPUT_COORD_MAX / 2;
    for (GeneratorField& f : g.fields) f.magnitude_max = INPUT_COORD_MAX / 2;
    return g;
}

bool KnotTable::generate_linear(const GeneratorValues& values) {
    return generate(values, false);
}

bool KnotTable::generate_polar(const GeneratorValues& values) {
    return generate(values, true);
}

bool KnotTable::generate(const GeneratorValues& v, bool polar) {
    // Tested before begin_generate, so too short a set of values leaves grid and model untouched.
    // The centre is required in the polar case alone.
    if (v.first.size() < 6 || v.step.size() < 6 || (polar && v.fields.size() < 3)) return false;
    if (!begin_generate()) return false;
    std::array<double, 6> at{};
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = v.first[i];
    for (int n = 0; n < v.count; ++n) {
        int nr = 0, kosy = 0, support = 0;
        // An index out of range skips this one node, not the run. With first number -1, step 1 and
        // count 4, the passes for -1 and 0 store nothing and nodes 1 and 2 are written.
        if (generated_index(at[0], 1, MAX_OBJECT_NR, nr) &&
            generated_index(at[1], 0, MAX_KOSY_NR, kosy) &&
            generated_index(at[2], 0, MAX_GELE_NR, support)) {
            // A new node in every group: nothing of a node stored before under the number.
            KnotRecord node;
            node.nr = nr;
            node.kosy = kosy;
            node.support = support;
            if (polar) {
                // The centre is fixed while radius and angles advance, which makes the spiral:
                // radius 2 with step 0.5 and alfa.z from 0 with step 90 puts nodes at (2, 0), (0,
                // 2.5) and (-3, 0) from the centre.
                const auto p =
                    polar_point({v.fields[0], v.fields[1], v.fields[2]}, at[3], at[4], at[5]);
                node.x = p[0];
                node.y = p[1];
                node.z = p[2];
            } else {
                node.x = at[3];
                node.y = at[4];
                node.z = at[5];
            }
            dbm_put(CHAP_KNOT, nr, &node);
        }
        // The step is added after a skipped node too, so the later ones keep their places. Steps
        // are summed, not multiplied, and rounding adds up: ten steps of 0.1 from 0 end at
        // 0.9999999999999999.
        for (std::size_t i = 0; i < at.size(); ++i) at[i] += v.step[i];
    }
    end_generate();
    return true;
}

SelectorForm KnotTable::selector(int preset) {
    const int type = g_tabHeader.sys_type;
    SelectorForm s;
    s.caption = " Auswahl: Knoten";
    s.list_id = 1230;
    // These lines and the vector that values returns belong together by position: system, support,
    // x, y, z.
    s.statics = {SelectorStatic(1231, " Koordinatensystem", "", true, "%.0lf "),
                 SelectorStatic(1232, " Lager", "", true, "%.0lf "),
                 SelectorStatic(1233, " x", " m", true),
                 SelectorStatic(1234, " y", " m", type != SYS_PLANE_FRAME),
                 SelectorStatic(1235, " z", " m", type != SYS_GRILLAGE)};
    s.numbers = selector_numbers(CHAP_KNOT, false);
    s.preset = preset;
    s.values = [](int nr) {
        KnotRecord n;
        // A number below 1 or without a node gives five zeros, so the vector has one value per
        // line in this case too.
        if (nr < 1 || dbm_get(CHAP_KNOT, nr, &n) < 1) return std::vector<double>(5, 0.0);
        return std::vector<double>{static_cast<double>(n.kosy), static_cast<double>(n.support), n.x,
                                   n.y, n.z};
    };
    return s;
}

std::optional<SelectorForm> KnotTable::selector_for(int col, int preset) const {
    if (col == KNOT_KOSY) return KosyTable::selector(preset);
    if (col == KNOT_SUPPORT) return GeleTable::selector(preset, 0.0);
    return std::nullopt;
}

}  // namespace rumo::tables
