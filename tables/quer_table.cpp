// The cross-section page of rumod.
#include "tables/quer_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/host/sinks.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo::tables {

namespace {

// The program's own value of pi for the degrees of the fields.
constexpr double PI_FIELDS = 3.1415926535;

// Angles are held in radians and shown in degrees. This and radians() use the same constant, so a
// round trip cancels it out: 90 degrees is kept as 1.57079632675 and comes back as 90.
double degrees(double radians) {
    return radians * 180.0 / PI_FIELDS;
}

double radians(double degrees) {
    return degrees * PI_FIELDS / 180.0;
}

// Every digit of the value, in the "C" number format: the shortest text that reads back as the
// same double, without an exponent.
std::string full_text(double v) {
    // In fixed notation the largest double has 309 digits before the point, and the smallest needs
    // about 326 characters with its leading zeros, so 400 bytes hold either with its sign.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (ec != std::errc()) return cell_number("%.17g", v);
    return std::string(buffer, end);
}

// A static section's value in a field: one decimal where that is the value, else the decimals it
// has (at most six, trailing zeros dropped), so 0.04 is not shown as 0.0.
std::string static_value_text(double v) {
    // 5832 gives "5832.0", which reads back as the same value and is taken. 0.04 gives "0.0",
    // which does not, so it goes on to "0.040000" and is stripped to "0.04". One digit always
    // stays behind the point.
    const std::string one = cell_number("%.1lf", v);
    if (c_atof(one) == v) return one;
    std::string six = cell_number("%.6lf", v);
    while (six.size() > 1 && six.back() == '0' && six[six.size() - 2] != '.') six.pop_back();
    return six;
}

// The result is in code page 1252, as the record holds it. Convert it before it goes to a cell;
// comparisons between two records can use the bytes directly.
std::string name_of(const QuerRecord& q) {
    return std::string(field_text(q.name, sizeof q.name));
}

std::string type_text(int iqt) {
    std::string t;
    TEQEXT_GetTypeName(iqt, t);
    return t;
}

// Asks the stored members, so the section number must be the stored one and not a number newly
// typed into the grid. Gaps in the member numbers are skipped, and the clamp keeps a bad segment
// count from running past seg_quer.
bool used_by_a_member(int section) {
    for (int j = 1; j <= dbm_mrec(CHAP_STAB); ++j) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, j, &s) < 1) continue;
        const int used = std::clamp(s.nseg, 0, MAX_SEGMENTS);
        for (int i = 0; i < used; ++i)
            if (s.seg_quer[i] == section) return true;
    }
    return false;
}

// The member segments in use (the first nseg) follow a renumbered section; the slots behind the
// segment count are not segments and keep what they hold.
DependentChapter member_segments() {
    // The record arrives as raw bytes, so it is copied into a StabRecord and copied back only
    // after a change. Each slot is looked up once by its old number, so a swap works: with 1 to 2
    // and 2 to 1, segments 1, 2, 1 become 2, 1, 2.
    return {CHAP_STAB, [](std::byte* record, const NumberMap& map) {
                StabRecord s;
                std::memcpy(static_cast<void*>(&s), record, sizeof s);
                bool changed = false;
                const int used = std::clamp(s.nseg, 0, MAX_SEGMENTS);
                for (int i = 0; i < used; ++i) {
                    const auto it = map.find(s.seg_quer[i]);
                    if (it == map.end()) continue;
                    s.seg_quer[i] = it->second;
                    changed = true;
                }
                if (changed) std::memcpy(record, static_cast<const void*>(&s), sizeof s);
                return changed;
            }};
}

