// The member page of rumod.
#include "tables/stab_table.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "tables/gele_table.h"
#include "tables/knot_table.h"
#include "tables/quer_table.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

// One byte of the name field is kept for the terminator.
constexpr std::size_t NAME_BYTES = sizeof(StabRecord::name) - 1;
// Turns radians into degrees by multiplication and back by division, so both directions share one
// factor.
constexpr double RAD_TO_DEG = 180 / 3.1415926535;
// Segment lengths are shown with three decimals: a sum that reaches the member's length as shown
// is not past its end.
constexpr double LENGTH_TOLERANCE = 0.0005;

void tell(const std::string& text) {
    show_box(BoxKind::warning, "", text);
}

CellStyle aligned(int alignment) {
    CellStyle s;
    s.horizontal_alignment = alignment;
    return s;
}

CellStyle shown_only(int alignment) {
    CellStyle s = aligned(alignment);
    s.read_only = true;
    s.enabled = false;
    s.interior = grid_rgb(0xF0, 0xF0, 0xF0);
    return s;
}

// The list order gives the column numbers from 1 up, and the cells are addressed by those numbers;
// "Teile", for example, is column 8. A column moved here must move in the column enum too.
TableSetup stab_setup() {
    TableSetup setup;
    setup.chapter = CHAP_STAB;
    setup.limit = MAX_OBJECT_NR;
    setup.columns = {
        TableColumn("Stab", 50).translate().with_look(aligned(2)),
        TableColumn("Knoten\nAnfang", 50, "%d")
            .translate()
            .refers_to(CHAP_KNOT, true)
            .with_look(aligned(2)),
        TableColumn("Knoten\nEnde", 50, "%d")
            .translate()
            .refers_to(CHAP_KNOT, true)
            .with_look(aligned(2)),
        TableColumn("Gelenk\nAnfang", 50, "%d")
            .translate()
            .refers_to(CHAP_GELE)
            .with_look(aligned(2)),
        TableColumn("Gelenk\nEnde", 50, "%d")
            .translate()
            .refers_to(CHAP_GELE)
            .with_look(aligned(2)),
        TableColumn("Drehung\nphi.x'' [°]", 60, "%.3f")
            .translate()
            .hide_for(HIDE_PLANE | HIDE_GRILLAGE)
            .with_look(aligned(2)),
        TableColumn("Bezeichnung", 80).translate().with_look(aligned(0)),
        TableColumn("Teile", 35, "%d").translate().with_look(shown_only(2)),
        TableColumn("Länge\nL [m]", 55).internal_only().with_look(shown_only(0)),
        TableColumn("Show", 100).internal_only().with_look(aligned(0)),
        TableColumn("Extra\nValues ", 100).internal_only().with_look(aligned(0)),
    };
    // Member loads only: a node load's target is a node.
    setup.dependents = {{CHAP_LAST, [](std::byte* record, const NumberMap& map) {
                             LastRecord l;
                             std::memcpy(static_cast<void*>(&l), record, sizeof l);
                             if (l.target_kind != LOAD_ON_MEMBER) return false;
                             // The target is looked up once by its old number, so members that
                             // swap numbers do not get their loads mapped twice.
                             const auto it = map.find(l.target);
                             if (it == map.end()) return false;
                             l.target = it->second;
                             std::memcpy(record, static_cast<const void*>(&l), sizeof l);
                             return true;
                         }}};
    return setup;
}

// read() compares the cell with this same text to find out whether the name was edited, so both
// sides must go through this function.
std::string shown_name(const StabRecord& r) {
    return cp1252_to_utf8(field_text(r.name, sizeof r.name));
}

// Used for showing and for the edit test in read(); with two different formats an untouched angle
// would look edited and lose its digits. 0.1 rad gives "5.730".
std::string rotation_text(double radians) {
    return cell_number("%.3f", radians * RAD_TO_DEG);
}

