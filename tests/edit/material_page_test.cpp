// The material page's presenter without a window, over the shipped material database: the kind
// change, timber service classes, name limits in Windows-1252 bytes, the kind list per design
// code, what stays editable while results exist, the first material of an empty model, the
// assignment to sections by pick, and the editor's arguments and failure.
#include "edit/material_page.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Bases of the design codes. A material's key and its stored kind are the base plus the kind, so
// Eurocode steel is EC + MAT_STEEL. The same base goes into services.sys.norm for the system. A
// kind without a base belongs to a material entered by hand.
constexpr int EC = 100;
constexpr int EC_DE = 1100;

// Gives each test an empty space frame under Eurocode, the shipped database and a config folder of
// its own. The config folder is set before RTFX_InitHost() and the resource folder after it.
// reset_current() is called without a page object, so what it resets is not tied to one page; it
// runs on both sides of a test so that no choice carries over.
class MaterialPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        model_init(SYS_SPACE_FRAME);
        services.sys.norm = EC;
        MaterialPage::reset_current();
    }
    void TearDown() override {
        MaterialPage::reset_current();
        matdb_open(0);
        host_set_config_dir(dir / "gone");
    }

    // Material `nr` as the database entry `name` of `key`.
    static MateRecord from_database(int nr, int key, const char* name) {
        // matdb_open(1) and matdb_open(0) bracket the lookup. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value; a missing entry therefore fails the test but
        // still stores a record.
        matdb_open(1);
        MateRecord m;
        EXPECT_EQ(matdb_get(key, name, nullptr, m), 1) << name;
        matdb_open(0);
        // The number is set after the lookup has filled the record, and it must equal the number
        // given to dbm_put.
        m.nr = nr;
        dbm_put(CHAP_MATE, nr, &m);
        return m;
    }
    // A material typed in by hand: its kind carries no design code base, and each of its values is
    // 0.5, which differs from what the tests type later, so an accepted entry can be told from a
    // refused one.
    static MateRecord entered(int nr, int kind) {
        MateRecord m;
        m.nr = nr;
        m.kind = kind;
        std::strcpy(m.name, "Eigen");
        m.E = 10000;
        for (int row = 0; row < MATERIAL_VALUE_COUNT; ++row) material_value(m, row) = 0.5;
        dbm_put(CHAP_MATE, nr, &m);
        return m;
    }
    // Reads the record back from the store, so that a test sees what the page wrote and not what
    // it holds itself. The result of dbm_get is not checked, so ask only for numbers that have
    // been stored.
    static MateRecord stored(int nr) {
        MateRecord m;
        dbm_get(CHAP_MATE, nr, &m);
        return m;
    }

    // Fixture members outlive the pages, which are locals of the test bodies and are built on a
    // reference to services.
    test::TempDir dir;
    FakeEditServices services;
};

// Entry 0 of the kind list means no checks. The stored kind becomes plain 0, not the base plus 0,
// which would be 100. Name, stiffness, weight and partial factor must survive; gamma_m is compared
// with the record from before the change, the others with the numbers of S235.
TEST_F(MaterialPageTest, NoChecksKeepsBasicValuesAndClearsTheSevenValues) {
    const MateRecord before = from_database(1, EC + MAT_STEEL, "S235");
    MaterialPage page(services);
    page.refill();
    page.choose_kind(0);
    const MateRecord m = stored(1);
    EXPECT_EQ(m.kind, 0);
    EXPECT_STREQ(m.name, "S235");
    EXPECT_DOUBLE_EQ(m.E, 210000);
    EXPECT_DOUBLE_EQ(m.G, 81000);
    EXPECT_DOUBLE_EQ(m.alpha_t, 1.2e-5);
    EXPECT_DOUBLE_EQ(m.gamma, 78.5);
    EXPECT_DOUBLE_EQ(m.gamma_m, before.gamma_m);
    // The cleared values must also be locked, since a material without checks has no use for them.
    for (int row = 0; row < MATERIAL_VALUE_COUNT; ++row) {
        EXPECT_EQ(material_value(m, row), 0) << "row " << row;
        EXPECT_FALSE(page.state().values[row].field.enabled) << "row " << row;
    }
}

