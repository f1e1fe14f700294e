// The cross-section page without a window, over the real section databases and scripted section
// dialogs: the default section of a new row, profiles picked and names typed, the detail fields
// and their read-only rules, the angle and tension/compression rules, values that keep their
// digits through the grid, renumbering and deletion against the member segments, and the
// selector of the member page.
#include "tables/quer_table.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/section_page.h"
#include "platform/host/host.h"
#include "platform/sections/section_object.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/section_link.h"
#include "tables/sheet_state.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo::tables {
namespace {

// Answers the section library's dialogs: a pick gives the profile `pick` of the database it is
// asked about, the haunch editor gives `haunch`; `cancel` cancels every dialog.
class ScriptedDialogs final : public SectionDialogs {
  public:
    // The profile's plain name. Its path is looked up in whichever database the page hands over,
    // so one script serves the global and the project database.
    std::string pick;
    bool cancel = false;
    // These come back as the record's fv values: the 2 at index 3 is what the haunch test expects
    // in fv[3].
    double haunch[8] = {1, 1, 1, 2, 0, 0, 0, 0};
    // Counts cancelled dialogs too, so a test can tell a cancelled dialog from one that never
    // opened.
    int opened = 0;

    // Works in three steps: the name gives a path, the path gives the entry, and the entry's data
    // gives the section object. The outputs are written after all three have succeeded, so a
    // cancel, an unknown name or unreadable data leaves the caller's name and section as they
    // were.
    bool pick_profile(int db, std::string& name, SectionObject& section) override {
        ++opened;
        std::string path;
        SectionEntry entry;
        if (cancel || TEQ_DB_FindFirstMember(db, pick, path) < 0 ||
            TEQ_DB_GetProject(db, path, entry) < 0)
            return false;
        auto s = SectionObject::deserialise(entry.data);
        if (!s) return false;
        section = *s;
        name = pick;
        return true;
    }
    // Agrees or cancels without touching the section, so agreeing stands for OK with nothing
    // edited.
    bool edit_section(int, std::string_view, int, bool, void*, void*) override {
        ++opened;
        return !cancel;
    }
    bool edit_values(int, std::string_view, bool, double values[8], void*, void*) override {
        ++opened;
        if (cancel) return false;
        std::copy(haunch, haunch + 8, values);
        return true;
    }
};

// Turns a case into the last part of the test's name. It is a template so that every parameter
// struct with a `name` member can use it; GoogleTest needs these names to be unique within a suite
// and made of letters and digits.
struct RowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

// A record with a name but no section values. With the default type code it counts as unresolved,
// and sections_update can fill it; tests that want a row with given old values pass a resolved
// code instead.
QuerRecord section_named(int nr, std::string_view name, int iqt = IQT_UNRESOLVED) {
    QuerRecord q;
    q.nr = nr;
    q.IQT = iqt;
    q.material = 1;
    set_field_text(q.name, sizeof q.name, name);
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.npro = 1;
    return q;
}

// A successful read returns the record's own number. On a miss the failure is recorded and the
// default record comes back, so the checks that follow fail as well.
QuerRecord stored(int nr) {
    QuerRecord q;
    EXPECT_EQ(dbm_get(CHAP_QUER, nr, &q), nr);
    return q;
}

// `segments` and the length of `slots` are independent on purpose: slots beyond the count hold
// numbers that the member does not use. Slots that are not given stay 0, so {3, 5} is read back as
// {3, 5, 0, 0, 0, 0, 0, 0}.
void put_member(int nr, int segments, std::vector<int> slots) {
    StabRecord s;
    s.nr = nr;
    s.node_a = 1;
    s.node_b = 2;
    s.nseg = segments;
    for (std::size_t i = 0; i < slots.size() && i < MAX_SEGMENTS; ++i) s.seg_quer[i] = slots[i];
    dbm_put(CHAP_STAB, nr, &s);
}

// Returns every slot, also those behind the segment count, so that a test can see that these were
// not touched.
std::vector<int> slots_of(int member) {
    StabRecord s;
    EXPECT_EQ(dbm_get(CHAP_STAB, member, &s), member);
    return std::vector<int>(s.seg_quer, s.seg_quer + MAX_SEGMENTS);
}

// Drives the page's model directly: a test stores records, open() loads them into the grid, the
// test acts on the current row, and grid_to_model() writes back what stored() then reads. Until
// that last call the store keeps its old records, so values are checked in the store after it.
// Store, database handles and dialog hook are global and are rebuilt for each test.
class QuerPage : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_testFlags = 0;
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        // Installs the script in place of real dialogs. The hook is a plain pointer to a member of
        // this fixture, which is why TearDown clears it before the member is destroyed.
        set_section_dialogs(&dialogs);
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        m.E = 210000;
        m.G = 81000;
        dbm_put(CHAP_MATE, 1, &m);
    }
    void TearDown() override {
        set_section_dialogs(nullptr);
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    // The page over the store, its first row current.
    QuerTable& open() {
        // Sections and members are both sorted before the page reads them, as renumbering and
        // deletion look at the members too. A second call within a test replaces the page, which
        // then loads from the store afresh. The current cell is set because detail() and the field
        // entries work on the current row.
        dbm_sort(CHAP_QUER, "pack");
        dbm_sort(CHAP_STAB, "pack");
        page = std::make_unique<QuerTable>();
        page->init_grid();
        page->model_to_grid();
        page->grid().set_current_cell(1, 1);
        return *page;
    }
    // Profiles stored as a position holds them, resolved as when it is loaded.
    void add_profile(int nr, std::string_view name) {
        // The store gets the bare name, and sections_update fills in the values. Releasing the
        // objects afterwards lets the tests expect a count of 0 after each operation of the page.
        QuerRecord q = section_named(nr, name);
        dbm_put(CHAP_QUER, nr, &q);
        sections_update();
        section_objects_release();
    }
    // Compares the numbers as the grid shows them, as texts. Data rows start at 1 because row 0
    // holds the headings, so the 0 returned on a miss is not a data row.
    int row_of(int nr) {
        for (int r = 1; r <= page->grid().data_row_count(); ++r)
            if (page->grid().value(r, QUER_NR) == std::to_string(nr)) return r;
        ADD_FAILURE() << "no row for section " << nr;
        return 0;
    }
    void go(int row, int col = QUER_NR) { page->grid().set_current_cell(row, col); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    ScriptedDialogs dialogs;
    std::unique_ptr<QuerTable> page;
};

// ---- a new row --------------------------------------------------------------------------------

// The first row of an empty page is a solid rectangle b = 12, h = 18 cm given by its values:
// A = bh, I1 = bh³/12, I2 = hb³/12, and Ix the Saint-Venant torsion constant of the rectangle,
// h b³ (1/3 - 64/π⁵ (b/h) Σ tanh(nπh/2b)/n⁵, n odd).
TEST_F(QuerPage, ANewFirstRowIsTheDefaultRectangleGivenByItsValues) {
    QuerTable& t = open();
    ASSERT_EQ(t.grid().data_row_count(), 0);
    go(1, QUER_NR);
    // Row 1 does not exist yet; the entry itself appends it, and the count goes from 0 to 1.
    ASSERT_TRUE(t.grid().user_set_text(1, QUER_NR, "1"));
    ASSERT_EQ(t.grid().data_row_count(), 1);
    t.grid().update();

    const QuerDetail d = t.detail();
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.number, "1");
    EXPECT_EQ(d.name, "");
    EXPECT_EQ(d.course, "konstant");
    // In the order h.y, h.z, A.x, A.1, A.2, I.x, I.1, I.2, phi, dphi. Whole numbers still show one
    // decimal.
    const char* shown[] = {"12.0",   "18.0",   "216.0",  "0.0", "0.0",
                           "6082.7", "5832.0", "2592.0", "0.0", "0.0"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.values[static_cast<size_t>(i)], shown[i]) << i;
    EXPECT_TRUE(d.compression);
    EXPECT_TRUE(d.tension);
    EXPECT_FALSE(d.haunch) << "a static section has no haunch";

    ASSERT_TRUE(t.grid_to_model());
    const QuerRecord q = stored(1);
    const double b = 12, h = 18;
    EXPECT_EQ(q.IQT, IQT_STATIC);
    EXPECT_EQ(q.material, 1);
    EXPECT_EQ(q.npro, 0);
    EXPECT_EQ(q.hy, b);
    EXPECT_EQ(q.hz, h);
    // Exact comparison holds here because the products are whole numbers: 12·18³ = 69984, and
    // divided by 12 that is 5832.
    EXPECT_EQ(q.Ax, b * h);
    EXPECT_EQ(q.I1, b * h * h * h / 12);
    EXPECT_EQ(q.I2, h * b * b * b / 12);
    double sum = 0;
    // The terms fall with n⁵, so the second one adds just 1/243, about 0.004, and a hundred odd
    // terms are far more than enough.
    for (int n = 1; n < 200; n += 2)
        sum += std::tanh(n * std::numbers::pi * h / (2 * b)) / std::pow(n, 5);
    const double it =
        h * b * b * b * (1.0 / 3 - 64 / std::pow(std::numbers::pi, 5) * (b / h) * sum);
    EXPECT_EQ(q.Ix, 6082.7);
    // The series gives about 6089 for b/h = 2/3, and the stored 6082.7 is about 0.1 % below it,
    // inside the tolerance of 0.2 %.
    EXPECT_NEAR(q.Ix / it, 1.0, 0.002);
    EXPECT_EQ(q.btyp, 0x400);
    EXPECT_EQ(q.thet, 45.0f);
    EXPECT_EQ(q.minm, 0.1);
    EXPECT_EQ(q.maxm, 5.0);
    EXPECT_EQ(q.brny, 3.0);
    EXPECT_EQ(q.brnz, 3.0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(q.fv[i], 0.0);
}

// A row appended below a profile is that profile again, its haunch dropped and read anew.
TEST_F(QuerPage, ARowAppendedBelowAProfileCopiesItWithoutItsHaunch) {
    add_profile(1, "HEB 200");
    // Read back after resolving, so the record already has its section values; the haunch factor
    // is added to it and it is stored again.
    QuerRecord q = stored(1);
    q.fv[3] = 2;  // haunched in z at the end
    dbm_put(CHAP_QUER, 1, &q);
    QuerTable& t = open();
    // Row 2 is the empty row below the only section. The entry goes into the material column, so
    // the new row's number 2 is given by the page and not typed.
    go(2, QUER_MATERIAL);
    ASSERT_TRUE(t.grid().user_set_text(2, QUER_MATERIAL, "1"));
    ASSERT_EQ(t.grid().data_row_count(), 2);
    ASSERT_TRUE(t.grid_to_model());
    const QuerRecord copy = stored(2);
    EXPECT_EQ(std::string(field_text(copy.name, sizeof copy.name)), "HEB 200");
    EXPECT_EQ(copy.IQT, q.IQT);
    EXPECT_EQ(copy.npro, 1);
    for (double v : copy.fv) EXPECT_EQ(v, 0.0);
    EXPECT_NEAR(copy.Ax, 78.1, 78.1 * 0.02);  // published HEB 200
    EXPECT_EQ(section_objects_held(), 0) << "no section object outlives an operation";
}

// ---- profiles from the databases --------------------------------------------------------------

// IPE 200 picked from the global database: A and I1 as rumo's cross-section page shows them for
// the same section, and near the published 28.5 cm² and 1943 cm⁴. Another row of the same name
// gets the new definition; a row of another profile keeps its values.
TEST_F(QuerPage, APickFromTheGlobalDatabaseRenewsEveryRowOfItsName) {
    // The area 999 is a marker that no real section here has: where it is still there at the end,
    // the row was not renewed. The three rows are the current one, one with the name to be picked,
    // and one with another name.
    QuerRecord stale = section_named(1, "", IQT_STATIC);
    stale.Ax = 999;
    dbm_put(CHAP_QUER, 1, &stale);
    QuerRecord same = section_named(2, "IPE 200", IQT_THIN_WALLED);
    same.Ax = 999;
    dbm_put(CHAP_QUER, 2, &same);
    QuerRecord other = section_named(3, "HEB 200", IQT_THIN_WALLED);
    other.Ax = 999;
    dbm_put(CHAP_QUER, 3, &other);
    QuerTable& t = open();
    go(row_of(1), QUER_NAME);
    dialogs.pick = "IPE 200";
    // Acts on the current row and takes the profile that the scripted dialog picks.
    ASSERT_TRUE(t.section_database(QUER_FROM_GLOBAL));
    EXPECT_EQ(section_objects_held(), 0);
    const QuerDetail d = t.detail();
    EXPECT_EQ(d.name, "IPE 200");
    EXPECT_TRUE(d.haunch);
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_NEAR(stored(1).Ax / 28.5, 1.0, 0.02);
    EXPECT_NEAR(stored(1).I1 / 1943, 1.0, 0.02);
    EXPECT_DOUBLE_EQ(stored(2).Ax, stored(1).Ax) << "renewed: the same name";
    EXPECT_EQ(stored(3).Ax, 999) << "another profile is left alone";

    // rumo shows the position after loading it, every section resolved.
    sections_update();
    // The comparison needs resolved sections, so the store is updated before the second page reads
    // it. That page formats the values on its own, which makes equal texts a check of both number
    // and format.
    FakeEditServices services;
    SectionPage rumo_page(services);
    rumo_page.refill();
    rumo_page.select(1);
    const SectionPageState st = rumo_page.state();
    EXPECT_EQ(d.values[2], st.value[FIELD_AX].text);
    EXPECT_EQ(d.values[6], st.value[FIELD_I1].text);
}

TEST_F(QuerPage, ACancelledDialogChangesNothing) {
    add_profile(1, "IPE 200");
    QuerTable& t = open();
    dialogs.cancel = true;
    std::vector<std::string> before;
    for (int c = 1; c <= QUER_COLUMNS; ++c) before.push_back(t.grid().value(1, c));
    // The scripted dialogs cancel, so each of the four ways to a section must report false and
    // leave the whole row and the object count alone.
    for (int mode : {QUER_FROM_GLOBAL, QUER_FROM_PROJECT, QUER_PARAMETRISED, QUER_HAUNCH}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(t.section_database(mode));
        for (int c = 1; c <= QUER_COLUMNS; ++c) EXPECT_EQ(t.grid().value(1, c), before[c - 1]) << c;
        EXPECT_EQ(section_objects_held(), 0);
    }
    // One dialog for each mode: the false results above came from a cancel, not from a mode that
    // opened nothing.
    EXPECT_EQ(dialogs.opened, 4);
}

// A haunch is the current row's own: the other row of the same profile stays constant.
TEST_F(QuerPage, AHaunchRenewsOnlyTheCurrentRow) {
    // Two rows of one name, the very case in which a pick from a database would renew both.
    add_profile(1, "IPE 200");
    add_profile(2, "IPE 200");
    QuerTable& t = open();
    go(row_of(1));
    ASSERT_TRUE(t.section_database(QUER_HAUNCH));
    EXPECT_EQ(t.detail().course, "gevoutet (x/l=0.5)");
    ASSERT_TRUE(t.grid_to_model());
    // A haunched section has 11 profiles along the member where a constant one has 1; the second
    // row still having 1 shows that it was not touched.
    EXPECT_EQ(stored(1).npro, 11);
    EXPECT_EQ(stored(1).fv[3], 2.0);
    EXPECT_EQ(stored(2).npro, 1);
    EXPECT_EQ(section_objects_held(), 0);
}

TEST_F(QuerPage, StaticValuesOnlyWhenTheUserAgrees) {
    add_profile(1, "IPE 200");
    QuerTable& t = open();
    // The first question is answered with No, so the profile must still be there; the second call
    // asks again and gets Yes.
    boxes.answer(0);  // No
    t.static_values();
    EXPECT_EQ(t.detail().name, "IPE 200");
    boxes.answer(1);  // Yes
    t.static_values();
    const QuerDetail d = t.detail();
    EXPECT_EQ(d.name, "");
    EXPECT_FALSE(d.haunch);
    EXPECT_FALSE(d.read_only[0]) << "h.y is the section's own now";
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(stored(1).IQT, IQT_STATIC);
    // Name and haunch are dropped, but the numbers of the profile remain as the starting point for
    // the user's own values.
    EXPECT_NEAR(stored(1).Ax / 28.5, 1.0, 0.02) << "the values stay";
}

// ---- names typed into the name cell -------------------------------------------------------------

struct TypedName {
    std::string name;
    const char* typed;
    // Type codes are grouped by hundreds, so integer division leaves the class and the exact code
    // within it does not matter here.
    int iqt_class;  // IQT / 100, 0: refused
    double area;    // cm²
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const TypedName& row, std::ostream* os) {
    *os << row.name;
}

class TypedNames : public QuerPage, public ::testing::WithParamInterface<TypedName> {};

// MSHr 200x100x8: a hollow rectangle 200 x 100 x 8 mm with corner radii 16 and 8 mm, A = bh -
// (4 - π) ro² - ((b - 2t)(h - 2t) - (4 - π) ri²). IPE 200: published 28.5 cm².
TEST_P(TypedNames, ResolveLikeTheNamesOfAStoredPosition) {
    const TypedName& c = GetParam();
    // The row begins as the static rectangle with area 216, which lets a refused name be
    // recognised: the old area must still be there.
    QuerRecord first = default_section();
    first.nr = 1;
    dbm_put(CHAP_QUER, 1, &first);
    QuerTable& t = open();
    go(1, QUER_NAME);
    ASSERT_TRUE(t.grid().user_set_text(1, QUER_NAME, c.typed));
    ASSERT_TRUE(t.grid_to_model());
    const QuerRecord q = stored(1);
    // A refused name brings up one message box that quotes it, and the row keeps both its empty
    // name and its static type.
    if (c.iqt_class == 0) {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find(c.typed), std::string::npos);
        EXPECT_EQ(std::string(field_text(q.name, sizeof q.name)), "");
        EXPECT_EQ(q.IQT, IQT_STATIC);
        EXPECT_EQ(q.Ax, 216) << "the row keeps its section";
        return;
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(std::string(field_text(q.name, sizeof q.name)), c.typed);
    EXPECT_EQ(q.IQT / 100, c.iqt_class);
    EXPECT_NEAR(q.Ax / c.area, 1.0, 0.02);
    EXPECT_EQ(section_objects_held(), 0);
    SectionEntry entry;
    // The path is a backslash followed by the name, so the entry lies at the top of the project
    // database. Resolving a typed name has copied the section there.
    EXPECT_EQ(TEQ_DB_GetProject(g_section_db.project, std::string("\\") + c.typed, entry), 0)
        << "the section is the position's now";
}

const double kPi = std::numbers::pi;
// In cm the hollow rectangle is 20 x 10 outside and 18.4 x 8.4 inside, the wall of 0.8 taken off
// twice. The outer area is 200 - 0.858·2.56 = 197.80, the inner 154.56 - 0.858·0.64 = 154.01,
// which leaves about 43.79 cm².
INSTANTIATE_TEST_SUITE_P(Names, TypedNames,
                         ::testing::Values(TypedName{"HollowRectangle", "MSHr 200x100x8", 1,
                                                     20 * 10 - (4 - kPi) * 1.6 * 1.6 -
                                                         (18.4 * 8.4 - (4 - kPi) * 0.8 * 0.8)},
                                           TypedName{"StandardProfile", "IPE 200", 1, 28.5},
                                           TypedName{"Unknown", "Gitterrost 7", 0, 0}),
                         RowName{});

// ---- values keep their digits -------------------------------------------------------------------

// A static section's small values pass through the page unchanged, whether the user only looked
// at them or typed them into the fields.
TEST_F(QuerPage, SmallStaticValuesKeepEveryDigit) {
    // These values would suffer in a grid that kept one decimal: 0.04 would become 0.0 and 0.083
    // would become 0.1. They must survive the way to text and back exactly, hence the comparisons
    // without a tolerance.
    QuerRecord q = default_section();
    q.nr = 1;
    q.Ix = 0.04;
    q.I1 = 0.083;
    q.I2 = 12.34;
    dbm_put(CHAP_QUER, 1, &q);
    QuerTable& t = open();
    QuerDetail d = t.detail();
    EXPECT_EQ(d.values[5], "0.04");
    EXPECT_EQ(d.values[6], "0.083");
    EXPECT_EQ(d.values[7], "12.34");
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(stored(1).Ix, 0.04);
    EXPECT_EQ(stored(1).I1, 0.083);
    EXPECT_EQ(stored(1).I2, 12.34);

    // Loads the stored values again and makes the row current, as enter_value writes to the
    // current row.
    t.model_to_grid();
    go(1);
    t.enter_value(1353, "0.0625");  // I.1
    t.enter_value(1346, "12.345");  // h.y
    EXPECT_EQ(t.detail().values[6], "0.0625");
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(stored(1).I1, 0.0625);
    EXPECT_EQ(stored(1).hy, 12.345);
    // I.x was not typed this time; editing two neighbours must not round it.
    EXPECT_EQ(stored(1).Ix, 0.04);
}

// ---- detail rules -------------------------------------------------------------------------------

struct ReadOnlyRow {
    std::string name;
    int iqt;
    // Each flag belongs to the field at the same index in QUER_FIELDS.
    std::array<bool, 10> read_only;  // h.y h.z A.x A.1 A.2 I.x I.1 I.2 phi dphi
    bool haunch;
};

void PrintTo(const ReadOnlyRow& row, std::ostream* os) {
    *os << row.name;
}

class ReadOnlyRules : public QuerPage, public ::testing::WithParamInterface<ReadOnlyRow> {};

TEST_P(ReadOnlyRules, FollowTheTypeCode) {
    QuerRecord q = default_section();
    q.nr = 1;
    // Just the type code differs between the cases; the values stay those of the default
    // rectangle, so the rules are shown to depend on the code alone.
    q.IQT = GetParam().iqt;
    dbm_put(CHAP_QUER, 1, &q);
    QuerTable& t = open();
    const QuerDetail d = t.detail();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.read_only[static_cast<size_t>(i)], GetParam().read_only[static_cast<size_t>(i)])
            << QUER_FIELDS[static_cast<size_t>(i)];
    EXPECT_EQ(d.haunch, GetParam().haunch);
    // A read-only field takes nothing.
    const std::string before = t.grid().value(1, QUER_HY);
    // The check works in both directions: with h.y read-only the cell must stay the same, and with
    // h.y writable the 99 must really have changed it.
    t.enter_value(1346, "99");
    EXPECT_EQ(t.grid().value(1, QUER_HY) == before, GetParam().read_only[0]);
}