// The position in this list is the column number, counted from 1, and must match QuerColumn. The
// first block ends with npro as column 17 (QUER_NPRO); a column inserted here needs its enum entry
// at the same place.
TableSetup quer_setup() {
    CellStyle shown_only;
    shown_only.horizontal_alignment = 0;
    shown_only.read_only = true;
    shown_only.enabled = false;
    shown_only.interior = grid_rgb(0xF0, 0xF0, 0xF0);
    CellStyle left;
    left.horizontal_alignment = 0;
    TableSetup setup;
    setup.chapter = CHAP_QUER;
    setup.limit = MAX_QUER_NR;
    setup.columns = {
        TableColumn("Quer-\nschnitt", 50).translate(),
        TableColumn("Bezeichnung", 140).translate().with_look(left),
        TableColumn("Typ", 90).translate().with_look(shown_only),
        TableColumn("Material", 50, "%d").translate().refers_to(CHAP_MATE, true),
        TableColumn("DBZ", 40, "%d").internal_only(),
        TableColumn("IQT", 40, "%d").internal_only(),
        TableColumn("01 hy", 60, "%.1lf").internal_only(),
        TableColumn("02 hz", 60, "%.1lf").internal_only(),
        TableColumn("03 Ax", 60, "%.1lf").internal_only(),
        TableColumn("04 A1", 60, "%.1lf").internal_only(),
        TableColumn("05 A2", 60, "%.1lf").internal_only(),
        TableColumn("06 Ix", 60, "%.1lf").internal_only(),
        TableColumn("07 I1", 60, "%.1lf").internal_only(),
        TableColumn("08 I2", 60, "%.1lf").internal_only(),
        TableColumn("09 phi.y-1", 60, "%.8lf").internal_only(),
        TableColumn("10 dphi", 60, "%.8lf").internal_only(),
        TableColumn("npro", 40, "%d").internal_only(),
    };
    static const char* const kFv[8] = {"fv[0]", "fv[1]", "fv[2]", "fv[3]",
                                       "fv[4]", "fv[5]", "fv[6]", "fv[7]"};
    // The eight factors take columns 18 to 25, from QUER_FV0 up to just before QUER_BTYP.
    for (const char* h : kFv) setup.columns.push_back(TableColumn(h, 60, "%.8lf").internal_only());
    // These seven continue as columns 26 to 32, QUER_BTYP to QUER_THET, in the order of the enum.
    for (const TableColumn& c : {TableColumn("btyp", 40, "%d"), TableColumn("brny", 40, "%.2lf"),
                                 TableColumn("brnz", 40, "%.2lf"), TableColumn("minm", 40, "%.2lf"),
                                 TableColumn("maxm", 40, "%.2lf"), TableColumn("mirr", 40, "%d"),
                                 TableColumn("thet", 40, "%.2lf")})
        setup.columns.push_back(TableColumn(c).internal_only());
    setup.dependents = {member_segments()};
    return setup;
}

void tell(const std::string& text) {
    show_box(BoxKind::warning, "", text);
}

}  // namespace

// The index in QUER_FIELDS is the offset from QUER_HY, so that array must keep the order of the
// value columns. The ids have a gap at 1347, hence the search: 1348 is at index 1 and gives
// QUER_HZ. Columns start at 1, so 0 can stand for no column.
int quer_field_column(int id) {
    for (std::size_t i = 0; i < QUER_FIELDS.size(); ++i)
        if (QUER_FIELDS[i] == id) return QUER_HY + static_cast<int>(i);
    return 0;
}

QuerRecord default_section() {
    QuerRecord q;
    q.IQT = IQT_STATIC;
    q.material = 1;
    // The values below belong together and must change together: Ax = 12 * 18 = 216, I1 = 12 *
    // 18^3 / 12 = 5832 and I2 = 18 * 12^3 / 12 = 2592.
    q.hy = 12;
    q.hz = 18;
    q.Ax = 216;
    q.Ix = 6082.7;
    q.I1 = 5832;
    q.I2 = 2592;
    q.btyp = 0x400;
    q.thet = 45.0f;
    q.minm = 0.1;
    q.maxm = 5.0;
    q.brny = 3.0;
    q.brnz = 3.0;
    // -1 in every slot means that the record holds no section object.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    return q;
}

QuerTable::QuerTable() : RecordTablePage(quer_setup()) {
    grid().set_delete_check([this](const std::vector<int>& rows) { return may_delete(rows); });
}

