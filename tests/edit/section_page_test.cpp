// The cross-section page, the section toolbox and the reinforcement editor without a window, over
// the real section databases: values of standard profiles against their published tables,
// haunches against the stretch of their zone, rotation, enabling, assignment to segments and the
// reinforcement working copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/reinforcement.h"
#include "edit/section_page.h"
#include "platform/host/host.h"
#include "platform/sections/parametric.h"
#include "platform/sections/reinforcement_picture.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/messages.h"
#include "store/section_link.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

// The page writes numbers with '.', whatever the desktop's locale.
double number_in(const std::string& text) {
    // strtod follows the current locale: with a decimal comma it would stop at the point and read
    // "28.48" as 28. The scope holds the C locale until the function returns.
    const CLocaleScope c_numbers;
    return std::strtod(text.c_str(), nullptr);
}

// Builds a section that has a name but no library object yet. The caller stores it, and
// sections_update then looks the name up.
QuerRecord section_named(int nr, std::string_view name) {
    QuerRecord q;
    q.nr = nr;
    set_field_text(q.name, sizeof q.name, name);
    // -1 marks a position without an object, since 0 could be taken for a real one.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    // Four factors of 1 and four values of 0.2 describe a section without a haunch. A section made
    // by the page starts with the same values, as the test of the copied profile checks.
    for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
    for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
    q.npro = 1;
    return q;
}

QuerRecord stored_section(int nr) {
    QuerRecord q;
    // dbm_get returns the record's number when it finds it. The function returns a value, so it
    // can't use ASSERT, and a missing record is reported but comes back as a default one.
    EXPECT_EQ(dbm_get(CHAP_QUER, nr, &q), nr);
    return q;
}

// Gives each test an empty model, a project database of its own and the shared profile database.
// The helpers write records straight into the store, so a test calls them first and then lets the
// page read them with refill().
class SectionPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(3);
        section_db_connect();
        // The project database is created in the temporary directory, so shapes added by one test
        // never reach another. The profile database is opened as an existing file.
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        // Handles count from 0 and a negative one means failure, so 0 has to pass.
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        // The current section and the editor's remembered settings outlive their objects. Without
        // these resets a test would depend on those run before it.
        SectionPage::reset_current();
        ReinforcementEditor::reset_remembered();
    }
    void TearDown() override {
        // The objects are released while both databases are still open, and the handles are
        // cleared afterwards so that no closed one stays in the global.
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    // Section `nr` from the profile `name`, resolved as when a model is loaded.
    void add_profile(int nr, std::string_view name, const double* haunch = nullptr) {
        QuerRecord q = section_named(nr, name);
        // A haunch must point to eight values, which replace all of fv.
        if (haunch) std::copy(haunch, haunch + 8, q.fv);
        dbm_put(CHAP_QUER, nr, &q);
        // Looks the stored names up in the databases, so the record has to be put before this
        // call. Tests read the section back afterwards to get its objects and values.
        sections_update();
    }

    void add_material(int nr, int kind) {
        MateRecord m;
        m.nr = nr;
        m.kind = kind;
        set_field_text(m.name, sizeof m.name, kind == MAT_CONCRETE ? "C30/37" : "S235");
        dbm_put(CHAP_MATE, nr, &m);
    }

    // Gives the first `segments` entries the section and leaves the others at 0. The count must
    // not exceed the length of seg_quer. Nodes 1 and 2 are only named here, not created.
    void add_member(int nr, int segments, int section) {
        StabRecord s;
        s.nr = nr;
        s.node_a = 1;
        s.node_b = 2;
        s.nseg = segments;
        for (int i = 0; i < segments; ++i) s.seg_quer[i] = section;
        dbm_put(CHAP_STAB, nr, &s);
    }

    std::vector<int> segments_of(int member) {
        StabRecord s;
        EXPECT_EQ(dbm_get(CHAP_STAB, member, &s), member);
        // Only the used segments are returned, so a member with three segments gives three
        // numbers.
        return std::vector<int>(s.seg_quer, s.seg_quer + s.nseg);
    }

    // Declared before the other members and so destroyed after them. TearDown has closed the
    // project database by the time the directory goes.
    test::TempDir dir;
    test::RecordingMessages boxes;
    FakeEditServices services;
};

// ---- values shown ----

struct PublishedRow {
    std::string name;
    // An index into the state's value array.
    int field;
    double published;  // IPE 200, published tables
    double tolerance;  // relative
};

void PrintTo(const PublishedRow& row, std::ostream* os) {
    *os << row.name;
}

class Ipe200Values : public SectionPageTest, public ::testing::WithParamInterface<PublishedRow> {};

