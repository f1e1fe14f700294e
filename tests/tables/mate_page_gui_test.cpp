// The material page on real widgets (offscreen): Return from the grid's first column to E-Modul
// and from the last field to the next row, a refused value told once with the focus given back,
// a material's own name kept in Windows-1252, and pictures of a steel, a timber and a concrete.
#include "tables/ui/mate_table_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "tables/mate_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_keys.h"

namespace rumo::tables {
namespace {

class MateGui : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        install_dialog_key_rules();
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_tabHeader.norm = 100;
        g_testFlags = 0;
        matdb_open(1);
        put(1, 100 + MAT_STEEL, "S235", nullptr);
        put(2, 100 + MAT_TIMBER, "C24", nullptr);
        put(3, 100 + MAT_CONCRETE, "C30/37", nullptr);
        matdb_open(0);
        dbm_sort(CHAP_MATE, "pack");
        (new QVBoxLayout(&host))->addWidget(page = new MateTablePage);
        page->init_page();
        page->load();
        host.resize(980, 520);
        host.show();
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
    }
    void TearDown() override {
        host.hide();
        delete page;
        dbm_free_chapters();
        host_set_config_dir(dir / "gone");
    }
    static void put(int nr, int key, const char* name, const char* rebar) {
        MateRecord m;
        ASSERT_EQ(matdb_get(key, name, rebar, m), 1) << name;
        m.nr = nr;
        dbm_put(CHAP_MATE, nr, &m);
    }
    GridModel& cells() { return page->table().grid(); }
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    QDialog host;
    MateTablePage* page = nullptr;
};

TEST_F(MateGui, ReturnJumpsFromTheGridToEModulAndFromTheLastFieldToTheNextRow) {
    GridWidget* grid = page->grid_widget();
    grid->setFocus();
    cells().set_current_cell(1, 1);
    settle();
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    QLineEdit* e = page->field(MATE_FIELD_E);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->text(), "210000");
    // Steel: the last field is 1396.
    QLineEdit* last = page->field(1396);
    last->setFocus();
    settle();
    QTest::keyClick(last, Qt::Key_Return);
    settle();
    EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(cells().current());
    EXPECT_EQ(cells().current()->row, 2);
    EXPECT_EQ(cells().current()->col, 1);
    // Timber: Return in row 6 (1395) leads back, never on to row 7.
    QLineEdit* timber_last = page->field(1395);
    timber_last->setFocus();
    settle();
    QTest::keyClick(timber_last, Qt::Key_Tab);
    settle();
    EXPECT_EQ(cells().current()->row, 3);
    for (const auto& b : messages.boxes) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(MateGui, ARefusedValueIsToldOnceAndTheFieldKeepsTheFocus) {
    cells().set_current_cell(1, 1);
    settle();
    QLineEdit* gamma_m = page->field(MATE_FIELD_GAMMA_M);
    gamma_m->setFocus();
    settle();
    gamma_m->selectAll();
    QTest::keyClicks(gamma_m, "20");
    page->field(1383)->setFocus();
    settle();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Unzulässiger Wert");
    EXPECT_TRUE(gamma_m->hasFocus());
    MateRecord m;
    ASSERT_GT(dbm_get(CHAP_MATE, 1, &m), 0);
    EXPECT_NE(m.gamma_m, 20);
    // A comma is read as a point; the value goes into the store at once.
    gamma_m->setFocus();
    settle();
    gamma_m->selectAll();
    QTest::keyClicks(gamma_m, "1,05");
    page->field(1383)->setFocus();
    settle();
    EXPECT_EQ(messages.boxes.size(), 1u);
    ASSERT_GT(dbm_get(CHAP_MATE, 1, &m), 0);
    EXPECT_DOUBLE_EQ(m.gamma_m, 1.05);
    EXPECT_EQ(gamma_m->text(), "1.05");
}

// A material's own name typed into its field is stored as Windows-1252 bytes, cut at the
// field's 31; a character Windows-1252 lacks is named in a box and the name stays as it was.
struct TypedMaterialName {
    const char* name;
    const char* typed;    // UTF-8
    std::string stored;   // the record's name afterwards
    const char* refused;  // the character the box names; nullptr: no box
};

void PrintTo(const TypedMaterialName& row, std::ostream* os) {
    *os << row.name;
}

class MateNames : public MateGui, public ::testing::WithParamInterface<TypedMaterialName> {};

