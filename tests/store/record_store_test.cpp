#include "store/record_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/recording_sinks.h"

namespace rumo {
namespace {

// A 32-byte test record: number at 0, start/end nodes at 4/8, a double at 16, a name at 24.
struct Rec {
    int32_t nr = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t pad = 0;
    double x = 0;
    char name[8] = {};
};
static_assert(sizeof(Rec) == 32);

Rec rec(int nr, int a = 0, int b = 0, double x = 0, const char* name = "") {
    Rec r;
    r.nr = nr;
    r.a = a;
    r.b = b;
    r.x = x;
    std::strncpy(r.name, name, sizeof r.name);
    return r;
}

class RecordStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { dbm_free_chapters(); }
    void TearDown() override { dbm_free_chapters(); }

    // Record numbers in sort order.
    std::vector<int> order(int ic) {
        std::vector<int> out;
        Rec r;
        for (int lr = 1; lr <= dbm_store().chapter(ic)->nsrt; ++lr)
            if (dbm_sget(ic, lr, &r)) out.push_back(r.nr);
        return out;
    }

    void put_numbered(int ic, std::initializer_list<Rec> recs) {
        for (const Rec& r : recs) ASSERT_EQ(dbm_put(ic, r.nr, &r), r.nr);
    }

    test::RecordingMessages messages;
};

TEST_F(RecordStoreTest, DefineSetsSlotsAndStepWithMinimumTen) {
    struct Row {
        const char* what;
        int slots, step;
        int mrec, ndif;
    } rows[] = {
        {"small values become 10", 5, 0, 10, 10},
        {"one becomes 10", 1, 1, 10, 10},
        {"larger values stay", 100, 50, 100, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(dbm_define(3, 2, 32, r.slots, r.step, "TEST"), 3);
        EXPECT_EQ(dbm_mrec(3), r.mrec);
        EXPECT_EQ(dbm_store().chapter(3)->ndif, r.ndif);
        EXPECT_EQ(dbm_store().chapter_count(), 10);
    }
    // Redefining with 0 and 0 keeps the previous slot count and step, and frees the records.
    Rec r = rec(7);
    dbm_put(3, 7, &r);
    ASSERT_EQ(dbm_define(3, 2, 32, 0, 0, "TEST"), 3);
    EXPECT_EQ(dbm_mrec(3), 100);
    EXPECT_EQ(dbm_store().chapter(3)->ndif, 50);
    EXPECT_EQ(dbm_nrec(3), 0);
    EXPECT_EQ(dbm_get(3, 7, nullptr), 0);
}

TEST_F(RecordStoreTest, DefineRefusesBadArgumentsAndGrowsTableInTens) {
    EXPECT_EQ(dbm_define(0, 1, 32, 0, 0, "X"), 0);
    EXPECT_EQ(dbm_define(-4, 1, 32, 0, 0, "X"), 0);
    EXPECT_EQ(dbm_define(1, 1, 0, 0, 0, "X"), 0);
    EXPECT_EQ(dbm_define(1, 1, 32, 0, 0, nullptr), 0);
    EXPECT_EQ(dbm_define(1, 1, 32, 0, 0, ""), 0);
    EXPECT_EQ(dbm_store().chapter_count(), 0);
    EXPECT_EQ(dbm_define(21, 1, 32, 0, 0, "LIST"), 21);
    EXPECT_EQ(dbm_store().chapter_count(), 30);
}

TEST_F(RecordStoreTest, UndefinedChaptersAnswerZero) {
    dbm_define(2, 1, 32, 0, 0, "KOSY");
    Rec r = rec(1);
    for (int ic : {-1, 0, 1, 3, 10, 11, 1000}) {
        SCOPED_TRACE(ic);
        EXPECT_EQ(dbm_put(ic, 1, &r), 0);
        EXPECT_EQ(dbm_get(ic, 1, &r), 0);
        EXPECT_EQ(dbm_del(ic, 1), 0);
        EXPECT_EQ(dbm_mrec(ic), 0);
        EXPECT_EQ(dbm_nrec(ic), 0);
        EXPECT_EQ(dbm_clear(ic), 0);
        EXPECT_EQ(dbm_sort(ic, "pack"), 0);
        EXPECT_EQ(dbm_sget(ic, 1, &r), 0);
    }
}

TEST_F(RecordStoreTest, PutGrowsSlotsAndFillsHoles) {
    dbm_define(5, 1, 32, 0, 100, "KNOT");
    Rec r = rec(250);
    // Record 250 into an empty chapter with step 100: 300 slots, records 1..249 are holes.
    EXPECT_EQ(dbm_put(5, 250, &r), 250);
    EXPECT_EQ(dbm_mrec(5), 300);
    EXPECT_EQ(dbm_nrec(5), 1);
    EXPECT_EQ(dbm_get(5, 249, nullptr), 0);
    EXPECT_EQ(dbm_get(5, 250, nullptr), 250);
    // irec 0 takes the lowest hole.
    EXPECT_EQ(dbm_put(5, 0, &r), 1);
    EXPECT_EQ(dbm_put(5, -3, &r), 2);
    EXPECT_EQ(dbm_nrec(5), 3);
}

TEST_F(RecordStoreTest, PutWithoutNumberAlwaysTakesTheLowestHole) {
    dbm_define(5, 1, 32, 10, 10, "KNOT");
    Rec r;
    for (int i = 1; i <= 25; ++i) ASSERT_EQ(dbm_put(5, 0, &r), i);
    dbm_del(5, 20);
    dbm_del(5, 7);
    dbm_del(5, 12);
    EXPECT_EQ(dbm_put(5, 0, &r), 7);
    EXPECT_EQ(dbm_put(5, 0, &r), 12);
    dbm_del(5, 3);
    EXPECT_EQ(dbm_put(5, 0, &r), 3);
    EXPECT_EQ(dbm_put(5, 0, &r), 20);
    EXPECT_EQ(dbm_put(5, 0, &r), 26);
    dbm_sort(5, "r8:16 ");
    dbm_sort(5, "perm");
    EXPECT_EQ(dbm_put(5, 0, &r), 27);
    dbm_clear(5);
    EXPECT_EQ(dbm_put(5, 0, &r), 1);
}

TEST_F(RecordStoreTest, PutIntoFullChapterAppendsAndGrowsByStep) {
    dbm_define(4, 1, 32, 10, 10, "MATE");
    Rec r;
    for (int i = 1; i <= 10; ++i) ASSERT_EQ(dbm_put(4, 0, &r), i);
    EXPECT_EQ(dbm_mrec(4), 10);
    EXPECT_EQ(dbm_put(4, 0, &r), 11);
    EXPECT_EQ(dbm_mrec(4), 20);
    EXPECT_EQ(dbm_nrec(4), 11);
}

TEST_F(RecordStoreTest, GetCopiesWholeRecordAndPutOverwrites) {
    dbm_define(1, 3, 32, 0, 0, "RUMO");
    Rec a = rec(1, 11, 12, 1.5, "abc");
    dbm_put(1, 1, &a);
    Rec b = rec(1, 21, 0, 0, "");
    EXPECT_EQ(dbm_put(1, 1, &b), 1);
    Rec out = rec(99, 99, 99, 99, "zzzzzzz");
    EXPECT_EQ(dbm_get(1, 1, &out), 1);
    EXPECT_EQ(std::memcmp(&out, &b, sizeof out), 0);
    EXPECT_EQ(dbm_nrec(1), 1);
    // A put without a buffer stores a zeroed record.
    EXPECT_EQ(dbm_put(1, 2, nullptr), 2);
    dbm_get(1, 2, &out);
    EXPECT_EQ(out.a, 0);
    EXPECT_EQ(out.x, 0.0);
}

TEST_F(RecordStoreTest, DeleteLeavesHoleAndKeepsNumbers) {
    dbm_define(8, 1, 32, 0, 0, "STAB");
    put_numbered(8, {rec(1), rec(2), rec(3)});
    EXPECT_EQ(dbm_del(8, 2), 2);
    EXPECT_EQ(dbm_get(8, 2, nullptr), 0);
    EXPECT_EQ(dbm_get(8, 3, nullptr), 3);
    // A hole or a number out of range changes nothing.
    EXPECT_EQ(dbm_del(8, 2), 2);
    EXPECT_EQ(dbm_del(8, 0), 2);
    EXPECT_EQ(dbm_del(8, 500), 2);
    EXPECT_EQ(dbm_get(8, 500, nullptr), 0);
}

// Records of one chapter share large blocks: many records over many blocks, deletes whose room
// a new record takes again, records of odd length, and a zeroed put into a reused room, each
// reads back exactly what was put, and no record overwrites another.
TEST_F(RecordStoreTest, ManyRecordsKeepTheirBytesThroughDeletesAndReuse) {
    for (const int lrec : {32, 20, 4016}) {
        dbm_free_chapters();
        ASSERT_EQ(dbm_define(13, 2, lrec, 0, 0, "EVLB"), 13) << lrec;
        const int n = lrec > 1000 ? 3000 : 60000;
        std::vector<unsigned char> buf(static_cast<size_t>(lrec)), got(buf.size());
        auto fill = [&buf](int nr, int salt) {
            for (size_t i = 0; i < buf.size(); ++i)
                buf[i] =
                    static_cast<unsigned char>((nr * 31 + salt * 7 + static_cast<int>(i)) & 0xff);
        };
        for (int nr = 1; nr <= n; ++nr) {
            fill(nr, 0);
            ASSERT_EQ(dbm_put(13, nr, buf.data()), nr);
        }
        for (int nr = 3; nr <= n; nr += 3) dbm_del(13, nr);
        // New records without a number take the holes, and with them the rooms just freed.
        for (int k = 0; k < n / 6; ++k) {
            fill(k, 1);
            const int nr = dbm_put(13, 0, buf.data());
            ASSERT_EQ(nr, 3 * (k + 1)) << lrec;
        }
        ASSERT_EQ(dbm_put(13, 6, nullptr), 6);
        ASSERT_EQ(dbm_nrec(13), n - n / 3 + n / 6) << lrec;
        for (int nr = 1; nr <= n; ++nr) {
            const bool held = nr % 3 != 0 || nr <= 3 * (n / 6);
            ASSERT_EQ(dbm_get(13, nr, got.data()), held ? nr : 0) << lrec << " " << nr;
            if (!held) continue;
            if (nr == 6) {
                std::fill(buf.begin(), buf.end(), 0);
            } else if (nr % 3 == 0) {
                fill(nr / 3 - 1, 1);
            } else {
                fill(nr, 0);
            }
            ASSERT_EQ(got, buf) << lrec << " " << nr;
        }
    }
}

// Rooms taken in one piece become records without a copy: under a number, in the first free slot
// or in place of a record (whose room the next new record takes), and rooms left unused change
// nothing. Chapters whose records cannot lie one after another get no piece.
TEST_F(RecordStoreTest, RoomsTakenInOnePieceBecomeRecords) {
    RecordStore store;
    ASSERT_EQ(store.define(13, 2, 32, 0, 0, "EVLB"), 13);
    ASSERT_EQ(store.define(14, 2, 20, 0, 0, "EVN1"), 14);
    EXPECT_EQ(store.take_rooms(14, 3), nullptr);  // 20 bytes: not a multiple of 8
    EXPECT_EQ(store.take_rooms(13, 0), nullptr);
    EXPECT_EQ(store.take_rooms(12, 3), nullptr);  // undefined
    const Rec before = rec(2, 0, 0, 0.5, "alt");
    ASSERT_EQ(store.put(13, 2, &before), 2);

    std::byte* rooms = store.take_rooms(13, 4);
    ASSERT_NE(rooms, nullptr);
    const Rec in_rooms[4] = {rec(1, 11), rec(2, 22), rec(3, 33), rec(4, 44)};
    std::memcpy(rooms, in_rooms, sizeof in_rooms);
    EXPECT_EQ(store.put_room(13, 7, rooms), 7);
    EXPECT_EQ(store.put_room(13, 0, rooms + 32), 1);
    EXPECT_EQ(store.put_room(13, 2, rooms + 64), 2);  // in place of the record put before
    EXPECT_EQ(store.put_room(13, 3, nullptr), 0);
    EXPECT_EQ(store.nrec(13), 3);  // the fourth room stays unused

    const Rec later = rec(9, 99);
    ASSERT_EQ(store.put(13, 0, &later), 3);
    const struct {
        int irec;
        int a;
    } rows[] = {{1, 22}, {2, 33}, {3, 99}, {7, 11}};
    for (const auto& r : rows) {
        Rec got;
        ASSERT_EQ(store.get(13, r.irec, &got), r.irec);
        EXPECT_EQ(got.a, r.a) << "record " << r.irec;
    }
    EXPECT_EQ(store.nrec(13), 4);
    EXPECT_EQ(store.get(13, 4, nullptr), 0);
}

// A walk visits exactly the records a get finds, slot by slot from 1 to the last, each with the
// bytes a get copies out, whatever the chapter's sort order, holes, deletes and reused rooms, and
// offsets to fetch early that reach past the record change nothing.
TEST_F(RecordStoreTest, WalkVisitsEveryRecordInNumberOrderWithItsBytes) {
    struct Shape {
        const char* what;
        std::function<void(RecordStore&)> fill;
    };
    const Shape shapes[] = {
        {"empty", [](RecordStore&) {}},
        {"one record at the last slot", [](RecordStore& s) { s.put(8, 10, nullptr); }},
        {"holes at both ends",
         [](RecordStore& s) {
             for (int nr : {3, 4, 7}) {
                 const Rec r = rec(nr, nr * 2);
                 s.put(8, nr, &r);
             }
         }},
        {"many records, deletes and reused rooms, sorted by a key",
         [](RecordStore& s) {
             for (int nr = 1; nr <= 5000; ++nr) {
                 const Rec r = rec(nr, 7 * nr % 101, nr % 13, nr * 0.5);
                 s.put(8, nr, &r);
             }
             for (int nr = 5; nr <= 5000; nr += 5) s.del(8, nr);
             for (int k = 0; k < 300; ++k) {
                 const Rec r = rec(-k, k);
                 s.put(8, 0, &r);
             }
             s.sort(8, "i4:4 i4:8 ");
         }},
        {"rearranged by a permutation",
         [](RecordStore& s) {
             for (int nr = 1; nr <= 40; ++nr) {
                 const Rec r = rec(nr, 40 - nr);
                 s.put(8, nr, &r);
             }
             s.sort(8, "i4:4 ");
             s.sort(8, "perm");
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        RecordStore store;
        ASSERT_EQ(store.define(8, 1, 32, 0, 0, "STAB"), 8);
        shape.fill(store);
        std::vector<std::pair<int, Rec>> expected;
        for (int irec = 1; irec <= store.mrec(8) + 1; ++irec) {
            Rec r;
            if (store.get(8, irec, &r) == irec) expected.emplace_back(irec, r);
        }
        std::vector<std::pair<int, Rec>> walked;
        store.walk(8, std::array<size_t, 3>{4, 31, 4000}, [&](int irec, const std::byte* bytes) {
            Rec r;
            std::memcpy(&r, bytes, sizeof r);
            walked.emplace_back(irec, r);
        });
        ASSERT_EQ(walked.size(), expected.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(walked[i].first, expected[i].first) << i;
            EXPECT_EQ(std::memcmp(&walked[i].second, &expected[i].second, sizeof(Rec)), 0)
                << "record " << expected[i].first;
        }
    }
    RecordStore store;
    int visits = 0;
    store.walk(8, std::array<size_t, 0>{}, [&](int, const std::byte*) { ++visits; });
    EXPECT_EQ(visits, 0);  // undefined chapter
}

TEST_F(RecordStoreTest, ClearRestartsWithStepSlots) {
    dbm_define(13, 2, 32, 1000, 1000, "EVLB");
    Rec r;
    dbm_put(13, 1500, &r);
    dbm_sort(13, "pack");
    EXPECT_EQ(dbm_clear(13), 13);
    EXPECT_EQ(dbm_mrec(13), 1000);
    EXPECT_EQ(dbm_nrec(13), 0);
    EXPECT_EQ(dbm_store().chapter(13)->nsrt, 0);
}

TEST_F(RecordStoreTest, FindAndVersionByName) {
    dbm_define(1, 3, 32, 0, 0, "RUMO");
    dbm_define(12, 2, 32, 0, 0, "STNB");
    EXPECT_EQ(dbm_find("RUMO"), 1);
    EXPECT_EQ(dbm_find("STNB"), 12);
    EXPECT_EQ(dbm_find("STN"), 0);
    EXPECT_EQ(dbm_find("LAST"), 0);
    EXPECT_EQ(dbm_version("RUMO"), 3);
    EXPECT_EQ(dbm_version("LAST"), 999);
}

TEST_F(RecordStoreTest, PackOrdersByRecordNumber) {
    dbm_define(6, 1, 32, 0, 0, "KNOT");
    put_numbered(6, {rec(9), rec(2), rec(5)});
    EXPECT_EQ(dbm_sort(6, "pack"), 6);
    EXPECT_EQ(order(6), (std::vector<int>{2, 5, 9}));
}

TEST_F(RecordStoreTest, KeySortsInUse) {
    dbm_define(8, 1, 32, 0, 0, "STAB");
    // nr, start node, end node
    put_numbered(8, {rec(1, 3, 1), rec(2, 1, 7), rec(3, 1, 2), rec(4, 3, 0), rec(5, 1, 2)});
    struct Row {
        const char* sort_keys;
        std::vector<int> order;
    } rows[] = {
        {"i4:4 i4:8 i4:0 ", {3, 5, 2, 4, 1}},
        {"i4:8 i4:4 i4:0 ", {4, 1, 3, 5, 2}},
        {"i4:4 ", {2, 3, 5, 1, 4}},  // equal keys keep record-number order
        {"i4:4 i4:8 ", {3, 5, 2, 4, 1}},
        {"q4:4 i4:0 ", {1, 2, 3, 4, 5}},  // an unknown letter adds nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sort_keys);
        ASSERT_EQ(dbm_sort(8, r.sort_keys), 8);
        EXPECT_EQ(order(8), r.order);
    }
}

TEST_F(RecordStoreTest, NameSortPutsUmlautsFirstAndComparesAllBytes) {
    dbm_define(8, 1, 32, 0, 0, "STAB");
    put_numbered(8, {rec(1, 0, 0, 0, "A"), rec(2, 0, 0, 0, "\xC4"), rec(3, 0, 0, 0, "B"),
                     rec(4, 0, 0, 0, "A")});
    // A byte after the terminating NUL still takes part.
    Rec hidden = rec(5, 0, 0, 0, "A");
    hidden.name[3] = 'z';
    dbm_put(8, 5, &hidden);
    ASSERT_EQ(dbm_sort(8, "c8:24 i4:0 "), 8);
    EXPECT_EQ(order(8), (std::vector<int>{2, 1, 4, 5, 3}));
}

TEST_F(RecordStoreTest, DoubleKeysSortNumericallyWithNanLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    dbm_define(6, 1, 32, 0, 0, "KNOT");
    put_numbered(6, {rec(1, 0, 0, nan), rec(2, 0, 0, 2.5), rec(3, 0, 0, -1.0), rec(4, 0, 0, nan),
                     rec(5, 0, 0, -0.0), rec(6, 0, 0, 0.0), rec(7, 0, 0, -1e300)});
    ASSERT_EQ(dbm_sort(6, "r8:16 "), 6);
    EXPECT_EQ(order(6), (std::vector<int>{7, 3, 5, 6, 2, 1, 4}));
    // The same result whatever the insertion history: sorting twice is stable.
    ASSERT_EQ(dbm_sort(6, "r8:16 "), 6);
    EXPECT_EQ(order(6), (std::vector<int>{7, 3, 5, 6, 2, 1, 4}));
}

TEST_F(RecordStoreTest, NarrowIntegerAndFloatKeys) {
    struct Narrow {
        int8_t b;
        int8_t pad;
        int16_t s;
        float f;
    };
    dbm_define(2, 1, 8, 0, 0, "KOSY");
    const Narrow recs[] = {{5, 0, -2, 1.f}, {-5, 0, 300, 0.5f}, {5, 0, -300, 2.f}};
    for (const Narrow& n : recs) dbm_put(2, 0, &n);
    auto nth = [&](int lr) {
        Narrow n;
        dbm_sget(2, lr, &n);
        return n;
    };
    ASSERT_EQ(dbm_sort(2, "i1:0 i2:2 "), 2);
    EXPECT_EQ(nth(1).b, -5);
    EXPECT_EQ(nth(2).s, -300);
    ASSERT_EQ(dbm_sort(2, "r4:4 "), 2);
    EXPECT_EQ(nth(1).f, 0.5f);
    EXPECT_EQ(nth(3).f, 2.f);
}

TEST_F(RecordStoreTest, KeysOutsideTheRecordAreIgnored) {
    dbm_define(2, 1, 32, 0, 0, "KOSY");
    put_numbered(2, {rec(2), rec(1)});
    EXPECT_EQ(dbm_sort(2, "i4:30 r8:400 c16:20 i4:0 "), 2);
    EXPECT_EQ(order(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(parse_sort_keys("c200:0 ", 1000).size(), static_cast<size_t>(MAX_SORT_KEYS));
}

TEST_F(RecordStoreTest, SortWithZeroOrOneRecord) {
    dbm_define(6, 1, 32, 0, 0, "KNOT");
    EXPECT_EQ(dbm_sort(6, "r8:16 "), 6);
    EXPECT_EQ(dbm_store().chapter(6)->nsrt, 0);
    Rec r = rec(4);
    dbm_put(6, 4, &r);
    EXPECT_EQ(dbm_sort(6, "r8:16 "), 6);
    EXPECT_EQ(order(6), (std::vector<int>{4}));
}

TEST_F(RecordStoreTest, SortOrderIsASnapshot) {
    dbm_define(6, 1, 32, 0, 0, "KNOT");
    put_numbered(6, {rec(1, 2), rec(2, 1)});
    dbm_sort(6, "i4:4 ");
    Rec r = rec(3, 0);
    dbm_put(6, 3, &r);
    EXPECT_EQ(dbm_store().chapter(6)->nsrt, 2);
    EXPECT_EQ(order(6), (std::vector<int>{2, 1}));
    // A deleted record's sort position yields 0.
    dbm_del(6, 2);
    EXPECT_EQ(dbm_sget(6, 1, nullptr), 0);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(RecordStoreTest, SortPositionsOutOfRangeShowTheStoreError) {
    dbm_define(6, 1, 32, 0, 0, "KNOT");
    put_numbered(6, {rec(1), rec(2)});
    dbm_sort(6, "pack");
    Rec r;
    EXPECT_EQ(dbm_sget(6, 2, &r), 2);
    EXPECT_EQ(dbm_sput(6, 1, &r), 1);
    EXPECT_EQ(dbm_sget(6, 3, &r), 0);
    EXPECT_EQ(dbm_sput(6, 0, &r), 0);
    EXPECT_EQ(dbm_sdel(6, -1), 0);
    ASSERT_EQ(messages.boxes.size(), 3u);
    EXPECT_EQ(messages.boxes[0].text, "dbm_sget: ic1=6, lr1=3 invalid!");
    EXPECT_EQ(messages.boxes[1].text, "dbm_sput: ic1=6, lr1=0 invalid!");
    EXPECT_EQ(messages.boxes[2].text, "dbm_sdel: ic1=6, lr1=-1 invalid!");
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(messages.boxes[0].caption, "");
    EXPECT_EQ(dbm_sdel(6, 1), 1);
    EXPECT_EQ(dbm_get(6, 1, nullptr), 0);
}

// A sort made inside a guarded scope is undone when the scope is left, by an exception too,
// unless the guard was told to keep it.
TEST_F(RecordStoreTest, SortGuardPutsTheOrderBackUnlessKept) {
    dbm_define(8, 1, 32, 0, 0, "STAB");
    put_numbered(8, {rec(1, 3), rec(2, 1), rec(3, 2)});
    ASSERT_EQ(dbm_sort(8, "i4:4 "), 8);
    const std::vector<int> before = {2, 3, 1};
    ASSERT_EQ(order(8), before);
    try {
        DbmSortGuard guard(8);
        dbm_sort(8, "pack");
        ASSERT_EQ(order(8), (std::vector<int>{1, 2, 3}));
        throw std::runtime_error("cancelled");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(order(8), before);
    {
        DbmSortGuard guard(8);
        dbm_sort(8, "pack");
        guard.keep();
    }
    EXPECT_EQ(order(8), (std::vector<int>{1, 2, 3}));
    // An order that names a record deleted since is refused; the chapter keeps its own.
    const std::vector<int32_t> stale = dbm_store().sort_order(8);
    dbm_del(8, 3);
    dbm_sort(8, "pack");
    EXPECT_EQ(dbm_store().set_sort_order(8, stale), 0);
    EXPECT_EQ(order(8), (std::vector<int>{1, 2}));
}

TEST_F(RecordStoreTest, PermRenumbersInSortedOrder) {
    dbm_define(7, 1, 32, 0, 0, "KOPP");
    put_numbered(7, {rec(3, 30), rec(8, 10), rec(15, 20)});
    ASSERT_EQ(dbm_sort(7, "i4:4 "), 7);
    ASSERT_EQ(dbm_sort(7, "perm"), 7);
    EXPECT_EQ(dbm_mrec(7), 3);
    EXPECT_EQ(dbm_nrec(7), 3);
    Rec r;
    for (int irec = 1; irec <= 3; ++irec) {
        ASSERT_EQ(dbm_get(7, irec, &r), irec);
        EXPECT_EQ(r.a, irec * 10);
    }
    EXPECT_EQ(order(7), (std::vector<int>{8, 15, 3}));  // old numbers stored in the records
    // Growth after "perm" still works from the new slot count.
    EXPECT_EQ(dbm_put(7, 0, &r), 4);
}

TEST_F(RecordStoreTest, PermRefusesAMissingOrStaleSortOrder) {
    dbm_define(7, 1, 32, 0, 0, "KOPP");
    put_numbered(7, {rec(1, 2), rec(2, 1)});
    EXPECT_EQ(dbm_sort(7, "perm"), 0);  // no sort order yet

    struct Row {
        const char* what;
        void (*change)();
    } rows[] = {
        {"record added",
         [] {
             Rec r = rec(9);
             dbm_put(7, 9, &r);
         }},
        {"record deleted", [] { dbm_del(7, 1); }},
        {"deleted and another added",
         [] {
             dbm_del(7, 1);
             Rec r = rec(5);
             dbm_put(7, 5, &r);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dbm_define(7, 1, 32, 0, 0, "KOPP");
        put_numbered(7, {rec(1, 2), rec(2, 1)});
        ASSERT_EQ(dbm_sort(7, "i4:4 "), 7);
        row.change();
        const int nrec = dbm_nrec(7), mrec = dbm_mrec(7);
        EXPECT_EQ(dbm_sort(7, "perm"), 0);
        EXPECT_EQ(dbm_nrec(7), nrec);
        EXPECT_EQ(dbm_mrec(7), mrec);
        int found = 0;
        for (int irec = 1; irec <= mrec; ++irec) found += dbm_get(7, irec, nullptr) ? 1 : 0;
        EXPECT_EQ(found, nrec);
    }
}

TEST_F(RecordStoreTest, DumpListsChaptersAndFilledSlots) {
    dbm_define(1, 3, 288, 10, 0, "RUMO");
    dbm_define(6, 3, 120, 0, 0, "KNOT");
    const std::vector<char> r(120);
    dbm_put(6, 2, r.data());
    dbm_put(6, 5, r.data());
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_EQ(dbm_dump(out), 0);
    std::fclose(out);
    const std::string dump(text, size);
    std::free(text);
    EXPECT_EQ(dump.rfind("  chap  mrec  nrec  lrec  iver  ndif  nsrt  name\n"
                         "     1    10     0   288     3    10     0  RUMO\n"
                         "     6    10     2   120     3    10     0  KNOT\n"
                         "\n\n  chap  irec  ptr[irec]\n"
                         "\n\n  chap  irec  ptr[irec]\n"
                         "     6     2 ",
                         0),
              0u)
        << dump;
    EXPECT_NE(dump.find("\n     6     5 "), std::string::npos);
}

// Freeing the chapters and emptying them for the next model both leave nothing defined and no
// record behind; a chapter defined again starts with the slots it is given.
TEST_F(RecordStoreTest, FreedOrEmptiedChaptersLeaveNothingDefined) {
    const struct {
        const char* what;
        void (*release)();
        int chapters_left;
    } rows[] = {{"freed", [] { dbm_free_chapters(); }, 0},
                {"emptied", [] { dbm_store().empty_chapters(); }, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        dbm_define(1, 3, 32, 0, 0, "RUMO");
        Rec r = rec(1);
        dbm_put(1, 1, &r);
        dbm_put(1, 500, &r);
        row.release();
        EXPECT_EQ(dbm_store().chapter_count(), row.chapters_left);
        EXPECT_EQ(dbm_find("RUMO"), 0);
        EXPECT_EQ(dbm_get(1, 1, nullptr), 0);
        ASSERT_EQ(dbm_define(1, 3, 32, 20, 10, "RUMO"), 1);
        EXPECT_EQ(dbm_mrec(1), 20);
        EXPECT_EQ(dbm_nrec(1), 0);
        EXPECT_EQ(dbm_get(1, 1, nullptr), 0);
        dbm_free_chapters();
    }
}

TEST_F(RecordStoreTest, StampChangesWithEveryChangeOfTheChapter) {
    static Rec r;
    struct Step {
        const char* what;
        bool changes;
        void (*run)();
    };
    const Step steps[] = {
        {"put", true, [] { dbm_put(2, 3, &r); }},
        {"put over", true, [] { dbm_put(2, 3, &r); }},
        {"put without number", true, [] { dbm_put(2, 0, &r); }},
        {"get", false, [] { dbm_get(2, 3, &r); }},
        {"key sort", true, [] { dbm_sort(2, "i4:4 "); }},
        {"sorted get", false, [] { dbm_sget(2, 1, &r); }},
        {"pack", true, [] { dbm_sort(2, "pack"); }},
        {"perm", true, [] { dbm_sort(2, "perm"); }},
        {"delete", true, [] { dbm_del(2, 1); }},
        {"clear", true, [] { dbm_clear(2); }},
        {"define again", true, [] { dbm_define(2, 1, 32, 0, 0, "TEST"); }},
        {"another chapter", false, [] { dbm_put(3, 1, &r); }},
    };
    dbm_define(2, 1, 32, 0, 0, "TEST");
    dbm_define(3, 1, 32, 0, 0, "OTHR");
    std::vector<int64_t> seen = {dbm_store().chapter(2)->stamp};
    for (const Step& step : steps) {
        const int64_t before = dbm_store().chapter(2)->stamp;
        step.run();
        const int64_t after = dbm_store().chapter(2)->stamp;
        EXPECT_EQ(after != before, step.changes) << step.what;
        // A stamp is never given twice.
        if (step.changes) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), after), 0) << step.what;
            seen.push_back(after);
        }
    }
}

}  // namespace
}  // namespace rumo