TEST_P(Ipe200Values, ShowTheLibraryValuesOfTheProfile) {
    add_profile(1, "IPE 200");
    SectionPage page(services);
    page.refill();
    page.select(1);
    const SectionPageState st = page.state();
    EXPECT_EQ(st.name.text, "IPE 200");
    const double shown = number_in(st.value[GetParam().field].text);
    // The quotient makes the tolerance relative: 0.02 on the area of 28.48 accepts about 27.91 to
    // 29.05.
    EXPECT_NEAR(shown / GetParam().published, 1.0, GetParam().tolerance)
        << st.value[GetParam().field].text;
    EXPECT_TRUE(st.value[GetParam().field].read_only) << "a profile's values come from it";
}

// Width and height must match almost exactly, as they are plain dimensions. The torsion value gets
// the widest margin, 5 percent.
INSTANTIATE_TEST_SUITE_P(Rows, Ipe200Values,
                         ::testing::Values(PublishedRow{"width_hy", FIELD_HY, 10.0, 1e-9},
                                           PublishedRow{"height_hz", FIELD_HZ, 20.0, 1e-9},
                                           PublishedRow{"area", FIELD_AX, 28.48, 0.02},
                                           PublishedRow{"torsion", FIELD_IX, 6.98, 0.05},
                                           PublishedRow{"major_I1", FIELD_I1, 1943, 0.02},
                                           PublishedRow{"minor_I2", FIELD_I2, 142.4, 0.02}),
                         EditRowName{});

// The test flags: dialog test mode shows the type code and the product of inertia, which a
// doubly symmetric profile has zero, beside its zero principal-axis angle; flag 13 offers the
// four shares of Nki as tension and compression limits.
TEST_F(SectionPageTest, TestFlagsShowCodesAndOfferTheLimitedBehaviours) {
    add_profile(1, "IPE 200");
    SectionPage page(services);
    page.refill();
    page.select(1);
    EXPECT_EQ(page.state().values_caption, " Querschnittswerte");
    // Without the flag the list has only the three entries with the codes 0, 1 and -1.
    EXPECT_EQ(page.state().behaviour.items.size(), 3u);

    *scene_test_flags() |= TEST_DIALOG_MODE | TEST_LIMITED_BEHAVIOUR;
    // state() reads the flags when it is called, so the copy is taken while they are set. They are
    // global and are cleared again before the checks.
    const SectionPageState st = page.state();
    *scene_test_flags() &= ~(TEST_DIALOG_MODE | TEST_LIMITED_BEHAVIOUR);
    EXPECT_EQ(st.values_caption, format_c(" iqt=%i, Ayz=0.000, phi.s=0.000", page.current().IQT));
    std::vector<int> codes;
    for (const ListEntry& e : st.behaviour.items) codes.push_back(e.data);
    // The four added codes follow the three usual ones, so index 4 is code 251, the entry for 0.25
    // Nki.
    EXPECT_EQ(codes, (std::vector<int>{0, 1, -1, 101, 251, 501, 671}));
    EXPECT_EQ(st.behaviour.items[4].text, "Zug + Druck<0.25 Nki");
}

TEST_F(SectionPageTest, StaticValuesSectionEditsItsValuesButNotItsShape) {
    QuerRecord q = section_named(1, "");
    q.IQT = IQT_STATIC;
    // No library object stands behind this section: its values are the record's own, which is why
    // they can be edited while rotating, mirroring and the haunch are not offered.
    q.npro = 0;
    q.hy = 30;
    q.hz = 50;
    q.Ax = 1500;
    q.Ix = 2.8e9;
    dbm_put(CHAP_QUER, 1, &q);
    SectionPage page(services);
    page.refill();
    page.select(1);
    const SectionPageState st = page.state();
    for (int f : {FIELD_HY, FIELD_HZ, FIELD_AX, FIELD_IX, FIELD_I1, FIELD_I2})
        EXPECT_FALSE(st.value[f].read_only) << f;
    EXPECT_FALSE(st.rotate);
    EXPECT_FALSE(st.mirror_enabled);
    EXPECT_FALSE(st.haunch);
    EXPECT_TRUE(st.dphi.read_only);
    EXPECT_EQ(st.value[FIELD_IX].text, "2.8000e+09") << "above 1e9 in the exponent form";
    EXPECT_EQ(st.value[FIELD_HY].text, "30.00");

    // The entry goes straight into the stored record, as the check of Ax below shows; nothing has
    // to be applied first.
    const Entry e = page.enter_value(FIELD_AX, "150000");
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.shown, "1.5e+05") << "the format follows the new value";
    EXPECT_DOUBLE_EQ(stored_section(1).Ax, 150000);
    // The number lies just above the bound, so a check that rounded first would let it pass.
    EXPECT_FALSE(page.enter_value(FIELD_HZ, "3000.01").accepted) << "above 3000 cm";
}

