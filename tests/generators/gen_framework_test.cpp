// The generation framework and the record writers on the program's store: replace and add, the
// number maps, the name prefix, the groups of an insertion and the end report.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "generators/gen_framework.h"
#include "generators/gen_writers.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"

namespace rumo {
namespace {

// A plane-frame model with nodes 1..n on the x axis and members 1..n-1 between them.
void gen_make_model(int nodes) {
    // Starting from a fresh model lets a test call this helper in its middle without records of
    // the earlier model remaining.
    model_init(SYS_PLANE_FRAME);
    for (int i = 1; i <= nodes; ++i) {
        KnotRecord k;
        k.nr = i;
        k.x = i;
        dbm_put(CHAP_KNOT, i, &k);
    }
    // There is one member fewer than nodes: gen_make_model(50) ends with node 50 and member 49,
    // which is why the tests expect different offsets for the two chapters.
    for (int i = 1; i < nodes; ++i) {
        StabRecord m;
        m.nr = i;
        m.node_a = i;
        m.node_b = i + 1;
        m.nseg = 1;
        dbm_put(CHAP_STAB, i, &m);
    }
    for (int ic : {CHAP_KNOT, CHAP_STAB}) dbm_sort(ic, "pack");
}

// Groups count from 0 but their records from 1, so group g lives in record g + 1. The record is
// read first so that only its state changes and the name survives.
void gen_set_group_state(int g, int state) {
    AgrpRecord a;
    dbm_get(CHAP_AGRP, g + 1, &a);
    a.state = state;
    dbm_put(CHAP_AGRP, g + 1, &a);
}

std::string gen_name(const char* field, size_t size) {
    return std::string(field_text(field, size));
}

// An add with the offsets dialog 170 proposes.
int gen_start_add(FakeGenServices& s, int type = SYS_PLANE_FRAME) {
    // Only the answer to the first dialog is set here. The insert dialog still runs through
    // insert_answer, so a test that wants other offsets, another prefix or another group has to
    // replace that function before calling. The answer stays set for later calls on the same fake.
    s.generate_answer = IMPORT_ADD_ALL;
    return imp_ask_mode(s, type, 1);
}

// With nothing in the model the mode follows from the last argument alone: 1 gives a full replace
// and 0 a replace of the system. No dialog appears, yet each call still pushes an undo step, hence
// the two pushes.
TEST(GenAskMode, EmptyModelAsksNothing) {
    model_init(SYS_PLANE_FRAME);
    FakeGenServices gen;
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, 1), IMPORT_REPLACE_ALL);
    model_init(SYS_PLANE_FRAME);
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, 0), IMPORT_REPLACE_SYSTEM);
    EXPECT_TRUE(gen.generate_flags.empty());
    EXPECT_EQ(gen.undo_pushes, 2);
    // Another position is always asked about, also into an empty model.
    model_init(SYS_PLANE_FRAME);
    gen.generate_answer = IMPORT_CANCELLED;
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, -1), IMPORT_CANCELLED);
    ASSERT_EQ(gen.generate_flags.size(), 1u);
    // Only the position bit is set. The model bit is missing because the model is empty.
    EXPECT_EQ(gen.generate_flags[0], IMPORT_FLAG_POSITION);
}

// The first argument tells whether a model is present and adds the model bit. The second adds
// nothing for 1, the system-only bit for 0 and the position bit for -1, and the bits combine
// freely.
TEST(GenAskMode, FlagWord) {
    EXPECT_EQ(imp_mode_flags(true, 1), IMPORT_FLAG_MODEL);
    EXPECT_EQ(imp_mode_flags(true, 0), IMPORT_FLAG_MODEL | IMPORT_FLAG_SYSTEM_ONLY);
    EXPECT_EQ(imp_mode_flags(true, -1), IMPORT_FLAG_MODEL | IMPORT_FLAG_POSITION);
    EXPECT_EQ(imp_mode_flags(false, 0), IMPORT_FLAG_SYSTEM_ONLY);
}

