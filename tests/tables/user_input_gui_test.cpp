// What a user types and pastes into the pages, on real widgets (offscreen), in a plane portal
// frame whose nodes the members, a coupling and loads use: a spreadsheet block pasted with Ctrl+V
// fills the shown columns in their order and takes the comma as the decimal point; a paste that
// would give stored nodes other numbers asks first and can be taken back; numbers no field can
// hold are refused with the row and column named; "1,5" typed is 1.5, in a German locale too;
// deleting a used node names what goes with it; reference texts without their trailing blank
// still name their kind; a name is stored as its Windows-1252 bytes, a character they lack refused.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/chapters.h"
#include "store/load_types.h"
#include "tables/knot_table.h"
#include "tables/last_table.h"
#include "tables/sheet_state.h"
#include "tables/stab_table.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/last_table_page.h"
#include "tables/ui/object_table_pages.h"
#include "tables/ui/stab_table_page.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/typed_keys.h"
#include "tests/tables/table_test_helpers.h"

namespace rumo::tables {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A portal frame in x-z: columns 1-2 and 4-3, beam 2-3, braces 1-3 and 2-4; coupling 1 between 2
// and 3; a node force on node 2 and a member load on member 2.
class UserInputGui : public ::testing::Test {
  protected:
    void SetUp() override {
        install_dialog_key_rules();
        model_init(SYS_PLANE_FRAME);
        set_system_type(g_tabHeader, SYS_PLANE_FRAME);
        g_testFlags = 0;
        GeleRecord fixed;
        fixed.nr = 1;
        for (double& c : fixed.spring) c = -1;
        dbm_put(CHAP_GELE, 1, &fixed);
        const double xs[] = {0, 0, 6, 6}, zs[] = {0, -4, -4, 0};
        for (int i = 0; i < 4; ++i) {
            KnotRecord n;
            n.nr = i + 1;
            n.x = xs[i];
            n.z = zs[i];
            n.support = i == 0 || i == 3 ? 1 : 0;
            dbm_put(CHAP_KNOT, n.nr, &n);
        }
        const int ends[5][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 3}, {2, 4}};
        for (int m = 0; m < 5; ++m) {
            StabRecord s;
            s.nr = m + 1;
            s.node_a = ends[m][0];
            s.node_b = ends[m][1];
            s.nseg = 1;
            s.seg_quer[0] = 1;
            dbm_put(CHAP_STAB, s.nr, &s);
        }
        KoppRecord k;
        k.nr = 1;
        k.node_a = 2;
        k.node_b = 3;
        dbm_put(CHAP_KOPP, 1, &k);
        LastRecord f;
        f.target_kind = LOAD_ON_NODE;
        f.target = 2;
        f.lc = 1;
        f.type = LOAD_FLK;
        f.ref = 1;
        f.x = 10;
        dbm_put(CHAP_LAST, 0, &f);
        LastRecord q;
        q.target_kind = LOAD_ON_MEMBER;
        q.target = 2;
        q.lc = 1;
        q.type = LOAD_SLZ;
        q.ref = 8;
        q.b = 1;
        q.x = q.y = 5;
        dbm_put(CHAP_LAST, 0, &q);
        for (int ic : {CHAP_GELE, CHAP_KNOT, CHAP_STAB, CHAP_KOPP, CHAP_LAST}) dbm_sort(ic, "pack");
    }
    void TearDown() override {
        host.hide();
        dbm_free_chapters();
    }

