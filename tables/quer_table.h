// The cross-section page of rumod without a window: chapter QUER, one grid row per section that
// carries the whole record (number, name, type and material shown, the other 28 fields in columns
// that only the test flag shows), the values of the current row in detail fields beside the grid,
// and the operations through the section databases (pick from the global or the project
// database, a parametrised section, a haunch, static values). The section objects an operation
// makes are let go right after it; the grid never holds one.
//
// Values keep every digit: the cells hold them in full, and a detail field changes its cell only
// when the user typed into it, so a static section's Ix of 0.04 cm4 is not rounded to 0 by being
// shown with one decimal. A name typed into the name cell is looked up as a stored position's
// names are (the databases, then the standard profile and parametric names); a name that gives no
// section is refused. Renumbering moves the member segments that use a section (within each
// member's segment count) when the grid is written, and a section that a member segment uses
// cannot be deleted.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum QuerColumn : int {
    QUER_NR = 1,
    QUER_NAME,
    QUER_TYPE,
    QUER_MATERIAL,
    QUER_DBZ,
    QUER_IQT,
    QUER_HY,
    QUER_HZ,
    QUER_AX,
    QUER_A1,
    QUER_A2,
    QUER_IX,
    QUER_I1,
    QUER_I2,
    QUER_PHI,
    QUER_DPHI,
    QUER_NPRO,
    QUER_FV0,
    QUER_BTYP = QUER_FV0 + 8,
    QUER_BRNY,
    QUER_BRNZ,
    QUER_MINM,
    QUER_MAXM,
    QUER_MIRR,
    QUER_THET,
    QUER_COLUMNS = QUER_THET
};

// The ten value fields beside the grid: h.y, h.z, A.x, A.1, A.2, I.x, I.1, I.2, phi.y-1, dphi.
constexpr std::array<int, 10> QUER_FIELDS = {1346, 1348, 1349, 1350, 1351,
                                             1352, 1353, 1354, 1355, 1356};
constexpr int QUER_FIELD_DPHI = 1356;
// The column a value field shows (QUER_HY .. QUER_DPHI), 0 for another id.
int quer_field_column(int id);

// The section database operations of the buttons 1363, 1364, 1365 and 1368.
enum QuerSectionButton : int {
    QUER_FROM_GLOBAL = 0,
    QUER_FROM_PROJECT = 1,
    QUER_PARAMETRISED = 2,
    QUER_HAUNCH = 4,
};

// What the detail fields show for the current row.
struct QuerDetail {
    bool valid = false;  // a data row is current
    std::string number;  // 1362
    std::string name;    // 1485, UTF-8
    std::string course;  // 1369: "konstant" or "gevoutet (x/l=0.5)"
    std::array<std::string, 10> values;
    std::array<bool, 10> read_only{};
    bool compression = true;  // 1370
    bool tension = true;      // 1371
    bool haunch = false;      // 1368 enabled
};

// The section of a first new row: a solid 12 cm x 18 cm rectangle given by its static values.
QuerRecord default_section();

class QuerTable final : public RecordTablePage<QuerRecord> {
  public:
    QuerTable();

    void model_to_grid() override;

    // The record row `row` stands for: the stored record it was loaded from with every cell read
    // over it, its number from column 1 and no section objects.
    QuerRecord row_record(int row) const;
    QuerDetail detail() const;

    // A value typed into a detail field goes into its cell as typed (the angles in degrees);
    // nothing for the append row, another id or a field that is read-only for the section.
    void enter_value(int id, std::string_view text);
    // Leaving dphi: an angle that differs by 0.1 degrees or more from the row's turns the section
    // (read anew from the database); a smaller change is ignored.
    void check_rotation_change(std::string_view degrees);
    // The buttons of the section databases; true when the row changed. A new definition from the
    // databases or the section editor renews every row of the same name.
    bool section_database(int mode);
    // "Ax": the section becomes one of static values when the user agrees.
    void static_values();
    // The two check boxes: both cleared is not possible and checks both.
    void compression_tension(bool compression, bool tension);

    // The selector of the member page's section cells.
    static SelectorForm selector(int preset);

  protected:
    void on_notify(int code) override;
    void on_grid_append_row() override;
    void on_grid_paste() override;
    void show(const QuerRecord& record, int row) override;
    void read(int row, QuerRecord& record) override;

  private:
    int current_data_row() const;
    void show_row(const QuerRecord& record, int row);
    void remember(int row, const QuerRecord& record);
    void name_typed(int row);
    bool may_delete(const std::vector<int>& rows);

    // The record each row showed last, by its row tag: a refused name brings its name back, and
    // the fields no column holds (the principal-axis angle of the design among them) keep what
    // the last operation on the row gave them.
    std::map<std::uint64_t, QuerRecord> shown_;
};

}  // namespace rumo::tables