// ---- rotation ----

class SectionRotation : public SectionPageTest,
                        public ::testing::WithParamInterface<std::pair<std::string, double>> {};

// Turns the section five times. The first four must lead back to the start, and the fifth shows
// that the outline turns with the angle.
TEST_P(SectionRotation, FourQuarterTurnsReturnTheStartAngle) {
    add_profile(1, "IPE 200");
    SectionPage page(services);
    page.refill();
    page.select(1);
    const double start = GetParam().second;
    ASSERT_TRUE(page.enter_dphi(format_c("%.1lf", start)).accepted);
    for (int i = 0; i < 4; ++i) {
        page.rotate();
        // The record keeps the angle in radians, while the page takes it in degrees.
        const double deg = stored_section(1).dphi * 180 / M_PI;
        // The angle stays above -180 and at most 180. From 135 the turns give 225, kept as -135,
        // then -45, 45 and 135 again. The small margin allows for rounding in the conversion.
        EXPECT_GT(deg, -180.0 - 1e-9);
        EXPECT_LE(deg, 180.0 + 1e-9);
    }
    EXPECT_NEAR(stored_section(1).dphi * 180 / M_PI, start, 1e-9);
    // A quarter turn swaps the widths of the outline.
    page.rotate();
    // Width of the rectangle around a 10 x 20 cm outline, turned by the start angle plus 90
    // degrees. From 0 it is 20 cm; from 30 it is 0.5 * 10 + 0.866 * 20, about 22.32 cm. The
    // tolerance covers the two decimals shown.
    EXPECT_NEAR(
        number_in(page.state().value[FIELD_HY].text),
        std::abs(std::sin(start * M_PI / 180)) * 10 + std::abs(std::cos(start * M_PI / 180)) * 20,
        0.02);
}

// 135 and -170 are chosen to cross the half turn on different turns: 135 on its first and -170 on
// its last.
INSTANTIATE_TEST_SUITE_P(Rows, SectionRotation,
                         ::testing::Values(std::pair<std::string, double>{"from_0", 0},
                                           std::pair<std::string, double>{"from_30", 30},
                                           std::pair<std::string, double>{"from_135", 135},
                                           std::pair<std::string, double>{"from_minus_170", -170}),
                         [](const auto& p) { return p.param.first; });

// ---- haunch ----

class HaunchPositions : public SectionPageTest,
                        public ::testing::WithParamInterface<std::pair<int, double>> {};

// The walls' centre lines stretch to twice their height towards the end; the flanges keep their
// published thickness tf = 0.85 cm: h = tf + (20 - tf) * (1 + x/l) cm.
TEST_P(HaunchPositions, ShowTheObjectOfTheChosenPosition) {
    // Only the fourth factor differs from 1, so the height grows along the haunch and the width
    // does not.
    const double haunch[8] = {1, 1, 1, 2, 0, 0, 0, 0};
    add_profile(1, "IPE 200", haunch);
    SectionPage page(services);
    page.refill();
    page.select(1);
    SectionPageState st = page.state();
    // Eleven positions divide the haunch into tenths, from 0 to 1 with both ends included.
    ASSERT_EQ(st.position.items.size(), 11u);
    EXPECT_TRUE(st.position.enabled);
    EXPECT_EQ(st.position.items.front().text, "Voute x/l=0.000");
    EXPECT_EQ(st.position.items.back().text, "Voute x/l=1.000");
    const int p = GetParam().first;
    page.choose_position(p);
    st = page.state();
    EXPECT_EQ(st.position.selected, p);
    EXPECT_EQ(st.position.items[p].text, format_c("Voute x/l=%.3lf", p / 10.0));
    SectionValues v;
    // The expected area comes from the object of position p itself. A page that went on showing
    // position 0 would fail for the other positions.
    ASSERT_TRUE(TEQEXT_GetValues(page.current().pro[p], v));
    EXPECT_EQ(st.value[FIELD_AX].text, format_c("%.1lf", v.v[SV_AREA]));
    // The shown text has two decimals, so up to 0.005 is lost to rounding: 29.575 appears as 29.57
    // or 29.58.
    EXPECT_NEAR(number_in(st.value[FIELD_HZ].text), GetParam().second, 0.011);
}