// A replace starts a new model but carries the design settings over: norm and superposition
// survive, while the self-weight load case returns to 0 because it referred to a load case of the
// old model.
TEST(GenAskMode, ReplaceKeepsTheCodesAndResetsTheInsertion) {
    gen_make_model(4);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.norm = 300;
    sys.superposition = 2;
    sys.self_weight_lc = 7;
    dbm_put(CHAP_RUMO, 1, &sys);
    FakeGenServices gen;
    // These values play the part of an earlier insertion. If they survived the replace, the next
    // objects would be given a foreign prefix and group.
    gen.state.prefix = "B";
    gen.state.new_group = 12;
    gen.state.keep_groups = 0;
    gen.generate_answer = IMPORT_REPLACE_SYSTEM;
    EXPECT_EQ(imp_ask_mode(gen, SYS_GRILLAGE, 1), IMPORT_REPLACE_SYSTEM);
    EXPECT_EQ(gen.undo_pushes, 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.sys_type, SYS_GRILLAGE);
    EXPECT_EQ(sys.norm, 300);
    EXPECT_EQ(sys.superposition, 2);
    EXPECT_EQ(sys.self_weight_lc, 0);
    EXPECT_EQ(gen.state.prefix, "");
    EXPECT_EQ(gen.state.new_group, 0);
    EXPECT_EQ(gen.state.keep_groups, 1);
    EXPECT_EQ(gen.state.mode, IMPORT_REPLACE_SYSTEM);
    // Without maps every number passes unchanged.
    EXPECT_EQ(gen_add_node(gen, 5, 0, 0, 1.0, 2.0, 3.0), 5);
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 5, &k), 5);
    EXPECT_EQ(k.nr, 5);
    EXPECT_EQ(k.kosy, 0);
    EXPECT_EQ(k.support, 0);
    EXPECT_EQ(k.z, 3.0);
}

// A grillage generator added to a plane frame needs a system that can hold both, so the type
// becomes a space frame with six degrees of freedom. The old nodes stay, as the count of 3 at the
// end shows.
TEST(GenAskMode, AddPromotesToSpaceFrameAndMakesTheMainGroupCurrent) {
    gen_make_model(3);
    FakeGenServices gen;
    gen.insert_answer = [](InsertChoice& c) {
        c.prefix = "Neu";
        c.group = 7;
        c.keep_groups = 0;
        return true;
    };
    EXPECT_EQ(gen_start_add(gen, SYS_GRILLAGE), IMPORT_ADD_ALL);
    ASSERT_EQ(gen.generate_flags.size(), 1u);
    EXPECT_EQ(gen.generate_flags[0], IMPORT_FLAG_MODEL);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.sys_type, SYS_SPACE_FRAME);
    EXPECT_EQ(sys.ndof, 6);
    // The group chosen in the insert dialog becomes the current one, so the 7 comes from
    // insert_answer above.
    EXPECT_EQ(sys.current_group, 7);
    EXPECT_EQ(gen.whole_system, 1);
    EXPECT_EQ(gen.undo_pushes, 1);
    EXPECT_EQ(gen.state.prefix, "Neu");
    EXPECT_EQ(gen.state.keep_groups, 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3);
}

// The insert dialog comes after the choice of mode, so cancelling there must undo nothing because
// nothing has been done yet: no undo step, no number map and no change to the store.
TEST(GenAskMode, CancelledInsertLeavesTheModelByteForByte) {
    gen_make_model(5);
    gen_set_group_state(1, GROUP_SOME_IN);
    FakeGenServices gen;
    // The mode is preset to a value that the add would overwrite, so the check at the end can tell
    // an untouched state from a rewritten one.
    gen.state.mode = IMPORT_REPLACE_ALL;
    gen.insert_answer = [](InsertChoice&) { return false; };
    const std::string before = gen_store_bytes();
    EXPECT_EQ(gen_start_add(gen), IMPORT_CANCELLED);
    EXPECT_EQ(gen_store_bytes(), before);
    EXPECT_EQ(gen.undo_pushes, 0);
    EXPECT_EQ(gen.state.mode, IMPORT_REPLACE_ALL);
    EXPECT_FALSE(gen.state.mapping);
}

// The proposed offset puts new numbers directly behind the old ones: 50 for the nodes, 49 for the
// members and 0 for a chapter without records. Groups 1 and 2 are in use, so group 3 is proposed.
TEST(GenAskMode, InsertDialogStartsWithWhatIsPresent) {
    gen_make_model(50);
    gen_set_group_state(1, GROUP_SOME_IN);
    gen_set_group_state(2, GROUP_SOME_IN);
    FakeGenServices gen;
    gen.state.prefix = "A";
    const InsertChoice c = imp_insert_prepare(gen.state);
    EXPECT_EQ(c.present[CHAP_KNOT], 50);
    EXPECT_EQ(c.offset[CHAP_KNOT], 50);
    EXPECT_EQ(c.offset[CHAP_STAB], 49);
    EXPECT_EQ(c.offset[CHAP_QUER], 0);
    EXPECT_EQ(c.prefix, "A");
    EXPECT_EQ(c.group, 3);
}