    template <class Page>
    Page* show() {
        auto* page = new Page;
        (new QVBoxLayout(&host))->addWidget(page);
        page->init_page();
        page->load();
        host.resize(980, 380);
        host.show();
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
        return page;
    }
    // A block as a spreadsheet puts it on the clipboard, pasted with Ctrl+V at the current cell.
    static void paste(TablePageWidget* page, const std::string& block) {
        QApplication::clipboard()->setText(QString::fromStdString(block));
        page->grid_widget()->setFocus();
        QTest::keyClick(page->grid_widget(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // Typed into a cell with key clicks and Enter.
    static void type(TablePageWidget* page, int row, int col, const char* keys) {
        GridWidget* grid = page->grid_widget();
        grid->setFocus();
        page->controller().grid().set_current_cell(row, col);
        QTest::keyClicks(grid, QString::fromLatin1(keys).left(1));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QString::fromLatin1(keys).mid(1));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static QString shown(TablePageWidget* page, int row, int col) {
        return page->grid_widget()->model()->index(row - 1, col - 1).data().toString();
    }
    // The last box's text; fails when there is none.
    std::string last_box() const {
        EXPECT_FALSE(messages.boxes.empty());
        return messages.boxes.empty() ? std::string() : messages.boxes.back().text;
    }

    QDialog host;
    test::RecordingMessages messages;
};

// Plane frame: the node grid shows number, x, z, system and support. A block of those five
// columns, with a decimal comma, goes into them in that order; y stays 0.
TEST_F(UserInputGui, APastedBlockFillsTheShownColumnsInTheirOrder) {
    auto* page = show<KnotTablePage>();
    GridModel& g = page->controller().grid();
    ASSERT_TRUE(page->grid_widget()->isColumnHidden(KNOT_Y - 1));
    g.set_current_cell(g.append_row(), 1);
    paste(page, "5\t1,5\t-2\t0\t1\n6\t3\t-2,25\t0\t0\n");
    EXPECT_TRUE(messages.boxes.empty());
    ASSERT_EQ(g.data_row_count(), 6);
    EXPECT_EQ(shown(page, 5, KNOT_X), "1.500");
    EXPECT_EQ(shown(page, 5, KNOT_Z), "-2.000");
    EXPECT_EQ(shown(page, 5, KNOT_SUPPORT), "1");
    EXPECT_EQ(shown(page, 6, KNOT_Z), "-2.250");
    EXPECT_TRUE(host.grab().save(test::shot_path("knot_page_pasted_block.png")));
    ASSERT_TRUE(page->save());
    const auto n5 = stored<KnotRecord>(CHAP_KNOT, 5);
    EXPECT_EQ(n5.x, 1.5);
    EXPECT_EQ(n5.y, 0.0);
    EXPECT_EQ(n5.z, -2.0);
    EXPECT_EQ(n5.kosy, 0);
    EXPECT_EQ(n5.support, 1);
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 6).z, -2.25);
}

// Nodes 7 to 10 pasted over the rows of nodes 1 to 4 would renumber them and carry five members,
// the coupling and the node load along: the user is asked first, and No leaves everything as it
// was; Yes renumbers them as a typed renumbering does.
TEST_F(UserInputGui, APasteThatRenumbersStoredNodesAsksAndCanBeTakenBack) {
    auto* page = show<KnotTablePage>();
    GridModel& g = page->controller().grid();
    const std::string block = "7\t0\t0\t0\t1\n8\t0\t-4\t0\t0\n9\t6\t-4\t0\t0\n10\t6\t0\t0\t1\n";
    g.set_current_cell(1, 1);
    paste(page, block);  // answered No
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::question);
    EXPECT_TRUE(contains(last_box(), "1 → 7, 2 → 8, 3 → 9, 4 → 10")) << last_box();
    EXPECT_TRUE(contains(last_box(), "Stäbe 5, Kopplungen 1, Lasten 1")) << last_box();
    EXPECT_EQ(g.data_row_count(), 4);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.value(r, 1), std::to_string(r));
    ASSERT_TRUE(page->save());
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_b, 2);
    EXPECT_EQ(all<LastRecord>(CHAP_LAST)[0].target, 2);

    messages.answer(1);
    g.set_current_cell(1, 1);
    paste(page, block);
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(g.value(2, 1), "8");
    ASSERT_TRUE(page->save());
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_b, 8);
    EXPECT_EQ(all<LastRecord>(CHAP_LAST)[0].target, 8);

    // The same numbers pasted again change no number: nothing to ask.
    g.set_current_cell(1, 1);
    paste(page, "7\t0.5\t0\t0\t1\n");
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(shown(page, 1, KNOT_X), "0.500");
}

// A typed renumbering still carries the references along without a question.
TEST_F(UserInputGui, ATypedRenumberingStillCarriesTheReferences) {
    auto* page = show<KnotTablePage>();
    type(page, 2, 1, "12");
    page->controller().grid().set_current_cell(1, 2);
    ASSERT_TRUE(page->save());
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_b, 12);
    EXPECT_EQ(stored<KoppRecord>(CHAP_KOPP, 1).node_a, 12);
}

