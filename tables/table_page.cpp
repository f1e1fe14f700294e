// The table page pattern of rumod.
#include "tables/table_page.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

// The copy through memcpy lets the number sit at an arbitrary byte offset of a record buffer,
// where a cast pointer could be misaligned.
int32_t read_i32(const std::byte* p) {
    int32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void write_i32(std::byte* p, int32_t v) {
    std::memcpy(p, &v, sizeof v);
}

void tell(const std::string& text) {
    show_box(BoxKind::warning, "", text);
}

// Only blanks and tabs are cut. The result points into the argument and must not outlive it; a
// text of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const std::size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// At most this many lines of refused values are listed.
constexpr int REFUSED_LINES_MAX = 12;

}  // namespace

std::string chapter_objects(int chapter) {
    switch (chapter) {
        case CHAP_KOSY:
            return page_text("Koordinatensysteme");
        case CHAP_GELE:
            return page_text("Lager- und Gelenktypen");
        case CHAP_MATE:
            return page_text("Materialien");
        case CHAP_QUER:
            return page_text("Querschnitte");
        case CHAP_KNOT:
            return page_text("Knoten");
        case CHAP_KOPP:
            return page_text("Kopplungen");
        case CHAP_STAB:
            return page_text("Stäbe");
        case CHAP_LAST:
            return page_text("Lasten");
        default:
            return std::to_string(chapter);
    }
}

// A dry run of rewrite_references: the rewriters change a buffer that is thrown away, so nothing
// reaches the store. It counts records, not fields: a record with two affected numbers counts
// once. A chapter that cannot be read or has no rewriter is still listed, with 0.
std::vector<std::pair<int, int>> count_references(const std::vector<DependentChapter>& dependents,
                                                  const NumberMap& map) {
    std::vector<std::pair<int, int>> counts;
    for (const DependentChapter& d : dependents) {
        int n = 0;
        const DbmChapter* c = dbm_store().chapter(d.chapter);
        if (c && d.rewrite && !map.empty()) {
            std::vector<std::byte> buffer(static_cast<size_t>(c->lrec));
            for (int j = 1; j <= dbm_nrec(d.chapter); ++j)
                if (dbm_sget(d.chapter, j, buffer.data()) >= 1 && d.rewrite(buffer.data(), map))
                    ++n;
        }
        counts.emplace_back(d.chapter, n);
    }
    return counts;
}

