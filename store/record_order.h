// Walking a chapter of the program's store in order: its record numbers, taken at once, so that a
// caller may change, add or delete records while it goes through them.
#pragma once

#include <vector>

namespace rumo {

// Record numbers of chapter `ic` in its sort order, in slot order when it has none; empty for a
// chapter that is not defined.
std::vector<int> dbm_records_in_order(int ic);

// Sorts chapter `ic` by record number ("pack") and returns its record numbers in that order.
std::vector<int> dbm_pack_order(int ic);

}  // namespace rumo