struct Refused {
    const char* name;
    const char* cell;    // the text in the x column of node 1
    const char* quoted;  // how the box quotes it
};

void PrintTo(const Refused& row, std::ostream* os) {
    *os << row.name;
}

const std::string k301Digits = "1" + std::string(300, '0');

class RefusedCoordinate : public UserInputGui, public ::testing::WithParamInterface<Refused> {};

// A value no coordinate can hold is refused with row and column named and the value quoted in a
// short form; the node keeps its x.
TEST_P(RefusedCoordinate, IsRefusedWithRowAndColumnNamed) {
    auto* page = show<KnotTablePage>();
    GridModel& g = page->controller().grid();
    g.set_current_cell(1, 1);
    paste(page, std::string("1\t") + GetParam().cell + "\t0\t0\t1\n");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(contains(last_box(), std::string("Zeile 1, Spalte \"x[m]\": ") + GetParam().quoted))
        << last_box();
    for (const QString& line : QString::fromStdString(last_box()).split('\n'))
        EXPECT_LE(line.size(), 100) << line.toStdString();
    EXPECT_EQ(shown(page, 1, KNOT_X), "0.000");
    ASSERT_TRUE(page->save());
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 1).x, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Pasted, RefusedCoordinate,
    ::testing::Values(Refused{"nan", "nan", "\"nan\" ist keine Zahl"}, Refused{"inf", "inf", "inf"},
                      Refused{"minus_1e400", "-1e400", "-1e400"}, Refused{"e300", "1e300", "1e300"},
                      Refused{"digits_301", k301Digits.c_str(), "1e+300 liegt"},
                      Refused{"past_the_coordinate_limit", "-2e37", "-2e37"},
                      Refused{"words", "1,5 m", "\"1.5 m\" ist keine Zahl"},
                      Refused{"two_points", "1.2.3", "\"1.2.3\""}),
    [](const auto& p) { return std::string(p.param.name); });

// A coordinate just inside the limit is taken as pasted; a 1 and 38 zeros typed with the keys (a
// cell takes no exponent) is refused, quoted short, and the grid and the node keep what they had.
TEST_F(UserInputGui, ACoordinateJustInsideIsTakenAndOnePastTypedIsRefused) {
    auto* page = show<KnotTablePage>();
    GridModel& g = page->controller().grid();
    g.set_current_cell(1, 1);
    paste(page, "1\t1e37\t0\t0\t1\n");
    EXPECT_TRUE(messages.boxes.empty()) << last_box();
    type(page, 2, KNOT_X, ("1" + std::string(38, '0')).c_str());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(last_box(),
              "Zeile 2, Spalte \"x[m]\": 1e+38 liegt außerhalb des zulässigen Bereichs");
    EXPECT_EQ(shown(page, 2, KNOT_X), "0.000");
    EXPECT_TRUE(host.grab().save(test::shot_path("knot_page_refused_coordinate.png")));
    g.set_current_cell(1, 1);
    ASSERT_TRUE(page->save());
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 1).x, 1e37);
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 2).x, 0.0);
}

// A load value is kept in single precision: 1e308 is refused when pasted, and so are 45 nines
// typed; 1e38 still fits.
TEST_F(UserInputGui, LoadValuesBeyondSinglePrecisionAreRefused) {
    auto* page = show<LastTablePage>();
    GridModel& g = page->controller().grid();
    g.set_current_cell(1, 1);
    paste(page, "1\tFLK\t Knoten\t2\ta \t0\t0\t0\t1e308\t0\t0\n");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(contains(last_box(), "Zeile 1, Spalte \"X-Wert Anfang\"")) << last_box();
    EXPECT_EQ(shown(page, 1, LAST_X), "10.000");
    type(page, 1, LAST_X, std::string(45, '9').c_str());
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_TRUE(contains(last_box(), "Zeile 1, Spalte \"X-Wert Anfang\"")) << last_box();
    EXPECT_EQ(shown(page, 1, LAST_X), "10.000");
    g.set_current_cell(1, 1);
    paste(page, "1\tFLK\t Knoten\t2\ta \t0\t0\t0\t1e38\t0\t0\n");
    EXPECT_EQ(messages.boxes.size(), 2u);
    ASSERT_TRUE(page->save());
    EXPECT_EQ(all<LastRecord>(CHAP_LAST)[0].x, static_cast<double>(1e38f));
}

