// The clean-up engine and the group delete on small models: what each task removes and keeps,
// references of 0 or beyond their chapter, the project section database, and the rules of the
// clean-up page's check boxes.
#include "edit/toolbox_cleanup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "edit/toolbox_pages.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/section_link.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Puts small models straight into the chapters, runs a clean-up or a group delete on them, and
// compares the numbers left in each chapter with lists written by hand. numbers_in walks a chapter
// from 1 to its highest number and keeps those present, so the expected lists must be ascending.
// The parameter rows share frame_model and state only what they add, the mask or group, and what
// remains. Chapters, current file and project database are global, so the tests that set them also
// put them back. The database fixtures work in a temporary folder and reopen the saved files to
// see what really reached the disk.
std::vector<int> numbers_in(int ic) {
    std::vector<int> out;
    for (int nr = 1; nr <= dbm_mrec(ic); ++nr)
        if (dbm_get(ic, nr, nullptr) > 0) out.push_back(nr);
    return out;
}

void put_node(int nr, double x, int support = 0, int kosy = 0) {
    KnotRecord k;
    k.nr = nr;
    k.x = x;
    // Supports and hinges both point into CHAP_GELE, so a type can be held by a node, a member or
    // a coupling. 0 means no reference.
    k.support = support;
    k.kosy = kosy;
    dbm_put(CHAP_KNOT, nr, &k);
}

void put_member(int nr, int a, int b, int quer = 1, int hinge_b = 0) {
    StabRecord s;
    s.nr = nr;
    s.node_a = a;
    s.node_b = b;
    s.hinge_b = hinge_b;
    // One segment, so only seg_quer[0] counts as a use of a section; a number in a later slot does
    // not.
    s.nseg = 1;
    s.seg_quer[0] = quer;
    dbm_put(CHAP_STAB, nr, &s);
}

void put_coupling(int nr, int a, int b, int hinge = 0, int kosy = 0) {
    KoppRecord c;
    c.nr = nr;
    c.node_a = a;
    c.node_b = b;
    c.hinge = hinge;
    c.kosy = kosy;
    dbm_put(CHAP_KOPP, nr, &c);
}

void put_section(int nr, int material, const char* name = "") {
    QuerRecord q;
    q.nr = nr;
    q.material = material;
    set_field_text(q.name, sizeof q.name, name);
    // Leaves the section without section objects of its own. Only the database test that rebuilds
    // a haunched section creates some.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    dbm_put(CHAP_QUER, nr, &q);
}

// Each chapter needs its own record struct. The last branch takes any other chapter as coordinate
// systems, so call this only for CHAP_MATE, CHAP_GELE and CHAP_KOSY.
void put_numbered(int ic, int nr) {
    // Materials, types and coordinate systems: only their number matters here.
    if (ic == CHAP_MATE) {
        MateRecord m;
        m.nr = nr;
        dbm_put(ic, nr, &m);
    } else if (ic == CHAP_GELE) {
        GeleRecord g;
        g.nr = nr;
        dbm_put(ic, nr, &g);
    } else {
        KosyRecord k;
        k.nr = nr;
        dbm_put(ic, nr, &k);
    }
}

int put_load(int kind, int target) {
    LastRecord l;
    l.target_kind = kind;
    l.target = target;
    l.lc = 1;
    l.type = kind == LOAD_ON_NODE ? 5 : 16;
    l.ref = 8;
    // Slot 0 lets the store choose the number, so loads are numbered in the order of the calls.
    // After frame_model the next one is 4.
    return dbm_put(CHAP_LAST, 0, &l);
}

