// The coupling page of rumod.
#include "tables/kopp_table.h"

#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "tables/gele_table.h"
#include "tables/knot_table.h"
#include "tables/kosy_table.h"

namespace rumo::tables {

namespace {

// One byte of the field is kept for the terminating zero.
constexpr std::size_t NAME_BYTES = sizeof(KoppRecord::name) - 1;

TableSetup kopp_setup() {
    CellStyle right;
    right.horizontal_alignment = 2;
    CellStyle left;
    left.horizontal_alignment = 0;
    CellStyle text_allowed;
    text_allowed.set_attribute(IDS_UA_ALLOW_TEXT, "TRUE");
    TableSetup setup;
    setup.chapter = CHAP_KOPP;
    setup.limit = MAX_OBJECT_NR;
    // The order is that of KoppColumn. The second argument true makes a node reference of 0 count
    // as missing, since a coupling needs both its nodes; system and hinge type go without it and
    // may be 0.
    setup.columns = {
        TableColumn("Kopp-\nlung", 50).translate(),
        TableColumn("Knoten\nAnfang", 50, "%d")
            .translate()
            .refers_to(CHAP_KNOT, true)
            .with_look(right),
        TableColumn("Knoten\nEnde", 50, "%d")
            .translate()
            .refers_to(CHAP_KNOT, true)
            .with_look(right),
        TableColumn("Koord.-\nsystem", 50, "%d").translate().refers_to(CHAP_KOSY).with_look(right),
        TableColumn("Gelenk-\ntyp", 50, "%d").translate().refers_to(CHAP_GELE).with_look(right),
        TableColumn("Gelenk\nbei d/D", 50, "%.3lf").translate().with_look(right),
        TableColumn("Bezeichnung", 80).translate().with_look(left),
        TableColumn("Show", 100, "%d").internal_only().with_look(text_allowed),
    };
    return setup;
}

// The name as Qt shows it, and the bytes of the field: at most 15 in Windows-1252.
std::string shown_name(const KoppRecord& r) {
    // The field holds Windows-1252 and the grid UTF-8. The size goes along so that reading is
    // bounded by the field.
    return cp1252_to_utf8(field_text(r.name, sizeof r.name));
}

}  // namespace

// Shared by the generator and by rows appended in the grid, so both name coupling 12 "K 12".
std::string coupling_name(int nr) {
    return format_c("K %d", nr);
}

KoppTable::KoppTable() : RecordTablePage(kopp_setup()) {}

void KoppTable::show(const KoppRecord& record, int row) {
    set_text(row, KOPP_NODE_A, cell_int(record.node_a));
    set_text(row, KOPP_NODE_B, cell_int(record.node_b));
    set_text(row, KOPP_KOSY, cell_int(record.kosy));
    set_text(row, KOPP_HINGE, cell_int(record.hinge));
    set_number(row, KOPP_POSITION, record.hinge_pos);
    set_text(row, KOPP_NAME, shown_name(record));
    set_text(row, KOPP_SHOW, group_mask_text(record.grp));
}

void KoppTable::read(int row, KoppRecord& record) {
    record.node_a = read_int(row, KOPP_NODE_A);
    record.node_b = read_int(row, KOPP_NODE_B);
    record.kosy = read_int(row, KOPP_KOSY);
    record.hinge = read_int(row, KOPP_HINGE);
    record.hinge_pos = read_number(row, KOPP_POSITION, record.hinge_pos);
    const std::string& name = text(row, KOPP_NAME);
    // The name is rewritten only when the cell differs from what the record shows, so the bytes of
    // an untouched name stay as they were stored.
    if (name != shown_name(record)) {
        // Converted first and cut afterwards: in Windows-1252 one byte is one character, whereas a
        // cut in UTF-8 could split an umlaut in two. A name of 16 letters loses its last one.
        const std::string bytes = utf8_to_cp1252(name).substr(0, NAME_BYTES);
        set_field_text(record.name, sizeof record.name, bytes);
    }
    const std::string& mask = text(row, KOPP_SHOW);
    // The same rule as for the name: an unchanged mask text leaves the stored mask alone.
    if (mask != group_mask_text(record.grp)) group_mask_from_text(mask, record.grp);
}

std::string KoppTable::first_row_default(int /*col*/) const {
    // As a hinge position, 1 is the largest value that check_page_cell leaves white.
    return "1";
}

std::string KoppTable::appended_text(int row, int col, std::string above) const {
    // The name follows the row's own number instead of the name above, so KOPP_NR must be filled
    // before this column: a new row 7 below "K 6" becomes "K 7". The other columns take over the
    // text of the row above.
    if (col == KOPP_NAME) return coupling_name(c_atoi(text(row, KOPP_NR)));
    return above;
}

void KoppTable::check_page_cell(int row, int col) {
    // Column -1 stands for the whole row. The position is the one cell that this page colours by
    // itself.
    if (col != KOPP_POSITION && col != -1) return;
    // The limit itself is allowed: 1.000 stays white and 1.001 turns red.
    set_interior(row, KOPP_POSITION,
                 c_atof(grid().get_cell_text(row, KOPP_POSITION)) > 1.0 ? REF_MISSING : GRID_WHITE);
}

GeneratorForm KoppTable::generator() {
    GeneratorForm g;
    g.caption = " Generierung: Kopplungen";
    g.help_topic = "/tab_kopp.htm";
    // The preset nodes 1 and 2 differ because generate skips a coupling whose two nodes are the
    // same. The distance is fixed: it has one value for the whole run and no step.
    g.lines = {GeneratorLine(" Kopplung", false, 1, 1),
               GeneratorLine(" von Knoten", false, 1, 0),
               GeneratorLine(" bis Knoten", false, 2, 0),
               GeneratorLine(" Ko.-System", false, 0, 0),
               GeneratorLine(" Gelenk", false, 0, 0),
               GeneratorLine(" Abstand  d/D", true, 0.5, 0).range(-1, 1).fixed()};
    g.count = 1;
    g.count_min = 1;
    g.count_max = MAX_OBJECT_NR;
    g.first_min = 1;
    g.first_max = MAX_OBJECT_NR;
    g.reformat = false;
    return g;
}

bool KoppTable::generate(const GeneratorValues& v) {
    if (v.first.size() < 6 || v.step.size() < 6) return false;
    if (!begin_generate()) return false;
    // The five indices advance; the sixth value, d/D, is taken straight from the input for each
    // coupling.
    double at[5];
    for (int i = 0; i < 5; ++i) at[i] = v.first[static_cast<std::size_t>(i)];
    for (int n = 0; n < v.count; ++n) {
        KoppRecord k;
        // The checks write into the new record as they go, and it is created afresh in each pass,
        // so a half-filled one is dropped. First nodes from 1 with step 1 and second nodes from 5
        // with step -1 give 1-5 and 2-4; the third pass, 3-3, is skipped.
        if (generated_index(at[0], 1, MAX_OBJECT_NR, k.nr) &&
            generated_index(at[1], 1, MAX_OBJECT_NR, k.node_a) &&
            generated_index(at[2], 1, MAX_OBJECT_NR, k.node_b) && k.node_a != k.node_b &&
            generated_index(at[3], 0, MAX_KOSY_NR, k.kosy) &&
            generated_index(at[4], 0, MAX_GELE_NR, k.hinge)) {
            k.hinge_pos = v.first[5];
            // The name needs the number, which the first check has filled in. The longest one, "K
            // 100000", has 8 characters and fits the field.
            set_field_text(k.name, sizeof k.name, coupling_name(k.nr));
            dbm_put(CHAP_KOPP, k.nr, &k);
        }
        for (int i = 0; i < 5; ++i) at[i] += v.step[static_cast<std::size_t>(i)];
    }
    end_generate();
    return true;
}

std::optional<SelectorForm> KoppTable::selector_for(int col, int preset) const {
    // Both ends of a coupling use the same node list; a column that refers to nothing gets no
    // selector.
    if (col == KOPP_NODE_A || col == KOPP_NODE_B) return KnotTable::selector(preset);
    if (col == KOPP_KOSY) return KosyTable::selector(preset);
    if (col == KOPP_HINGE) return GeleTable::selector(preset, -1.0);
    return std::nullopt;
}

}  // namespace rumo::tables