// "1,5" typed is 1.5 (the comma is the decimal point, as the keypad's key is), and a German
// locale does not change how "2.5" is read.
TEST_F(UserInputGui, ACommaTypedIsTheDecimalPointInAnyLocale) {
    auto* page = show<KnotTablePage>();
    type(page, 2, KNOT_X, "1,5");
    EXPECT_EQ(shown(page, 2, KNOT_X), "1.500");
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    type(page, 3, KNOT_X, "2.5");
    type(page, 4, KNOT_Z, "-0,75");
    page->controller().grid().set_current_cell(1, 1);
    ASSERT_TRUE(page->save());
    std::setlocale(LC_ALL, before.c_str());
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 2).x, 1.5);
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 3).x, 2.5) << (german ? "German locale" : "C locale");
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 4).z, -0.75);
}

// Deleting node 2 (selected by a click on its row header, then Delete) would take members 1, 2
// and 5, the coupling, the node force and the load on member 2 with it at the save: the user hears
// which, and No keeps the node. Yes deletes it; an unused node goes without a question.
TEST_F(UserInputGui, DeletingAUsedNodeNamesWhatGoesWithItFirst) {
    auto* page = show<KnotTablePage>();
    GridModel& g = page->controller().grid();
    GridWidget* grid = page->grid_widget();
    const auto click_row_header = [grid](int row) {
        QHeaderView* header = grid->verticalHeader();
        const int y = header->sectionViewportPosition(row - 1) + header->sectionSize(row - 1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->width() / 2, y));
    };
    click_row_header(2);
    ASSERT_EQ(g.selected_rows(), std::vector<int>{2});
    QTest::keyClick(grid, Qt::Key_Delete);  // answered No
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(last_box(),
              "Knoten 2 wird noch verwendet:\nStäbe: 1, 2, 5\nKopplungen: 1\n"
              "Lasten (Zeilen der Seite \"Lasten\"): 1, 2\n"
              "Beim Speichern wird all dies mit entfernt. Trotzdem löschen?");
    EXPECT_EQ(g.data_row_count(), 4);
    EXPECT_EQ(g.value(2, 1), "2");

    messages.answer(1);
    click_row_header(2);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(g.data_row_count(), 3);
    EXPECT_EQ(row_of(g, 2), 0);

    // A node nobody uses.
    g.set_current_cell(g.append_row(), 1);
    paste(page, "9\t1\t1\t0\t0\n");
    ASSERT_TRUE(page->save());
    click_row_header(row_of(g, 9));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(row_of(g, 9), 0);
}

// Deleting member 2 would take the load on it at the save: the user hears which first.
TEST_F(UserInputGui, DeletingAMemberWithLoadsNamesThemFirst) {
    auto* page = show<StabTablePage>();
    GridModel& g = page->controller().grid();
    g.select_rows(2, 2);
    page->grid_widget()->setFocus();
    QTest::keyClick(page->grid_widget(), Qt::Key_Delete);  // answered No
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(last_box(),
              "Stab 2 wird noch verwendet:\nLasten (Zeilen der Seite \"Lasten\"): 2\n"
              "Beim Speichern wird all dies mit entfernt. Trotzdem löschen?");
    EXPECT_EQ(g.data_row_count(), 5);
    // Member 4 carries no load: it goes without a question.
    g.select_rows(4, 4);
    QTest::keyClick(page->grid_widget(), Qt::Key_Delete);
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(g.data_row_count(), 4);
}