// Classes count from 1 here, as in the record. The last member is the number of classes the list
// still offers for the product.
struct ServiceClassRow {
    const char* name;
    int product;
    int stored_class;
    int shown_class;
    size_t entries;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const ServiceClassRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialServiceClass : public MaterialPageTest,
                             public ::testing::WithParamInterface<ServiceClassRow> {};

// A stored class above what the product allows is lowered to the highest allowed one. For
// Osb3Class3 the record says 3, the page holds 2, the list has 2 entries and index 1 is selected.
TEST_P(MaterialServiceClass, ProductLimitsTheClass) {
    const ServiceClassRow& r = GetParam();
    MateRecord m = entered(1, MAT_TIMBER);
    m.timber_kind = r.product;
    m.service_class = r.stored_class;
    // entered() has already stored the record without product and class, so it is stored again
    // under the same number before the page reads it.
    dbm_put(CHAP_MATE, 1, &m);
    MaterialPage page(services);
    page.refill();
    const MaterialPageState s = page.state();
    ASSERT_TRUE(s.timber);
    // The list index counts from 0 and the class from 1, hence the subtraction.
    EXPECT_EQ(s.service_class.selected, r.shown_class - 1);
    EXPECT_EQ(s.service_class.items.size(), r.entries);
    EXPECT_EQ(s.service_class.items.front().text, "NKL1: Feuchte  5-15%");
    EXPECT_EQ(page.current().service_class, r.shown_class);
}

// Product 2 allows class 1 only, products 3 and 4 allow up to class 2, and product 1 keeps all
// three. Osb4Class2 sits exactly on its limit and must stay unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, MaterialServiceClass,
                         ::testing::Values(ServiceClassRow{"Osb2Class3", 2, 3, 1, 1},
                                           ServiceClassRow{"Osb3Class3", 3, 3, 2, 2},
                                           ServiceClassRow{"Osb4Class2", 4, 2, 2, 2},
                                           ServiceClassRow{"GluedClass3", 1, 3, 3, 3}),
                         EditRowName());

