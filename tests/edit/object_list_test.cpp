// The object list: byte order of its texts and the in-place number edit's entries.
#include "edit/object_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

// Checks how the object list fills itself from the node chapter, sorts its entries, takes a number
// typed in place and removes an entry, all without a window. Each call of put_nodes starts the
// model anew, so its numbers replace the earlier nodes. The list has to be filled again after
// that.
void put_nodes(const std::vector<int>& numbers) {
    model_init(SYS_SPACE_FRAME);
    for (const int nr : numbers) {
        KnotRecord k;
        k.nr = nr;
        dbm_put(CHAP_KNOT, nr, &k);
    }
}

std::vector<int> order(const ObjectList& list) {
    std::vector<int> out;
    for (const auto& e : list.entries()) out.push_back(e.data);
    return out;
}

TEST(ObjectListOrder, SixDigitNumbersSortByTextNotByValue) {
    put_nodes({10001, 9, 100000, 10000, 99999});
    ObjectList list;
    // No node has the number 0, so fill selects the first entry and returns its number, 9.
    EXPECT_EQ(list.fill(CHAP_KNOT, 0), 9);
    // "10000" is the beginning of "100000" and so comes first; "100000" precedes "10001" because
    // their fifth characters are 0 and 1. The 9 leads because its text starts with blanks.
    EXPECT_EQ(order(list), (std::vector<int>{9, 10000, 100000, 10001, 99999}));
    EXPECT_EQ(list.entries()[0].text, "    9");
    // A new entry is sorted in by the same rule.
    put_nodes({10000, 10001});
    list.fill(CHAP_KNOT, 10000);
    list.begin_number_edit();
    EXPECT_EQ(list.accept_number(100000), ObjectList::Accept::added);
    EXPECT_EQ(order(list), (std::vector<int>{10000, 100000, 10001}));
    EXPECT_EQ(list.selected(), 100000);
}

TEST(ObjectListEdit, BlankEntryFollowsTheSelectionAndZeroGoesBackToIt) {
    put_nodes({1, 2, 4});
    ObjectList list;
    list.fill(CHAP_KNOT, 2);
    list.begin_number_edit();
    ASSERT_EQ(list.entries().size(), 4u);
    // Node 2 is at index 1, so the blank entry stands at 2.
    EXPECT_EQ(list.selected_index(), 2);
    EXPECT_EQ(list.entries()[2].text, "");
    EXPECT_EQ(list.accept_number(0), ObjectList::Accept::nothing);
    EXPECT_EQ(order(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.selected(), 2);
}

struct RemoveRow {
    const char* name;
    std::vector<int> records;
    int selected;
    // 0 when nothing is left to select.
    int expect_selected;
    std::vector<int> expect_left;
};

void PrintTo(const RemoveRow& row, std::ostream* os) {
    *os << row.name;
}

class ObjectListRemove : public ::testing::TestWithParam<RemoveRow> {};

TEST_P(ObjectListRemove, SelectsTheEntryBefore) {
    const RemoveRow& r = GetParam();
    put_nodes(r.records);
    ObjectList list;
    list.fill(CHAP_KNOT, r.selected);
    EXPECT_EQ(list.remove_selected(CHAP_KNOT), r.expect_selected);
    EXPECT_EQ(order(list), r.expect_left);
    // The null buffer asks only whether the record exists; 0 means it is gone from the store too.
    EXPECT_EQ(dbm_get(CHAP_KNOT, r.selected, nullptr), 0);
}

// The first entry has none before it, so removing 1 from 1, 2, 3 selects 2.
INSTANTIATE_TEST_SUITE_P(Rows, ObjectListRemove,
                         ::testing::Values(RemoveRow{"first", {1, 2, 3}, 1, 2, {2, 3}},
                                           RemoveRow{"middle", {1, 2, 3}, 2, 1, {1, 3}},
                                           RemoveRow{"only", {5}, 5, 0, {}}),
                         EditRowName());

}  // namespace
}  // namespace rumo