// Loads pasted as a spreadsheet gives them: "a/L" without its blank is the relative reference,
// " SLZ " the type; a reference that names nothing is told and never stored as "a ".
TEST_F(UserInputGui, PastedReferenceTextsMatchWithoutTheirBlanks) {
    auto* page = show<LastTablePage>();
    GridModel& g = page->controller().grid();
    g.set_current_cell(g.append_row(), 1);
    paste(page, "1\t SLZ \tStab\t2\ta/L\t6\t0.5\t0.5\t3\t3\t0\n");
    EXPECT_TRUE(messages.boxes.empty()) << last_box();
    EXPECT_EQ(shown(page, 3, LAST_REF), "a/L ");
    EXPECT_EQ(shown(page, 3, LAST_TYPE), "SLZ");
    EXPECT_EQ(shown(page, 3, LAST_LENGTH), "1.000");
    g.set_current_cell(g.append_row(), 1);
    paste(page, "1\tSLZ\tStab\t2\tvon links\t6\t0.5\t0.5\t3\t3\t0\n");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(last_box(),
              "Der Bezug \"von links\" ist nicht bekannt, die Zeile erhält den Bezug \"a/L \"");
    ASSERT_TRUE(page->save());
    const auto loads = all<LastRecord>(CHAP_LAST);
    ASSERT_EQ(loads.size(), 4u);
    for (int i : {2, 3}) {
        EXPECT_EQ(loads[i].type, LOAD_SLZ);
        EXPECT_EQ(loads[i].ref, 8);
        EXPECT_EQ(loads[i].a, 0.5);
        EXPECT_EQ(loads[i].b, 0.5);
    }
    // 2.5 to 5.0 m of the 6 m beam, as the user meant.
    EXPECT_DOUBLE_EQ(loads[2].a * ReferenceLength(7, 2), 3.0);
}

// A member's name goes into its record as Windows-1252: typed or pasted, "Träger €" is stored as
// its bytes, and a character Windows-1252 lacks is named in a box and stores nothing, never "?".
struct TypedName {
    const char* utf8;
    bool pasted;
    const char* stored;   // the record's name afterwards
    const char* refused;  // the character the box names; nullptr: no box
};

void PrintTo(const TypedName& row, std::ostream* os) {
    *os << row.utf8 << (row.pasted ? " pasted" : " typed");
}

class MemberNameCells : public UserInputGui, public ::testing::WithParamInterface<TypedName> {};

TEST_P(MemberNameCells, AreStoredAsTheirBytesOrRefusedByName) {
    const TypedName& c = GetParam();
    auto* page = show<StabTablePage>();
    GridModel& g = page->controller().grid();
    GridWidget* grid = page->grid_widget();
    const QString name = QString::fromUtf8(c.utf8);
    if (c.pasted) {
        // Member 1's row as shown, with the name in its column.
        std::vector<std::string> cells;
        for (int col = 1; col <= STAB_NAME; ++col)
            if (!g.is_col_hidden(col)) cells.push_back(col == STAB_NAME ? c.utf8 : g.value(1, col));
        std::string line;
        for (const std::string& cell : cells) line += (line.empty() ? "" : "\t") + cell;
        g.set_current_cell(1, 1);
        paste(page, line + "\n");
    } else {
        grid->setFocus();
        g.set_current_cell(1, STAB_NAME);
        test::type_text(grid, name.left(1));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        test::type_text(edit, name.mid(1));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QApplication::processEvents();
    test::expect_refusal(messages, c.refused);
    ASSERT_TRUE(page->save());
    StabRecord s;
    ASSERT_GT(dbm_get(CHAP_STAB, 1, &s), 0);
    EXPECT_EQ(std::string(s.name, strnlen(s.name, sizeof s.name)), c.stored);
    EXPECT_EQ(shown(page, 1, STAB_NAME).toStdString(), c.refused ? "" : c.utf8);
}

INSTANTIATE_TEST_SUITE_P(MemberNames, MemberNameCells,
                         ::testing::Values(TypedName{"Träger €", false, "Tr\xE4ger \x80", nullptr},
                                           TypedName{"Stütze α", false, "", "α"},
                                           TypedName{"Träger €", true, "Tr\xE4ger \x80", nullptr},
                                           TypedName{"Riegel β", true, "", "β"}),
                         [](const auto& p) {
                             return std::string(p.param.pasted ? "pasted_" : "typed_") +
                                    (p.param.refused ? "refused" : "stored");
                         });

}  // namespace
}  // namespace rumo::tables