TEST_P(MateNames, AreStoredAsTheirBytesOrRefusedByName) {
    const TypedMaterialName& c = GetParam();
    cells().set_current_cell(1, 1);
    settle();
    auto* input = page->findChild<QRadioButton*>("ctl1493");
    ASSERT_NE(input, nullptr);
    input->click();  // "Eingabe": the name is the user's own
    settle();
    auto* name = page->findChild<QLineEdit*>("ctl1377");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "S235");
    name->setFocus();
    settle();
    name->selectAll();
    test::type_text(name, QString::fromUtf8(c.typed));
    page->field(MATE_FIELD_E)->setFocus();
    settle();
    MateRecord m;
    ASSERT_GT(dbm_get(CHAP_MATE, 1, &m), 0);
    EXPECT_EQ(std::string(m.name, strnlen(m.name, sizeof m.name)), c.stored);
    test::expect_refusal(messages, c.refused);
    if (c.refused) {
        EXPECT_EQ(name->text(), "S235");  // the field shows the stored name again
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, MateNames,
                         ::testing::Values(TypedMaterialName{"euro_and_umlaut", "Stahl Süd €",
                                                             "Stahl S\xFC"
                                                             "d \x80",
                                                             nullptr},
                                           TypedMaterialName{"field_full_of_umlauts",
                                                             "ääääääääääääääääääääääääääääääääää",
                                                             std::string(31, '\xE4'), nullptr},
                                           TypedMaterialName{"greater_or_equal", "Stahl ≥ S235",
                                                             "S235", "≥"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MateGui, PicturesOfSteelTimberAndConcrete) {
    struct Shot {
        int row;
        const char* file;
    };
    const Shot shots[] = {
        {1, "mate_page_steel.png"}, {2, "mate_page_timber.png"}, {3, "mate_page_concrete.png"}};
    for (const Shot& s : shots) {
        cells().set_current_cell(s.row, 1);
        settle();
        EXPECT_TRUE(host.grab().save(test::shot_path(s.file))) << s.file;
    }
    // What the timber row shows: its product and the service classes it allows.
    cells().set_current_cell(2, 1);
    settle();
    auto* classes = page->findChild<QComboBox*>("ctl1490");
    ASSERT_NE(classes, nullptr);
    EXPECT_TRUE(classes->isVisible());
    EXPECT_EQ(classes->count(), 3);
    EXPECT_EQ(classes->itemText(0), "NKL1: Feuchte  5-15%");
    auto* rebars = page->findChild<QComboBox*>("ctl1489");
    EXPECT_FALSE(rebars->isVisible());
    cells().set_current_cell(3, 1);
    settle();
    EXPECT_TRUE(rebars->isVisible());
    EXPECT_TRUE(page->field(MATE_FIELD_E)->isReadOnly());  // a database concrete: fixed
    EXPECT_EQ(page->findChild<QLabel*>("ctl1410")->text(), "Beton: f.ck ");
}

// The utilisation limits of steel and timber carry this page's names; a field the database fixes
// looks fixed (the page's background, not an edit's white) and typing into it changes nothing.
TEST_F(MateGui, LimitRowsAreNamedAsThisPageNamesThemAndFixedFieldsLookFixed) {
    const auto label = [this](int id) {
        return page->findChild<QLabel*>(QString("ctl%1").arg(id))->text();
    };
    cells().set_current_cell(1, 1);  // steel from the database
    settle();
    EXPECT_EQ(label(1414), "ab lim.S/R ");
    EXPECT_EQ(label(1434), " plastisch");
    EXPECT_EQ(label(1415), "max.S/R ");
    EXPECT_EQ(label(1435), " ");
    EXPECT_EQ(label(1416), "ab lim.S/R ");
    EXPECT_EQ(label(1436), " sigma.v");
    cells().set_current_cell(2, 1);  // timber
    settle();
    EXPECT_EQ(label(1415), "max.S/R ");
    EXPECT_EQ(label(1435), " ");
    EXPECT_EQ(label(1414), "k.cr ");
    EXPECT_EQ(label(1416), "k.m ");

    cells().set_current_cell(1, 1);
    settle();
    // The colour inside a field, clear of its text and frame.
    const auto inside = [](QLineEdit* e) {
        const QImage image = e->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() / 2);
    };
    QLineEdit* e = page->field(MATE_FIELD_E);
    QLineEdit* fyk = page->field(mate_row_field(0));
    QLineEdit* gamma_m = page->field(MATE_FIELD_GAMMA_M);
    ASSERT_TRUE(e->isReadOnly());
    ASSERT_FALSE(gamma_m->isReadOnly());
    const QColor window = page->palette().color(QPalette::Window);
    EXPECT_EQ(inside(e), window);
    EXPECT_EQ(inside(fyk), window);
    EXPECT_NE(inside(gamma_m), window);
    // A row steel does not use is blank and looks as fixed.
    EXPECT_FALSE(page->field(mate_row_field(1))->isEnabled());
    EXPECT_EQ(inside(page->field(mate_row_field(1))), window);
    const QString before = e->text();
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClicks(e, "99");
    EXPECT_EQ(e->text(), before);
    // Switched to typed-in values, the same field is white and takes typing.
    QTest::mouseClick(page->findChild<QRadioButton*>("ctl1493"), Qt::LeftButton);
    settle();
    e = page->field(MATE_FIELD_E);
    ASSERT_FALSE(e->isReadOnly());
    EXPECT_NE(inside(e), window);
    EXPECT_TRUE(host.grab().save(test::shot_path("mate_page_fixed_fields.png")));
}

}  // namespace
}  // namespace rumo::tables
