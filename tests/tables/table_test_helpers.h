// What the table tests share: reading back what a page wrote into the store, finding and typing
// into grid rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/record_store.h"
#include "tables/grid_model.h"

namespace rumo::tables {

// Record `nr` of the chapter; a missing one fails the test.
template <class Record>
Record stored(int chapter, int nr) {
    Record r;
    EXPECT_GT(dbm_get(chapter, nr, &r), 0) << "record " << nr << " of chapter " << chapter;
    return r;
}

// The chapter's records in its current sort order.
template <class Record>
std::vector<Record> all(int chapter) {
    std::vector<Record> out;
    for (int i = 1; i <= dbm_nrec(chapter); ++i) {
        Record r;
        dbm_sget(chapter, i, &r);
        out.push_back(r);
    }
    return out;
}

// The grid row whose first column shows `nr`; 0 when none does.
inline int row_of(GridModel& g, int nr) {
    for (int r = 1; r <= g.data_row_count(); ++r)
        if (g.value(r, 1) == std::to_string(nr)) return r;
    return 0;
}

// Typed into a cell, which is then left for the first column or the second.
inline void type(GridModel& g, int row, int col, const std::string& text) {
    g.set_current_cell(row, col);
    g.user_set_text(row, col, text);
    g.set_current_cell(row, col == 1 ? 2 : 1);
}

}  // namespace rumo::tables