// A length as the record holds it: a float, so a value past its range is held at the range's end
// (a cast out of range would be undefined).
float segment_length(double length) {
    // Infinite and undefined values become 0; a finite 1e40 is held at FLT_MAX.
    if (!std::isfinite(length)) return 0.0f;
    return static_cast<float>(
        std::clamp(length, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

std::string length_cell(double length) {
    return cell_number("%.3f", length);
}

}  // namespace

// ---- segment text -----------------------------------------------------------------------------

bool SegmentList::Parse(std::string_view text) {
    // Reads a count followed by section and length pairs: "2,5,1.5,7,2.25" is section 5 over 1.5
    // m, then section 7 over 2.25 m. The result is true only when the list holds as many pairs as
    // it names; on false, named and count tell the caller what was asked for and what was found.
    Clear();
    named = c_atoi(text);
    std::size_t comma = text.find(',');
    // A text without a comma can only be complete when it names no segments.
    if (comma == std::string_view::npos) return named == 0;
    // Limits the loop to the size of items; named keeps the number as written for the message and
    // the final test.
    const int wanted = std::clamp(named, 0, MAX_SEGMENTS);
    std::vector<std::string_view> fields;
    for (std::size_t pos = comma + 1;;) {
        const std::size_t next = text.find(',', pos);
        // The part behind the last comma is a field as well, so a trailing comma adds an empty
        // one.
        fields.push_back(text.substr(pos, next == std::string_view::npos ? next : next - pos));
        if (next == std::string_view::npos) break;
        pos = next + 1;
    }
    // A pair counts only when its length field exists too. "3,5,1.5,7" has three fields, so the 7
    // is dropped and count stays 1. Pairs beyond the named number are ignored.
    for (int i = 0; i < wanted && static_cast<std::size_t>(2 * i + 1) < fields.size(); ++i) {
        items[static_cast<std::size_t>(i)] = {c_atoi(fields[static_cast<std::size_t>(2 * i)]),
                                              c_atof(fields[static_cast<std::size_t>(2 * i + 1)])};
        count = i + 1;
    }
    return named >= 0 && named <= MAX_SEGMENTS && count == named;
}

// Writes count and not named, so the text of a shortened list is complete when it is parsed again.
std::string SegmentList::Text(const char* length_format) const {
    std::string text = std::to_string(count);
    for (int i = 0; i < count; ++i) {
        const Segment& s = items[static_cast<std::size_t>(i)];
        text += ',';
        text += std::to_string(s.section);
        text += ',';
        text += cell_number(length_format, s.length);
    }
    return text;
}

SegmentList segments_of(const StabRecord& record) {
    SegmentList l;
    // Both numbers are the clamped count, so the arrays are read within their bounds; show()
    // compares count with nseg to notice a record that had to be cut.
    l.count = l.named = std::clamp(record.nseg, 0, MAX_SEGMENTS);
    for (int i = 0; i < l.count; ++i)
        l.items[static_cast<std::size_t>(i)] = {record.seg_quer[i],
                                                static_cast<double>(record.seg_len[i])};
    return l;
}

// Works from the stored nodes, and gives 0 when either number is below 1 or has no record. Nodes
// 3, 4 and 0 m apart along the axes give 5 m.
double MemberLength(int node_a, int node_b) {
    KnotRecord a, b;
    if (node_a < 1 || dbm_get(CHAP_KNOT, node_a, &a) <= 0) return 0;
    if (node_b < 1 || dbm_get(CHAP_KNOT, node_b, &b) <= 0) return 0;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The default name of a new member, for appended rows and generated members alike: number 12 gives
// "S 12".
std::string member_name(int nr) {
    return format_c("S %d", nr);
}

// ---- the page ---------------------------------------------------------------------------------

StabTable::StabTable() : RecordTablePage(stab_setup()) {
    segments_.add_listener([this](int code) { on_segment_notify(code); });
    // Segment lengths are kept in single precision.
    const auto refused = [this](int row, int col, const std::string& text) {
        return refused_number(segments_, row, col, text,
                              col == SEGMENT_LENGTH ? INPUT_REAL_MAX : 0.0,
                              heading_line(segments_, col));
    };
    segments_.set_paste_check([refused](const std::vector<GridModel::PastedRow>& rows) {
        // The whole paste is examined before anything is decided, so the refusal can cover all
        // cells together and the paste is taken or left as a whole.
        std::vector<std::string> reasons;
        for (const GridModel::PastedRow& p : rows)
            for (const auto& [col, cell] : p.cells) reasons.push_back(refused(p.row, col, cell));
        return !refuse_pasted_numbers(reasons);
    });
    segments_.set_text_check([refused](int row, int col, const std::string& text) {
        const std::string why = refused(row, col, text);
        if (!why.empty()) show_box(BoxKind::warning, "", why);
        return why.empty();
    });
    // Loads on a deleted member go when the model is written: the user hears which first.
    grid().set_delete_check([this](const std::vector<int>& rows) {
        // Loads point to stored member numbers, so the rows are translated back to the numbers
        // they were loaded with before the loads are looked for.
        const std::vector<int> members = original_numbers(rows);
        return confirm_removal(page_text("Stab"), page_text("Stäbe"), members,
                               removal_with({}, members));
    });
}

void StabTable::init_grid() {
    segments_.set_first_numbered_row(1);
    segments_.set_col_count(2);
    // The same limit as the record's segment arrays, so a full grid still fits into a StabRecord.
    segments_.set_max_rows(MAX_SEGMENTS);
    // The row order is the order of the segments in the stored list, and CheckSegments adds up the
    // lengths in it; sorting would change the member.
    segments_.set_sort_rows_on_dbl_clk(false);
    const char* formats[2] = {"%d", "%.3f"};
    for (int c = 1; c <= 2; ++c) {
        CellStyle s;
        s.control = IDS_CTRL_BRIX_EDIT;
        s.enabled = true;
        s.horizontal_alignment = 2;
        s.set_attribute(IDS_UA_FORMAT, formats[c - 1]);
        s.set_attribute(IDS_UA_EDIT_LOCK, "FALSE");
        segments_.set_col_style(c, c, s);
        segments_.set_col_width(c, 50);
    }
    segments_.set_value(0, SEGMENT_SECTION, page_text("Quer- schnitt"));
    segments_.set_value(0, SEGMENT_LENGTH, "L.i[m]");
    segments_.set_heading_height(35);
    segments_.set_col_width(0, 40);
    TablePage::init_grid();
    if (g_testFlags & TEST_SHOW_INTERNAL) grid().set_col_width(STAB_LENGTH, 55);
}

void StabTable::model_to_grid() {
    // These resets come before the load. ShowSegments at the end first stores what the segment
    // grid holds, and without them the segments of the old model could be written into a row of
    // the new one.
    segments_changed_ = false;
    shown_tag_ = 0;
    shown_row_ = 0;
    cut_on_load_.clear();
    // The base load calls show() for the rows, and show() collects the members with too many
    // segments in cut_on_load_. They are reported together afterwards instead of one box for each.
    TablePage::model_to_grid();
    if (!cut_on_load_.empty()) {
        std::string told;
        for (const auto& [nr, count] : cut_on_load_) {
            if (!told.empty()) told += '\n';
            told += format_c(page_format("Stab %d: %d Teile gespeichert, höchstens %d sind "
                                         "möglich; gezeigt und gespeichert werden %d.")
                                 .c_str(),
                             nr, count, MAX_SEGMENTS, std::clamp(count, 0, MAX_SEGMENTS));
        }
        tell(told);
    }
    ShowSegments();
}

bool StabTable::grid_to_model() {
    // read() takes the segments from the text column, so edits still in the segment grid must be
    // written there before the rows are turned into records.
    StoreSegments();
    return TablePage::grid_to_model();
}

// Number and length are not written here; the length is worked out from the nodes in
// check_page_cell().
void StabTable::show(const StabRecord& record, int row) {
    set_text(row, STAB_NODE_A, cell_int(record.node_a));
    set_text(row, STAB_NODE_B, cell_int(record.node_b));
    set_text(row, STAB_HINGE_A, cell_int(record.hinge_a));
    set_text(row, STAB_HINGE_B, cell_int(record.hinge_b));
    set_text(row, STAB_ROTATION, rotation_text(record.phi_x));
    set_text(row, STAB_NAME, shown_name(record));
    const SegmentList segments = segments_of(record);
    // A count outside 0 to MAX_SEGMENTS is noted with the stored number, for the message after the
    // load.
    if (segments.count != record.nseg) cut_on_load_.emplace_back(record.nr, record.nseg);
    set_text(row, STAB_PARTS, cell_int(segments.count));
    set_text(row, STAB_SHOW, group_mask_text(record.grp));
    set_text(row, STAB_SEGMENTS, segments.Text("%f"));
}

// The record comes in with its stored values. Rotation, name, segments and groups are taken from
// their cells only when the text differs from what the record would show, so rounding for display
// does not reach the stored values.
void StabTable::read(int row, StabRecord& record) {
    record.node_a = read_int(row, STAB_NODE_A);
    record.node_b = read_int(row, STAB_NODE_B);
    record.hinge_a = read_int(row, STAB_HINGE_A);
    record.hinge_b = read_int(row, STAB_HINGE_B);
    // A rotation nobody edited keeps every digit, shown or hidden.
    const std::string& rotation = text(row, STAB_ROTATION);
    if (rotation != rotation_text(record.phi_x)) record.phi_x = c_atof(rotation) / RAD_TO_DEG;
    const std::string& name = text(row, STAB_NAME);
    if (name != shown_name(record)) {
        // The cut follows the conversion, so it counts bytes of code page 1252 and cannot split a
        // UTF-8 character.
        const std::string bytes = utf8_to_cp1252(name).substr(0, NAME_BYTES);
        set_field_text(record.name, sizeof record.name, bytes);
    }
    // The segment text is the one source of the segments; the count of column 8 follows it.
    const std::string& segments = text(row, STAB_SEGMENTS);
    // The same "%f" as in show(); another format would make every untouched list look edited and
    // would replace its lengths by rounded ones.
    if (segments != segments_of(record).Text("%f")) {
        SegmentList l;
        // The result can be ignored: whatever the text names, count stays within the arrays and
        // covers complete pairs only.
        l.Parse(segments);
        // All slots are emptied first, so a list shortened from four segments to two leaves no old
        // values behind the new count.
        std::fill(std::begin(record.seg_quer), std::end(record.seg_quer), 0);
        std::fill(std::begin(record.seg_len), std::end(record.seg_len), 0.0f);
        for (int i = 0; i < l.count; ++i) {
            record.seg_quer[i] = l.items[static_cast<std::size_t>(i)].section;
            record.seg_len[i] = segment_length(l.items[static_cast<std::size_t>(i)].length);
        }
        record.nseg = l.count;
    }
    // Needed for untouched lists: a record with a count out of range shows a text that matches
    // itself, skips the block above and would otherwise keep that count.
    record.nseg = std::clamp(record.nseg, 0, MAX_SEGMENTS);
    const std::string& mask = text(row, STAB_SHOW);
    if (mask != group_mask_text(record.grp)) group_mask_from_text(mask, record.grp);
}

// A new row copies the cells of the row above, except the name, which is built from the new row's
// own number.
std::string StabTable::appended_text(int row, int col, std::string above) const {
    if (col == STAB_NAME) return member_name(c_atoi(text(row, STAB_NR)));
    return above;
}

void StabTable::on_notify(int code) {
    switch (code) {
        case GN_ACTIVATE:
            active_ = StabGrid::members;
            break;
        // Moving, deleting or sorting can change which member is at the current row, so the
        // segment grid is filled anew. These codes, like GN_ACTIVATE, are not passed on to the
        // base class.
        case GN_ROWMOVED:
        case GN_DELETED:
        case GN_SORTROWS:
            ShowSegments();
            break;
        default:
            TablePage::on_notify(code);
            break;
    }
}

void StabTable::on_grid_append_row() {
    // Taken before the base call, so the cell the user typed into is known whatever that call does
    // to the current cell.
    const auto current = grid().current();
    TablePage::on_grid_append_row();
    if (!current || current->row < 1 || current->row > grid().data_row_count()) return;
    const int r = current->row;
    // The row above's segments come along; the base gave every internal column "0".
    if (current->col != STAB_SEGMENTS) {
        // A first row has nothing above it and starts with "0", the text of an empty list. When
        // the user typed into the segment column itself, the typed text is kept.
        set_text(r, STAB_SEGMENTS, r > 1 ? text(r - 1, STAB_SEGMENTS) : std::string("0"));
        // Brings the segment count of column 8 in line with the copied text.
        check_segment_text(r);
    }
    ShowSegments();
}

void StabTable::on_grid_paste() {
    // When the paste is not settled, the segment grid is left as it is.
    if (!settle_paste()) return;
    ShowSegments();
}

// A column of -1 stands for the whole row. New end nodes give a new length, and if the row is the
// one in the segment grid, its length line and the marks of its segments must follow.
void StabTable::check_page_cell(int row, int col) {
    if (col == STAB_NODE_A || col == STAB_NODE_B || col == -1) {
        set_text(row, STAB_LENGTH, length_cell(GetRowLength(row)));
        if (row == shown_row()) {
            length_text_ = format_c("L=%.3f m ", c_atof(text(row, STAB_LENGTH)));
            CheckSegments();
            if (on_segments_shown) on_segments_shown();
        }
    }
    if (col == STAB_SEGMENTS || col == -1) check_segment_text(row);
}

// Puts an incomplete or too long list into a form the record can hold: the user is told, and the
// cell then shows just the accepted pairs. "3,5,1.5,7" names three parts but has one, and becomes
// "1,5,1.500".
void StabTable::check_segment_text(int row) {
    SegmentList l;
    const std::string typed = text(row, STAB_SEGMENTS);
    if (!l.Parse(typed)) {
        const int nr = read_int(row, STAB_NR);
        if (l.named > MAX_SEGMENTS)
            tell(format_c(page_format("Stab %d: %d Teile, höchstens %d sind möglich; übernommen "
                                      "werden die ersten %d.")
                              .c_str(),
                          nr, l.named, MAX_SEGMENTS, l.count));
        else
            tell(format_c(
                page_format("Stab %d: die Teileliste nennt %d Teile und enthält %d.").c_str(), nr,
                l.named, l.count));
        set_text(row, STAB_SEGMENTS, l.Text("%.3f"));
    }
    set_text(row, STAB_PARTS, cell_int(l.count));
    if (row == shown_row() && text(row, STAB_SEGMENTS) != typed) {
        // The corrected text is now the valid one. With the flag still set, ShowSegments would
        // first store the old rows of the segment grid over it.
        segments_changed_ = false;
        ShowSegments();
    }
}

// ---- the segment grid -------------------------------------------------------------------------

int StabTable::current_member_row() const {
    const auto current = grid().current();
    return current ? current->row : 0;
}

// Finds the member whose segments are on display, even after its row has moved. The tag decides:
// the remembered row is tried first, then all rows are searched. The result is 0 when the member
// was deleted, and then its pending edits have nowhere to go.
int StabTable::shown_row() const {
    const GridModel& g = grid();
    if (shown_tag_ != 0) {
        if (shown_row_ >= 1 && shown_row_ <= g.data_row_count() &&
            g.row_tag(shown_row_) == shown_tag_)
            return shown_row_;
        for (int r = 1; r <= g.data_row_count(); ++r)
            if (g.row_tag(r) == shown_tag_) return r;
        return 0;
    }
    // Without a tag the remembered position is all there is, and it is used only while it is a
    // data row.
    return shown_row_ >= 1 && shown_row_ <= g.data_row_count() ? shown_row_ : 0;
}

// The node numbers come from the cells, so an edit counts at once; the coordinates come from the
// stored nodes.
double StabTable::GetRowLength(int row) const {
    return MemberLength(read_int(row, STAB_NODE_A), read_int(row, STAB_NODE_B));
}

void StabTable::ShowSegments() {
    // Must come first: shown_tag_ still names the member displayed until now, and pending edits
    // belong to that row, not to the one that is current now.
    StoreSegments();
    const int r = current_member_row();
    const bool data = r >= 1 && r <= grid().data_row_count();
    number_text_ = format_c("%d ", r >= 1 ? read_int(r, STAB_NR) : 0);
    length_text_ = format_c("L=%.3f m ", data ? c_atof(text(r, STAB_LENGTH)) : 0.0);
    {
        GridUpdateLock lock(segments_);
        segments_.set_data_row_count(0);
        // Set before CheckSegments below, which finds the member's length through shown_row().
        shown_row_ = data ? r : 0;
        shown_tag_ = data ? grid().row_tag(r) : 0;
        // Segments belong to a member: none are typed while no member row is current.
        segments_.set_append_allowed(data);
        if (data) {
            SegmentList l;
            // The rows come from the text column and not from the stored member, so edits not yet
            // saved are shown.
            l.Parse(text(r, STAB_SEGMENTS));
            segments_.set_data_row_count(l.count);
            for (int i = 1; i <= l.count; ++i) {
                const Segment& s = l.items[static_cast<std::size_t>(i - 1)];
                segments_.set_value(i, SEGMENT_SECTION, cell_int(s.section));
                segments_.set_value(i, SEGMENT_LENGTH, cell_number("%.3f", s.length));
            }
            CheckSegments();
        }
    }
    // Filling the grid is no edit. With the flag left set, the next StoreSegments would rewrite
    // the text with three decimals and the member would count as changed.
    segments_changed_ = false;
    if (on_segments_shown) on_segments_shown();
}

void StabTable::StoreSegments() {
    // Before the flag is tested, because a value still in the editor reaches its cell only here,
    // and the notification of that change sets the flag.
    segments_.transfer_current_cell();
    if (!segments_changed_) return;
    // Cleared even when the row is gone, so edits to a deleted member are dropped and not tried
    // again later.
    segments_changed_ = false;
    const int r = shown_row();
    if (r == 0) return;
    const int n = std::min(segments_.data_row_count(), MAX_SEGMENTS);
    std::string text = std::to_string(n);
    // Writes the form SegmentList::Parse reads, for example "2,5,1.500,7,2.250". After an edit of
    // one cell the whole list is stored with the three decimals shown.
    for (int i = 1; i <= n; ++i)
        text += format_c(",%d,%.3f", c_atoi(segments_.get_cell_text(i, SEGMENT_SECTION)),
                         c_atof(segments_.get_cell_text(i, SEGMENT_LENGTH)));
    GridUpdateLock lock(grid());
    set_text(r, STAB_PARTS, cell_int(n));
    set_text(r, STAB_SEGMENTS, std::move(text));
}

// Marks sections that do not exist and segments that end beyond the member. The lengths are added
// up from the first row: on a member of 5 m, segments of 2, 2 and 1.5 m end at 2, 4 and 5.5 m, so
// only the third is marked. Nothing is refused or changed here.
void StabTable::CheckSegments() {
    const int r = shown_row();
    const double length = r ? c_atof(text(r, STAB_LENGTH)) : 0.0;
    double sum = 0;
    GridUpdateLock lock(segments_);
    for (int i = 1; i <= segments_.data_row_count(); ++i) {
        sum += c_atof(segments_.get_cell_text(i, SEGMENT_LENGTH));
        const int section = c_atoi(segments_.get_cell_text(i, SEGMENT_SECTION));
        CellStyle s;
        // The record itself is not needed, only whether the section is stored, hence the null
        // buffer.
        s.interior =
            section >= 1 && dbm_get(CHAP_QUER, section, nullptr) >= 1 ? GRID_WHITE : REF_MISSING;
        segments_.set_cell_style(i, SEGMENT_SECTION, s);
        // The tolerance also takes up rounding in the sum: 0.1 + 0.2 comes out slightly above 0.3
        // in doubles and must not be marked.
        s.interior = sum <= length + LENGTH_TOLERANCE ? GRID_WHITE : REF_MISSING;
        segments_.set_cell_style(i, SEGMENT_LENGTH, s);
    }
}

// Keeps segments_changed_ up to date: each event that can alter the list sets it, and leaving the
// grid writes the list to the member's row.
void StabTable::on_segment_notify(int code) {
    switch (code) {
        case GN_ACTIVATE:
            active_ = StabGrid::segments;
            break;
        case GN_DEACTIVATE:
            StoreSegments();
            break;
        case GN_APPEND:
            segments_changed_ = true;
            on_segment_append_row();
            break;
        case GN_CANSELECT: {
            const auto current = segments_.current();
            if (!current || current->row > segments_.data_row_count()) break;
            // Commits the open cell before the marks are renewed, since CheckSegments reads the
            // cell texts. The append row is left out because it is not a segment yet.
            segments_.update();
            CheckSegments();
            break;
        }
        case GN_MODIFIED:
        case GN_PASTE:
        case GN_DELETED:
            segments_changed_ = true;
            CheckSegments();
            break;
        case GN_CUT:
            segments_changed_ = true;
            break;
        default:
            break;
    }
}

// Fills the cell the user did not type into with "0", so each segment has both values. A section
// of 0 does not exist and stays marked until one is entered.
void StabTable::on_segment_append_row() {
    const auto current = segments_.current();
    if (!current || current->row > segments_.data_row_count()) return;
    for (int c = SEGMENT_SECTION; c <= SEGMENT_LENGTH; ++c)
        if (c != current->col) segments_.set_value(current->row, c, "0");
    segments_.update();
    CheckSegments();
}

// ---- keys and selectors -----------------------------------------------------------------------

StabGrid StabTable::key_jump() const {
    if (active_ == StabGrid::segments) {
        const auto current = segments_.current();
        if (!current || current->col != SEGMENT_SECTION || current->row != segments_.row_count())
            return StabGrid::none;
        // A section being typed into the append row makes a segment; Enter then goes on to its
        // length.
        const auto& editor = segments_.editor();
        if (current->row == segments_.append_row() && editor && editor->cell == *current &&
            editor->modified && editor->modified())
            return StabGrid::none;
        return StabGrid::members;
    }
    const auto current = grid().current();
    if (!current || current->col != STAB_JUMP_COLUMN) return StabGrid::none;
    if (current->row > grid().data_row_count()) return StabGrid::none;
    return StabGrid::segments;
}

void StabTable::enter_segments() {
    // An open edit in the member grid is committed before the focus moves to the first segment.
    grid().transfer_current_cell();
    segments_.set_current_cell(1, 1);
}

void StabTable::leave_segments() {
    // Stores while the segments still belong to the displayed member; the move below makes another
    // row current.
    StoreSegments();
    const int m = current_member_row();
    if (m < 1) return;
    // Goes on to the next row so that member after member can be entered; on the last row it stays
    // there.
    grid().set_current_cell(m < grid().row_count() ? m + 1 : m, 1);
}

// The grid activated last decides. In the segment grid only the section column has a selector, and
// only when at least one section is stored.
bool StabTable::select_enabled() const {
    if (active_ == StabGrid::segments) {
        const auto current = segments_.current();
        return current && current->col == SEGMENT_SECTION && dbm_nrec(CHAP_QUER) > 0;
    }
    return TablePage::select_enabled();
}

std::optional<SelectorForm> StabTable::selector_here() const {
    if (!select_enabled()) return std::nullopt;
    if (active_ == StabGrid::segments) {
        // select_enabled() has already made sure that a segment cell is current, so it is used
        // without another test.
        const auto current = segments_.current();
        return section_selector(c_atoi(segments_.get_cell_text(current->row, SEGMENT_SECTION)));
    }
    const auto current = grid().current();
    const int preset = c_atoi(grid().get_cell_text(current->row, current->col));
    if (current->col == STAB_NODE_A || current->col == STAB_NODE_B)
        return KnotTable::selector(preset);
    if (current->col == STAB_HINGE_A || current->col == STAB_HINGE_B)
        return GeleTable::selector(preset, -1.0);
    return std::nullopt;
}

void StabTable::take_selection(int number) {
    if (active_ == StabGrid::segments) {
        const auto current = segments_.current();
        if (!current) return;
        // Entered as if the user had typed it. StoreSegments below writes only when
        // segments_changed_ is set, which happens through the grid's notification.
        segments_.user_set_text(current->row, SEGMENT_SECTION, cell_int(number));
        CheckSegments();
        StoreSegments();
        return;
    }
    const auto current = grid().current();
    if (!current) return;
    grid().user_set_text(current->row, current->col, cell_int(number));
    // Renews what depends on the cell; a new end node, for instance, changes the length.
    check_cell(current->row, current->col);
}

// ---- generator and selectors ------------------------------------------------------------------

GeneratorForm StabTable::generator() {
    GeneratorForm g;
    g.caption = " Generierung: Stäbe";
    g.help_topic = "/tab_stab.htm";
    // The order fixes the meaning of the indices in generate(): 0 number, 1 and 2 nodes, 3 and 4
    // hinges, 5 rotation, 6 section. The defaults make a chain: member 1 from node 1 to 2, member
    // 2 from node 2 to 3.
    g.lines = {GeneratorLine(" Stab", false, 1, 1),
               GeneratorLine(" von Knoten", false, 1, 1),
               GeneratorLine(" bis Knoten", false, 2, 1),
               GeneratorLine(" Anfanggelenk", false, 0, 0),
               GeneratorLine(" Endgelenk", false, 0, 0),
               GeneratorLine(" phi.x'' [°]", true, 0, 0, g_tabHeader.sys_type == SYS_SPACE_FRAME),
               GeneratorLine(" Querschnitt", false, 1, 0)};
    g.count = 1;
    g.count_min = 1;
    g.count_max = 5000;
    g.first_min = 1;
    g.first_max = MAX_OBJECT_NR;
    return g;
}

bool StabTable::generate(const GeneratorValues& v) {
    if (v.first.size() < 7 || v.step.size() < 7) return false;
    // Pending segment edits are put into their row before the generation starts.
    StoreSegments();
    if (!begin_generate()) return false;
    const double pi = 4 * std::atan(1.0);
    const double to_rad = pi / 180;
    std::array<double, 7> at{};
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = v.first[i];
    // Kept apart from at[5] because it runs in radians and is wrapped, while the other values just
    // grow by their steps.
    double rotation = v.first[5] * to_rad;
    for (int n = 0; n < v.count; ++n) {
        // Keeps the angle within half a turn either way: 170 degrees with a step of 20 gives 190
        // and is stored as -170. One turn is corrected in each pass.
        if (rotation > pi)
            rotation -= 2 * pi;
        else if (rotation < -pi)
            rotation += 2 * pi;
        // A new member in every group, nothing of a member stored before under the number.
        StabRecord s;
        int section = 0;
        // Each call checks one value against its range and puts it into the new record. The first
        // that fails, or equal end nodes, skips this member only; the loop goes on with the next.
        if (generated_index(at[0], 1, MAX_OBJECT_NR, s.nr) &&
            generated_index(at[1], 1, MAX_OBJECT_NR, s.node_a) &&
            generated_index(at[2], 1, MAX_OBJECT_NR, s.node_b) && s.node_a != s.node_b &&
            generated_index(at[3], 0, MAX_GELE_NR, s.hinge_a) &&
            generated_index(at[4], 0, MAX_GELE_NR, s.hinge_b) &&
            generated_index(at[6], 1, MAX_QUER_NR, section)) {
            s.nseg = 1;
            s.seg_quer[0] = section;
            // A length of 0 adds nothing to the sum in CheckSegments, so it is never past the
            // member's end by itself.
            s.seg_len[0] = 0;
            s.phi_x = rotation;
            set_field_text(s.name, sizeof s.name, member_name(s.nr));
            dbm_put(CHAP_STAB, s.nr, &s);
        }
        // The values advance after a skipped member too, so numbers and nodes stay in step with
        // the count.
        for (std::size_t i = 0; i < at.size(); ++i) at[i] += v.step[i];
        rotation += v.step[5] * to_rad;
    }
    end_generate();
    return true;
}

SelectorForm StabTable::selector(int preset) {
    SelectorForm s;
    s.caption = " Auswahl: Stäbe";
    s.list_id = 1258;
    s.statics = {SelectorStatic(1252, " Knoten Anfang", "", true, "%.0lf "),
                 SelectorStatic(1253, " Knoten Ende", "", true, "%.0lf "),
                 SelectorStatic(1254, " Gelenk Anfang", "", true, "%.0lf "),
                 SelectorStatic(1255, " Gelenk Ende", "", true, "%.0lf "),
                 SelectorStatic(1256, " Anzahl der Abschnitte", "", true, "%.0lf "),
                 SelectorStatic(1257, " Stabdrehwinkel alfa.x [°]", "", true, "%.3lf ")};
    s.numbers = selector_numbers(CHAP_STAB, false);
    s.preset = preset;
    // The six values follow the order of the statics above. A missing member gives six zeros, and
    // the rotation is turned into degrees for display.
    s.values = [](int nr) {
        StabRecord m;
        if (nr < 1 || dbm_get(CHAP_STAB, nr, &m) < 1) return std::vector<double>(6, 0.0);
        return std::vector<double>{static_cast<double>(m.node_a),  static_cast<double>(m.node_b),
                                   static_cast<double>(m.hinge_a), static_cast<double>(m.hinge_b),
                                   static_cast<double>(m.nseg),    m.phi_x * RAD_TO_DEG};
    };
    return s;
}

SelectorForm StabTable::section_selector(int preset) {
    return QuerTable::selector(preset);
}

}  // namespace rumo::tables
