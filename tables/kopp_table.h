// The coupling page of rumod without a window: chapter KOPP, one row per coupling with its two
// nodes (red when missing, 0 included), its coordinate system and hinge type (red when set and
// missing), the hinge position d/D (red above 1), a name of at most 15 characters and, for
// testing, its group mask. No chapter refers to couplings, so renumbering one rewrites nothing.
#pragma once

#include <optional>
#include <string>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum KoppColumn : int {
    KOPP_NR = 1,
    KOPP_NODE_A,
    KOPP_NODE_B,
    KOPP_KOSY,
    KOPP_HINGE,
    KOPP_POSITION,
    KOPP_NAME,
    KOPP_SHOW,
};

// The name of a new coupling: "K %d" with its number.
std::string coupling_name(int nr);

class KoppTable final : public RecordTablePage<KoppRecord> {
  public:
    KoppTable();

    // Lines: number, first node, second node, coordinate system, hinge type, d/D (one value).
    static GeneratorForm generator();
    // Writes `count` couplings, each a new record named "K %d" in every group, from the first
    // values on with every index advancing by its step and d/D the same for all. A coupling is
    // stored when its number and nodes are 1 .. 100000, the nodes differ, its system is
    // 0 .. 10000 and its hinge 0 .. 1000. False when the grid could not be written first.
    bool generate(const GeneratorValues& values);

    std::optional<SelectorForm> selector_for(int col, int preset) const;

  protected:
    void show(const KoppRecord& record, int row) override;
    void read(int row, KoppRecord& record) override;
    std::string first_row_default(int col) const override;
    std::string appended_text(int row, int col, std::string above) const override;
    void check_page_cell(int row, int col) override;
};

}  // namespace rumo::tables