INSTANTIATE_TEST_SUITE_P(Rows, HaunchPositions,
                         ::testing::Values(std::pair<int, double>{0, 20.0},
                                           std::pair<int, double>{5, 0.85 + 19.15 * 1.5},
                                           std::pair<int, double>{10, 0.85 + 19.15 * 2}),
                         [](const auto& p) { return format_c("x_l_%i_tenths", p.param.first); });

// ---- assignment ----

struct AssignRow {
    std::string name;
    bool outside;
    std::vector<int> expected;  // sections of member 1's four segments afterwards
};

void PrintTo(const AssignRow& row, std::ostream* os) {
    *os << row.name;
}

class AssignByPick : public SectionPageTest, public ::testing::WithParamInterface<AssignRow> {};

TEST_P(AssignByPick, GivesThePickedSegmentTheCurrentSection) {
    add_profile(1, "IPE 200");
    add_profile(2, "HEA 200");
    add_member(1, 4, 1);
    add_member(2, 4, 1);
    // The fake services then report member 1 as lying outside the group, and the pick must change
    // nothing.
    if (GetParam().outside) services.outside_members = {1};
    SectionPage page(services);
    page.refill();
    page.select(2);
    // The mode is chosen after select(2), so that section 2 is the one the pick assigns.
    page.choose_mode(SectionPage::MODE_ASSIGN);
    // Segments count from 0, so this picks the third one, and {1, 1, 1, 1} becomes {1, 1, 2, 1}.
    page.on_pick(1, SectionPage::PICK_SEGMENT_0 + 2, 0);
    EXPECT_EQ(segments_of(1), GetParam().expected);
    // Member 2 has the same segments and was not picked, so a change here would mean that the pick
    // reached too far.
    EXPECT_EQ(segments_of(2), (std::vector<int>{1, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Rows, AssignByPick,
                         ::testing::Values(AssignRow{"inside_group", false, {1, 1, 2, 1}},
                                           AssignRow{"outside_group", true, {1, 1, 1, 1}}),
                         EditRowName{});

struct ToolboxRow {
    std::string name;
    std::vector<int> outside;
    std::vector<int> expected_first;  // first segment of members 1..3 afterwards
};

void PrintTo(const ToolboxRow& row, std::ostream* os) {
    *os << row.name;
}

class SectionToolbox : public SectionPageTest, public ::testing::WithParamInterface<ToolboxRow> {};

TEST_P(SectionToolbox, GivesEveryUsedSegmentOfTheGroupTheSection) {
    // The members have two, three and one segments, so a loop with a fixed count would be noticed.
    add_member(1, 2, 1);
    add_member(2, 3, 1);
    add_member(3, 1, 1);
    services.outside_members = GetParam().outside;
    // Section 7 is not stored in this test; the number is written into the members all the same.
    section_to_group(7, services);
    for (int m = 1; m <= 3; ++m) {
        const std::vector<int> seg = segments_of(m);
        // Although the row names only the first segment, every used segment of the member must
        // have that number.
        for (int s : seg) EXPECT_EQ(s, GetParam().expected_first[m - 1]) << "member " << m;
    }
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    // Member 2 uses the segments 0 to 2, so index 3 is the first unused one.
    EXPECT_EQ(s.seg_quer[3], 0) << "segments beyond the used ones stay";
}

INSTANTIATE_TEST_SUITE_P(Rows, SectionToolbox,
                         ::testing::Values(ToolboxRow{"no_group", {}, {7, 7, 7}},
                                           ToolboxRow{"group_without_2", {2}, {7, 1, 7}}),
                         EditRowName{});

// ---- the database actions ----

TEST_F(SectionPageTest, SectionProgramSaysItIsMissingAndChangesNothing) {
    add_profile(1, "IPE 200");
    SectionPage page(services);
    page.refill();
    page.select(1);
    const QuerRecord before = stored_section(1);
    // Selecting the section has already sent calls to the view. They are dropped so that the last
    // check sees only those of section_program().
    services.view_sink.calls.clear();
    page.section_program();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("nicht installiert"), std::string::npos);
    const QuerRecord after = stored_section(1);
    // Compares the whole record byte by byte, so a change in any field counts.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(services.view_sink.calls.empty());
}

// A name from the library's dialog is Windows-1252 bytes and at most 31 of them reach the record.
TEST_F(SectionPageTest, EditedNameKeepsItsBytesAndItsBound) {
    const auto shape = parametric_shape("B1/B2=", "300x500");
    ASSERT_TRUE(shape);
    // Builds the object once to register it in the project database; the test deletes its own
    // object as soon as the entry exists.
    const int object = section_object_add(*shape);
    // The first part has 13 bytes and the x's add 30, so the name has 43. With a bound of 31 the
    // kept name ends after 18 of the x's.
    const std::string name = std::string("St\xfctze 30/50 ") + std::string(30, 'x');
    const std::string kept = name.substr(0, kSectionNameBytes);
    // Registered under the shortened name, so the lookup succeeds only if the page cuts at the
    // same byte.
    ASSERT_GE(TEQ_DB_AddProject(g_section_db.project, "\\" + kept, object), 0);
    TEQ_PRO_Delete(object);
    add_profile(1, "IPE 200");
    SectionPage page(services);
    page.refill();
    page.select(1);
    SectionDialogBlock block;
    section_block_set_name(block, name);
    page.section_edited(SECTION_EDITED_NAME, block);
    const QuerRecord q = stored_section(1);
    EXPECT_EQ(std::string(field_text(q.name, sizeof q.name)), kept);
    EXPECT_EQ(page.state().name.text, cp1252_to_utf8(kept));
    // The area of 1500 shows that the new name was looked up: the record would still have about
    // 28.5 from the IPE 200 otherwise.
    EXPECT_NEAR(q.Ax, 1500, 1e-6) << "30 x 50 cm";
}

// Library dialogs that stay open and record the picks they are told of.
class OpenDialogs final : public SectionDialogs {
  public:
    // This call and the two below report that nothing was changed, so the page keeps its section
    // while a dialog counts as open.
    bool pick_profile(int, std::string&, SectionObject&) override { return false; }
    bool edit_section(int, std::string_view, int, bool, void*, void*) override { return false; }
    bool edit_values(int, std::string_view, bool, double*, void*, void*) override { return false; }
    // The block is copied, because the reference need not stay valid after the call.
    bool pick(void* sub_dialog, const SectionDialogBlock& block) override {
        picks.push_back({sub_dialog, block});
        return true;
    }
    struct Pick {
        void* slot;
        SectionDialogBlock block;
    };
    std::vector<Pick> picks;
};

// While a library dialog the page opened is open, a section picked in the view reaches it with
// the section's number, its name as Windows-1252 bytes, its haunch parameters and its type code;
// picks the page does not take as a section pick reach it not.
TEST_F(SectionPageTest, SectionPicksReachTheOpenLibraryDialog) {
    const auto shape = parametric_shape("B1/B2=", "300x500");
    ASSERT_TRUE(shape);
    const int object = section_object_add(*shape);
    const std::string name = "St\xfctze 30/50";  // Windows-1252
    ASSERT_GE(TEQ_DB_AddProject(g_section_db.project, "\\" + name, object), 0);
    TEQ_PRO_Delete(object);
    add_profile(1, "IPE 200");
    // These differ from the default values, so a block filled with defaults instead of section 2's
    // parameters would fail.
    const double stretched[8] = {2.0, 1.0, 1.0, 1.5, 0.1, 0.2, 0.3, 0.4};
    add_profile(2, name, stretched);
    add_member(1, 1, 1);
    OpenDialogs dialogs;
    // Registers an object that lives in this test, so the pointer is taken back at the end.
    set_section_dialogs(&dialogs);
    SectionPage page(services);
    page.refill();
    page.select(1);
    int slot = 0;  // stands for the user interface's slot
    // Hands over the address that the page later passes on with each pick. The fake dialog returns
    // at once, so the open state is set by hand in the next line.
    page.parametric(&slot);
    page.set_sub_dialog_open(true);

    // One pick and whether the open dialog must be told of it. The rows vary the mode, the number,
    // the kind and the modifier.
    struct Row {
        const char* what;
        int mode, number, kind, modifier;
        bool passed;
    };
    const Row rows[] = {
        {"section pick", SectionPage::MODE_SHOW, 2, SectionPage::PICK_SECTION, 0, true},
        {"with Ctrl", SectionPage::MODE_SHOW, 2, SectionPage::PICK_SECTION, 1, false},
        {"no such section", SectionPage::MODE_SHOW, 7, SectionPage::PICK_SECTION, 0, false},
        {"a member", SectionPage::MODE_SHOW, 1, 6, 0, false},
        {"segment in assign mode", SectionPage::MODE_ASSIGN, 1, SectionPage::PICK_SEGMENT_0, 0,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dialogs.picks.clear();
        // Set anew for each row, since the mode stays with the page from one pick to the next.
        page.choose_mode(r.mode);
        page.on_pick(r.number, r.kind, r.modifier);
        ASSERT_EQ(dialogs.picks.size(), r.passed ? 1u : 0u);
        if (!r.passed) continue;
        const OpenDialogs::Pick& p = dialogs.picks.front();
        // The very same address has to come back, not merely an equal value.
        EXPECT_EQ(p.slot, &slot);
        EXPECT_EQ(p.block.number, 2);
        EXPECT_EQ(std::string(p.block.name), name);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(p.block.values[i], stretched[i]) << i;
        EXPECT_EQ(p.block.type, stored_section(2).IQT);
        EXPECT_GT(p.block.type, 0) << "a library profile";
    }
    // Once the dialog is closed, picks stay with the page.
    dialogs.picks.clear();
    // The last row left the page in assign mode, where a section pick would be treated
    // differently.
    page.choose_mode(SectionPage::MODE_SHOW);
    page.set_sub_dialog_open(false);
    page.on_pick(1, SectionPage::PICK_SECTION, 0);
    EXPECT_TRUE(dialogs.picks.empty());
    // With no dialog open the same pick selects section 1 on the page.
    EXPECT_EQ(page.current().nr, 1);
    set_section_dialogs(nullptr);
}

TEST_F(SectionPageTest, DeletedSectionReleasesItsObjects) {
    add_profile(1, "IPE 200");
    const double haunch[8] = {1, 2, 1, 1, 0.2, 0.2, 0.2, 0.2};
    add_profile(2, "HEA 200", haunch);
    // Counted after both sections are resolved: one object for the constant IPE 200 and eleven for
    // the haunched HEA 200. Only the difference matters, so the one object of section 1 must
    // survive.
    const int held = section_objects_held();
    SectionPage page(services);
    page.refill();
    page.select(2);
    ASSERT_TRUE(page.remove());
    EXPECT_EQ(section_objects_held(), held - 11);
}

TEST_F(SectionPageTest, NewSectionCopiesTheShownProfileWithFreshHaunchParameters) {
    add_material(1, MAT_STEEL);
    const double haunch[8] = {1, 2, 1, 1, 0.2, 0.2, 0.2, 0.2};
    add_profile(1, "HEA 200", haunch);
    // Read back after add_profile, so that the objects already found stay in the record when
    // material and DBZ are added.
    QuerRecord q = stored_section(1);
    q.material = 1;
    q.DBZ = 1;
    dbm_put(CHAP_QUER, 1, &q);
    SectionPage page(services);
    page.refill();
    page.select(1);
    // Makes sure the source really is haunched; otherwise the single position of the copy would
    // prove nothing.
    ASSERT_EQ(page.current().npro, SECTION_POSITIONS);
    ASSERT_TRUE(page.insert());
    // insert() only starts the entry of a number, and the record is made when 5 is accepted.
    ASSERT_TRUE(page.accept_number("5").changed);
    const QuerRecord made = stored_section(5);
    EXPECT_EQ(std::string(field_text(made.name, sizeof made.name)), "HEA 200");
    EXPECT_EQ(made.material, 1);
    EXPECT_EQ(made.DBZ, 1);
    EXPECT_EQ(made.npro, 1) << "fresh haunch parameters make a constant section";
    EXPECT_EQ(made.fv[1], 1.0);
    EXPECT_EQ(made.fv[7], 0.2);
    // With a shared object, deleting one of the two sections would take the shape from the other.
    EXPECT_NE(made.pro[0], stored_section(1).pro[0]) << "its own library object";
    EXPECT_TRUE(services.hints.empty()) << "a section was shown before";
}

// ---- reinforcement ----

class ReinforcementTest : public SectionPageTest {
  protected:
    void SetUp() override {
        // Runs first because it opens the databases in which the profiles below are looked up.
        SectionPageTest::SetUp();
        add_material(1, MAT_CONCRETE);
        add_material(2, MAT_STEEL);
        // Sections 1 and 2 are a rectangle and a circle in concrete; section 3 is a rectangle in
        // steel, so its shape alone would not exclude it from reinforcement.
        add_profile(1, "B1/B2=300x500");
        add_profile(2, "D=400");
        add_profile(3, "B1/B2=200x400");
        for (int nr : {1, 2}) set_material(nr, 1);
        set_material(3, 2);
    }
    void set_material(int nr, int material) {
        // Changes the stored record and not a new one, so the objects and values found by
        // add_profile are kept.
        QuerRecord q = stored_section(nr);
        q.material = material;
        dbm_put(CHAP_QUER, nr, &q);
    }
};

TEST_F(ReinforcementTest, OptimisedSetsTheStrutAngleZeroAndLocksIt) {
    ReinforcementEditor ed(services);
    ed.show_section(1);
    // The test makes sense only for a rectangle with the editor active, so both are asserted
    // before anything is switched.
    ASSERT_EQ(ed.record().IQT, IQT_RECTANGLE);
    ASSERT_TRUE(ed.state().active);
    ed.set_optimised(true);
    EXPECT_EQ(ed.values().theta, 0.0f);
    EXPECT_TRUE(ed.state().optimised);
    EXPECT_TRUE(ed.state().theta.read_only);
    ed.set_optimised(false);
    // Switching off brings back 45 degrees and not the 0 that stood there while it was on.
    EXPECT_EQ(ed.values().theta, 45.0f);
    EXPECT_FALSE(ed.state().theta.read_only);
}

TEST_F(ReinforcementTest, CircleOffersOnlyBarsAroundItsPerimeter) {
    ReinforcementEditor ed(services);
    ed.show_section(2);
    ASSERT_EQ(ed.record().IQT, IQT_CIRCLE);
    const ReinforcementState st = ed.state();
    // Of the three arrangements only the last is offered, and it is also the one chosen, so the
    // user never starts from a disabled choice.
    EXPECT_EQ(st.arrangement_enabled, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(st.arrangement, (std::array<bool, 3>{false, false, true}));
    EXPECT_FALSE(st.options_enabled);
    // With the bars on a circle one edge distance is enough, so d.n can be edited and d.m is
    // locked.
    EXPECT_FALSE(st.d_n.read_only);
    EXPECT_TRUE(st.d_m.read_only);
    EXPECT_EQ(st.shear_heading, " Schubbewehrung (wird nicht ermitelt):");
}

TEST_F(ReinforcementTest, ClosingWithoutApplyingLeavesTheSection) {
    const QuerRecord before = stored_section(1);
    {
        // The inner block destroys the editor before the section is read again, so a destructor
        // that stored the working copy would be noticed.
        ReinforcementEditor ed(services);
        ed.show_section(1);
        ed.set_symmetric(true);
        // Both entries must count as changed; otherwise the record would stay the same for the
        // wrong reason.
        ASSERT_TRUE(ed.enter(FIELD_DN, "7.5").changed);
        ASSERT_TRUE(ed.enter(FIELD_MAX, "8").changed);
    }
    const QuerRecord after = stored_section(1);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// "QS einblenden" draws the sections transparently while the dialog is open; applying makes the
// result display draw its utilisations again; closing takes transparency and highlight away.
TEST_F(ReinforcementTest, ViewFollowsShowSectionsAndApplying) {
    std::vector<std::string>& calls = services.view_sink.calls;
    ReinforcementEditor ed(services);
    ed.show_section(1);
    // Calls made by show_section() are dropped, so the next check sees what begin() does.
    calls.clear();
    ed.begin();
    EXPECT_TRUE(services.view_sink.saw("transparent sections on")) << "on at the program's start";
    ed.set_show_sections(false);
    // Checks the last call and not just any, because an earlier "on" is still in the list.
    EXPECT_EQ(calls.back(), "transparent sections off");
    ASSERT_TRUE(ed.enter(FIELD_DN, "7.5").changed);
    // Cleared before each action, so that one "invalidate result scale" can't satisfy the check
    // for the next.
    calls.clear();
    ASSERT_TRUE(ed.apply());
    EXPECT_TRUE(services.view_sink.saw("invalidate result scale"));
    calls.clear();
    // The return value is the number of sections written, so 0 would mean that the values reached
    // none.
    ASSERT_GT(ed.apply_to_all(), 0);
    EXPECT_TRUE(services.view_sink.saw("invalidate result scale"));
    calls.clear();
    ed.end();
    EXPECT_TRUE(services.view_sink.saw("transparent sections off"));
    // Section number 0 stands for no highlight.
    EXPECT_TRUE(services.view_sink.saw("highlight section 0"));
    ed.set_show_sections(true);  // the remembered state for the next tests
}

// The cross-section page highlights the members of its current section and switches the view's
// section bodies on while it is open.
TEST_F(ReinforcementTest, SectionPageHighlightsTheCurrentSection) {
    SectionPage page(services);
    // Calls from setting up the sections and their materials don't belong to the page and are
    // dropped first.
    services.view_sink.calls.clear();
    page.refill();
    page.select(2);
    EXPECT_TRUE(services.view_sink.saw("page symbols sections on"));
    EXPECT_TRUE(services.view_sink.saw("highlight section 2"));
    page.close();
    EXPECT_TRUE(services.view_sink.saw("highlight section 0"));
    EXPECT_TRUE(services.view_sink.saw("page symbols sections off"));
}

TEST_F(ReinforcementTest, ApplyToAllLeavesASteelSectionAlone) {
    QuerRecord steel = stored_section(3);
    // The steel section gets the design flag, so it can only be left out because of its material.
    steel.btyp |= BTYP_DESIGN;
    dbm_put(CHAP_QUER, 3, &steel);
    ReinforcementEditor ed(services);
    ed.show_section(1);
    ASSERT_TRUE(ed.enter(FIELD_DN, "6").changed);
    // The count covers the two concrete sections, including the one shown. Section 1 gets its 6
    // without a separate apply().
    EXPECT_EQ(ed.apply_to_all(), 2);
    EXPECT_DOUBLE_EQ(stored_section(1).brnz, 6);
    EXPECT_DOUBLE_EQ(stored_section(2).brnz, 6);
    const QuerRecord after = stored_section(3);
    // The saved copy already contains the design flag, so the comparison shows that apply_to_all()
    // itself changed nothing.
    EXPECT_EQ(std::memcmp(&steel, &after, sizeof steel), 0);
}

TEST_F(ReinforcementTest, PickingAnotherSectionDropsUnappliedChanges) {
    ReinforcementEditor ed(services);
    ed.show_section(1);
    // The value shown first is the one that must come back after the 12 is dropped.
    const double d_n = ed.values().d_n;
    ASSERT_TRUE(ed.enter(FIELD_DN, "12").changed);
    // Leaving section 1 is enough to lose the entry: coming back reads the section from the store
    // again.
    ed.show_section(2);
    ed.show_section(1);
    EXPECT_EQ(ed.values().d_n, d_n);
}

// The section refresh keeps min.mü in 0.1..5, so the dialog accepts no less.
TEST_F(ReinforcementTest, LeastRatioBelowWhatTheRefreshKeepsIsRefused) {
    ReinforcementEditor ed(services);
    ed.show_section(1);
    EXPECT_FALSE(ed.enter(FIELD_MIN, "0.05").accepted);
    EXPECT_TRUE(ed.enter(FIELD_MIN, "0.1").accepted);
    ed.apply();
    QuerRecord q = stored_section(1);
    // The rebuild works on a copy of the stored section. Its value has to stay at 0.1, which shows
    // that the dialog's lower limit and the refresh agree.
    section_db_op(q, SECTION_OP_REBUILD);
    EXPECT_DOUBLE_EQ(q.minm, 0.1);
}

// Bars of a 30 x 50 rectangle with d.m 4 and d.n 5 lie at y = ±11, z = ±20; those of a circle of
// 40 on a circle of 15.
TEST_F(ReinforcementTest, PictureLaysTheBarsAtTheEdgeDistances) {
    struct Row {
        int section;
        double d_n, d_m;
    };
    // The circle has no second edge distance, so its d_m is 0.
    for (const Row r : {Row{1, 5, 4}, Row{2, 5, 0}}) {
        const QuerRecord q = stored_section(r.section);
        // The order is fixed by the picture function: d.n, the section's angle, phi_s, then d.m.
        const double data[4] = {r.d_n, q.dphi, q.phi_s, r.d_m};
        const SectionSketch sk = TEQEXT_Picture(q.pro[0], 400, 300, 30, "uKb", data);
        ASSERT_FALSE(sk.empty());
        ASSERT_FALSE(sk.bars.empty());
        for (const SketchPoint& b : sk.bars) {
            // Bars are given in picture coordinates. Subtracting the origin and dividing by the
            // scale gives centimetres from the section's origin.
            const double y = (b.x - sk.origin.x) / sk.scale, z = (b.y - sk.origin.y) / sk.scale;
            if (r.section == 1) {
                // d.m counts from the side edges, 15 - 4 = 11, and d.n from the top and bottom, 25
                // - 5 = 20. The absolute value covers all four corners.
                EXPECT_NEAR(std::abs(y), 11, 1e-9);
                EXPECT_NEAR(std::abs(z), 20, 1e-9);
            } else {
                // The radius of 20 less d.n of 5 gives 15.
                EXPECT_NEAR(std::hypot(y, z), 15, 0.05);
            }
        }
        // The rectangle has one bar in each corner, the circle eight around its perimeter.
        EXPECT_EQ(sk.bars.size(), r.section == 1 ? 4u : 8u);
        // Without the b in the option text, and with no data given, the same section is drawn
        // without bars.
        EXPECT_TRUE(TEQEXT_Picture(q.pro[0], 400, 300, 30, "uK", nullptr).bars.empty());
    }
}

}  // namespace
}  // namespace rumo