// Both texts are UTF-8, while the record holds Windows-1252, so the expected text is converted
// before it is compared.
struct NameRow {
    const char* name;
    int kind;
    const char* typed;  // UTF-8
    const char* kept;   // UTF-8
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialName : public MaterialPageTest, public ::testing::WithParamInterface<NameRow> {};

// The cut counts bytes of the record, not bytes of the typed text. The 17 umlauts take 34 bytes in
// UTF-8 but one each in Windows-1252, so 15 of them are kept, just as 15 of the 20 plain letters
// are.
TEST_P(MaterialName, CutAtTheFieldsBytes) {
    const NameRow& r = GetParam();
    MateRecord m = entered(1, r.kind);
    // In a concrete record the name field holds two names: the concrete from the start and the
    // reinforcing steel from MATE_CONCRETE_NAME on. Planting a steel there shows whether a long
    // concrete name runs over it.
    std::strcpy(m.name + MATE_CONCRETE_NAME, "B500A");
    dbm_put(CHAP_MATE, 1, &m);
    MaterialPage page(services);
    page.refill();
    page.enter_name(r.typed);
    const MateRecord s = stored(1);
    // Concrete may use only the part before the reinforcing steel; other kinds have the whole
    // field, so the steel row keeps 31 of its 40 digits.
    const size_t size = r.kind == MAT_CONCRETE ? MATE_CONCRETE_NAME : sizeof s.name;
    EXPECT_EQ(field_text(s.name, size), utf8_to_cp1252(r.kept));
    if (r.kind == MAT_CONCRETE) {
        EXPECT_STREQ(s.name + MATE_CONCRETE_NAME, "B500A") << "the reinforcing steel follows";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MaterialName,
                         ::testing::Values(NameRow{"Concrete20Chars", MAT_CONCRETE,
                                                   "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
                                           NameRow{"ConcreteUmlautsOneByteEach", MAT_CONCRETE,
                                                   "ÄÖÜäöüßÄÖÜäöüßÄÖÜ", "ÄÖÜäöüßÄÖÜäöüßÄ"},
                                           NameRow{"Steel40Chars", MAT_STEEL,
                                                   "0123456789012345678901234567890123456789",
                                                   "0123456789012345678901234567890"}),
                         EditRowName());

// The four texts belong to kinds 1 to 4, in the order steel, timber, concrete, aluminium.
struct KindListRow {
    const char* name;
    int base;
    const char* entries[4];
};

void PrintTo(const KindListRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialKindList : public MaterialPageTest,
                         public ::testing::WithParamInterface<KindListRow> {};

// The list follows the system's design code and needs no material, since the model is empty here.
// The code has to be set before refill() builds the list.
TEST_P(MaterialKindList, NamesTheDesignCodeOfTheSystem) {
    const KindListRow& r = GetParam();
    services.sys.norm = r.base;
    MaterialPage page(services);
    page.refill();
    const ComboState kinds = page.state().kinds;
    ASSERT_EQ(kinds.items.size(), 5u);
    EXPECT_EQ(kinds.items[0].text, "ohne Nachweise oder Bemessung");
    // Entry k of the list is kind k, while the row's array starts with kind 1, so entry 1 is
    // compared with entries[0].
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(kinds.items[k].text, r.entries[k - 1]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MaterialKindList,
    ::testing::Values(
        KindListRow{"EurocodeGermanAnnex",
                    EC_DE,
                    {"Stahl (DIN EN 1993/NA) Nachweise", "Holz (DIN EN 1995/NA) Nachweise",
                     "Beton (DIN EN 1992/NA) Bemessung", "Aluminium (DIN EN 1999/NA) Nachweise"}},
        KindListRow{"Din",
                    200,
                    {"Stahl (DIN 18800) Nachweise", "Holz (DIN 1052 Neu) Nachweise",
                     "Beton (DIN 1045-1) Bemessung", "Aluminium (EN 1999) Nachweise"}}),
    EditRowName());

// The field index picks one of the material values; what stands at an index depends on the kind.
struct ResultsRow {
    const char* name;
    int kind;
    int field;  // 0..6 the seven values, -1 E
    bool editable;
};

void PrintTo(const ResultsRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialWithResults : public MaterialPageTest,
                            public ::testing::WithParamInterface<ResultsRow> {};

TEST_P(MaterialWithResults, OnlyThresholdsStayEditable) {
    const ResultsRow& r = GetParam();
    const MateRecord before = entered(1, r.kind);
    services.results = true;
    MaterialPage page(services);
    page.refill();
    // E lies outside the indexed values and has its own entry method, which is why -1 stands for
    // it.
    const Entry e =
        r.field < 0 ? page.enter_basic(BASIC_E, "1.10") : page.enter_value(r.field, "1.10");
    EXPECT_EQ(e.accepted, r.editable);
    const MateRecord m = stored(1);
    const double now = r.field < 0 ? m.E : material_value(m, r.field);
    const double was = r.field < 0 ? before.E : material_value(before, r.field);
    EXPECT_DOUBLE_EQ(now, r.editable ? 1.10 : was);
    // An accepted threshold makes the result colours out of date, so the view must hear of it; a
    // refused entry must not disturb the view.
    EXPECT_EQ(services.view_sink.saw("invalidate result scale"), r.editable);
}

// Index 4 appears twice on purpose: for steel it is a threshold and stays open, for concrete it is
// a strain of the reinforcement and is locked. The rule must therefore look at the kind as well as
// the index.
INSTANTIATE_TEST_SUITE_P(Rows, MaterialWithResults,
                         ::testing::Values(ResultsRow{"SteelMarkThreshold", MAT_STEEL, 5, true},
                                           ResultsRow{"SteelPlasticThreshold", MAT_STEEL, 4, true},
                                           ResultsRow{"TimberMarkThreshold", MAT_TIMBER, 5, true},
                                           ResultsRow{"SteelStrength", MAT_STEEL, 0, false},
                                           ResultsRow{"SteelModulus", MAT_STEEL, -1, false},
                                           ResultsRow{"ConcreteRebarStrain", MAT_CONCRETE, 4,
                                                      false}),
                         EditRowName());

// With no material stored, the page shows a proposal with number 0 and its fields are locked.
// Storing takes three calls in order: insert(), number_proposal() for the next free number, then
// accept_number().
TEST_F(MaterialPageTest, EmptyModelProposesTheFirstSteelAndInsertStoresIt) {
    MaterialPage page(services);
    page.refill();
    EXPECT_EQ(page.current().nr, 0);
    EXPECT_STREQ(page.current().name, "S235");
    EXPECT_FALSE(page.state().basic[BASIC_E].enabled);
    ASSERT_TRUE(page.insert());
    EXPECT_EQ(page.number_proposal(), "1");
    EXPECT_TRUE(page.accept_number("1").changed);
    const MateRecord m = stored(1);
    EXPECT_EQ(m.nr, 1);
    EXPECT_EQ(m.kind, EC + MAT_STEEL);
    EXPECT_STREQ(m.name, "S235");
    // EN 1993-1-1, table 3.1 and 3.2.6: S235, t <= 40 mm.
    EXPECT_DOUBLE_EQ(m.E, 210000);
    EXPECT_DOUBLE_EQ(m.strength[0], 235);
    EXPECT_EQ(page.state().database.items[page.state().database.selected].text, "S235");
}

// A user database whose grades carry their thickness range: "S355 ≤40 Süd" is listed as it is
// written; chosen, it is refused by name (no record can hold "≤") and the material stays itself,
// never the list's first entry in its place. "S355 Süd" is taken as itself.
TEST_F(MaterialPageTest, AGradeNoRecordCanNameIsRefusedByNameNeverSwapped) {
    // The file is written and closed at the end of the statement, before its path is made known
    // and before the page reads the list. E and fuk stand at the level of the design code, above
    // the grades, and each grade adds only its fyk.
    const fs::path user = dir / "user.material.dat";
    std::ofstream(user, std::ios::binary) << R"XML(<?xml version="1.0" encoding="UTF-8"?>
<user><m Name="Stahl"><s Name="Baustahl"><c Name="EC 3">
    <v Kurzname="E" Wert01="210000"/><v Kurzname="fuk" Wert01="470"/>
    <Objekt Name="S355 ≤40 Süd"><v Kurzname="fyk" Wert01="355"/></Objekt>
    <Objekt Name="S355 Süd"><v Kurzname="fyk" Wert01="345"/></Objekt>
  </c></s></m></user>
)XML";
    host_set_suite_value("usermatdoc", user.string());
    // The model needs a material to start with, so that a refused choice has something to leave
    // untouched.
    const MateRecord before = from_database(1, EC + MAT_STEEL, "S275");
    MaterialPage page(services);
    page.refill();
    // Returns the entry's data, which is what choose_database() takes; the selected member, by
    // contrast, is a position in items. A text that is not listed gives -1.
    const auto index_of = [&page](const std::string& text) {
        for (const ListEntry& item : page.state().database.items)
            if (item.text == text) return item.data;
        return -1;
    };
    const int thickness = index_of("S355 ≤40 Süd");
    ASSERT_GE(thickness, 0) << "the grade is not listed as the database names it";
    page.choose_database(thickness);
    const MateRecord kept = stored(1);
    // Comparing the whole record byte by byte catches a change in any field, not just in the name.
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof before), 0) << "the material changed";
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find("\"S355 ≤40 Süd\" enthält das Zeichen \"≤\""),
              std::string::npos)
        << services.messages[0];
    // The list must also go back to the material that is really stored, or it would show the
    // refused grade as selected.
    EXPECT_EQ(page.state().database.items[page.state().database.selected].text, "S275");

    page.choose_database(index_of("S355 Süd"));
    const MateRecord m = stored(1);
    EXPECT_EQ(field_text(m.name, sizeof m.name), utf8_to_cp1252("S355 Süd"));
    // The grade's own fyk lands in strength[0]. The 470 in strength[2] comes from the shared fuk
    // above the grades, so it proves that shared values reach the record.
    EXPECT_DOUBLE_EQ(m.strength[0], 345);
    EXPECT_DOUBLE_EQ(m.strength[2], 470);
    // Still the one message from the refused grade: "ü" has a Windows-1252 code, so the second
    // choice raises none.
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(page.state().database.items[page.state().database.selected].text, "S355 Süd");
}

// A new material, a changed one and a deleted one each refill the group tools' property list.
TEST_F(MaterialPageTest, ChangesRefreshThePropertyList) {
    MaterialPage page(services);
    page.refill();
    ASSERT_TRUE(page.insert());
    // The counter is read after insert(), so the refresh has to come from accept_number(). The
    // checks ask only for an increase, because one change may refresh the list more than once.
    int before = services.property_refreshes;
    ASSERT_TRUE(page.accept_number("1").changed);
    EXPECT_GT(services.property_refreshes, before);
    before = services.property_refreshes;
    page.enter_name("S 355 neu");
    EXPECT_GT(services.property_refreshes, before);
    before = services.property_refreshes;
    ASSERT_TRUE(page.remove());
    EXPECT_GT(services.property_refreshes, before);
}

// The database list holds the entries of the current material's kind, so going from steel to
// timber must rebuild it and also switch the value labels. The space at the end of the label is
// part of its text.
TEST_F(MaterialPageTest, SelectingAnotherKindRefillsTheDatabaseList) {
    from_database(1, EC + MAT_STEEL, "S235");
    from_database(2, EC + MAT_TIMBER, "C24");
    MaterialPage page(services);
    page.refill();
    page.select(2);
    const ComboState list = page.state().database;
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.items[list.selected].text, "C24");
    EXPECT_EQ(page.state().values[0].label, "f.tk ");
}

// Material 2 is the only one, so it is the current one that a pick assigns. A pick names a member
// and a segment; the segment leads to a section through seg_quer, and the section receives the
// material.
TEST_F(MaterialPageTest, PickAssignsToTheSectionOfTheSegment) {
    entered(2, MAT_STEEL);
    for (int q = 1; q <= 2; ++q) {
        QuerRecord r;
        r.nr = q;
        dbm_put(CHAP_QUER, q, &r);
    }
    StabRecord s;
    s.nr = 1;
    s.seg_quer[0] = 1;
    s.seg_quer[1] = 2;
    dbm_put(CHAP_STAB, 1, &s);
    // Member 2 is a copy of member 1 with the same sections, so being outside the group is the
    // only reason for its pick to be refused.
    s.nr = 2;
    dbm_put(CHAP_STAB, 2, &s);
    services.outside_members = {2};
    MaterialPage page(services);
    page.refill();
    // The mode has to be chosen before the picks.
    page.choose_mode(MaterialPage::MODE_SECTIONS);
    EXPECT_FALSE(page.on_pick(2, MaterialPage::PICK_SEGMENT_FIRST, 0)) << "outside the group";
    // Segment index 2 was never given a section, so the pick has nothing to assign to.
    EXPECT_FALSE(page.on_pick(1, MaterialPage::PICK_SEGMENT_FIRST + 2, 0)) << "no section";
    EXPECT_FALSE(page.on_pick(7, MaterialPage::PICK_SEGMENT_FIRST, 0)) << "no member";
    // The second segment has index 1, and seg_quer[1] is section 2. Section 2 therefore gets
    // material 2, while section 1 keeps 0, which also shows that the refused picks wrote nothing.
    EXPECT_TRUE(page.on_pick(1, MaterialPage::PICK_SEGMENT_FIRST + 1, 0));
    QuerRecord q;
    dbm_get(CHAP_QUER, 1, &q);
    EXPECT_EQ(q.material, 0);
    dbm_get(CHAP_QUER, 2, &q);
    EXPECT_EQ(q.material, 2);
}

// Stands in for starting a real program: it notes what it was given and returns the result the
// test has set beforehand.
class RecordingLauncher final : public ProgramLauncher {
  public:
    LaunchResult result = LaunchResult::finished;
    std::string program;
    std::vector<std::string> args;
    bool database_closed = false;
    LaunchResult run(const std::string& p, const std::vector<std::string>& a) override {
        program = p;
        args = a;
        // This must be noted during the call, because the page opens the database again once run()
        // has returned.
        database_closed = g_matdb_docs[0] == 0 && g_matdb_docs[1] == 0;
        return result;
    }
};

// The name holds both kinds of quotes. As each argument is its own element, they must arrive
// exactly as stored, without escapes.
TEST_F(MaterialPageTest, EditorGetsKindCodeAndNameAsSeparateArguments) {
    MateRecord m = from_database(1, EC_DE + MAT_STEEL, "S355");
    std::strcpy(m.name, "S355 \"neu\" 'x'");
    dbm_put(CHAP_MATE, 1, &m);
    MaterialPage page(services);
    page.refill();
    RecordingLauncher launcher;
    page.run_editor(launcher);
    EXPECT_TRUE(launcher.database_closed);
    EXPECT_NE(g_matdb_docs[0], 0) << "reopened";
    EXPECT_EQ(launcher.program, "Kelmo");
    EXPECT_EQ(launcher.args,
              (std::vector<std::string>{"kat=Stahl", "ukat=Baustahl", "norm=EC3 NA (DE)",
                                        "objekt=S355 \"neu\" 'x'"}));
    EXPECT_TRUE(services.messages.empty());
}

// The diagnostic texts follow the test flag of value 8 and show the record's codes.
TEST_F(MaterialPageTest, TestFlagEightShowsTheCodes) {
    MateRecord m = from_database(1, EC + MAT_TIMBER, "C24");
    m.service_class = 2;
    dbm_put(CHAP_MATE, 1, &m);
    MaterialPage page(services);
    page.refill();
    EXPECT_EQ(page.state().test_texts[0], "") << "hidden without the flag";
    *scene_test_flags() |= 8;
    // The texts are made when state() is called, so no refill is needed. The copy is taken first
    // and the flag cleared before the checks, so that it cannot leak into other tests.
    const MaterialPageState s = page.state();
    *scene_test_flags() &= ~8;
    // The first text is the system's code base, 100, the second the record's full kind, base plus
    // timber, and the third its service class.
    EXPECT_EQ(s.test_texts[0], format_c("ssk=%d", EC));
    EXPECT_EQ(s.test_texts[1], format_c("msk=%d", EC + MAT_TIMBER));
    EXPECT_EQ(s.test_texts[2], "nkl=2");
}

// With the start option "Option/call" the command line is shown first, in a box "KV-RUMO", each
// value in double quotes.
TEST_F(MaterialPageTest, OptionCallShowsTheCommandLineFirst) {
    MateRecord m = from_database(1, EC_DE + MAT_STEEL, "S355");
    std::strcpy(m.name, "S355 \"neu\"");
    dbm_put(CHAP_MATE, 1, &m);
    const char* argv[] = {"rumo", "/call"};
    host_parse_command_line(2, argv);
    test::RecordingMessages boxes;
    MaterialPage page(services);
    page.refill();
    RecordingLauncher launcher;
    page.run_editor(launcher);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "KV-RUMO");
    // Only the displayed line is quoted, and quotes inside a value get a backslash. The program
    // folder is put in front, or nothing if it is not set.
    EXPECT_EQ(boxes.boxes[0].text, host_get("prog/dp").value_or("") +
                                       "Kelmo kat=\"Stahl\" ukat=\"Baustahl\" "
                                       "norm=\"EC3 NA (DE)\" objekt=\"S355 \\\"neu\\\"\"");
    EXPECT_EQ(launcher.program, "Kelmo") << "the program starts after the box";
    // Parsing a plain command line drops the option again for the tests that follow.
    const char* plain[] = {"rumo"};
    host_parse_command_line(1, plain);
}

// A failed start is silent: no message, the same record, and the database open again as after a
// normal run.
TEST_F(MaterialPageTest, EditorThatDoesNotStartShowsNothingAndChangesNothing) {
    entered(1, MAT_STEEL);
    const MateRecord before = stored(1);
    MaterialPage page(services);
    page.refill();
    RecordingLauncher launcher;
    launcher.result = LaunchResult::not_started;
    page.run_editor(launcher);
    EXPECT_EQ(launcher.args[2], "norm=") << "an entered material has no design code";
    EXPECT_TRUE(services.messages.empty());
    const MateRecord after = stored(1);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_NE(g_matdb_docs[0], 0) << "reopened";
}

}  // namespace
}  // namespace rumo
