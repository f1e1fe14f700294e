// The material page without a window, over the shipped material database: values taken from the
// database against the published tables, timber service classes, renumbering and deletion against
// the sections that use a material, names cut in Windows-1252 bytes, and every change in the store
// at once.
#include "tables/mate_table.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "tables/sheet_state.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/table_test_helpers.h"

namespace rumo::tables {
namespace {

// Drives a MateTable directly against the chapter store. Each test puts material and, where
// needed, section records into the store, calls open() to pack the chapters and load a page with
// row 1 current, then edits through the page or its grid and reads the record back with stored().
// No test runs a save step in between, so a passing read shows that the edit reached the store by
// itself. The store and g_tabHeader are shared globals, so the fixture sets them before each test.
// EC is both the header's norm and the base added to the kind of a database material.
constexpr int EC = 100;

class MatePage : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_tabHeader.norm = EC;
        g_testFlags = 0;
    }
    void TearDown() override {
        dbm_free_chapters();
        host_set_config_dir(dir / "gone");
    }
    // Stores the kind exactly as passed, so a bare MAT_STEEL has no design-code base yet. E is
    // 1000 times the number, which lets a test tell whose values it reads: material 8 has 8000.
    // The name is copied without a length check and must fit the record's field with its
    // terminator.
    static void put_material(int nr, int kind, const char* name) {
        MateRecord m;
        m.nr = nr;
        m.kind = kind;
        std::strcpy(m.name, name);
        m.E = 1000 * nr;
        dbm_put(CHAP_MATE, nr, &m);
    }
    static void put_section(int nr, int material) {
        QuerRecord q;
        q.nr = nr;
        q.material = material;
        dbm_put(CHAP_QUER, nr, &q);
    }
    // Uses EXPECT because an ASSERT cannot return from a function with a result. A missing record
    // is reported with its number, and the caller then goes on with a default record.
    static MateRecord stored(int nr) {
        MateRecord m;
        EXPECT_GT(dbm_get(CHAP_MATE, nr, &m), 0) << nr;
        return m;
    }
    // The -1 for a missing section keeps it apart from a section whose material is 0.
    static int section_material(int nr) {
        QuerRecord q;
        return dbm_get(CHAP_QUER, nr, &q) > 0 ? q.material : -1;
    }
    // Call this after the records are put, since the page is filled from the packed chapters.
    // choose_kind, enter_name and the setters act on the current material, hence the current cell
    // in row 1.
    std::unique_ptr<MateTable> open() {
        dbm_sort(CHAP_MATE, "pack");
        dbm_sort(CHAP_QUER, "pack");
        auto page = std::make_unique<MateTable>();
        page->init_grid();
        page->model_to_grid();
        page->grid().set_current_cell(1, 1);
        return page;
    }

    test::TempDir dir;
    test::RecordingMessages messages;
};

TEST_F(MatePage, DatabaseSteelTimberAndConcreteFillThePublishedValues) {
    put_material(1, MAT_STEEL, "Eigen");
    auto page = open();
    // Kind first, then grade. The same record 1 is taken through steel, timber and concrete, so
    // each round also shows that the previous kind's values are replaced.
    page->choose_kind(MAT_STEEL);
    page->choose_database("S235", "");
    MateRecord m = stored(1);
    // EN 1993-1-1, 3.2.6 and table 3.1: E 210000, G 81000, S235 fyk 235.
    EXPECT_EQ(m.kind, EC + MAT_STEEL);
    EXPECT_STREQ(m.name, "S235");
    EXPECT_DOUBLE_EQ(m.E, 210000);
    EXPECT_DOUBLE_EQ(m.G, 81000);
    EXPECT_DOUBLE_EQ(m.strength[0], 235);
    EXPECT_EQ(page->grid().value(1, MATE_NAME), "S235");
    EXPECT_EQ(page->grid().value(1, MATE_KIND), "Stahl");

    // EN 338, C24: fm,k 24, fv,k 4.0; the threshold of solid timber is 2 / fv,k = 0.5.
    page->choose_kind(MAT_TIMBER);
    page->choose_database("C24", "");
    m = stored(1);
    EXPECT_EQ(m.kind, EC + MAT_TIMBER);
    // The slots of strength depend on the kind: steel's fyk and concrete's fck are in slot 0,
    // timber's fm,k in slot 2 and fv,k in slot 3.
    EXPECT_DOUBLE_EQ(m.strength[2], 24);
    EXPECT_DOUBLE_EQ(m.strength[3], 4);
    EXPECT_DOUBLE_EQ(m.extra1, 0.5);
    EXPECT_EQ(page->grid().value(1, MATE_EXTRA),
              "NKL " + std::to_string(page->current().service_class));

    // EN 1992-1-1, table 3.1: C30/37 fck 30.
    page->choose_kind(MAT_CONCRETE);
    page->choose_database("C30/37", "");
    m = stored(1);
    // The remainder drops the design-code base: 100 + MAT_CONCRETE leaves MAT_CONCRETE.
    EXPECT_EQ(m.kind % 100, MAT_CONCRETE);
    EXPECT_STREQ(m.name, "C30/37");
    EXPECT_DOUBLE_EQ(m.strength[0], 30);
    // A concrete splits its name field in two: bytes 0 to 15 name the concrete, the 16 from offset
    // 16 name the reinforcement. The grid holds UTF-8, so the stored bytes are converted before
    // comparing.
    EXPECT_EQ(page->grid().value(1, MATE_EXTRA), cp1252_to_utf8(field_text(m.name + 16, 16)));
}