// Follows the removal in steps: members fall with their nodes, couplings with their nodes, loads
// with a node or with a member. With node 5 removed, a member 12 between 5 and 6 goes into the
// result, and so does a load on member 12, though the caller named neither.
DependentRemoval removal_with(const std::vector<int>& nodes, const std::vector<int>& members) {
    const auto in = [](const std::vector<int>& v, int n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    DependentRemoval out;
    // Holds the members the caller removes plus those that fall with a node. The load loop below
    // looks members up here, so the member loop has to be finished before it.
    std::vector<int> gone_members = members;
    for (int j = 1; j <= dbm_nrec(CHAP_STAB); ++j) {
        StabRecord m;
        if (dbm_sget(CHAP_STAB, j, &m) < 1) continue;
        if (in(nodes, m.node_a) || in(nodes, m.node_b)) {
            out.members.push_back(m.nr);
            if (!in(gone_members, m.nr)) gone_members.push_back(m.nr);
        }
    }
    for (int j = 1; j <= dbm_nrec(CHAP_KOPP); ++j) {
        KoppRecord k;
        if (dbm_sget(CHAP_KOPP, j, &k) < 1) continue;
        if (in(nodes, k.node_a) || in(nodes, k.node_b)) out.couplings.push_back(k.nr);
    }
    // Loads are reported by their position j in the chapter, not by a number of their own. The
    // loop yields them in ascending order, so load_rows needs no sort below.
    for (int j = 1; j <= dbm_nrec(CHAP_LAST); ++j) {
        LastRecord l;
        if (dbm_sget(CHAP_LAST, j, &l) < 1) continue;
        if ((l.target_kind == LOAD_ON_NODE && in(nodes, l.target)) ||
            (l.target_kind == LOAD_ON_MEMBER && in(gone_members, l.target)))
            out.load_rows.push_back(j);
    }
    std::sort(out.members.begin(), out.members.end());
    std::sort(out.couplings.begin(), out.couplings.end());
    return out;
}

// Returns true without asking when no numbers are given or nothing depends on them. It removes
// nothing itself; the caller acts on the answer.
bool confirm_removal(const std::string& one, const std::string& many,
                     const std::vector<int>& numbers, const DependentRemoval& removal) {
    if (numbers.empty() || removal.empty()) return true;
    std::string users;
    const auto line = [&](int chapter, const std::vector<int>& list) {
        if (list.empty()) return;
        users += format_c("\n%s: %s", chapter_objects(chapter).c_str(), number_list(list).c_str());
    };
    line(CHAP_STAB, removal.members);
    line(CHAP_KOPP, removal.couplings);
    if (!removal.load_rows.empty())
        users += format_c(page_format("\nLasten (Zeilen der Seite \"Lasten\"): %s").c_str(),
                          number_list(removal.load_rows).c_str());
    const std::string question = format_c(
        page_format(numbers.size() == 1
                        ? "%s %s wird noch verwendet:%s\n"
                          "Beim Speichern wird all dies mit entfernt. Trotzdem löschen?"
                        : "%s %s werden noch verwendet:%s\n"
                          "Beim Speichern wird all dies mit entfernt. Trotzdem löschen?")
            .c_str(),
        (numbers.size() == 1 ? one : many).c_str(), number_list(numbers).c_str(), users.c_str());
    // Only the answer 1 is consent; every other result of the box counts as a refusal.
    return show_box(BoxKind::question, "", question) == 1;
}

std::string number_list(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) {
        if (!out.empty()) out += ", ";
        out += std::to_string(n);
    }
    return out;
}

// The offsets move into the returned function, which therefore stays usable after this call. Each
// offset must leave room for four bytes inside the chapter's record, since nothing is checked
// here.
DependentChapter int32_references(int chapter, std::vector<int> offsets) {
    return {chapter, [offsets = std::move(offsets)](std::byte* record, const NumberMap& map) {
                bool changed = false;
                for (int offset : offsets) {
                    // Each field is looked up once, by its old value. With the map 3 to 4 and 4 to
                    // 3, a field holding 3 becomes 4 and is not turned back, so two numbers can be
                    // exchanged in one pass.
                    const auto it = map.find(read_i32(record + offset));
                    if (it == map.end()) continue;
                    write_i32(record + offset, it->second);
                    changed = true;
                }
                return changed;
            }};
}

// Must run once per renumbering: a second run with the same map would follow the new numbers again
// and undo an exchange of two numbers. Returns the count of records changed, not of fields.
int rewrite_references(const std::vector<DependentChapter>& dependents, const NumberMap& map) {
    if (map.empty()) return 0;
    int changed = 0;
    for (const DependentChapter& d : dependents) {
        const DbmChapter* c = dbm_store().chapter(d.chapter);
        if (!c || !d.rewrite) continue;
        std::vector<std::byte> buffer(static_cast<size_t>(c->lrec));
        const int n = dbm_nrec(d.chapter);
        for (int j = 1; j <= n; ++j) {
            if (dbm_sget(d.chapter, j, buffer.data()) < 1) continue;
            // A record without an affected number is not written back.
            if (!d.rewrite(buffer.data(), map)) continue;
            dbm_sput(d.chapter, j, buffer.data());
            ++changed;
        }
    }
    return changed;
}

std::string page_text(const char* german) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_tab", german);
}

// For texts with printf placeholders. Callers use c_str() of the returned string inside the same
// expression, because the temporary ends with it.
std::string page_format(const char* german) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_tab", german);
}

