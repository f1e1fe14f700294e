// The support and hinge page of rumod without a window: chapter GELE, one row per type with, for
// each degree of freedom, a sign column (where a spring acts only under a positive or only under a
// negative force) and the spring value (below 0 rigid, 0 free, above 0 the stiffness). The columns
// a system type leaves out are hidden. Renumbering a type carries the node supports and the hinges
// of members and couplings along.
//
// A spring value is written back only when its cell was edited: the grid shows one decimal, and a
// value such as 0.04 (a spring) or -0.01 (rigid) must not turn into 0 (free) by opening the page.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

constexpr int GELE_DOFS = 6;
// Column of degree of freedom i (0 ux .. 5 rz): its sign and its value.
constexpr int gele_sign_column(int dof) {
    return 2 * dof + 2;
}
constexpr int gele_value_column(int dof) {
    return 2 * dof + 3;
}

// The text with leading blanks removed: -1 when it begins with '-', 1 with '+', 0 otherwise.
int ParseSign(std::string_view text);
// "-", " " or "+" for a flag of -1, 0 or 1; " " for any other stored value.
const char* sign_text(int flag);
// A spring value as the page shows it: "%.1lf", a value below -1 as -1.0.
std::string spring_text(double value);

class GeleTable final : public RecordTablePage<GeleRecord> {
  public:
    GeleTable();

    // The selector of the node (none_value 0.0: no support is free), coupling and member pages
    // (-1.0: no hinge is rigid).
    static SelectorForm selector(int preset, double none_value);

  protected:
    void show(const GeleRecord& record, int row) override;
    void read(int row, GeleRecord& record) override;
    std::string first_row_default(int col) const override;
    void check_page_cell(int row, int col) override;
};

}  // namespace rumo::tables