// A grade of the user's database that no record can name ("≤" has no Windows-1252 byte) is
// listed as it is written and refused by name when chosen; the material stays as it was, never
// an entered one under its old name nor the first entry.
TEST_F(MatePage, AGradeNoRecordCanNameIsRefusedByName) {
    const std::filesystem::path user = dir / "user.material.dat";
    std::ofstream(user, std::ios::binary) << R"XML(<?xml version="1.0" encoding="UTF-8"?>
<user><m Name="Stahl"><s Name="Baustahl"><c Name="EC 3">
    <v Kurzname="E" Wert01="210000"/><v Kurzname="fuk" Wert01="470"/>
    <Objekt Name="S355 ≤40 Süd"><v Kurzname="fyk" Wert01="355"/></Objekt>
  </c></s></m></user>
)XML";
    // Set before open(), so the user file is already in place when the page lists its grades.
    host_set_suite_value("usermatdoc", user.string());
    put_material(1, MAT_STEEL, "Eigen");
    auto page = open();
    page->choose_kind(MAT_STEEL);
    page->choose_database("S275", "");
    const MateRecord before = stored(1);
    // Proves that S275 was really taken. Without it, "unchanged" below could also pass on a page
    // where no choice works.
    ASSERT_EQ(before.strength[0], 275);
    const std::vector<std::string> names = page->detail().names;
    EXPECT_NE(std::find(names.begin(), names.end(), "S355 ≤40 Süd"), names.end());
    // Cleared so that the single box counted below can only come from the refused grade.
    messages.boxes.clear();
    page->choose_database("S355 ≤40 Süd", "");
    const MateRecord kept = stored(1);
    // Compares the whole record, so a half-applied choice shows even in a field that no other line
    // checks.
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << "the material changed";
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("\"S355 ≤40 Süd\" enthält das Zeichen \"≤\""),
              std::string::npos)
        << messages.boxes[0].text;
    EXPECT_EQ(page->grid().value(1, MATE_NAME), "S275");
}

TEST_F(MatePage, DatabaseMaterialHasItsModuliReadOnlyAndInputMakesThemEditable) {
    put_material(1, MAT_STEEL, "x");
    auto page = open();
    // Choosing the kind alone already makes this a database material; no grade has to be picked
    // for from_database to hold.
    page->choose_kind(MAT_STEEL);
    MateDetail d = page->detail();
    EXPECT_TRUE(d.from_database);
    EXPECT_TRUE(d.basic_read_only[MATE_E]);
    EXPECT_TRUE(d.basic_read_only[MATE_ALPHA_T]);
    EXPECT_FALSE(d.basic_read_only[MATE_GAMMA]);
    EXPECT_FALSE(d.basic_read_only[MATE_GAMMA_M]);
    EXPECT_TRUE(d.rows[0].read_only);  // f.yk
    // Row 4 of a steel is the value set_value(4, ...) writes to extra1; it stays open to editing
    // even when the strengths are fixed.
    EXPECT_FALSE(d.rows[4].read_only);
    EXPECT_EQ(d.last_field, 1396);
    page->choose_source(false);
    // detail() gives a snapshot, so it has to be fetched again after every change of source or
    // kind.
    d = page->detail();
    EXPECT_EQ(stored(1).kind, MAT_STEEL);  // the design-code base dropped
    EXPECT_FALSE(d.basic_read_only[MATE_E]);
    EXPECT_FALSE(d.rows[0].read_only);
    page->choose_kind(0);
    d = page->detail();
    for (const auto& row : d.rows) EXPECT_FALSE(row.used);
    // With no strength row in use, the last field moves up from steel's 1396 to 1384.
    EXPECT_EQ(d.last_field, 1384);
    ASSERT_FALSE(d.kinds.empty());
    EXPECT_EQ(d.kinds[0], "ohne Nachweise oder Bemessung");
}