// A frame of two members 1-2-3 with a coupling 3-4 and an isolated node 9 far away:
// node 1 carries support 1 in coordinate system 1, member 2 hinge 2 at its end, the coupling
// hinge 3 in coordinate system 2; loads on node 1 (slot 1), member 2 (slot 2) and node 9 (slot 3).
void frame_model() {
    model_init(SYS_SPACE_FRAME);
    put_numbered(CHAP_KOSY, 1);
    put_numbered(CHAP_KOSY, 2);
    // Each of the three types has exactly one user in this model: node 1, member 2 and the
    // coupling. Taking one of those away therefore frees exactly one type.
    for (int g = 1; g <= 3; ++g) put_numbered(CHAP_GELE, g);
    put_numbered(CHAP_MATE, 1);
    put_section(1, 1);
    put_node(1, 0, 1, 1);
    put_node(2, 4);
    put_node(3, 8);
    // Same place as node 3: the coupling joins two nodes that coincide, and only the coupling
    // keeps node 4 in use.
    put_node(4, 8);
    put_node(9, 20);
    put_member(1, 1, 2);
    put_member(2, 2, 3, 1, 2);
    put_coupling(1, 3, 4, 3, 2);
    put_load(LOAD_ON_NODE, 1);
    put_load(LOAD_ON_MEMBER, 2);
    put_load(LOAD_ON_NODE, 9);
}

// What remains of each chapter after an operation.
struct Remaining {
    // The rows fill these by position, so the order here must match theirs. In the fourth place
    // {2} means load slot 2, the load on member 2.
    std::vector<int> members, couplings, nodes, loads, sections, materials, types, kosy;
};

void expect_remaining(const Remaining& r) {
    EXPECT_EQ(numbers_in(CHAP_STAB), r.members) << "members";
    EXPECT_EQ(numbers_in(CHAP_KOPP), r.couplings) << "couplings";
    EXPECT_EQ(numbers_in(CHAP_KNOT), r.nodes) << "nodes";
    EXPECT_EQ(numbers_in(CHAP_LAST), r.loads) << "loads";
    EXPECT_EQ(numbers_in(CHAP_QUER), r.sections) << "sections";
    EXPECT_EQ(numbers_in(CHAP_MATE), r.materials) << "materials";
    EXPECT_EQ(numbers_in(CHAP_GELE), r.types) << "types";
    EXPECT_EQ(numbers_in(CHAP_KOSY), r.kosy) << "coordinate systems";
}

// Services whose current group holds everything but the listed objects.
class GroupServices final : public EditServices {
  public:
    // Held as a member and not inherited, so the sink, header, answers and messages of the fake
    // are reached through base. Undo copies are counted in this class, so check undo_pushes here
    // and not the one in base.
    FakeEditServices base;
    // Pairs of chapter and number. An object that is not listed counts as part of the group, so an
    // empty set puts the whole model in it.
    std::set<std::pair<int, int>> outside;
    int undo_pushes = 0;

    ViewSink& view() override { return base.view_sink; }
    const SystemRecord& header() override { return base.sys; }
    void set_header(const SystemRecord& s) override { base.sys = s; }
    bool results_exist() override { return false; }
    int group_b() override { return -1; }
    bool is_outside(int chapter, int nr) override { return outside.count({chapter, nr}) > 0; }
    void update_group_states() override { ++base.group_updates; }
    // Runs the real purge on the model, so the remaining numbers are those of the real store and
    // not of a stub.
    void purge(int mode) override { model_purge(mode); }
    void push_undo() override { ++undo_pushes; }
    void message(const std::string& text) override { base.messages.push_back(text); }
    bool ask(const std::string& q) override { return base.ask(q); }
};

