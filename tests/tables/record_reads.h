// Reading back what a table page wrote into the store.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "store/record_store.h"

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

}  // namespace rumo::tables