TEST(GenNumberMap, OffsetAndFirstFree) {
    gen_make_model(50);
    FakeGenServices gen;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    // The map adds the offset of 50 to the generator's number and remembers the result, so asking
    // for 7 twice gives 57 both times. Zero means no reference and stays 0.
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 1), 51);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 7), 57);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 7), 57);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 0), 0);
    // A member written with nodes 1 and 2 refers to the numbers the nodes receive.
    EXPECT_EQ(gen_add_member(gen, 1, 1, 2, 0, 0, GroupMask{}, 0, 0, 0, "Stiel"), 50);
    StabRecord m;
    dbm_get(CHAP_STAB, 50, &m);
    EXPECT_EQ(m.node_a, 51);
    EXPECT_EQ(m.node_b, 52);
    // Writing node 2 afterwards must use the number already reserved for it. A new one would leave
    // the member pointing at nothing.
    EXPECT_EQ(gen_add_node(gen, 2, 0, 0, 0, 0, 0), 52);
    imp_end(gen);
}

// With all offsets at 0 a number is kept if it is free and otherwise replaced by the first free
// one. Nodes 1 to 4 and 6 are present, which leaves 5 as a gap below the highest number.
TEST(GenNumberMap, NoOffsetKeepsFreeNumbersAndSkipsTakenAndReservedOnes) {
    gen_make_model(4);
    KnotRecord k;
    k.nr = 6;
    dbm_put(CHAP_KNOT, 6, &k);
    FakeGenServices gen;
    gen.insert_answer = [](InsertChoice& c) {
        c.offset.fill(0);
        return true;
    };
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 5), 5);
    // 1 is taken: the first number neither present (1..4, 6) nor handed out (5).
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 1), 7);
    // Node 6 is present and 7 has just been handed out, so 8 follows. The generator's own 8 then
    // finds that number reserved and moves on to 9.
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 6), 8);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, 8), 9);
    // Reservations are kept in the map, not as records.
    EXPECT_EQ(dbm_get(CHAP_KNOT, 7, nullptr), 0);
    // Each reserved number is now filled with a record. One left open would appear in the report
    // of imp_end, and the list of messages would not stay empty.
    gen_add_node(gen, 5, 0, 0, 0, 0, 0);
    gen_add_node(gen, 1, 0, 0, 0, 0, 0);
    gen_add_node(gen, 6, 0, 0, 0, 0, 0);
    gen_add_node(gen, 8, 0, 0, 0, 0, 0);
    imp_end(gen);
    EXPECT_TRUE(gen.messages.empty());
}

struct GenPrefixRow {
    const char* name;
    const char* prefix;
    const char* object;
    // The length limits the whole result, prefix and underscore included.
    int length;
    const char* expected;
};

void PrintTo(const GenPrefixRow& row, std::ostream* os) {
    *os << row.name;
}

class GenPrefix : public ::testing::TestWithParam<GenPrefixRow> {};