// Static values leave everything open but the two angles. A profile locks its dimensions, its area
// and I.1 and I.2, and frees dphi, since it can be turned. Solid and thin-walled differ in I.x,
// which stays the user's for a solid section. The shear areas are open in all three.
INSTANTIATE_TEST_SUITE_P(
    Types, ReadOnlyRules,
    ::testing::Values(ReadOnlyRow{"Static", IQT_STATIC, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, false},
                      ReadOnlyRow{"Solid", IQT_SOLID, {1, 1, 1, 0, 0, 0, 1, 1, 1, 0}, true},
                      ReadOnlyRow{
                          "ThinWalled", IQT_THIN_WALLED, {1, 1, 1, 0, 0, 1, 1, 1, 1, 0}, true}),
    RowName{});

struct BoxRow {
    std::string name;
    bool compression, tension;
    int dbz;
};

void PrintTo(const BoxRow& row, std::ostream* os) {
    *os << row.name;
}

class TensionCompression : public QuerPage, public ::testing::WithParamInterface<BoxRow> {};

TEST_P(TensionCompression, BoxesGiveTheCode) {
    QuerRecord q = default_section();
    q.nr = 1;
    dbm_put(CHAP_QUER, 1, &q);
    QuerTable& t = open();
    t.compression_tension(GetParam().compression, GetParam().tension);
    const QuerDetail d = t.detail();
    // The code's sign carries both boxes: compression is checked for codes up to 0 and tension for
    // codes from 0, so 0 checks both.
    EXPECT_EQ(d.compression, GetParam().dbz <= 0);
    EXPECT_EQ(d.tension, GetParam().dbz >= 0);
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(stored(1).DBZ, GetParam().dbz);
}

