// Record operations: reading a missing record, the group mask of new objects, names in
// Windows-1252 bytes.
#include "edit/record_ops.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "edit/edit_texts.h"
#include "store/chapters.h"

namespace rumo {
namespace {

// Checks the record helpers at their edges: a read that finds nothing, the groups a new object is
// put into, and names converted between UTF-8 and fixed Windows-1252 fields. The read and mask
// tests start from a fresh model and write their own records first, while the name tests need only
// a byte array. The tables below give one named case per row.
TEST(ReadRecord, AMissingRecordLeavesTheBufferAsItWas) {
    model_init(SYS_SPACE_FRAME);
    KnotRecord k;
    k.nr = 3;
    k.x = 5;
    dbm_put(CHAP_KNOT, 3, &k);
    KnotRecord buf;
    ASSERT_TRUE(read_record(CHAP_KNOT, 3, buf));
    EXPECT_FALSE(read_record(CHAP_KNOT, 4, buf));
    // Number 0 is refused in the same way as a number that isn't stored.
    EXPECT_FALSE(read_record(CHAP_KNOT, 0, buf));
    EXPECT_EQ(buf.nr, 3);
    EXPECT_EQ(buf.x, 5);
}

struct MaskRow {
    const char* name;
    // Counted from 0 like the states; -1 means that no group is chosen.
    int group_b;
    std::vector<int> states;  // of groups 0, 1, 2, ...
    std::vector<int> in;      // groups the new object lies in, among those
};

void PrintTo(const MaskRow& row, std::ostream* os) {
    *os << row.name;
}

class NewObjectMask : public ::testing::TestWithParam<MaskRow> {};

TEST_P(NewObjectMask, LiesInGroupBAndTheGroupsHoldingEverything) {
    const MaskRow& r = GetParam();
    model_init(SYS_SPACE_FRAME);
    for (size_t g = 0; g < r.states.size(); ++g) {
        AgrpRecord a;
        // Group g is stored as record g + 1. The record is read first, so that only its state
        // changes and the rest stays as model_init made it.
        dbm_get(CHAP_AGRP, static_cast<int>(g) + 1, &a);
        a.state = r.states[g];
        dbm_put(CHAP_AGRP, static_cast<int>(g) + 1, &a);
    }
    const GroupMask m = new_object_group_mask(r.group_b);
    std::vector<int> in;
    // Only groups named in the row are looked at; the mask may hold others beyond them.
    for (int g = 0; g < static_cast<int>(r.states.size()); ++g)
        if (m.contains(g)) in.push_back(g);
    EXPECT_EQ(in, r.in);
    EXPECT_FALSE(m.is_new_object());
}

// Group states: 0 every member and coupling in it, 1 none, 2 some.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewObjectMask,
    ::testing::Values(MaskRow{"no_group_b_every_group", -1, {1, 2, 0, 1}, {0, 1, 2, 3}},
                      MaskRow{"group_b_and_full_groups", 1, {1, 2, 0, 1}, {1, 2}},
                      MaskRow{"group_b_that_holds_nothing_yet", 0, {1, 1, 1}, {0}}),
    EditRowName());

struct NameRow {
    const char* name;
    const char* utf8;
    size_t max_bytes;
    const char* expect_bytes;  // Windows-1252
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class RecordName : public ::testing::TestWithParam<NameRow> {};

TEST_P(RecordName, CountsWindows1252Bytes) {
    const NameRow& r = GetParam();
    char field[16];
    // Filled with x, so that a zero found behind the name must have been written by
    // record_name_set.
    std::memset(field, 'x', sizeof field);
    const size_t n = record_name_set(field, sizeof field, r.utf8, r.max_bytes);
    // Built from the returned length, so a wrong count shows even if the bytes are right.
    EXPECT_EQ(std::string(field, n), r.expect_bytes);
    for (size_t i = n; i < sizeof field; ++i) EXPECT_EQ(field[i], 0) << i;
}

// "Träger" is 7 UTF-8 bytes but 6 in Windows-1252 (ä = 0xE4).
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordName,
    ::testing::Values(NameRow{"umlaut_one_byte", "Träger", 15, "Tr\xE4ger"},
                      NameRow{"fifteen_with_umlauts_fit", "ÜÄÖüäößabcdefgh", 15,
                              "\xDC\xC4\xD6\xFC\xE4\xF6\xDF"
                              "abcdefgh"},
                      NameRow{"cut_at_fifteen", "Überbau-Träger-Nord", 15,
                              "\xDC"
                              "berbau-Tr\xE4ger-"},
                      NameRow{"trailing_blanks_removed", "S 12   ", 15, "S 12"}),
    EditRowName());

TEST(RecordName, ReadsBackAsUtf8) {
    char field[16] = "Tr\xE4ger";
    EXPECT_EQ(record_name_get(field, sizeof field), "Träger");
    // All four bytes are used and no zero ends the name, so reading has to stop at the field size.
    char full[4] = {'\xDC', 'b', 'e', 'r'};
    EXPECT_EQ(record_name_get(full, sizeof full), "Über");
}

}  // namespace
}  // namespace rumo