// Gives 0 when no cell is current or the current row is the heading or the append row. Callers
// treat anything below 1 as nothing to work on.
int QuerTable::current_data_row() const {
    const auto c = grid().current();
    return c && c->row >= 1 && c->row <= grid().data_row_count() ? c->row : 0;
}

// Writes every column except the number, which the caller looks after. The doubles go out with all
// their digits, so read() gets back the same values from cells nobody touched.
void QuerTable::show(const QuerRecord& q, int row) {
    set_text(row, QUER_NAME, cp1252_to_utf8(name_of(q)));
    set_text(row, QUER_TYPE, type_text(q.IQT));
    set_text(row, QUER_MATERIAL, cell_int(q.material));
    set_text(row, QUER_DBZ, cell_int(q.DBZ));
    set_text(row, QUER_IQT, cell_int(q.IQT));
    // The order must be that of QUER_HY to QUER_DPHI and of the pointer list in read(); index 3,
    // for example, is A1 and lands in QUER_A1.
    const double values[] = {q.hy, q.hz, q.Ax, q.A1, q.A2, q.Ix, q.I1, q.I2, q.phi_y1, q.dphi};
    for (int i = 0; i < 10; ++i) set_text(row, QUER_HY + i, full_text(values[i]));
    set_text(row, QUER_NPRO, cell_int(q.npro));
    for (int i = 0; i < 8; ++i) set_text(row, QUER_FV0 + i, full_text(q.fv[i]));
    set_text(row, QUER_BTYP, cell_int(q.btyp));
    set_text(row, QUER_BRNY, full_text(q.brny));
    set_text(row, QUER_BRNZ, full_text(q.brnz));
    set_text(row, QUER_MINM, full_text(q.minm));
    set_text(row, QUER_MAXM, full_text(q.maxm));
    set_text(row, QUER_MIRR, cell_int(q.mirr));
    set_text(row, QUER_THET, full_text(q.thet));
}

// The counterpart of show(): whatever one writes, the other must read from the same column. The
// number is not read here; row_record() adds it.
void QuerTable::read(int row, QuerRecord& q) {
    const auto number = [&](int col) { return c_atof(grid().get_cell_text(row, col)); };
    // The cut comes after the conversion because the limit counts bytes of the record: an umlaut
    // takes two bytes in UTF-8 but one in code page 1252. One byte is left for the terminator.
    const std::string name = utf8_to_cp1252(text(row, QUER_NAME)).substr(0, sizeof q.name - 1);
    set_field_text(q.name, sizeof q.name, name);
    q.material = read_int(row, QUER_MATERIAL);
    q.DBZ = read_int(row, QUER_DBZ);
    q.IQT = read_int(row, QUER_IQT);
    double* values[] = {&q.hy, &q.hz, &q.Ax, &q.A1, &q.A2, &q.Ix, &q.I1, &q.I2, &q.phi_y1, &q.dphi};
    for (int i = 0; i < 10; ++i) *values[i] = number(QUER_HY + i);
    q.npro = read_int(row, QUER_NPRO);
    for (int i = 0; i < 8; ++i) q.fv[i] = number(QUER_FV0 + i);
    q.btyp = read_int(row, QUER_BTYP);
    q.brny = number(QUER_BRNY);
    q.brnz = number(QUER_BRNZ);
    q.minm = number(QUER_MINM);
    q.maxm = number(QUER_MAXM);
    q.mirr = read_int(row, QUER_MIRR);
    q.thet = static_cast<float>(number(QUER_THET));
    // These three fields have no column, so they come from the record last shown in the row.
    // Without an entry they keep what q already holds, which in row_record() is the stored value.
    const auto it = shown_.find(grid().row_tag(row));
    if (it != shown_.end()) {
        q.unused20 = it->second.unused20;
        q.phi_s = it->second.phi_s;
        q.rc_further = it->second.rc_further;
    }
    // Object handles are not carried over from the stored record, so a record built from a row
    // starts without section objects.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
}