struct ProductRow {
    const char* name;
    int product;
    int stored_class;
    std::vector<std::string> offered;
    int shown_class;
};

void PrintTo(const ProductRow& row, std::ostream* os) {
    *os << row.name;
}

// MatePage already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TimberClasses : public MatePage, public ::testing::WithParamInterface<ProductRow> {};

// The name is "OSB" in every case, even for BSH, so only timber_kind can cause the different
// lists. A stored class above the product's highest is lowered to it: product 2 with class 3
// offers NKL1 alone and shows 1, while product 4 with class 2 keeps its 2.
TEST_P(TimberClasses, ProductBoundsTheServiceClass) {
    MateRecord m;
    m.nr = 1;
    m.kind = EC + MAT_TIMBER;
    std::strcpy(m.name, "OSB");
    m.timber_kind = GetParam().product;
    m.service_class = GetParam().stored_class;
    dbm_put(CHAP_MATE, 1, &m);
    auto page = open();
    const MateDetail d = page->detail();
    EXPECT_EQ(d.service_classes, GetParam().offered);
    EXPECT_EQ(page->current().service_class, GetParam().shown_class);
    EXPECT_EQ(d.last_field, 1395);
}

INSTANTIATE_TEST_SUITE_P(
    Products, TimberClasses,
    ::testing::Values(ProductRow{"OSB2", 2, 3, {"NKL1: Feuchte  5-15%"}, 1},
                      ProductRow{"OSB3", 3, 3, {"NKL1: Feuchte  5-15%", "NKL2: Feuchte 10-20%"}, 2},
                      ProductRow{"OSB4", 4, 2, {"NKL1: Feuchte  5-15%", "NKL2: Feuchte 10-20%"}, 2},
                      ProductRow{
                          "BSH",
                          1,
                          3,
                          {"NKL1: Feuchte  5-15%", "NKL2: Feuchte 10-20%", "NKL3: Feuchte 12-24%"},
                          3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MatePage, RenumberingRewritesEverySectionAtOnceAndMovesTheRecord) {
    put_material(2, MAT_STEEL, "S235");
    put_material(3, MAT_STEEL, "S355");
    put_section(1, 2);
    put_section(2, 3);
    put_section(3, 2);
    auto page = open();
    GridModel& g = page->grid();
    // Rows are looked up by material number, because a renumbered record need not stay in its row.
    g.set_current_cell(row_of(g, 2), 1);
    type(g, row_of(g, 2), MATE_NR, "7");
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(section_material(1), 7);
    EXPECT_EQ(section_material(2), 3);
    EXPECT_EQ(section_material(3), 7);
    // A null destination only asks whether the record exists.
    EXPECT_EQ(dbm_get(CHAP_MATE, 2, nullptr), 0);
    EXPECT_STREQ(stored(7).name, "S235");
    // A number another row holds: refused, the old one back, nothing changed.
    g.set_current_cell(row_of(g, 3), 1);
    type(g, row_of(g, 3), MATE_NR, "7");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Index 7 ist schon vorhanden");
    EXPECT_NE(row_of(g, 3), 0);
    EXPECT_EQ(section_material(2), 3);
}

TEST_F(MatePage, DeletingAMaterialASectionUsesIsRefusedAnUnusedOneGoes) {
    put_material(1, MAT_STEEL, "used");
    put_material(2, MAT_STEEL, "free");
    put_section(5, 1);
    auto page = open();
    GridModel& g = page->grid();
    g.select_rows(1, 2);
    // The call succeeds although one of the two rows is kept: material 1 is held by section 5, and
    // material 2 still goes.
    ASSERT_TRUE(g.delete_records());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Material 1 wird von Querschnitten verwendet und nicht gelöscht");
    EXPECT_GT(dbm_get(CHAP_MATE, 1, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_MATE, 2, nullptr), 0);
    ASSERT_EQ(g.data_row_count(), 1);
    EXPECT_EQ(g.value(1, MATE_NR), "1");
    EXPECT_EQ(section_material(5), 1);
}

TEST_F(MatePage, ANewRowIsACopyOfTheMaterialShownAndStoredAtOnce) {
    put_material(4, MAT_STEEL, "Vier");
    auto page = open();
    GridModel& g = page->grid();
    g.set_current_cell(1, MATE_NR);
    g.set_current_cell(2, MATE_NR);  // the append row
    // Even an empty entry creates the row. Its number is 1, the lowest free one, not 5 after the
    // existing 4; the E of 4000 shows that the values came from material 4.
    g.user_set_text(2, MATE_NR, "");
    ASSERT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(g.value(2, MATE_NR), "1");
    const MateRecord copy = stored(1);
    EXPECT_STREQ(copy.name, "Vier");
    EXPECT_EQ(copy.E, 4000);
    EXPECT_EQ(g.value(2, MATE_NAME), "Vier");
}

TEST_F(MatePage, AnEmptyPageStartsFromTheDatabasesFirstSteel) {
    auto page = open();
    // Number 0 marks a material that is shown but not yet stored.
    EXPECT_EQ(page->current().nr, 0);
    EXPECT_STREQ(page->current().name, "S235");
    page->grid().set_current_cell(1, MATE_NR);
    // The typed 5 only triggers the new row; the page gives the number itself, so the record
    // becomes 1.
    page->grid().user_set_text(1, MATE_NR, "5");
    EXPECT_EQ(page->grid().value(1, MATE_NR), "1");
    EXPECT_STREQ(stored(1).name, "S235");
}

TEST_F(MatePage, NamesAreCutAtTheirFieldInWindows1252Bytes) {
    put_material(1, MAT_STEEL, "x");
    MateRecord c;
    c.nr = 2;
    c.kind = MAT_CONCRETE;
    dbm_put(CHAP_MATE, 2, &c);
    auto page = open();
    GridModel& g = page->grid();
    // A steel has the whole name field, 31 bytes and a terminator. Each umlaut counts as one byte,
    // so the cut falls after the F of "Fluss"; counted in UTF-8 it would come earlier.
    page->enter_name("Stahl für die Brücke über den Fluss");  // 35 characters
    EXPECT_EQ(std::string(stored(1).name), utf8_to_cp1252("Stahl für die Brücke über den F"));
    g.set_current_cell(row_of(g, 2), 1);
    page->enter_name("Beton für Überbauten");  // 20 characters: 15 kept
    page->enter_rebar_name("Betonstahl B500B extra");
    const MateRecord m = stored(2);
    EXPECT_EQ(std::string(field_text(m.name, 16)), utf8_to_cp1252("Beton für Überb"));
    EXPECT_EQ(std::string(field_text(m.name + 16, 16)), "Betonstahl B500");
    EXPECT_EQ(g.value(row_of(g, 2), MATE_NAME), "Beton für Überb");
}

TEST_F(MatePage, ValuesAreStoredAtOnceAndShownWithPointsUnderACommaLocale) {
    put_material(1, MAT_STEEL, "x");
    auto page = open();
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string keep = previous ? previous : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    page->set_basic(MATE_GAMMA_M, 1.1);
    page->set_value(4, 0.25);
    const MateDetail d = page->detail();
    // Restored before the checks; d was already formatted under the comma locale.
    std::setlocale(LC_NUMERIC, keep.c_str());
    EXPECT_EQ(stored(1).gamma_m, 1.1);
    EXPECT_EQ(stored(1).extra1, 0.25);
    EXPECT_EQ(d.basic[MATE_GAMMA_M], "1.10");
    EXPECT_EQ(d.rows[4].text, "0.25");
    // The skip comes last, so the checks above run even where the German locale is not installed.
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
}

TEST_F(MatePage, TheMaterialSelectorListsEveryMaterialWithoutNone) {
    put_material(3, MAT_STEEL, "a");
    put_material(8, MAT_STEEL, "b");
    // selector() is static and reads the chapter without a page, so the packing that open() does
    // elsewhere is done here.
    dbm_sort(CHAP_MATE, "pack");
    const SelectorForm s = MateTable::selector(8);
    EXPECT_EQ(s.numbers, (std::vector<int>{3, 8}));
    EXPECT_EQ(s.values(8)[0], 8000);
}

}  // namespace
}  // namespace rumo::tables
