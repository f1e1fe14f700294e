// The coordinate-system page of rumod without a window: chapter KOSY, one row per local system with
// its three rotation angles (about z, then the new y', then the new x''), the columns a system type
// leaves out hidden, the generator and what the selector of the node and coupling pages shows.
// Renumbering a system carries the nodes and couplings that use it along.
//
// The page is the pattern of tables/table_page.h in its smallest form: a column table, the record
// shown into a row and read back, the dependent chapters, and the page's generator. The other
// pages follow it.
#pragma once

#include <array>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum KosyColumn : int {
    KOSY_NR = 1,
    KOSY_PHI_Z,
    KOSY_PHI_Y,
    KOSY_PHI_X,
    KOSY_COLUMNS = KOSY_PHI_X
};

class KosyTable final : public RecordTablePage<KosyRecord> {
  public:
    KosyTable();

    // The generator's lines for the current system type; its values come back in that order:
    // number, phi.z, phi.y', phi.x''.
    static GeneratorForm generator();
    // Writes `count` systems from the first values on, each value advancing by its step. A
    // system is stored when its number is 1 .. 10000, replacing one of the same number; an angle
    // above 180 is brought down by 360 once before it is stored, and the next step starts from
    // there. False when the grid could not be written first (nothing generated).
    bool generate(const GeneratorValues& values);

    // The selector of the node and coupling pages.
    static SelectorForm selector(int preset);

  protected:
    void show(const KosyRecord& record, int row) override;
    void read(int row, KosyRecord& record) override;
};

// The angles a selector shows for a system: phi.z, phi.y', phi.x''; zeros for 0 or a number no
// system has.
std::array<double, 3> kosy_angles(int nr);

}  // namespace rumo::tables