// Builds the record in layers: the stored record, then the cells, then the fields remembered in
// shown_. A new row has no original number and starts from an empty record.
QuerRecord QuerTable::row_record(int row) const {
    QuerRecord q;
    const int original = original_number(row);
    if (original > 0 && dbm_get(CHAP_QUER, original, &q) < 1) q = QuerRecord{};
    // read() is not const in the page's interface; the version here puts its results into q.
    const_cast<QuerTable*>(this)->read(row, q);
    // Taken from the cell and not from the stored record, so a renumbered row yields its new
    // number.
    q.nr = read_int(row, QUER_NR);
    return q;
}

// Rows without a tag would all share the key 0 and overwrite each other's entry, so they are not
// remembered.
void QuerTable::remember(int row, const QuerRecord& q) {
    const std::uint64_t tag = grid().row_tag(row);
    if (tag != 0) shown_[tag] = q;
}

// Use this and not show() alone after an operation. With the old entry left in shown_, the next
// read() would put the previous phi_s, rc_further and unused20 back over the new ones.
void QuerTable::show_row(const QuerRecord& q, int row) {
    show(q, row);
    remember(row, q);
}

void QuerTable::model_to_grid() {
    // Cleared before the load because row_record() consults the map; entries left from the
    // previous model could override the fields just stored.
    shown_.clear();
    TablePage::model_to_grid();
    for (int r = 1; r <= grid().data_row_count(); ++r) remember(r, row_record(r));
}

void QuerTable::on_notify(int code) {
    if (code == GN_MODIFIED) {
        const auto c = grid().current();
        // A changed name is settled before the base class handles the notification, so by then the
        // row holds either the new section or its old name again.
        if (c && c->col == QUER_NAME && c->row >= 1 && c->row <= grid().data_row_count())
            name_typed(c->row);
    }
    TablePage::on_notify(code);
}

void QuerTable::on_grid_append_row() {
    const auto c = grid().current();
    if (!c || c->row < 1 || c->row > grid().data_row_count()) return;
    const int r = c->row;
    // The typed text is saved first because the base call and show_row() fill the row's cells.
    const std::string typed = grid().get_cell_text(r, c->col);
    TablePage::on_grid_append_row();
    GridUpdateLock lock(grid());
    // A copy of the section above, its haunch reset and read anew; the first row the default.
    QuerRecord q = r == 1 ? default_section() : row_record(r - 1);
    // The copied record still carries the number of the row above; the new row's own number is
    // already in its cell.
    q.nr = read_int(r, QUER_NR);
    std::fill(std::begin(q.fv), std::end(q.fv), 0.0);
    section_db_op(q, SECTION_OP_REBUILD);
    // The objects made by the rebuild are let go before the record is shown and remembered, so no
    // handle gets into shown_.
    section_record_release(q);
    show_row(q, r);
    // What the user typed into the new row stays in its cell.
    if (c->col != QUER_NR && c->col != QUER_TYPE) set_text(r, c->col, typed);
    check_cell(r, -1);
}

// Takes the pasted rows as the new remembered state. A name edited later is then compared with the
// pasted one, and a refused name goes back to it.
void QuerTable::on_grid_paste() {
    TablePage::on_grid_paste();
    const auto [first, count] = grid().last_paste();
    for (int r = first; r < first + count && r <= grid().data_row_count(); ++r)
        remember(r, row_record(r));
}

void QuerTable::name_typed(int row) {
    const std::string typed = text(row, QUER_NAME);
    const auto it = shown_.find(grid().row_tag(row));
    const std::string old =
        it != shown_.end() ? cp1252_to_utf8(name_of(it->second)) : std::string();
    // An unchanged name stops here, which also keeps a name that was just restored from starting
    // another lookup.
    if (typed == old) return;
    QuerRecord q = row_record(row);
    const std::string bytes = utf8_to_cp1252(typed);
    // Only a result of 1 counts as a section found. An empty name is never looked up: the old name
    // comes back without a message.
    if (!bytes.empty() && section_take_name(q, bytes) == 1) {
        section_record_release(q);
        show_row(q, row);
        return;
    }
    // The record is released on this path too, since the lookup was handed q before it refused the
    // name.
    section_record_release(q);
    set_text(row, QUER_NAME, old);
    if (!bytes.empty())
        tell(format_c(page_format("Der Querschnitt %s ist in keiner Querschnittsdatenbank "
                                  "enthalten und kein Standardprofil.")
                          .c_str(),
                      typed.c_str()));
}