// read_number compares a cell with the text made here to see whether it was edited, so the writing
// and the reading side must use the same format.
std::string cell_number(const char* format, double value) {
    char buffer[64];
    snprintf_c(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string cell_int(int value) {
    return std::to_string(value);
}

// Writes the word count and then each word as a signed number, so a word with all bits set appears
// as -1. group_mask_from_text reads this form back.
std::string group_mask_text(const GroupMask& mask) {
    std::string text = std::to_string(GROUP_MASK_WORDS);
    for (std::uint32_t word : mask.bits) {
        text += ' ';
        text += std::to_string(static_cast<int32_t>(word));
    }
    return text;
}

// Words are stored as they are read, so on false the mask may already be partly overwritten. A
// count above GROUP_MASK_WORDS still fills the words that fit but returns false; words beyond a
// smaller count keep their former value.
bool group_mask_from_text(std::string_view text, GroupMask& mask) {
    const int count = c_atoi(text);
    bool complete = count >= 0 && count <= GROUP_MASK_WORDS;
    const int words = std::min(std::max(count, 0), GROUP_MASK_WORDS);
    std::size_t pos = 0;
    for (int i = 0; i < words; ++i) {
        pos = text.find(' ', pos);
        if (pos == std::string_view::npos) return false;
        ++pos;
        std::size_t start = pos;
        while (start < text.size() && text[start] == ' ') ++start;
        long long value = 0;
        const auto [end, ec] =
            std::from_chars(text.data() + start, text.data() + text.size(), value);
        // The range covers signed and unsigned spelling: -1 and 4294967295 are both accepted and
        // give the same 32 bits.
        if (ec != std::errc() || value < INT32_MIN || value > static_cast<long long>(UINT32_MAX))
            return false;
        mask.bits[i] = static_cast<std::uint32_t>(value);
        pos = static_cast<std::size_t>(end - text.data());
    }
    return complete;
}

// Numbers come in the chapter's sort order. Results of 0 or below are skipped, so a 0 in the list
// comes only from with_zero and stands first.
std::vector<int> selector_numbers(int chapter, bool with_zero) {
    std::vector<int> numbers;
    if (with_zero) numbers.push_back(0);
    const int n = dbm_nrec(chapter);
    for (int i = 1; i <= n; ++i) {
        const int nr = dbm_store().sorted_record(chapter, i);
        if (nr > 0) numbers.push_back(nr);
    }
    return numbers;
}

// A preset that is not in the list falls back to the first entry. An empty list gives 0 as well,
// so the caller must check for that before using it as an index.
int selector_index(const std::vector<int>& numbers, int preset) {
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == preset) return static_cast<int>(i);
    return 0;
}

// ---- TablePage --------------------------------------------------------------------------------

TablePage::TablePage(TableSetup setup) : spec_(std::move(setup)) {
    // The three callbacks hold this, so the page must stay at its address as long as the grid can
    // call them. The two checks answer true to let a text or a paste through.
    grid_.add_listener([this](int code) { on_notify(code); });
    grid_.set_paste_check(
        [this](const std::vector<GridModel::PastedRow>& rows) { return check_paste(rows); });
    grid_.set_text_check(
        [this](int row, int col, const std::string& text) { return check_typed(row, col, text); });
}

bool TablePage::changes_contents(int code) {
    return code == GN_MODIFIED || code == GN_APPEND || code == GN_DELETED || code == GN_PASTE ||
           code == GN_CUT;
}

void TablePage::on_notify(int code) {
    switch (code) {
        case GN_CANSELECT:
            on_grid_can_select();
            break;
        case GN_APPEND:
            on_grid_append_row();
            break;
        case GN_PASTE:
            on_grid_paste();
            break;
        default:
            break;
    }
}

void TablePage::init_grid() {
    const int n = col_count();
    grid_.set_first_numbered_row(1);
    grid_.set_col_count(n);
    grid_.set_max_rows(spec_.limit);
    grid_.set_sort_rows_on_dbl_clk(true);
    const int type = g_tabHeader.sys_type;
    for (int c = 1; c <= n; ++c) {
        const TableColumn& col = column(c);
        CellStyle s;
        // Column 1 is the row's number and gets "%d" whatever its description says. The control
        // and format set here later decide in refused_number which cells must hold a number; text
        // columns are not checked there.
        if (c == 1 || col.format) {
            s.control = IDS_CTRL_BRIX_EDIT;
            s.set_attribute(IDS_UA_FORMAT, c == 1 ? "%d" : col.format);
        } else {
            s.control = IDS_CTRL_BRIX_TEXTEDIT;
        }
        s.apply(col.look);
        grid_.set_col_style(c, c, s);
        grid_.set_value(0, c, col.translated ? page_text(col.heading) : std::string(col.heading));
        grid_.set_col_width(c, col.width);
        // hidden_for has one bit per system type: type 2 hides a column whose mask contains 4.
        if (col.hidden_for & (1 << type)) grid_.hide_cols(c, c);
        // Internal columns are hidden rather than left out, because their cells take part in
        // loading, writing and appending like the others.
        if (col.internal && !(g_testFlags & TEST_SHOW_INTERNAL)) grid_.hide_cols(c, c);
    }
    grid_.set_heading_height(35);
    grid_.set_col_width(0, 40);
    grid_.set_current_cell(1, 1);
}

// The state hangs on the row's tag and not on its index, so it can be found again after rows
// change places. A row without a tag, or with one that rows_ no longer knows, gets a fresh tag and
// an empty state.
TablePage::RowState& TablePage::state(int row) {
    std::uint64_t tag = grid_.row_tag(row);
    if (tag == 0 || !rows_.count(tag)) {
        tag = next_tag_++;
        grid_.set_row_tag(row, tag);
        rows_[tag] = RowState{};
    }
    return rows_[tag];
}

// Unlike state(), this creates nothing; a row not seen before gives a null pointer, which the two
// number getters below turn into 0.
const TablePage::RowState* TablePage::find_state(int row) const {
    const auto it = rows_.find(grid_.row_tag(row));
    return it == rows_.end() ? nullptr : &it->second;
}

// The number last accepted for the row, which may not be stored yet. It is what a refused entry is
// set back to.
int TablePage::remembered_number(int row) const {
    const RowState* s = find_state(row);
    return s ? s->accepted : 0;
}

// The number under which the row is stored, 0 for a new row. It changes only on loading and
// writing, so it stays the key to the old record and to references while the user renumbers.
int TablePage::original_number(int row) const {
    const RowState* s = find_state(row);
    return s ? s->original : 0;
}

std::vector<int> TablePage::original_numbers(const std::vector<int>& rows) const {
    std::vector<int> numbers;
    for (int r : rows)
        if (original_number(r) > 0) numbers.push_back(original_number(r));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void TablePage::model_to_grid() {
    const int n = dbm_nrec(spec_.chapter);
    GridUpdateLock lock(grid_);
    // Emptying the grid before filling it drops the old rows, in step with the states cleared on
    // the next line.
    grid_.set_data_row_count(0);
    rows_.clear();
    grid_.set_data_row_count(n);
    std::vector<std::byte> record(spec_.record_size);
    for (int i = 1; i <= n; ++i) {
        // The buffer is shared by all rows; without the refill a record that cannot be read would
        // show the values of the one before.
        std::fill(record.begin(), record.end(), std::byte{0});
        dbm_sget(spec_.chapter, i, record.data());
        const int nr = read_i32(record.data());
        set_text(i, 1, cell_int(nr));
        record_to_row(record.data(), i);
        RowState& s = state(i);
        s.original = nr;
        s.accepted = nr;
        // Column -1 checks the references but not the number, so loading colours cells without
        // opening a message box for each row.
        check_cell(i, -1);
    }
}

bool TablePage::held_by_other_row(int number, int row) const {
    for (int i = 1; i <= grid_.data_row_count(); ++i)
        if (i != row && read_int(i, 1) == number) return true;
    return false;
}

// Finds the smallest number that no other row shows: with 1, 2 and 4 in use it gives 3. The number
// of except_row itself counts as free. Returns 0 when the whole range is taken.
int TablePage::free_number(int except_row) const {
    std::vector<bool> taken(static_cast<size_t>(spec_.limit) + 1, false);
    for (int i = 1; i <= grid_.data_row_count(); ++i) {
        if (i == except_row) continue;
        const int v = read_int(i, 1);
        if (v >= 1 && v <= spec_.limit) taken[static_cast<size_t>(v)] = true;
    }
    for (int k = 1; k <= spec_.limit; ++k)
        if (!taken[static_cast<size_t>(k)]) return k;
    return 0;
}

// Works in a fixed order: settle the open cell, check every number, build every record in memory,
// move the references, and only then clear and refill the chapter. A false return comes before the
// first write, so the store is still as it was.
bool TablePage::grid_to_model() {
    // A text still being edited is not in its cell yet and would otherwise be missing from what is
    // read below.
    grid_.transfer_current_cell();
    on_grid_can_select();
    const int n = grid_.data_row_count();

    // Every row must have a number of its own before anything is written.
    std::string problems;
    std::vector<bool> seen(static_cast<size_t>(spec_.limit) + 1, false);
    for (int r = 1; r <= n; ++r) {
        const int v = read_int(r, 1);
        const char* what = nullptr;
        // The range test has to come first, because v is the index into seen in the next branch.
        if (v < 1 || v > spec_.limit)
            what = "Index %d ist nicht erlaubt";
        else if (seen[static_cast<size_t>(v)])
            what = "Index %d ist schon vorhanden";
        else
            seen[static_cast<size_t>(v)] = true;
        if (!what) continue;
        if (!problems.empty()) problems += '\n';
        problems += format_c(page_format(what).c_str(), v);
    }
    if (!problems.empty()) {
        tell(problems);
        return false;
    }

    // Each row over its own stored record; a new row over zeros.
    std::vector<std::vector<std::byte>> records(static_cast<size_t>(n));
    NumberMap renumbered;
    for (int r = 1; r <= n; ++r) {
        std::vector<std::byte>& record = records[static_cast<size_t>(r - 1)];
        record.assign(spec_.record_size, std::byte{0});
        const RowState& s = state(r);
        // Starting from the stored record keeps the fields that have no column. It is read by the
        // old number: a row changed from 3 to 7 reads record 3 and is put back as 7. All rows must
        // be read before dbm_clear empties the chapter.
        if (s.original > 0 && dbm_get(spec_.chapter, s.original, record.data()) < 1)
            std::fill(record.begin(), record.end(), std::byte{0});
        const int v = read_int(r, 1);
        row_to_record(r, record.data());
        // Written after row_to_record, so the number cell decides what stands in the record's
        // first four bytes, whatever the page put there.
        write_i32(record.data(), v);
        // New rows stay out of the map, since they have no stored number that a reference could
        // follow.
        if (s.original > 0 && s.original != v) renumbered[s.original] = v;
    }
    rewrite_references(spec_.dependents, renumbered);

    dbm_clear(spec_.chapter);
    for (int r = 1; r <= n; ++r)
        dbm_put(spec_.chapter, read_int(r, 1), records[static_cast<size_t>(r - 1)].data());
    dbm_sort(spec_.chapter, "pack");
    for (int r = 1; r <= n; ++r) {
        RowState& s = state(r);
        // The written numbers become the stored ones. Without this the next write would look for
        // records under their old numbers and move the references a second time.
        s.original = s.accepted = read_int(r, 1);
    }
    return true;
}

// Checks the cell the cursor is about to leave. The append row is no data row yet and is passed
// over.
void TablePage::on_grid_can_select() {
    const auto current = grid_.current();
    if (!current || !is_data_row(current->row)) return;
    GridUpdateLock lock(grid_);
    check_cell(current->row, current->col);
}

// Column 1 gets the number check alone, -1 stands for all columns from 2 on, and another value for
// that one column. Both of the latter cases also reach the page's own check_page_cell.
void TablePage::check_cell(int row, int col) {
    if (!is_data_row(row)) return;
    if (col == 1) {
        check_index_change(row);
        return;
    }
    for (int c = 2; c <= col_count(); ++c)
        if ((col == -1 || col == c) && is_reference_column(c)) colour_reference(row, c);
    check_page_cell(row, col);
}

// A refused number is reported and replaced by the last accepted one: in a row accepted as 4,
// typing 9 while another row has 9 brings back 4. An accepted change leaves original alone, from
// which grid_to_model later sees the renumbering.
bool TablePage::check_index_change(int row) {
    if (!is_data_row(row)) return false;
    RowState& s = state(row);
    const int v = read_int(row, 1);
    const char* what = nullptr;
    if (v < 1 || v > spec_.limit)
        what = "Index %d ist nicht erlaubt";
    else if (held_by_other_row(v, row))
        what = "Index %d ist schon vorhanden";
    if (what) {
        tell(format_c(page_format(what).c_str(), v));
        set_text(row, 1, cell_int(s.accepted));
        return false;
    }
    s.accepted = v;
    return true;
}

void TablePage::on_grid_append_row() {
    const auto current = grid_.current();
    if (!current || !is_data_row(current->row)) return;
    const int r = current->row, c = current->col;
    grid_.transfer_current_cell();
    GridUpdateLock lock(grid_);
    // A number typed into the new row stays when it is free; otherwise the smallest free one.
    const int typed = read_int(r, 1);
    const bool keep = c == 1 && typed >= 1 && typed <= spec_.limit && !held_by_other_row(typed, r);
    const int k = keep ? typed : free_number(r);
    set_text(r, 1, cell_int(k));
    for (int j = 2; j <= col_count(); ++j) {
        // The cell whose typing created the row keeps its text; the others are filled from the row
        // above, or from the defaults in the first row.
        if (j == c) continue;
        std::string above = r > 1 ? text(r - 1, j) : first_row_default(j);
        set_text(r, j, column(j).internal ? std::string("0") : appended_text(r, j, above));
    }
    RowState& s = state(r);
    // 0 marks the row as new: it is written over a zeroed record, and no references follow its
    // number.
    s.original = 0;
    s.accepted = k;
    check_cell(r, -1);
}

void TablePage::on_grid_paste() {
    settle_paste();
}

// Works in two passes around the question to the user. The first settles the numbers in the cells
// but leaves accepted untouched; the second accepts them and checks the rows. False means the
// paste was taken back.
bool TablePage::settle_paste() {
    const auto [first, count] = grid_.last_paste();
    std::string told;
    std::vector<std::pair<int, int>> renumbered;  // shown before -> after
    NumberMap map;                                // stored number -> after
    GridUpdateLock lock(grid_);
    for (int r = first; r < first + count && is_data_row(r); ++r) {
        RowState& s = state(r);
        const int v = read_int(r, 1);
        const bool out = v < 1 || v > spec_.limit;
        // The test sees pasted rows further down as well. With 7 pasted into rows 2 and 3, row 2
        // finds it taken and falls back, while row 3 then keeps it.
        if (out || held_by_other_row(v, r)) {
            // The row's former number is preferred, so a clash does not renumber it; the smallest
            // free one is used only when the former is invalid or now taken.
            const bool own =
                s.accepted >= 1 && s.accepted <= spec_.limit && !held_by_other_row(s.accepted, r);
            const int k = own ? s.accepted : free_number(r);
            set_text(r, 1, cell_int(k));
            if (!told.empty()) told += '\n';
            told += format_c(
                page_format(out ? "Index %d ist nicht erlaubt, die Zeile erhält den Index %d"
                                : "Index %d ist schon vorhanden, die Zeile erhält den Index %d")
                    .c_str(),
                v, k);
        }
        const int now = read_int(r, 1);
        if (s.original > 0 && s.accepted != now) {
            // The user sees the number shown before the paste, but the map needs the stored one. A
            // row stored as 4, changed to 6 and then pasted as 9 is shown as 6 → 9, while the
            // references to 4 are counted.
            renumbered.emplace_back(s.accepted, now);
            map[s.original] = now;
        }
    }
    // Stored rows that take the pasted numbers carry every reference to them along: the user
    // decides before anything is rewritten.
    if (!renumbered.empty() && !spec_.dependents.empty()) {
        std::string pairs;
        for (const auto& [from, to] : renumbered) {
            if (!pairs.empty()) pairs += ", ";
            pairs += format_c("%d → %d", from, to);
        }
        std::string refs;
        // Only counts. The references themselves are moved when grid_to_model writes the page.
        for (const auto& [chapter, n] : count_references(spec_.dependents, map)) {
            if (!refs.empty()) refs += ", ";
            refs += format_c("%s %d", chapter_objects(chapter).c_str(), n);
        }
        const std::string question =
            format_c(page_format("Das Einfügen ändert die Nummern vorhandener Zeilen:\n%s\n"
                                 "Die Verweise darauf folgen den neuen Nummern (%s).\n"
                                 "Einfügen?")
                         .c_str(),
                     pairs.c_str(), refs.c_str());
        // Since accepted has not been changed yet, the row states still fit the cells once the
        // paste is taken back. The messages collected in told are dropped with it.
        if (show_box(BoxKind::question, "", question) != 1) {
            grid_.take_back_paste();
            return false;
        }
    }
    for (int r = first; r < first + count && is_data_row(r); ++r) {
        state(r).accepted = read_int(r, 1);
        check_cell(r, -1);
    }
    if (!told.empty()) tell(told);
    return true;
}

std::string TablePage::column_name(int col) const {
    return heading_line(grid_, col);
}

// Returns the reason a text is refused, or an empty string when it may stand. Cells without the
// number control, cells that allow text and blank entries pass unchecked.
std::string refused_number(const GridModel& grid, int row, int col, const std::string& text,
                           double magnitude_max, const std::string& column) {
    const CellStyle s = grid.style(row, col);
    if (s.control != IDS_CTRL_BRIX_EDIT || s.attribute_is(IDS_UA_ALLOW_TEXT, "TRUE")) return {};
    const std::string_view t = trimmed(text);
    if (t.empty()) return {};
    const std::string* format = s.attribute(IDS_UA_FORMAT);
    const bool integer = format && !format->empty() && is_integer_format(*format);
    std::string_view digits = t;
    const bool negative = digits.front() == '-';
    // The sign is taken off by hand because from_chars does not accept a plus. The next line
    // refuses a second sign, which would let "+-5" through as a number.
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    bool number = !digits.empty() && digits.front() != '-' && digits.front() != '+';
    bool in_range = true;
    if (number && integer) {
        long long v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The whole text must be used up, so "12a", or "1.5" in an integer column, is no number.
        // An overflow still counts as one and gets the range message instead.
        number = end == digits.data() + digits.size() &&
                 (ec == std::errc() || ec == std::errc::result_out_of_range);
        // Negating before the range test lets -2147483648 pass: its digits alone are one above
        // INT_MAX.
        if (negative) v = -v;
        in_range = ec == std::errc() && v >= INT_MIN && v <= INT_MAX;
    } else if (number) {
        double v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        number = end == digits.data() + digits.size() &&
                 (ec == std::errc() || ec == std::errc::result_out_of_range) && !std::isnan(v);
        // A positive limit of the column replaces the general one. The sign is already off, so the
        // limit applies to both directions alike.
        const double limit = magnitude_max > 0 ? magnitude_max : INPUT_REAL_MAX;
        // Infinity is read as a number, but no field holds it.
        in_range = ec == std::errc() && input_fits(v, limit);
    }
    if (!number)
        return format_c(page_format("Zeile %d, Spalte \"%s\": \"%s\" ist keine Zahl").c_str(), row,
                        column.c_str(), short_value_text(t).c_str());
    if (!in_range)
        return format_c(
            page_format("Zeile %d, Spalte \"%s\": %s liegt außerhalb des zulässigen Bereichs")
                .c_str(),
            row, column.c_str(), short_value_text(t).c_str());
    return {};
}

// Makes a heading fit for a message: line breaks become blanks, runs of blanks shrink to one and
// the ends are trimmed. A heading with nothing left is replaced by the column number.
std::string heading_line(const GridModel& grid, int col) {
    std::string name = grid.value(0, col);
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::string single;
    for (char ch : name)
        if (!(ch == ' ' && (single.empty() || single.back() == ' '))) single.push_back(ch);
    while (!single.empty() && single.back() == ' ') single.pop_back();
    return single.empty() ? std::to_string(col) : single;
}

// Empty reasons stand for accepted cells and are skipped. True means the paste is refused. Of 15
// refused values 12 are listed and the last line counts the other 3.
bool refuse_pasted_numbers(const std::vector<std::string>& reasons) {
    std::string refused;
    int lines = 0;
    for (const std::string& why : reasons) {
        if (why.empty()) continue;
        if (++lines > REFUSED_LINES_MAX) continue;
        refused += '\n';
        refused += why;
    }
    if (lines == 0) return false;
    if (lines > REFUSED_LINES_MAX)
        refused += format_c(page_format("\n... und %d weitere").c_str(), lines - REFUSED_LINES_MAX);
    tell(page_text("Das Einfügen wird nicht ausgeführt:") + refused);
    return true;
}

// Columns outside the page's own range have no description to check against and are let through.
std::string TablePage::refused_value(int row, int col, const std::string& text) const {
    if (col < 1 || col > col_count()) return {};
    return refused_number(grid_, row, col, text, column(col).magnitude_max, column_name(col));
}

// Gathers the reasons of every pasted cell first, so the user gets one message, and a single bad
// value stops the entire paste. The result is negated because the grid expects true for allowed.
bool TablePage::check_paste(const std::vector<GridModel::PastedRow>& rows) {
    std::vector<std::string> reasons;
    for (const GridModel::PastedRow& p : rows)
        for (const auto& [col, cell] : p.cells) reasons.push_back(refused_value(p.row, col, cell));
    return !refuse_pasted_numbers(reasons);
}

bool TablePage::check_typed(int row, int col, const std::string& text) {
    const std::string why = refused_value(row, col, text);
    if (why.empty()) return true;
    tell(why);
    return false;
}

bool TablePage::is_reference_column(int col) const {
    return col >= 1 && col <= col_count() && column(col).ref_chapter != 0;
}

bool TablePage::select_enabled() const {
    const auto current = grid_.current();
    // is_reference_column comes first because it also checks the range of the column, which
    // column() is then called with.
    return current && is_reference_column(current->col) &&
           dbm_nrec(column(current->col).ref_chapter) > 0;
}

// The grid is written first because end_generate reloads it from the store, and unsaved edits
// would be lost. On false the caller must not generate.
bool TablePage::begin_generate() {
    return grid_to_model();
}

// Reloading also rebuilds the row states, so generated members of the chapter count as stored rows
// from here on.
void TablePage::end_generate() {
    dbm_sort(spec_.chapter, "pack");
    model_to_grid();
}

std::string TablePage::first_row_default(int /*col*/) const {
    return "0";
}

std::string TablePage::appended_text(int /*row*/, int /*col*/, std::string above) const {
    return above;
}

void TablePage::set_number(int row, int col, double value) {
    const char* format = column(col).format;
    set_text(row, col, cell_number(format ? format : "%g", value));
}

// Keeps the digits the display cuts off: 1.23456 shown with "%.3f" reads 1.235, and as long as the
// cell still says so the old value comes back, not 1.235. Only an edited text is converted.
double TablePage::read_number(int row, int col, double old) const {
    const std::string& shown = text(row, col);
    const char* format = column(col).format;
    if (format && shown == cell_number(format, old)) return old;
    return c_atof(shown);
}

// For cells whose text was not made with the column's format: the caller passes the text the old
// value would show, and it must be built exactly as when the row was filled.
double TablePage::read_number(int row, int col, double old, const std::string& shown_old) const {
    const std::string& shown = text(row, col);
    return shown == shown_old ? old : c_atof(shown);
}

int TablePage::read_int(int row, int col) const {
    return c_atoi(grid_.get_cell_text(row, col));
}

void TablePage::set_interior(int row, int col, std::uint32_t colour) {
    CellStyle s;
    s.interior = colour;
    grid_.set_cell_style(row, col, s);
}

void TablePage::colour_reference(int row, int col) {
    const TableColumn& def = column(col);
    const int nr = read_int(row, col);
    // A 0 means no reference and is red only where the column demands one. For other numbers
    // dbm_get is called without a buffer, just to learn whether the record exists.
    const bool exists = nr == 0 ? !def.zero_is_missing : dbm_get(def.ref_chapter, nr, nullptr) > 0;
    set_interior(row, col, exists ? GRID_WHITE : REF_MISSING);
}

}  // namespace rumo::tables
