// The node page of rumod without a window: chapter KNOT, one row per node with its coordinates,
// its coordinate system and its support type (red when set and missing) and, for testing, its
// group mask. Renumbering a node carries members, couplings and node loads along. Nodes are
// generated along a line or on circles and spirals about a centre.
#pragma once

#include <array>
#include <optional>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum KnotColumn : int {
    KNOT_NR = 1,
    KNOT_X,
    KNOT_Y,
    KNOT_Z,
    KNOT_KOSY,
    KNOT_SUPPORT,
    KNOT_SHOW,
};

// A point of the polar generator: x = xm + r cos(ay) cos(az), y = ym + r cos(ay) sin(az),
// z = zm - r sin(ay), the angles in degrees.
std::array<double, 3> polar_point(const std::array<double, 3>& centre, double r, double ay_deg,
                                  double az_deg);

class KnotTable final : public RecordTablePage<KnotRecord> {
  public:
    KnotTable();

    // Lines: number, coordinate system, support, x, y, z.
    static GeneratorForm linear_generator();
    // Lines: number, coordinate system, support, radius, alfa.y, alfa.z; fields: x.m, y.m, z.m.
    static GeneratorForm polar_generator();
    // Each writes `count` nodes from the first values on, every quantity advancing by its step. A
    // node is stored (a new record in every group, replacing one of the same number) when its
    // number is 1 .. 100000, its system 0 .. 10000 and its support 0 .. 1000. False when the grid
    // could not be written first.
    bool generate_linear(const GeneratorValues& values);
    bool generate_polar(const GeneratorValues& values);

    // The node selector of the coupling, member and load pages: every node, no "0".
    static SelectorForm selector(int preset);
    // The selector of a reference column (system or support) of this page.
    std::optional<SelectorForm> selector_for(int col, int preset) const;

  protected:
    void show(const KnotRecord& record, int row) override;
    void read(int row, KnotRecord& record) override;
    std::string first_row_default(int col) const override;

  private:
    bool generate(const GeneratorValues& values, bool polar);
};

}  // namespace rumo::tables