// One section in use refuses the whole deletion, and the message names each such row on a line of
// its own.
bool QuerTable::may_delete(const std::vector<int>& rows) {
    std::string kept;
    for (int r : rows) {
        // Members refer to sections by stored number, so a row loaded as 3 and renumbered to 7 is
        // still looked up as 3. A new row has no stored number and cannot be in use yet.
        const int original = original_number(r);
        if (original < 1 || !used_by_a_member(original)) continue;
        if (!kept.empty()) kept += '\n';
        kept += format_c(
            page_format("Querschnitt %d wird von Stäben verwendet und nicht gelöscht").c_str(),
            original);
    }
    if (kept.empty()) return true;
    tell(kept);
    return false;
}

QuerDetail QuerTable::detail() const {
    QuerDetail d;
    const int r = current_data_row();
    if (r < 1) return d;
    const QuerRecord q = row_record(r);
    const bool is_static = q.IQT == IQT_STATIC;
    d.valid = true;
    d.number = cell_number("%.0lf", c_atof(text(r, QUER_NR)));
    d.name = text(r, QUER_NAME);
    // Fewer than two profiles means a constant section.
    d.course = page_text(q.npro < 2 ? "konstant" : "gevoutet (x/l=0.5)");
    const double values[] = {q.hy, q.hz, q.Ax, q.A1, q.A2, q.Ix, q.I1, q.I2};
    for (int i = 0; i < 8; ++i)
        d.values[static_cast<size_t>(i)] =
            is_static ? static_value_text(values[i]) : cell_number("%.1lf", values[i]);
    d.values[8] = cell_number("%.1lf", degrees(q.phi_y1));
    d.values[9] = cell_number("%.1lf", degrees(q.dphi));
    // Indices follow the values list: h.y, h.z, A.x, I.1 and I.2 can be typed only for a static
    // section. A.1 and A.2 (3 and 4) keep the default false and stay open for every type.
    for (int i : {0, 1, 2, 6, 7}) d.read_only[static_cast<size_t>(i)] = !is_static;
    // I.x is open for solid sections as well as static ones.
    d.read_only[5] = !is_static && q.IQT != IQT_SOLID;
    d.read_only[8] = true;
    d.read_only[9] = is_static;
    // The sign of DBZ holds both boxes: positive is tension only, negative compression only, and 0
    // checks both.
    d.compression = !(q.DBZ > 0);
    d.tension = !(q.DBZ < 0);
    d.haunch = !is_static;
    return d;
}

void QuerTable::enter_value(int id, std::string_view typed) {
    const int col = quer_field_column(id);
    const int r = current_data_row();
    if (col == 0 || r < 1) return;
    // The column is known to lie in QUER_HY to QUER_DPHI here, so the index is within 0 to 9.
    if (detail().read_only[static_cast<size_t>(col - QUER_HY)]) return;
    double v = c_atof(typed);
    if (col == QUER_PHI || col == QUER_DPHI) v = radians(v);
    set_text(r, col, full_text(v));
}

void QuerTable::check_rotation_change(std::string_view typed) {
    const int r = current_data_row();
    if (r < 1) return;
    QuerRecord q = row_record(r);
    const double v = c_atof(typed);
    // The field shows one decimal, so an angle of 30.04 degrees reads "30.0" and differs by 0.04
    // without any typing. The threshold keeps leaving the field from turning the section and
    // losing those digits.
    if (std::fabs(v - degrees(q.dphi)) < 0.1) return;
    q.dphi = radians(v);
    section_db_op(q, SECTION_OP_REBUILD);
    section_record_release(q);
    show_row(q, r);
}