// The underscore stands only between a prefix and a name, so with either missing the other stands
// alone. The cut comes last: "A_Rahmenstiel_links" limited to 15 characters becomes
// "A_Rahmenstiel_l".
TEST_P(GenPrefix, Name) {
    const GenPrefixRow& r = GetParam();
    EXPECT_EQ(imp_prefixed_name(r.prefix, r.object, r.length), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GenPrefix,
    ::testing::Values(GenPrefixRow{"with_prefix", "A", "Stiel", 15, "A_Stiel"},
                      GenPrefixRow{"no_prefix", "", "Stiel", 15, "Stiel"},
                      GenPrefixRow{"no_name", "A", "", 15, "A"},
                      GenPrefixRow{"cut_to_field", "A", "Rahmenstiel_links", 15, "A_Rahmenstiel_l"},
                      GenPrefixRow{"load_case_field", "Dach", "Schnee auf der ganzen Flaeche", 23,
                                   "Dach_Schnee auf der gan"},
                      GenPrefixRow{"prefix_fills_field", "ABCDE", "x", 5, "ABCDE"}),
    GenRowName{});

// Follows one small add through the writers: load case 3 becomes 3 + 5 = 8, nodes 1 and 2 become
// 101 and 102, and member 1 becomes 20 because its proposed offset of 19 is left alone. Loads name
// the generator's numbers and must end up with the mapped ones.
TEST(GenWriters, MemberLoadCaseAndNamesInAnAdd) {
    gen_make_model(20);
    StlbRecord old;
    old.nr = 1;
    dbm_put(CHAP_STLB, 1, &old);
    FakeGenServices gen;
    gen.insert_answer = [](InsertChoice& c) {
        c.offset[CHAP_STLB] = 5;
        c.offset[CHAP_KNOT] = 100;
        c.prefix = "A";
        return true;
    };
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    EXPECT_EQ(gen_add_load_case(gen, 3, 1, 1, 0, 1, 0, "Wind"), 8);
    StlbRecord lc;
    ASSERT_EQ(dbm_get(CHAP_STLB, 8, &lc), 8);
    // The classification stays with a renumbered load case.
    EXPECT_EQ(lc.action, 1);
    EXPECT_EQ(lc.load_group, 1);
    EXPECT_EQ(lc.load_cat, 0);
    EXPECT_EQ(lc.kled, 1);
    EXPECT_EQ(gen_name(lc.name, sizeof lc.name), "A_Wind");

    const int m = gen_add_member(gen, 1, 1, 2, 0, 0, GroupMask{}, 0, 1.0 / 3.0, 0.25, "Stiel");
    StabRecord r;
    ASSERT_EQ(dbm_get(CHAP_STAB, m, &r), m);
    EXPECT_EQ(r.node_a, 101);
    EXPECT_EQ(r.node_b, 102);
    EXPECT_EQ(r.nseg, 1);
    // The segment length is kept as a float and one third has no exact float form, so the expected
    // value needs the same conversion. 0.25 is exact in either type and needs none.
    EXPECT_EQ(r.seg_len[0], static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(r.phi_x, 0.25);
    EXPECT_EQ(r.length, 0.0);
    // The mark tells the new objects from the old ones while groups are being assigned. It is gone
    // once the insertion has been finished, as the group tests check.
    EXPECT_TRUE(r.grp.is_new_object());
    EXPECT_EQ(gen_name(r.name, sizeof r.name), "A_Stiel");

    // Two loads on one member in one load case are two records, in the member chapter's numbers.
    const int l1 = gen_add_load(gen, 3, 15, LOAD_ON_MEMBER, 7, 1, 0, 0, 2.0, 2.0, 0);
    const int l2 = gen_add_load(gen, 3, 15, LOAD_ON_MEMBER, 7, 1, 0, 0, 3.0, 3.0, 0);
    EXPECT_NE(l1, l2);
    LastRecord load;
    ASSERT_GT(dbm_get(CHAP_LAST, l2, &load), 0);
    EXPECT_EQ(load.target, m);
    EXPECT_EQ(load.lc, 8);
    EXPECT_EQ(load.x, 3.0);
    // Collectives are written only when replacing with loads.
    EXPECT_EQ(gen_add_collective(gen, 1, 'T'), 0);
    EXPECT_EQ(gen_set_factor(gen, 1, 1, 1.35), 0);
    EXPECT_EQ(dbm_nrec(CHAP_STNB), 0);
    // The member refers to nodes 1 and 2, which so far exist only as reservations. Without these
    // two records imp_end would report them as referred to but not contained.
    gen_add_node(gen, 1, 0, 0, 0, 0, 0);
    gen_add_node(gen, 2, 0, 0, 0, 0, 0);
    imp_end(gen);
    // The streamed messages[0] is evaluated only when the expectation fails, which means that at
    // least one message exists.
    EXPECT_TRUE(gen.messages.empty()) << gen.messages[0];
}

struct GenLetterRow {
    const char* name;
    char letter;
    int index;
};

void PrintTo(const GenLetterRow& row, std::ostream* os) {
    *os << row.name;
}

class GenLetter : public ::testing::TestWithParam<GenLetterRow> {};

// A capital letter is stored as its distance from 'A', so 'T' gives 19. Anything else is held
// within 0 to 25: 't' lies 51 above 'A' and ends at 25, while '7' lies 10 below and ends at 0.
TEST_P(GenLetter, Index) {
    model_init(SYS_PLANE_FRAME);
    FakeGenServices gen;
    // The mode is set directly, without imp_ask_mode, because collectives are written only in a
    // replace with loads.
    gen.state.mode = IMPORT_REPLACE_ALL;
    ASSERT_EQ(gen_add_collective(gen, 4, GetParam().letter), 4);
    StnbRecord r;
    ASSERT_EQ(dbm_get(CHAP_STNB, 4, &r), 4);
    EXPECT_EQ(r.nr, 4);
    EXPECT_EQ(r.letter, GetParam().index);
    EXPECT_EQ(r.name[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Rows, GenLetter,
                         ::testing::Values(GenLetterRow{"T", 'T', 19}, GenLetterRow{"A", 'A', 0},
                                           GenLetterRow{"Z", 'Z', 25},
                                           GenLetterRow{"lower_case", 't', 25},
                                           GenLetterRow{"digit", '7', 0},
                                           GenLetterRow{"high_byte", '\xC4', 0}),
                         GenRowName{});

// Checks that the arguments of three writers land in the right fields. No map is active, so the
// numbers 3, 2 and 9 are used as given although the chapters are empty.
TEST(GenWriters, SupportCouplingAndCoordinateSystemFields) {
    model_init(SYS_SPACE_FRAME);
    FakeGenServices gen;
    gen.state.mode = IMPORT_REPLACE_ALL;
    gen.state.prefix = "";
    ASSERT_EQ(gen_add_coord_system(gen, 3, 10, 20, 30), 3);
    ASSERT_EQ(gen_add_support(gen, 2, -1, -1, -1, 0, 500, 0), 2);
    GroupMask mask;
    // A fresh mask counts as belonging to the groups not cleared in it, so leaving group 4 has to
    // be stated.
    mask.set_member(4, false);
    ASSERT_EQ(gen_add_coupling(gen, 9, 1, 2, 3, 2, mask, "K"), 9);
    KosyRecord kosy;
    dbm_get(CHAP_KOSY, 3, &kosy);
    EXPECT_EQ(kosy.phi_x, 10);
    EXPECT_EQ(kosy.phi_z, 30);
    EXPECT_EQ(kosy.rot[0], 0);
    GeleRecord gele;
    dbm_get(CHAP_GELE, 2, &gele);
    EXPECT_EQ(gele.spring[0], -1);
    // The fifth of the six spring values lands at index 4, which would reveal a shift or a swap of
    // the two triples.
    EXPECT_EQ(gele.spring[4], 500);
    EXPECT_EQ(gele.one_sided[0], 0);
    KoppRecord kopp;
    dbm_get(CHAP_KOPP, 9, &kopp);
    EXPECT_EQ(kopp.node_b, 2);
    EXPECT_EQ(kopp.kosy, 3);
    EXPECT_EQ(kopp.hinge, 2);
    EXPECT_FALSE(kopp.grp.contains(4));
    EXPECT_TRUE(kopp.grp.is_new_object());
    EXPECT_EQ(gen_name(kopp.name, sizeof kopp.name), "K");
}

// A reference to a missing node is reported but must not create one: 10 old and 2 new nodes make
// 12, although a number was also reserved for the generator's node 99. The member itself stays,
// pointing at a number without a record.
TEST(GenEndReport, ReferenceToANodeNeverWrittenLeavesNoPhantom) {
    gen_make_model(10);
    FakeGenServices gen;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    gen_add_node(gen, 1, 0, 0, 0, 0, 0);
    gen_add_node(gen, 2, 0, 0, 1, 0, 0);
    gen_add_member(gen, 1, 1, 2, 0, 0, GroupMask{}, 0, 0, 0, "gut");
    const int dangling = gen_add_member(gen, 2, 2, 99, 0, 0, GroupMask{}, 0, 0, 0, "lose");
    imp_end(gen);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 12);
    StabRecord m;
    ASSERT_EQ(dbm_get(CHAP_STAB, dangling, &m), dangling);
    EXPECT_EQ(dbm_get(CHAP_KNOT, m.node_b, nullptr), 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    const std::string& text = gen.messages[0];
    // Position 0 means that the message begins with this heading. The detail below it names 99,
    // the generator's own number, and not the mapped one.
    EXPECT_EQ(text.find("Folgende Objekte wurden nicht vollständig importiert:"), 0u) << text;
    EXPECT_NE(text.find("\n  Knoten: verwiesen, aber nicht enthalten: 99"), std::string::npos)
        << text;
    EXPECT_FALSE(gen.state.mapping);
}

// Running out of numbers is handled differently from a node that was never written. Here the node
// has no number at all, so the member gets one at first and imp_end then removes it, because its
// ends cannot refer to anything.
TEST(GenEndReport, ObjectsWithoutANumberGoWithWhatDependsOnThem) {
    // Every node number is taken: the node the insertion brings finds none.
    gen_make_model(2);
    for (int i = 3; i <= MAX_OBJECT_NR; ++i) {
        KnotRecord k;
        k.nr = i;
        dbm_put(CHAP_KNOT, i, &k);
    }
    FakeGenServices gen;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    EXPECT_EQ(gen_add_node(gen, 1, 0, 0, 0, 0, 0), 0);
    const int member = gen_add_member(gen, 1, 1, 2, 0, 0, GroupMask{}, 0, 0, 0, "x");
    ASSERT_GT(member, 0);
    imp_end(gen);
    EXPECT_EQ(dbm_get(CHAP_STAB, member, nullptr), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), MAX_OBJECT_NR);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("\n  Knoten: keine freie Nummer für 1"), std::string::npos)
        << gen.messages[0];
    // The 1 is a count of removed members, whereas the 1 in the node line is the number that the
    // generator asked for.
    EXPECT_NE(gen.messages[0].find("\n  Stäbe: 1 ohne Bezug entfernt"), std::string::npos);
}

// Numbers outside a chapter's range return 0 and write nothing, with or without a number map. Each
// chapter has its own limit: 501 is too high for a load case and 101 for a material.
TEST(GenEndReport, NumbersOutsideTheRangeAreRefused) {
    model_init(SYS_PLANE_FRAME);
    FakeGenServices gen;
    gen.state.mode = IMPORT_REPLACE_ALL;
    EXPECT_EQ(gen_add_node(gen, MAX_OBJECT_NR + 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(gen_add_node(gen, -3, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(gen_add_load_case(gen, 501, 1, 0, 0, 0, 0, "x"), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 0);
    // The same in an add, where the number would index the map.
    gen_make_model(2);
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    EXPECT_EQ(imp_map_number(gen, CHAP_KNOT, MAX_OBJECT_NR + 7), 0);
    EXPECT_EQ(imp_map_number(gen, CHAP_MATE, 101), 0);
    imp_end(gen);
    ASSERT_EQ(gen.messages.size(), 1u);
    // The number follows the colon directly, so the numbers refused before the add, such as -3, do
    // not precede it in this report.
    EXPECT_NE(gen.messages[0].find("Knoten: Nummern außerhalb des Bereichs: 100007"),
              std::string::npos)
        << gen.messages[0];
    EXPECT_NE(gen.messages[0].find("Materialien: Nummern außerhalb des Bereichs: 101"),
              std::string::npos);
}

// The need is given per chapter and checked after the mode is known but before the undo step. 95
// materials and 6 new ones make 101, one more than the 100 allowed, while 1 node and 10 new ones
// fit, so the message must name the materials only.
TEST(GenEndReport, WhatCannotFitIsRefusedBeforeAnythingChanges) {
    model_init(SYS_PLANE_FRAME);
    for (int i = 1; i <= 95; ++i) {
        MateRecord m;
        m.nr = i;
        dbm_put(CHAP_MATE, i, &m);
    }
    KnotRecord k;
    k.nr = 1;
    dbm_put(CHAP_KNOT, 1, &k);
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    gen.generate_answer = IMPORT_ADD_ALL;
    // The braces set every count to 0, so the chapters not mentioned below ask for no room.
    ObjectCounts need{};
    need[CHAP_MATE] = 6;
    need[CHAP_KNOT] = 10;
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, -1, need), IMPORT_CANCELLED);
    EXPECT_EQ(gen.undo_pushes, 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("Materialien: 95 vorhanden, 6 neu, höchstens 100"),
              std::string::npos)
        << gen.messages[0];
    EXPECT_EQ(gen.messages[0].find("Knoten"), std::string::npos);
    // Nothing was changed, sort orders included in what a save would write.
    EXPECT_EQ(gen_store_bytes(), before);
    // A replace is measured against the empty chapters.
    gen.generate_answer = IMPORT_REPLACE_ALL;
    need[CHAP_MATE] = 101;
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, -1, need), IMPORT_CANCELLED);
    // Exactly 100 fit in a replace although 95 are present, since those go away. The limit itself
    // is still allowed.
    need[CHAP_MATE] = 100;
    EXPECT_EQ(imp_ask_mode(gen, SYS_PLANE_FRAME, -1, need), IMPORT_REPLACE_ALL);
}

// Old members 1..5: member 1 in groups 1 and 2, member 2 in group 3, the rest in none of 1..3.
void gen_make_grouped_model() {
    gen_make_model(6);
    for (int nr = 1; nr <= 5; ++nr) {
        StabRecord m;
        dbm_get(CHAP_STAB, nr, &m);
        // Membership has to be cleared first because a fresh mask counts as being in these groups.
        // Without this loop each old member would lie in groups 1 to 3.
        for (int g = 1; g <= 3; ++g) m.grp.set_member(g, false);
        if (nr == 1) {
            m.grp.set_member(1, true);
            m.grp.set_member(2, true);
        }
        if (nr == 2) m.grp.set_member(3, true);
        dbm_put(CHAP_STAB, nr, &m);
    }
    for (int g = 1; g <= 3; ++g) gen_set_group_state(g, GROUP_SOME_IN);
    // Group 5 is marked as used to leave a gap: 4 is the first free group, and the next one after
    // it has to be 6.
    gen_set_group_state(5, GROUP_SOME_IN);
}

// A generator of two parts: members 1, 2 in part 0, member 3 in part 1.
void gen_write_two_parts(FakeGenServices& gen) {
    for (int i = 1; i <= 4; ++i) gen_add_node(gen, i, 0, 0, i, 0, 0);
    GroupMask part0, part1;
    // Only source groups 0 and 1 are set apart here. The higher ones keep the state of a fresh
    // mask, so all three members also count as lying in source group 5, which a later test relies
    // on.
    for (int g = 0; g < 2; ++g) {
        part0.set_member(g, g == 0);
        part1.set_member(g, g == 1);
    }
    gen_add_member(gen, 1, 1, 2, 0, 0, part0, 0, 0, 0, "a");
    gen_add_member(gen, 2, 2, 3, 0, 0, part0, 0, 0, 0, "b");
    gen_add_member(gen, 3, 3, 4, 0, 0, part1, 0, 0, 0, "c");
    for (int ic : {CHAP_KNOT, CHAP_STAB}) dbm_sort(ic, "pack");
}

// The groups are made in a fixed order: 0 opens the main group, n + 1 asks for a sub-group from
// source group n, -1 closes the grouping and imp_end finishes the insertion. The result is a
// record number, one above the group: main group 4 returns 5, and the parts go to groups 6 and 7
// with results 7 and 8.
TEST(GenGroups, AnAddTakesOnlyUnusedGroupsAndLeavesOldMembershipAlone) {
    gen_make_grouped_model();
    FakeGenServices gen;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    EXPECT_EQ(gen.insert_shown.at(0).group, 4);
    EXPECT_TRUE(gen.questions.empty());
    gen_write_two_parts(gen);
    EXPECT_EQ(imp_group_new(gen, 0, "Neu"), 5);
    EXPECT_EQ(imp_group_new(gen, 1, "Teil 0"), 7);  // group 5 is in use
    EXPECT_EQ(imp_group_new(gen, 2, "Teil 1"), 8);
    EXPECT_EQ(imp_group_new(gen, -1, ""), 0);
    imp_end(gen);

    for (int nr = 1; nr <= 5; ++nr) {
        StabRecord m;
        dbm_get(CHAP_STAB, nr, &m);
        EXPECT_EQ(m.grp.contains(1), nr == 1) << nr;
        EXPECT_EQ(m.grp.contains(2), nr == 1) << nr;
        EXPECT_EQ(m.grp.contains(3), nr == 2) << nr;
        // Group 5 is left out of this loop because the masks of the old members were never cleared
        // for it.
        for (int g : {4, 6, 7}) EXPECT_FALSE(m.grp.contains(g)) << nr << " " << g;
    }
    AgrpRecord a;
    dbm_get(CHAP_AGRP, 5, &a);
    EXPECT_EQ(gen_name(a.name, sizeof a.name), "A_Neu");
    EXPECT_EQ(a.state, GROUP_SOME_IN);
    // Record 6 belongs to group 5, which was in use before. Its name must still be empty, since
    // the insertion has to pass over it.
    dbm_get(CHAP_AGRP, 6, &a);
    EXPECT_EQ(a.state, GROUP_SOME_IN);
    EXPECT_EQ(gen_name(a.name, sizeof a.name), "");
    dbm_get(CHAP_AGRP, 7, &a);
    EXPECT_EQ(gen_name(a.name, sizeof a.name), "A_Teil 0");
    int part0 = 0, part1 = 0;
    // Behind the five old members the generator's members 1 to 3 have become 6 to 8. Each lies in
    // the main group and in exactly one of the two part groups, which gives the counts 2 and 1.
    for (int nr = 6; nr <= 8; ++nr) {
        StabRecord m;
        ASSERT_EQ(dbm_get(CHAP_STAB, nr, &m), nr);
        EXPECT_FALSE(m.grp.is_new_object());
        EXPECT_TRUE(m.grp.contains(4));
        for (int g = 1; g <= 3; ++g) EXPECT_FALSE(m.grp.contains(g));
        part0 += m.grp.contains(6);
        part1 += m.grp.contains(7);
        EXPECT_NE(m.grp.contains(6), m.grp.contains(7));
    }
    EXPECT_EQ(part0, 2);
    EXPECT_EQ(part1, 1);
}

// Choosing a group already in use raises a question, and a refusal cancels the whole add before
// the store changes. The question says "Gruppe 3" for group 2 because users see the groups counted
// from 1.
TEST(GenGroups, AUsedMainGroupNeedsConsent) {
    gen_make_grouped_model();
    FakeGenServices gen;
    gen.insert_answer = [](InsertChoice& c) {
        c.group = 2;
        return true;
    };
    gen.ask_answer = false;
    const std::string before = gen_store_bytes();
    EXPECT_EQ(gen_start_add(gen), IMPORT_CANCELLED);
    ASSERT_EQ(gen.questions.size(), 1u);
    EXPECT_NE(gen.questions[0].find("Gruppe 3"), std::string::npos) << gen.questions[0];
    EXPECT_EQ(gen_store_bytes(), before);

    // Confirmed: the old member of the group stays in it beside the new ones.
    gen.ask_answer = true;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    gen_write_two_parts(gen);
    imp_group_new(gen, 0, "Neu");
    imp_group_new(gen, -1, "");
    imp_end(gen);
    StabRecord m;
    dbm_get(CHAP_STAB, 1, &m);
    EXPECT_TRUE(m.grp.contains(2));
    // Old member 2 was not in group 2 and must not be drawn into it, while member 6, the
    // generator's first, must be.
    dbm_get(CHAP_STAB, 2, &m);
    EXPECT_FALSE(m.grp.contains(2));
    dbm_get(CHAP_STAB, 6, &m);
    EXPECT_TRUE(m.grp.contains(2));
}

// A sub-group that held all new members would only repeat the main group, so none is made and the
// result is 0. With keep_groups at 0 the result is -1 instead, which lets a caller tell sub-groups
// switched off from one that was not needed.
TEST(GenGroups, NoSubGroupWhenAPartHoldsAllOrNothing) {
    gen_make_model(2);
    FakeGenServices gen;
    ASSERT_EQ(gen_start_add(gen), IMPORT_ADD_ALL);
    gen_write_two_parts(gen);
    imp_group_new(gen, 0, "Neu");
    // Source group 5: every new member lies in it (their masks leave bit 5 clear).
    EXPECT_EQ(imp_group_new(gen, 6, "alle"), 0);
    gen.state.keep_groups = 0;
    EXPECT_EQ(imp_group_new(gen, 1, "Teil 0"), -1);
    imp_group_new(gen, -1, "");
    imp_end(gen);
}

// A count typed into a field shown without decimals is the count the field shows: "%.0f"
// prints the number, so the printed text is the independent truth next to the expected count.
struct WholeCountRow {
    const char* name;
    double typed;
    int32_t count;
};

void PrintTo(const WholeCountRow& row, std::ostream* os) {
    *os << row.name;
}

class GenWholeCount : public ::testing::TestWithParam<WholeCountRow> {};

// Halves go to the even neighbour, as the printed form does for values that are exact in binary:
// 2.5 gives 2 and 3.5 gives 4. Adding 0.5 and cutting off would give 3 for 2.5, and the generator
// would build another count than the dialog shows.
TEST_P(GenWholeCount, IsTheCountTheFieldShows) {
    const WholeCountRow& r = GetParam();
    EXPECT_EQ(gen_whole_count(r.typed), r.count);
    EXPECT_EQ(std::to_string(gen_whole_count(r.typed)), format_c("%.0f", r.typed));
}

INSTANTIATE_TEST_SUITE_P(Rows, GenWholeCount,
                         ::testing::Values(WholeCountRow{"one_and_a_half_bays", 1.5, 2},
                                           WholeCountRow{"two_point_four", 2.4, 2},
                                           WholeCountRow{"two_point_six", 2.6, 3},
                                           WholeCountRow{"half_to_even_down", 2.5, 2},
                                           WholeCountRow{"half_to_even_up", 3.5, 4},
                                           WholeCountRow{"just_below_a_half", 0.4999, 0},
                                           WholeCountRow{"whole", 27, 27},
                                           WholeCountRow{"negative", -1.6, -2},
                                           WholeCountRow{"large_millimetres", 39999.7, 40000}),
                         GenRowName{});

// These values stand outside the table because their printed text differs from the count: 1e12
// prints in full but is held at INT32_MAX. Converting a NaN or an out-of-range double to an
// integer is undefined in C++, so they have to be caught before the conversion.
TEST(GenWholeCount, NotANumberAndHugeValuesStayInRange) {
    EXPECT_EQ(gen_whole_count(std::nan("")), 0);
    EXPECT_EQ(gen_whole_count(1e12), INT32_MAX);
    EXPECT_EQ(gen_whole_count(-1e12), INT32_MIN);
}

}  // namespace
}  // namespace rumo