// With neither box checked the section would carry nothing, so that case ends in the same code 0
// as both.
INSTANTIATE_TEST_SUITE_P(Boxes, TensionCompression,
                         ::testing::Values(BoxRow{"Both", true, true, 0},
                                           BoxRow{"CompressionOnly", true, false, -1},
                                           BoxRow{"TensionOnly", false, true, 1},
                                           BoxRow{"NeitherChecksBoth", false, false, 0}),
                         RowName{});

struct TurnRow {
    std::string name;
    // Text, because the page receives the angle as typed into the field.
    const char* degrees;
    bool turned;
};

void PrintTo(const TurnRow& row, std::ostream* os) {
    *os << row.name;
}

class Rotation : public QuerPage, public ::testing::WithParamInterface<TurnRow> {};

// IPE 200 is 10 cm wide and 20 cm high: a quarter turn swaps them.
TEST_P(Rotation, ATenthOfADegreeOrMoreTurnsTheProfile) {
    add_profile(1, "IPE 200");
    QuerTable& t = open();
    t.check_rotation_change(GetParam().degrees);
    EXPECT_EQ(section_objects_held(), 0);
    ASSERT_TRUE(t.grid_to_model());
    const QuerRecord q = stored(1);
    if (!GetParam().turned) {
        EXPECT_EQ(q.dphi, 0.0);
        return;
    }
    // The angle is stored in radians, 90 becoming about 1.5708. The short π is deliberate in
    // effect: at 90 degrees the full one differs by about 4.5e-11, which is more than the
    // tolerance of 1e-12.
    EXPECT_NEAR(q.dphi, c_atof(GetParam().degrees) * 3.1415926535 / 180, 1e-12);
    if (std::string(GetParam().degrees) == "90") {
        EXPECT_NEAR(q.hy, 20.0, 1e-6);
        EXPECT_NEAR(q.hz, 10.0, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, Rotation,
                         ::testing::Values(TurnRow{"BelowATenth", "0.05", false},
                                           TurnRow{"ATenth", "0.1", true},
                                           TurnRow{"QuarterTurn", "90", true}),
                         RowName{});

// ---- columns ------------------------------------------------------------------------------------

TEST_F(QuerPage, TheTestFlagShowsTheWholeRecord) {
    // The page is opened again for each flag value, after the flag is set, so that its columns are
    // built under it. All 32 columns exist in both cases; without the flag those after the fourth
    // are hidden.
    for (int flags : {0, TEST_SHOW_INTERNAL}) {
        SCOPED_TRACE(flags);
        g_testFlags = flags;
        QuerTable& t = open();
        ASSERT_EQ(t.grid().col_count(), 32);
        for (int c = 1; c <= 32; ++c)
            EXPECT_EQ(t.grid().is_col_hidden(c), flags == 0 && c > 4) << c;
        EXPECT_EQ(t.grid().col_width(QUER_NAME), 140);
        EXPECT_EQ(t.grid().col_width(QUER_HY), 60);
        EXPECT_EQ(t.grid().col_width(QUER_THET), 40);
        // Row 0 holds the headings, and the eight factors lie side by side from QUER_FV0 on, so
        // offset 7 is the last.
        EXPECT_EQ(t.grid().value(0, QUER_FV0 + 7), "fv[7]");
    }
}

// Material 0 and a material that is not stored are marked red; nothing is refused.
TEST_F(QuerPage, AMissingMaterialIsMarkedRed) {
    // SetUp stores material 1 alone, so 1 is found, 0 is no material and 7 is missing. The
    // sections are numbered 1 to 3 and sorted, which makes row r section r.
    const int materials[] = {1, 0, 7};
    for (int i = 0; i < 3; ++i) {
        QuerRecord q = default_section();
        q.nr = i + 1;
        q.material = materials[i];
        dbm_put(CHAP_QUER, i + 1, &q);
    }
    QuerTable& t = open();
    const std::uint32_t expected[] = {GRID_WHITE, REF_MISSING, REF_MISSING};
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(t.grid().style(r, QUER_MATERIAL).interior.value_or(0), expected[r - 1]) << r;
}

// ---- renumbering and deletion -------------------------------------------------------------------

// Member 1 has two segments of section 5 and slots behind its count that also hold 5; member 2
// one segment of section 3 and a 5 behind its count.
struct RenumberRow {
    std::string name;
    std::vector<const char*> numbers;  // typed into section 5's row one after the other
    std::vector<int> member1, member2;
};

void PrintTo(const RenumberRow& row, std::ostream* os) {
    *os << row.name;
}

class Renumbering : public QuerPage, public ::testing::WithParamInterface<RenumberRow> {};

TEST_P(Renumbering, RewritesTheSegmentsInUseOnceWhenTheGridIsWritten) {
    for (int nr : {3, 5}) {
        QuerRecord q = default_section();
        q.nr = nr;
        dbm_put(CHAP_QUER, nr, &q);
    }
    put_member(1, 2, {5, 5, 5, 5, 5, 5, 5, 5});
    put_member(2, 1, {3, 5});
    QuerTable& t = open();
    // Looked up once, before the typing: as soon as the cell holds 9, a search for section 5 would
    // find no row.
    const int row = row_of(5);
    for (const char* n : GetParam().numbers) {
        go(row, QUER_NR);
        ASSERT_TRUE(t.grid().user_set_text(row, QUER_NR, n));
        go(row, QUER_NAME);  // leaving the cell checks it
    }
    EXPECT_EQ(slots_of(1), std::vector<int>(8, 5)) << "nothing moves before the grid is written";
    // Writing the grid is the one step that carries the new number into the members.
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(slots_of(1), GetParam().member1);
    EXPECT_EQ(slots_of(2), GetParam().member2);
}

// Going from 5 to 9 changes the first two slots of member 1, which has two segments, and leaves
// the six behind them. Member 2 uses one slot, holding 3, so its 5 behind the count stays. Typing
// 9 and then 5 again ends where it began, and no slot moves.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Renumbering,
    ::testing::Values(
        RenumberRow{"FiveToNine", {"9"}, {9, 9, 5, 5, 5, 5, 5, 5}, {3, 5, 0, 0, 0, 0, 0, 0}},
        RenumberRow{
            "FiveToNineAndBack", {"9", "5"}, {5, 5, 5, 5, 5, 5, 5, 5}, {3, 5, 0, 0, 0, 0, 0, 0}}),
    RowName{});

TEST_F(QuerPage, ASectionThatAMemberUsesIsNotDeleted) {
    for (int nr : {3, 5, 8}) {
        QuerRecord q = default_section();
        q.nr = nr;
        dbm_put(CHAP_QUER, nr, &q);
    }
    put_member(1, 1, {5, 8});  // 8 only behind the segment count
    QuerTable& t = open();
    // The selection covers section 3, which no member uses, and section 5, which is in use. The
    // refusal applies to the whole selection, so section 3 stays too and the count remains 3.
    t.grid().select_rows(row_of(3), row_of(5));
    EXPECT_FALSE(t.grid().delete_records());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Querschnitt 5 wird von Stäben verwendet und nicht gelöscht");
    EXPECT_EQ(t.grid().data_row_count(), 3);
    go(row_of(5));
    // Cutting removes rows as well, so it obeys the same rule and gives no clipboard content.
    EXPECT_FALSE(t.grid().cut().has_value());
    EXPECT_EQ(t.grid().data_row_count(), 3);

    t.grid().select_rows(row_of(3), row_of(3));
    // The last argument adds the row to the selection instead of replacing it, so sections 3 and 8
    // go together. Section 8 may go, because the member holds it just in a slot it does not use.
    t.grid().select_rows(row_of(8), row_of(8), true);
    EXPECT_TRUE(t.grid().delete_records());
    ASSERT_TRUE(t.grid_to_model());
    EXPECT_EQ(dbm_nrec(CHAP_QUER), 1);
    EXPECT_EQ(stored(5).nr, 5);
}

// ---- selector -----------------------------------------------------------------------------------

TEST_F(QuerPage, TheSelectorShowsNameTypeCourseAndValues) {
    // Stored as 2 and then 1, so the sort is what brings the selector's numbers into the order 1,
    // 2.
    add_profile(2, "IPE 200");
    QuerRecord q = default_section();
    q.nr = 1;
    dbm_put(CHAP_QUER, 1, &q);
    dbm_sort(CHAP_QUER, "pack");
    const SelectorForm s = QuerTable::selector(2);
    EXPECT_EQ(s.numbers, (std::vector<int>{1, 2})) << "no entry 0";
    EXPECT_EQ(selector_shown_text(s, 0, 2), "IPE 200");
    std::string type;
    // The expected type text comes from the section library itself, so the test does not depend on
    // its wording.
    TEQEXT_GetTypeName(stored(2).IQT, type);
    EXPECT_EQ(selector_shown_text(s, 1, 2), type);
    EXPECT_EQ(selector_shown_text(s, 2, 2), "konstant");
    // The arguments are the value's index and the section's number. Lengths show two decimals,
    // areas and moments of inertia one, each followed by two spaces and the unit.
    EXPECT_EQ(selector_shown_text(s, 3, 1), "12.00  cm");
    EXPECT_EQ(selector_shown_text(s, 5, 1), "216.0  cm2");
    EXPECT_EQ(selector_shown_text(s, 8, 1), "6082.7  cm4");
}

}  // namespace
}  // namespace rumo::tables