bool QuerTable::section_database(int mode) {
    const int r = current_data_row();
    if (r < 1) return false;
    // An edit still open in the grid must reach its cell first, because row_record() reads the
    // cells.
    grid().transfer_current_cell();
    if (grid().editing()) grid().update();
    QuerRecord q = row_record(r);
    const bool changed = section_db_op(q, mode) != 0;
    section_record_release(q);
    if (!changed) return false;
    GridUpdateLock lock(grid());
    // Only the three modes that bring a new definition renew other rows. A haunch (mode 4) changes
    // this row alone, and static sections do not depend on a database name.
    if (q.IQT != IQT_STATIC && mode >= QUER_FROM_GLOBAL && mode <= QUER_PARAMETRISED) {
        const std::string name = name_of(q);
        for (int j = 1; j <= grid().data_row_count(); ++j) {
            if (j == r) continue;
            QuerRecord other = row_record(j);
            // The comparison uses the name the operation gave to q, not the one the row had
            // before.
            if (other.IQT == IQT_STATIC || name_of(other) != name) continue;
            section_db_op(other, SECTION_OP_REBUILD);
            section_record_release(other);
            show_row(other, j);
        }
    }
    show_row(q, r);
    return true;
}

void QuerTable::static_values() {
    const int r = current_data_row();
    if (r < 1) return;
    // Commits an open edit first, so the conversion starts from what the user sees.
    grid().transfer_current_cell();
    if (grid().editing()) grid().update();
    QuerRecord q = row_record(r);
    section_db_op(q, SECTION_OP_TO_STATIC);
    section_record_release(q);
    show_row(q, r);
}

void QuerTable::compression_tension(bool compression, bool tension) {
    const int r = current_data_row();
    if (r < 1) return;
    if (compression == tension) compression = tension = true;
    // Compression alone gives 0 - 1 = -1, tension alone 1 - 0 = 1, and both give 0, the form
    // detail() takes apart again.
    set_text(r, QUER_DBZ, cell_int((tension ? 1 : 0) - (compression ? 1 : 0)));
}

SelectorForm QuerTable::selector(int preset) {
    SelectorForm s;
    s.caption = " Auswahl: Querschnitte";
    s.list_id = 1298;
    s.statics = {SelectorStatic(1308, "", "", true).as_text(),
                 SelectorStatic(1372, " Typ ", "", true).as_text(),
                 SelectorStatic(1373, " Verlauf ", "", true).as_text(),
                 SelectorStatic(1300, " h.y", " cm", true, "%.2lf "),
                 SelectorStatic(1301, " h.z", " cm", true, "%.2lf "),
                 SelectorStatic(1302, " A.x", " cm2", true, "%.1lf "),
                 SelectorStatic(1303, " A.1", " cm2", true, "%.1lf "),
                 SelectorStatic(1304, " A.2", " cm2", true, "%.1lf "),
                 SelectorStatic(1305, " I.x", " cm4", true, "%.1lf "),
                 SelectorStatic(1306, " I.1", " cm4", true, "%.1lf "),
                 SelectorStatic(1307, " I.2", " cm4", true, "%.1lf ")};
    s.numbers = selector_numbers(CHAP_QUER, false);
    s.preset = preset;
    // One value for each of the eleven statics, in their order. The first three statics are texts,
    // so their places hold 0; a number without a record gives the same count of zeros.
    s.values = [](int nr) {
        QuerRecord q;
        if (nr < 1 || dbm_get(CHAP_QUER, nr, &q) < 1) return std::vector<double>(11, 0.0);
        return std::vector<double>{0, 0, 0, q.hy, q.hz, q.Ax, q.A1, q.A2, q.Ix, q.I1, q.I2};
    };
    // Fills the first three statics: name, type and course. The size stays 3 for a missing record,
    // so the positions still fit.
    s.texts = [](int nr) {
        QuerRecord q;
        if (nr < 1 || dbm_get(CHAP_QUER, nr, &q) < 1) return std::vector<std::string>(3);
        return std::vector<std::string>{cp1252_to_utf8(name_of(q)), type_text(q.IQT),
                                        q.npro < 2 ? "konstant" : "gevoutet"};
    };
    return s;
}

}  // namespace rumo::tables
