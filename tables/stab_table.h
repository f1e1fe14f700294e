// The member page of rumod without a window: chapter STAB in two grids. The member grid holds one
// row per member (nodes, hinge types, rotation, name) with, in internal columns, its length from
// the node coordinates, its group mask and its segment text; the segment grid beside it shows the
// segments of the member grid's current row (at most eight: a section and a length each) and
// writes them back into that row. Missing nodes, hinge types and sections are red, and so is every
// segment length that reaches past the member's end. Renumbering a member carries its member loads
// along. Members are generated with one segment each.
//
// Segments typed into the segment grid reach the member row they belong to when the segment grid
// is left, before the member grid shows another row, before the page is written or generates,
// and after a section was chosen; they are kept with their row, so a sort of the member grid
// cannot hand them to another member. A segment list never holds more than eight segments: a
// stored record or a typed text with more is cut to eight, and the user is told.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum StabColumn : int {
    STAB_NR = 1,
    STAB_NODE_A,
    STAB_NODE_B,
    STAB_HINGE_A,
    STAB_HINGE_B,
    STAB_ROTATION,
    STAB_NAME,
    STAB_PARTS,
    STAB_LENGTH,
    STAB_SHOW,
    STAB_SEGMENTS,
};

enum SegmentColumn : int { SEGMENT_SECTION = 1, SEGMENT_LENGTH };

// The column after which Enter or Tab moves into the segment grid.
inline constexpr int STAB_JUMP_COLUMN = STAB_NAME;

struct Segment {
    int section = 0;
    double length = 0;
};

// The segment text of a member row: the count, then per segment a comma, the section, a comma and
// the length ("2,5,1.500,7,2.000"; "0" for none).
struct SegmentList {
    int count = 0;
    std::array<Segment, MAX_SEGMENTS> items{};
    // The count the text named, which may be more than it holds or than fit.
    int named = 0;

    void Clear() { *this = SegmentList{}; }
    // Reads a text; empty or without a comma it holds no segment. At most MAX_SEGMENTS segments
    // are taken, and no more than the text gives pairs for. False when the text names a count
    // below 0 or above MAX_SEGMENTS, or more segments than it gives pairs for.
    bool Parse(std::string_view text);
    // The text with each length in the printf format (",%d,%f" as a row is loaded, ",%d,%.3f" as
    // the segment grid writes it back).
    std::string Text(const char* length_format) const;
};

// The segments of a record (its count held to 0 .. MAX_SEGMENTS).
SegmentList segments_of(const StabRecord& record);

// The distance between two stored nodes; 0 when either does not exist.
double MemberLength(int node_a, int node_b);

// The name of a new member: "S %d" with its number.
std::string member_name(int nr);

// Which grid of the page was activated last.
enum class StabGrid { none, members, segments };

class StabTable final : public RecordTablePage<StabRecord> {
  public:
    StabTable();

    void init_grid() override;
    void model_to_grid() override;
    bool grid_to_model() override;

    GridModel& segments() { return segments_; }
    const GridModel& segments() const { return segments_; }
    StabGrid active_grid() const { return active_; }

    // The texts above the segment grid: the current member's number ("%d ") and its length
    // ("L=%.3f m ").
    const std::string& number_text() const { return number_text_; }
    const std::string& length_text() const { return length_text_; }
    // Called whenever the segment grid and the texts above it were shown again.
    std::function<void()> on_segments_shown;

    // The segment grid from the member grid's current row.
    void ShowSegments();
    // The segment grid into the member row it shows, when it changed since it was shown.
    void StoreSegments();
    // Colours the segment grid: a missing section red, a length red where the segments up to it
    // reach past the member's length.
    void CheckSegments();
    // The length of a row from the nodes its cells name.
    double GetRowLength(int row) const;

    // Enter or Tab without Shift in the active grid: from the member grid's name column into the
    // segment grid, and from column 1 of the segment grid's append row (untouched) back to the
    // member grid. The caller gives the focus to the grid named and then calls the matching jump.
    StabGrid key_jump() const;
    // The segment grid's current cell to (1, 1).
    void enter_segments();
    // The segments stored; the member grid's current cell to column 1 of the next row (of the
    // same row when it is the append row).
    void leave_segments();

    bool select_enabled() const override;
    // The selector of the active grid's current reference cell, its value the preset.
    std::optional<SelectorForm> selector_here() const;
    // The chosen number into that cell (segments are stored then).
    void take_selection(int number);

    // Lines: member, start node, end node, start hinge, end hinge, phi.x'' (degrees), section.
    static GeneratorForm generator();
    // Writes `count` members, each a new record named "S %d" in every group with one segment of
    // the section and length 0, every quantity advancing by its step. A member is stored when its
    // number and nodes are 1 .. 100000, the nodes differ, its hinge types are 0 .. 1000 and its
    // section 1 .. 1000; the rotation is brought into -pi .. pi once before it is stored, and the
    // next step starts from there. False when the grid could not be written first.
    bool generate(const GeneratorValues& values);

    // The member selector of this and the load page: every member, no "0".
    static SelectorForm selector(int preset);
    // The section selector of the segment grid: every section, no "0".
    static SelectorForm section_selector(int preset);

  protected:
    void on_notify(int code) override;
    void on_grid_append_row() override;
    void on_grid_paste() override;
    void show(const StabRecord& record, int row) override;
    void read(int row, StabRecord& record) override;
    std::string appended_text(int row, int col, std::string above) const override;
    void check_page_cell(int row, int col) override;

  private:
    void on_segment_notify(int code);
    void on_segment_append_row();
    // The member row whose segments the segment grid shows; 0 for none.
    int shown_row() const;
    int current_member_row() const;
    // A typed segment text held to what fits; the user is told what was cut.
    void check_segment_text(int row);

    GridModel segments_;
    StabGrid active_ = StabGrid::none;
    std::uint64_t shown_tag_ = 0;
    int shown_row_ = 0;
    bool segments_changed_ = false;
    std::string number_text_ = "0 ";
    std::string length_text_ = "L=0.000 m ";
    // Members whose stored segment count had to be cut while the chapter was loaded.
    std::vector<std::pair<int, int>> cut_on_load_;
};

}  // namespace rumo::tables