struct DeleteRow {
    std::string name;
    int current_group;  // -1 whole system
    std::set<std::pair<int, int>> outside;
    bool full;  // box 1200
    Remaining remaining;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in failures instead
// of its bytes, so it must stay in the same namespace as DeleteRow.
void PrintTo(const DeleteRow& row, std::ostream* os) {
    *os << row.name;
}

class GroupDelete : public ::testing::TestWithParam<DeleteRow> {
  protected:
    // Freed here and not at the end of the test body, so it also happens after a fatal check.
    void TearDown() override { dbm_free_chapters(); }
};

TEST_P(GroupDelete, RemovesTheGroupAndWhatItLeftUnused) {
    const DeleteRow& row = GetParam();
    frame_model();
    GroupServices services;
    services.base.sys.current_group = row.current_group;
    services.outside = row.outside;
    const CleanupReport report = tbx_group_delete(services, row.full);
    expect_remaining(row.remaining);
    // One undo copy for the whole action, even when the clean-up runs after the delete.
    EXPECT_EQ(services.undo_pushes, 1);
    EXPECT_EQ(services.base.group_updates, 1);
    // The view loses the lists of exactly the members removed.
    for (int nr : report.members)
        EXPECT_TRUE(services.base.view_sink.saw("remove member " + std::to_string(nr)));
    EXPECT_GE(services.base.view_sink.repaints, 1);
}

// Without the clean-up the tables stay complete, although nothing uses them any more. In the group
// rows member 2 and the coupling are outside, so nodes 2, 3 and 4 stay in use; nodes 1 and 9 go
// with load slots 1 and 3, which leaves slot 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupDelete,
    ::testing::Values(
        DeleteRow{"WholeSystemKeepsTheTables",
                  -1,
                  {},
                  false,
                  {{}, {}, {}, {}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        DeleteRow{"WholeSystemWithCleanUpEmptiesEverything",
                  -1,
                  {},
                  true,
                  {{}, {}, {}, {}, {}, {}, {}, {}}},
        // Member 1 alone: node 2 stays for member 2; node 1 goes, and so does the isolated
        // node 9 outside the group, each with its load: nothing uses them.
        DeleteRow{"GroupKeepsBoundaryNodesAndTakesEveryUnusedOne",
                  0,
                  {{CHAP_STAB, 2}, {CHAP_KOPP, 1}},
                  false,
                  {{2}, {1}, {2, 3, 4}, {2}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        // With the clean-up: support 1 and coordinate system 1 of node 1 lose their last use.
        DeleteRow{"GroupWithCleanUpRemovesTheTypesItFreed",
                  0,
                  {{CHAP_STAB, 2}, {CHAP_KOPP, 1}},
                  true,
                  {{2}, {1}, {2, 3, 4}, {2}, {1}, {1}, {2, 3}, {2}}}),
    EditRowName{});

TEST(GroupDeletePage, NoChangesNothing) {
    frame_model();
    GroupServices services;
    // The fake answers no. The question therefore has to come before the undo copy and before any
    // deletion, or the counts below would differ.
    services.base.answer = false;
    EXPECT_FALSE(tbx_delete_page_run(services, true, {}));
    EXPECT_EQ(services.undo_pushes, 0);
    EXPECT_EQ(numbers_in(CHAP_STAB), (std::vector<int>{1, 2}));
    ASSERT_EQ(services.base.questions.size(), 1u);
    EXPECT_EQ(services.base.questions[0],
              "Wollen Sie wirklich die gesamte\naktuelle Gruppe löschen?");
    dbm_free_chapters();
}

struct CleanupRow {
    std::string name;
    int mask;
    // A plain function pointer, so the lambdas in the rows cannot capture anything. Null adds
    // nothing to the frame.
    void (*extra)();  // what the row adds to the frame model
    Remaining remaining;
};

void PrintTo(const CleanupRow& row, std::ostream* os) {
    *os << row.name;
}

class Cleanup : public ::testing::TestWithParam<CleanupRow> {
  protected:
    void TearDown() override { dbm_free_chapters(); }
};

TEST_P(Cleanup, RemovesByTaskAndKeepsTheRest) {
    const CleanupRow& row = GetParam();
    frame_model();
    if (row.extra) row.extra();
    const CleanupReport report = tbx_cleanup(row.mask);
    expect_remaining(row.remaining);
    EXPECT_TRUE(report.failures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Cleanup,
    ::testing::Values(
        // Section 2 sits in slot 1 of member 1, which has one segment.
        CleanupRow{"SectionBeyondSegmentCountIsUnused",
                   CLEAN_UNUSED_SECTIONS,
                   [] {
                       put_section(2, 1);
                       StabRecord s;
                       dbm_get(CHAP_STAB, 1, &s);
                       s.seg_quer[1] = 2;
                       dbm_put(CHAP_STAB, 1, &s);
                   },
                   {{1, 2}, {1}, {1, 2, 3, 4, 9}, {1, 2, 3}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        CleanupRow{"MaterialOfASectionRemovedInTheSameRunGoes",
                   CLEAN_UNUSED_SECTIONS | CLEAN_UNUSED_MATERIALS,
                   [] {
                       // Only section 2 uses material 2, and no member uses section 2. The
                       // sections must go before the uses of materials are counted, otherwise
                       // material 2 would stay as it does in the next row.
                       put_numbered(CHAP_MATE, 2);
                       put_section(2, 2);
                   },
                   {{1, 2}, {1}, {1, 2, 3, 4, 9}, {1, 2, 3}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        CleanupRow{"MaterialOfAKeptSectionStays",
                   CLEAN_UNUSED_MATERIALS,
                   [] {
                       // The same model without the section bit: section 2 stays although it is
                       // unused, and its reference is enough to hold material 2.
                       put_numbered(CHAP_MATE, 2);
                       put_section(2, 2);
                   },
                   {{1, 2}, {1}, {1, 2, 3, 4, 9}, {1, 2, 3}, {1, 2}, {1, 2}, {1, 2, 3}, {1, 2}}},
        // A member and a coupling at a missing node go, then every node without member or
        // coupling: node 5 that only they used and the isolated node 9, whose load goes with it
        // although bit 7 is not set.
        CleanupRow{
            "EveryNodeWithoutMemberOrCouplingGoesWithItsLoads",
            CLEAN_MEMBERS_AT_MISSING_NODES | CLEAN_COUPLINGS_AT_MISSING_NODES | CLEAN_UNUSED_NODES,
            [] {
                // The broken member and coupling have to go first. While they exist they still
                // name node 5, and the node task would keep it.
                put_node(5, 30);
                put_member(3, 5, 77);
                put_coupling(2, 5, 78);
            },
            {{1, 2}, {1}, {1, 2, 3, 4}, {1, 2}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        // Without bit 2 an isolated node stays.
        CleanupRow{"IsolatedNodeStaysWithoutItsBit",
                   CLEAN_TASKS & ~CLEAN_UNUSED_NODES,
                   nullptr,
                   {{1, 2}, {1}, {1, 2, 3, 4, 9}, {1, 2, 3}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        // Ends numbered 0 or far beyond the chapter, types and systems beyond theirs: skipped
        // as references and, for ends, counted as missing.
        CleanupRow{"ZeroAndOutOfRangeReferencesAreSkipped",
                   CLEAN_TASKS,
                   [] {
                       // An end numbered 0 counts as missing, so member 3 goes. Its section and
                       // hinge numbers lie far outside their chapters and must not be used as an
                       // index.
                       put_member(3, 0, 1, 123456, 99999);
                       put_coupling(2, 2, 1 << 30, -7, 1 << 30);
                       // Node 6 has an impossible support and coordinate system but stays, because
                       // member 4 joins it to node 2. Member 4 stays too: both its ends exist, and
                       // a section of -1 is no reason to remove it.
                       put_node(6, 2, 1 << 30, -3);
                       put_member(4, 6, 2, -1);
                       // These take slots 4 and 5 and go as loads without a target. Slot 3 goes
                       // with the isolated node 9, which leaves 1 and 2.
                       put_load(LOAD_ON_MEMBER, 1 << 30);
                       put_load(LOAD_ON_NODE, 0);
                   },
                   {{1, 2, 4}, {1}, {1, 2, 3, 4, 6}, {1, 2}, {1}, {1}, {1, 2, 3}, {1, 2}}},
        CleanupRow{"DanglingLoadsGoLoadsOnExistingTargetsStay",
                   CLEAN_DANGLING_LOADS,
                   [] {
                       put_load(LOAD_ON_MEMBER, 99);
                       put_load(LOAD_ON_NODE, 8);
                       // This kind is neither node nor member, so the load goes even though a node
                       // 1 and a member 1 both exist.
                       put_load(3, 1);
                   },
                   {{1, 2}, {1}, {1, 2, 3, 4, 9}, {1, 2, 3}, {1}, {1}, {1, 2, 3}, {1, 2}}}),
    EditRowName{});

TEST(CleanupHinge, NegativePositionIsStoredAsMinusOne) {
    model_init(SYS_SPACE_FRAME);
    put_coupling(1, 1, 2);
    // Numbers 1 and 4 leave a gap, so the result of 2 counts the couplings set and not the highest
    // number.
    put_coupling(4, 1, 3);
    for (const auto& [value, stored] : {std::pair{0.25, 0.25}, {-0.5, -1.0}, {1.0, 1.0}}) {
        EXPECT_EQ(tbx_set_hinge_positions(value), 2);
        for (int nr : {1, 4}) {
            KoppRecord c;
            dbm_get(CHAP_KOPP, nr, &c);
            EXPECT_EQ(c.hinge_pos, stored) << "a/L " << value << " coupling " << nr;
        }
    }
    dbm_free_chapters();
}

TEST(CleanupPageBoxes, DatabaseBoxNeedsTheSectionBox) {
    CleanupPageValues v;
    // Refused while bit 3 is off: the mask stays 0 and OK stays disabled. The same call works once
    // bit 3 is set.
    v.set_bit(13, true);
    EXPECT_EQ(v.mask, 0);
    EXPECT_FALSE(v.ok_enabled());
    v.set_bit(3, true);
    v.set_bit(13, true);
    EXPECT_EQ(v.mask, CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE);
    EXPECT_TRUE(v.database_box_enabled());
    // Taking the section bit away takes the database bit with it, so the mask falls to 0 and not
    // to bit 13 alone.
    v.set_bit(3, false);
    EXPECT_EQ(v.mask, 0);
    // With bit 8 on, setting everything gives 0x1FF, which is bits 0 to 8, plus the database bit.
    // Clearing everything leaves the hinge position alone, and that is enough to keep OK enabled.
    v.set_bit(8, true);
    v.set_all(true);
    EXPECT_EQ(v.mask, 0x1FF | CLEAN_PROJECT_DATABASE);
    v.set_all(false);
    EXPECT_EQ(v.mask, CLEAN_HINGE_POSITION);
    EXPECT_TRUE(v.a_over_l_enabled());
    EXPECT_TRUE(v.ok_enabled());
}

TEST(ToolboxStatusLine, NamesTheGroupWithThreeDigits) {
    // The number shown is the group index plus one, padded to three digits: -1 gives 000 and 11
    // gives 012.
    EXPECT_EQ(tbx_status_line(-1, "gelöscht"),
              " Es werden alle Objekte der aktuellen Gruppe 000 gelöscht");
    EXPECT_EQ(tbx_status_line(11, "verschoben"),
              " Es werden alle Objekte der aktuellen Gruppe 012 verschoben");
}

// The project section database beside the position.
class CleanupDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        section_db_connect();
        db = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        ASSERT_GE(db, 0);
        // Makes this database the project's for the whole process, so TearDown has to clear it
        // again.
        g_section_db.project = db;
        for (const char* name : {"IPE 200", "Voute", "HEA 100"}) add_profile(name);
        // A folder beside the profiles: the clean-up must not report it as an unused profile.
        ASSERT_EQ(TEQ_DB_MakeFolder(db, "\\Ordner"), 0);
        put_node(1, 0);
        put_node(2, 4);
        put_member(1, 1, 2);
        put_numbered(CHAP_MATE, 1);
        // The name is the link to the database: this section is what keeps the profile "IPE 200"
        // in use.
        put_section(1, 1, "IPE 200");
    }
    // Closes the handle that db holds at the end. Tests that load a position put the loaded handle
    // there, so that is the one closed. The global entry is cleared after that so no later test
    // sees a closed handle.
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(db);
        g_section_db = {};
        dbm_free_chapters();
    }
    // The entry stays in the database after the object it was made from is deleted. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void add_profile(const char* name) {
        const int object = TEQ_PRO_Create();
        ASSERT_TRUE(section_object_set(object, make_solid_rectangle(10, 20)));
        ASSERT_EQ(TEQ_DB_AddProject(db, std::string("\\") + name, object), 0);
        TEQ_PRO_Delete(object);
    }
    // Opens the file under a handle of its own, so the names come from the disk and not from the
    // database in memory. A negative result ends the walk, 0 is a section, and anything else, such
    // as a folder, is passed over.
    std::vector<std::string> sections_in(const std::filesystem::path& file) {
        const int other = TEQ_DB_Open(file.string(), TEQ_DB_OPEN);
        EXPECT_GE(other, 0) << file;
        std::vector<std::string> names;
        std::string name;
        for (int r = TEQ_DB_GetFirstFolderMember(other, "\\", name); r >= 0;
             r = TEQ_DB_GetNextFolderMember(other, name))
            if (r == 0) names.push_back(name);
        TEQ_DB_Close(other);
        return names;
    }

    test::TempDir dir;
    int db = -1;
};

TEST_F(CleanupDatabase, UnnamedProfilesGoAndTheDatabaseIsSavedTwice) {
    // A haunched section "Voute" that no member uses holds eleven section objects.
    QuerRecord q;
    // Starts from section 1, so the second section differs only in number, name and haunch values.
    dbm_get(CHAP_QUER, 1, &q);
    q.nr = 2;
    set_field_text(q.name, sizeof q.name, "Voute");
    const double fv[8] = {1, 2, 1, 1, 0, 0, 0, 0};
    std::copy(std::begin(fv), std::end(fv), q.fv);
    ASSERT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    ASSERT_EQ(section_objects_held(), 11);
    // Stored only after the rebuild, so the record in the chapter is the rebuilt section whose
    // eleven objects the clean-up has to release.
    dbm_put(CHAP_QUER, 2, &q);

    CleanupScope scope;
    scope.section_db = db;
    scope.db_copy_path = (dir / "copy.teq").string();
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE, scope);
    EXPECT_EQ(report.sections, (std::vector<int>{2}));
    EXPECT_EQ(report.section_objects_released, 11);
    EXPECT_EQ(section_objects_held(), 0);
    // "Voute" is still named by section 2 when the run starts. It can be listed here only because
    // unused sections are removed before the profiles are checked.
    EXPECT_EQ(report.profiles, (std::vector<std::string>{"\\Voute", "\\HEA 100"}));
    EXPECT_EQ(report.db_saves, 2);
    EXPECT_TRUE(report.failures.empty());
    for (const char* file : {"pos.teq", "copy.teq"})
        EXPECT_EQ(sections_in(dir / file), (std::vector<std::string>{"IPE 200"})) << file;
}

TEST_F(CleanupDatabase, FailedSaveIsReported) {
    CleanupScope scope;
    scope.section_db = db;
    // The folder does not exist, so the second save cannot work. The first still counts, and the
    // failure is reported without ending the run.
    scope.db_copy_path = (dir / "no-such-folder" / "copy.teq").string();
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE, scope);
    EXPECT_EQ(report.db_saves, 1);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(tbx_cleanup_failure_text(report).find("nicht gespeichert"), std::string::npos);
}

// A position whose ".teq" could not be read is cleaned on the database in memory, which only
// stands in for the file: the file stays byte for byte, and the report says why it was not saved.
TEST_F(CleanupDatabase, AFileThatCouldNotBeReadIsNotSavedOver) {
    namespace fs = std::filesystem;
    host_set_config_dir(dir / "config");
    const fs::path rmo = dir / "Halle.rmo";
    // The position file has to be on disk before it is made the current file and loaded.
    ASSERT_EQ(dbm_write(rmo.c_str()), 1);
    const std::string damaged(20000, '\x5A');
    // The unnamed stream is closed at the end of this statement, so the damaged file is complete
    // before the load reads it.
    std::ofstream(dir / "Halle.teq", std::ios::binary) << damaged;
    RTFX_SetCurrentFile(rmo.c_str());
    const int loaded = model_load(nullptr, 0);
    // The load still returns a usable handle despite the damaged file; the profiles added below
    // exist in memory only.
    ASSERT_GE(loaded, 0);
    db = loaded;
    for (const char* name : {"IPE 200", "Voute"}) add_profile(name);

    const CleanupScope scope = tbx_position_scope();
    EXPECT_TRUE(scope.db_file_unread);
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE, scope);
    EXPECT_EQ(report.profiles, (std::vector<std::string>{"\\Voute"}));
    EXPECT_EQ(report.db_saves, 0);
    EXPECT_NE(tbx_cleanup_failure_text(report).find("nicht gelesen"), std::string::npos);
    std::ifstream in(dir / "Halle.teq", std::ios::binary);
    // Compared inside EXPECT_TRUE so that a failure does not print 20000 bytes.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged) << "written over";
    RTFX_SetCurrentFile("");
    host_set_config_dir(dir / "gone");
}

// The open position "Halle" with "IPE 200" (used) and "Voute" (unused) in its database file.
class CleanupPositionDatabase : public CleanupDatabase {
  protected:
    // The base fixture goes first because dbm_write stores the model it builds. The database file
    // must also be saved and closed before model_load opens the same path.
    void SetUp() override {
        CleanupDatabase::SetUp();
        host_set_config_dir(dir / "config");
        std::filesystem::create_directories(rmo.parent_path());
        ASSERT_EQ(dbm_write(rmo.c_str()), 1);
        const int file = TEQ_DB_Open(teq.string(), TEQ_DB_CREATE);
        ASSERT_GE(file, 0);
        const SectionObject object = make_solid_rectangle(10, 20);
        for (const char* name : {"IPE 200", "Voute"})
            ASSERT_EQ(TEQ_DB_AddProject(file, std::string("\\") + name,
                                        SectionEntry{object.kind, object.serialise()}),
                      0);
        ASSERT_EQ(TEQ_DB_Save(file), 0);
        TEQ_DB_Close(file);
        RTFX_SetCurrentFile(rmo.c_str());
        const int loaded = model_load(nullptr, 0);
        ASSERT_GE(loaded, 0);
        // Replaces the base fixture's handle, so the tests and TearDown use the database that was
        // loaded with the position.
        db = loaded;
    }
    void TearDown() override {
        RTFX_SetCurrentFile("");
        host_set_config_dir(dir / "gone");
        CleanupDatabase::TearDown();
    }
    static std::string bytes_of(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // dir belongs to the base class and is constructed before these members, so it can be used in
    // their initialisers.
    const std::filesystem::path rmo = dir / "Projekte" / "Halle.rmo";
    const std::filesystem::path teq = dir / "Projekte" / "Halle.teq";
};

// Run from a working folder that holds another position "Halle": both saves go to the open
// position's own file, and the other one's database is not touched.
TEST_F(CleanupPositionDatabase, SavesOnlyBesideThePositionNotInTheWorkingFolder) {
    namespace fs = std::filesystem;
    const fs::path working = dir / "Arbeitsordner";
    fs::create_directories(working);
    // Any text will do, since it is never read as a database; it only has to be found unchanged
    // afterwards.
    const std::string other = "die Datenbank einer anderen Position";
    std::ofstream(working / "Halle.teq", std::ios::binary) << other;
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process. The scope is built and the saves run while
    // it is set, because a path without its folder would lead here; it is put back before the
    // checks.
    fs::current_path(working);
    const CleanupScope scope = tbx_position_scope();
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE, scope);
    fs::current_path(before);

    EXPECT_EQ(scope.db_copy_path, teq.string());
    EXPECT_TRUE(scope.write_refusal.empty()) << scope.write_refusal;
    EXPECT_EQ(report.profiles, (std::vector<std::string>{"\\Voute"}));
    EXPECT_TRUE(report.failures.empty()) << tbx_cleanup_failure_text(report);
    EXPECT_EQ(sections_in(teq), (std::vector<std::string>{"IPE 200"}));
    EXPECT_TRUE(bytes_of(working / "Halle.teq") == other) << "the other position's file changed";
    // The other position's file must be the only entry, so the saves left nothing beside it
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(working), fs::directory_iterator()), 1);
}

// A position open read-only keeps its database, on disk and in memory, and the report says why.
TEST_F(CleanupPositionDatabase, AReadOnlyPositionKeepsItsDatabase) {
    const std::string on_disk = bytes_of(teq);
    // The mark is global and goes by path, so it is lifted as soon as the run is over and before
    // any check.
    position_mark_read_only(rmo, true);
    const CleanupScope scope = tbx_position_scope();
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS | CLEAN_PROJECT_DATABASE, scope);
    position_mark_read_only(rmo, false);

    EXPECT_TRUE(report.profiles.empty());
    EXPECT_EQ(report.db_saves, 0);
    const std::string text = tbx_cleanup_failure_text(report);
    EXPECT_NE(text.find("bleibt unverändert"), std::string::npos) << text;
    EXPECT_NE(text.find("schreibgeschützt geöffnet"), std::string::npos) << text;
    EXPECT_TRUE(bytes_of(teq) == on_disk) << "written over";
    std::string path;
    // A result of 0 means the profile was found. The refusal must come before the deletion, or
    // memory and file would no longer agree.
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "Voute", path), 0) << "deleted in memory";
}

TEST_F(CleanupDatabase, DatabaseIsLeftAloneWithoutItsBit) {
    CleanupScope scope;
    // The database is given but its bit is not, so a handle in the scope alone must not cause any
    // deletion or save.
    scope.section_db = db;
    const CleanupReport report = tbx_cleanup(CLEAN_UNUSED_SECTIONS, scope);
    EXPECT_TRUE(report.profiles.empty());
    EXPECT_EQ(report.db_saves, 0);
}

// The clean-up page's unused-nodes box: the isolated node 9 goes, with its load.
TEST(CleanupPageRun, UnusedNodesBoxTakesIsolatedNodes) {
    frame_model();
    GroupServices services;
    services.base.sys.current_group = 0;
    CleanupPageValues values;
    // Clears the boxes first, so the run depends only on the two bits set next and not on the
    // starting values.
    values.set_all(false);
    values.set_bit(2, true);
    values.set_bit(7, true);
    const CleanupReport report = tbx_cleanup_page_run(services, values, {});
    EXPECT_EQ(report.nodes, std::vector<int>{9});
    EXPECT_EQ(numbers_in(CHAP_KNOT), (std::vector<int>{1, 2, 3, 4}));
    // Slot 3 held the load on node 9; the loads on node 1 and member 2 keep their numbers.
    EXPECT_EQ(numbers_in(CHAP_LAST), (std::vector<int>{1, 2}));
    EXPECT_EQ(services.undo_pushes, 1);
    dbm_free_chapters();
}

}  // namespace
}  // namespace rumo
