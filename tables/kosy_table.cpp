// The coordinate-system page of rumod.
#include "tables/kosy_table.h"

#include <cstddef>

#include "store/chapters.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

TableSetup kosy_setup() {
    TableSetup setup;
    setup.chapter = CHAP_KOSY;
    setup.limit = MAX_KOSY_NR;
    // The order is that of KosyColumn. A plane system keeps phi.y' alone, a grillage phi.z alone,
    // and the remaining type shows the three angles; the lines of generator and selector follow
    // the same split.
    setup.columns = {
        TableColumn("Koord.-\nSystem", 50).translate(),
        TableColumn("phi.z [°]", 80, "%.3lf").hide_for(HIDE_PLANE),
        TableColumn("phi.y' [°]", 80, "%.3lf").hide_for(HIDE_GRILLAGE),
        TableColumn("phi.x'' [°]", 80, "%.3lf").hide_for(HIDE_PLANE | HIDE_GRILLAGE),
    };
    // Nodes and couplings store the number of their system. A further record type that refers to a
    // system has to be added here, or its references stay on the old number after a renumbering.
    setup.dependents = {int32_references(CHAP_KNOT, {offsetof(KnotRecord, kosy)}),
                        int32_references(CHAP_KOPP, {offsetof(KoppRecord, kosy)})};
    return setup;
}

double reduced_angle(double a) {
    // One turn is taken off once, at most: 270 becomes -90, 180 stays, and 600 becomes 240.
    // Negative angles pass unchanged.
    return a > 180.0 ? a - 360.0 : a;
}

}  // namespace

KosyTable::KosyTable() : RecordTablePage(kosy_setup()) {}

void KosyTable::show(const KosyRecord& record, int row) {
    // The angles are written and read back in full, whichever columns the system type hides, so a
    // hidden angle stays with its row.
    set_number(row, KOSY_PHI_Z, record.phi_z);
    set_number(row, KOSY_PHI_Y, record.phi_y);
    set_number(row, KOSY_PHI_X, record.phi_x);
}

void KosyTable::read(int row, KosyRecord& record) {
    record.phi_z = read_number(row, KOSY_PHI_Z, record.phi_z);
    record.phi_y = read_number(row, KOSY_PHI_Y, record.phi_y);
    record.phi_x = read_number(row, KOSY_PHI_X, record.phi_x);
}

GeneratorForm KosyTable::generator() {
    const int type = g_tabHeader.sys_type;
    GeneratorForm g;
    g.caption = "Koordinatensysteme generieren";
    g.help_topic = "/tab_kosy.htm";
    // Lines are switched off rather than left out, because generate takes the number and the three
    // angles by position.
    g.lines = {
        GeneratorLine(" Koord.-system", false, 1, 1),
        GeneratorLine(" 1. phi.z   [°]", true, 0, 0, type != SYS_PLANE_FRAME),
        GeneratorLine(" 2. phi.y'  [°]", true, 0, 0, type != SYS_GRILLAGE),
        GeneratorLine(" 3. phi.x''  [°]", true, 0, 0, type == SYS_SPACE_FRAME),
    };
    g.count = 1;
    g.count_min = 0;
    g.count_max = MAX_KOSY_NR;
    g.first_min = 1;
    g.first_max = MAX_KOSY_NR;
    return g;
}

bool KosyTable::generate(const GeneratorValues& v) {
    if (v.first.size() < 4 || v.step.size() < 4) return false;
    if (!begin_generate()) return false;
    // The number runs as a double like the angles, since its step comes from the same list;
    // generated_index turns it into an integer for each record.
    double nr = v.first[0];
    double phi_z = v.first[1], phi_y = v.first[2], phi_x = v.first[3];
    for (int i = 0; i < v.count; ++i) {
        // The running angle itself is reduced, not just the stored copy, so it does not grow with
        // the count. A start of 90 with step 100 gives 90, -170, -70 and 30.
        phi_z = reduced_angle(phi_z);
        phi_y = reduced_angle(phi_y);
        phi_x = reduced_angle(phi_x);
        int number = 0;
        // A number out of range stores nothing, but number and angles still advance below, so the
        // following systems get the angles that belong to their place in the series.
        if (generated_index(nr, 1, MAX_KOSY_NR, number)) {
            // A new record: the rotation matrix is derived from the angles by the input check.
            KosyRecord r;
            r.nr = number;
            r.phi_z = phi_z;
            r.phi_y = phi_y;
            r.phi_x = phi_x;
            dbm_put(CHAP_KOSY, number, &r);
        }
        nr += v.step[0];
        phi_z += v.step[1];
        phi_y += v.step[2];
        phi_x += v.step[3];
    }
    end_generate();
    return true;
}

std::array<double, 3> kosy_angles(int nr) {
    KosyRecord r;
    // The number is tested before the store is asked. A missing system reads as unrotated, which
    // is also how 0 is shown.
    if (nr < 1 || dbm_get(CHAP_KOSY, nr, &r) < 1) return {0, 0, 0};
    return {r.phi_z, r.phi_y, r.phi_x};
}

SelectorForm KosyTable::selector(int preset) {
    const int type = g_tabHeader.sys_type;
    SelectorForm s;
    s.caption = " Auswahl: Koordinatensysteme";
    s.list_id = 1239;
    s.statics = {SelectorStatic(1238, " 1.   alpha.z", " °", type != SYS_PLANE_FRAME),
                 SelectorStatic(1237, " 2.   alpha.y'", " °", type != SYS_GRILLAGE),
                 SelectorStatic(1236, " 3.   alpha.x''", " °", type == SYS_SPACE_FRAME)};
    // With true the list also offers 0, since a node or coupling may go without a system of its
    // own.
    s.numbers = selector_numbers(CHAP_KOSY, true);
    s.preset = preset;
    s.values = [](int nr) {
        // The angles come in the order of the three lines above; a line that is switched off still
        // has its value in the vector.
        const auto a = kosy_angles(nr);
        return std::vector<double>(a.begin(), a.end());
    };
    return s;
}

}  // namespace rumo::tables
