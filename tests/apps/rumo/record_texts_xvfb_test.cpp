// The model's texts in the running program under a real X server, typed with keys: a model whose
// load case, document title, view and group carry Windows-1252 bytes (as every file of the format
// holds them) shows them as written on the calculation pages, the display parameters, the status
// bar and in the documents; what is typed goes back as Windows-1252 within the field's bytes, and
// a character that Windows-1252 cannot hold is refused with a box that names it.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/display_dialog.h"
#include "output/document_install.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/document_page.h"
#include "output/ui/graphic_page.h"
#include "output/ui/nonlinear_calc_page.h"
#include "output/ui/spectrum_picture.h"
#include "platform/qt/status_bar.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/view_window.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The model's texts, in the record's bytes.
constexpr char kCase[] = "Schnee (H\xF6he > 1000 m)";
constexpr char kTitle[] = "Bauherr M\xFCller \x80\xB0";
constexpr char kView[] = "Giebel \x80";
constexpr char kGroup[] = "Tr\xE4ger";
// The same as shown.
const QString kCaseShown = QString::fromUtf8("Schnee (Höhe > 1000 m)");
const QString kTitleShown = QString::fromUtf8("Bauherr Müller €°");

template <class W>
W* in(QWidget* dialog, const char* name) {
    return dialog ? dialog->findChild<W*>(name) : nullptr;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string record_field(const char* field, size_t size) {
    return std::string(field_text(field, size));
}

// Types the text into the focused field one character at a time, as the keyboard sends it.
void type(QWidget* field, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, static_cast<Qt::Key>(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
}

// Clicks into the field, takes what it holds (all of it, or the place behind its end) and types.
void retype(QWidget* field, const QString& text, bool whole) {
    QTest::mouseClick(field, Qt::LeftButton);
    if (whole)
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(field, Qt::Key_End);
    type(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
}

// Every text of the tree's items, in all columns.
QStringList tree_texts(QWidget* page) {
    QStringList texts;
    for (QTreeWidget* tree : page->findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            for (int c = 0; c < tree->columnCount(); ++c) texts << (*it)->text(c);
    return texts;
}

class RecordTexts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("record_texts_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_NONLINEAR, nonlinear_page_create);
        calc_dialog_set_page_factory(TAB_GRAPHIC, graphic_page_create);
        calc_dialog_set_page_factory(TAB_NUMERIC, document_page_create);
        document_install(spectrum_picture_png);
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 1000, 760));
        put_texts();
    }
    void TearDown() override {
        window.close();
        for (int tab : {TAB_NONLINEAR, TAB_GRAPHIC, TAB_NUMERIC})
            calc_dialog_set_page_factory(tab, nullptr);
    }

    // The fixture: the sample with the texts as a file of the format holds them.
    static void put_texts() {
        StlbRecord lc;
        ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
        set_field_text(lc.name, sizeof lc.name, kCase);
        ASSERT_EQ(dbm_put(CHAP_STLB, 1, &lc), 1);
        ListRecord list;
        ASSERT_GT(dbm_get(CHAP_LIST, 1, &list), 0);
        set_field_text(list.title, sizeof list.title, kTitle);
        ASSERT_EQ(dbm_put(CHAP_LIST, 1, &list), 1);
        ViewRecord view;
        dbm_get(CHAP_VIEW, 2, &view);
        set_field_text(view.name, sizeof view.name, kView);
        ASSERT_EQ(dbm_put(CHAP_VIEW, 2, &view), 2);
        AgrpRecord group;
        group.nr = 1;
        set_field_text(group.name, sizeof group.name, kGroup);
        ASSERT_EQ(dbm_put(CHAP_AGRP, 1, &group), 1);
    }

    static ListRecord list_record() {
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        return list;
    }

    // The dialog's tab chosen with a click on its tab bar; the dialog active, so keys reach its
    // fields.
    static QWidget* on_tab(QWidget* dialog, const char* tab_bar, int tab) {
        if (!dialog) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* tabs = in<QTabBar>(dialog, tab_bar);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QApplication::processEvents();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    // "Berechnung und Ausgabe" on the tab.
    static QWidget* calc_tab(int tab) {
        if (!g_work_dlg) {
            EXPECT_EQ(app_command(40032), 1);
        }
        return on_tab(g_work_dlg.data(), "c1073", tab);
    }
    // "Anzeigeparameter" on the tab.
    static QWidget* display_tab(int tab) {
        EXPECT_EQ(app_command(40021), 1);
        return on_tab(g_view_dlg.data(), "ctl_1073", tab);
    }

    // Status bar part `part` of the main window.
    QString status(int part) const { return window->part_status_bar()->part_text(part); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

// The load case "Schnee (Höhe > 1000 m)" (0xF6 in the file) on the linear and nonlinear pages,
// in the trees of both output pages, the graphic page's caption and the status bar, and in the
// picture document with the document title in its page heads.
TEST_F(RecordTexts, LoadCaseNameShowsAsWrittenOnThePagesAndInThePictureDocument) {
    QWidget* dialog = calc_tab(TAB_LINEAR);
    ASSERT_TRUE(dialog);
    // The list's column takes as much of the name as its width holds.
    const QStringList linear = tree_texts(in<QWidget>(dialog, "page_lb"));
    EXPECT_TRUE(std::any_of(linear.begin(), linear.end(), [](const QString& text) {
        return text.size() >= 12 && kCaseShown.startsWith(text);
    })) << linear.join('|').toStdString();
    QTest::mouseClick(in<QPushButton>(dialog, "c1610"), Qt::LeftButton);
    ASSERT_GT(dbm_nrec(CHAP_EVLB), 0);

    calc_tab(TAB_NONLINEAR);
    EXPECT_TRUE(tree_texts(in<QWidget>(dialog, "page_nb")).contains(kCaseShown))
        << tree_texts(in<QWidget>(dialog, "page_nb")).join('|').toStdString();

    calc_tab(TAB_NUMERIC);
    EXPECT_TRUE(tree_texts(in<QWidget>(dialog, "c209")).contains("L1 = " + kCaseShown))
        << tree_texts(in<QWidget>(dialog, "c209")).join('|').toStdString();

    calc_tab(TAB_GRAPHIC);
    auto* sets = in<QTreeWidget>(dialog, "c2601");
    auto* quantities = in<QTreeWidget>(dialog, "c2600");
    ASSERT_TRUE(sets && quantities);
    QTreeWidgetItem* chosen = nullptr;
    for (QTreeWidgetItemIterator it(sets); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 111000) chosen = *it;
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->text(0), "L1 = " + kCaseShown);
    sets->scrollToItem(chosen);
    QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, sets->visualItemRect(chosen).center());
    for (QTreeWidgetItemIterator it(quantities); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 325) quantities->setCurrentItem(*it);
    QApplication::processEvents();
    EXPECT_EQ(in<QLabel>(dialog, "c2510")->text(), " LB: L1 = " + kCaseShown);
    view_window()->draw_now();
    EXPECT_TRUE(status(1).startsWith("LB: L1 = " + kCaseShown)) << status(1).toStdString();

    // "Dok.": the picture document.
    QTest::mouseClick(in<QPushButton>(dialog, "c2475"), Qt::LeftButton);
    std::string rtf;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".rtf") rtf = file_bytes(entry.path());
    ASSERT_FALSE(rtf.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_NE(rtf.find("LB: L1 = Schnee (H\\'f6he > 1000 m)"), std::string::npos)
        << rtf.substr(0, 3000);
    EXPECT_NE(rtf.find("Bauherr M\\'fcller \\'80\\'b0"), std::string::npos) << rtf.substr(0, 3000);
    EXPECT_EQ(rtf.find("\\u-3"), std::string::npos) << "a replacement character";
}

// A title stored in Windows-1252 shows as written and keeps its bytes when a word is appended; the
// numeric document prints it right; a document name of 20 "ä" is taken.
TEST_F(RecordTexts, TitleKeepsItsBytesWhenAWordIsAppendedAndTheDocumentPrintsIt) {
    QWidget* dialog = calc_tab(TAB_NUMERIC);
    ASSERT_TRUE(dialog);
    auto* title = in<QLineEdit>(dialog, "c1410");
    auto* name = in<QLineEdit>(dialog, "c1400");
    ASSERT_TRUE(title && name);
    EXPECT_EQ(title->text(), kTitleShown);
    retype(title, " Haus", false);
    const QString umlauts(20, QChar(0xE4));
    retype(name, umlauts, true);
    EXPECT_EQ(name->text(), umlauts);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // The input data into the document.
    auto* chapters = in<QTreeWidget>(dialog, "c2601");
    for (QTreeWidgetItemIterator it(chapters); *it; ++it)
        if ((*it)->text(0) == "Eingabedaten") (*it)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(in<QPushButton>(dialog, "c1600"), Qt::LeftButton);
    QApplication::processEvents();
    const fs::path doc = dir / ("portal~" + umlauts.toStdString() + ".rtf");
    const std::string rtf = file_bytes(doc);
    ASSERT_FALSE(rtf.empty()) << doc << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_NE(rtf.find("Bauherr M\\'fcller \\'80\\'b0 Haus"), std::string::npos)
        << rtf.substr(0, 3000);

    close_work();
    QApplication::processEvents();
    const ListRecord list = list_record();
    EXPECT_EQ(record_field(list.title, sizeof list.title), std::string(kTitle) + " Haus");
    EXPECT_EQ(record_field(list.doc_numeric, sizeof list.doc_numeric), std::string(20, '\xE4'));
}

// A title of the field's whole length in umlauts fills its 63 bytes; a character Windows-1252
// cannot hold is refused with a box that names it, and the title stays.
TEST_F(RecordTexts, TitleOfTheFieldsLengthInUmlautsAndARefusedCharacter) {
    QWidget* dialog = calc_tab(TAB_NUMERIC);
    ASSERT_TRUE(dialog);
    auto* title = in<QLineEdit>(dialog, "c1410");
    ASSERT_TRUE(title);
    // One character more than the field holds.
    const QString full = QString::fromUtf8("Träger ") + QString(57, QChar(0xFC));
    retype(title, full, true);
    EXPECT_EQ(title->text(), full.left(63));
    close_work();
    QApplication::processEvents();
    const std::string stored = std::string("Tr\xE4ger ") + std::string(56, '\xFC');
    ListRecord list = list_record();
    EXPECT_EQ(std::string(list.title, sizeof list.title), stored + '\0');

    dialog = calc_tab(TAB_NUMERIC);
    title = in<QLineEdit>(dialog, "c1410");
    EXPECT_EQ(title->text(), full.left(63)) << "read back as written";
    retype(title, QString::fromUtf8("Last α"), true);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes.front().text.find("Das Zeichen \"α\" kann in der Position nicht "
                                            "gespeichert werden"),
              std::string::npos)
        << boxes.boxes.front().text;
    EXPECT_EQ(title->text(), full.left(63));
    close_work();
    QApplication::processEvents();
    list = list_record();
    EXPECT_EQ(record_field(list.title, sizeof list.title), stored);
}

// The second entry of the page's list chosen with the arrow key and its name field opened with
// the button beside the list, as the views and the groups have them; the field, when it shows.
QLineEdit* rename_second(QWidget* dialog, const char* list) {
    auto* combo = in<QComboBox>(dialog, list);
    if (!combo || combo->count() < 2) return nullptr;
    combo->setFocus();
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    auto* button = in<QWidget>(dialog, "ctl_2482");
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    auto* field = in<QLineEdit>(dialog, "ctl_2480");
    return field && field->isVisible() ? field : nullptr;
}

// "€" in a view name and a group name: a stored 0x80 shows as "€", a typed "€" is stored as
// 0x80; the group's name stands in the status bar as written.
TEST_F(RecordTexts, EuroSignInViewAndGroupNames) {
    QWidget* dialog = display_tab(0);
    ASSERT_TRUE(dialog);
    auto* views = in<QComboBox>(dialog, "ctl_2762");
    ASSERT_TRUE(views);
    EXPECT_EQ(views->itemText(1), QString::fromUtf8("01 Giebel €"));
    QLineEdit* view_name = rename_second(dialog, "ctl_2762");
    ASSERT_TRUE(view_name);
    EXPECT_EQ(view_name->text(), QString::fromUtf8("Giebel €"));
    retype(view_name, QString::fromUtf8("Traufe €"), true);
    ViewRecord view;
    ASSERT_GT(dbm_get(CHAP_VIEW, 2, &view), 0);
    EXPECT_EQ(record_field(view.name, sizeof view.name), "Traufe \x80");
    EXPECT_EQ(views->itemText(1), QString::fromUtf8("01 Traufe €"));

    dialog = display_tab(3);
    auto* groups = in<QComboBox>(dialog, "ctl_2416");
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->itemText(1), QString::fromUtf8("001 Träger"));
    QLineEdit* group_name = rename_second(dialog, "ctl_2416");
    ASSERT_TRUE(group_name);
    ASSERT_EQ(g_header.current_group, 0);
    EXPECT_EQ(status(2), QString::fromUtf8("Gruppe 001 Träger"));
    EXPECT_EQ(group_name->text(), QString::fromUtf8("Träger"));
    retype(group_name, QString::fromUtf8("Halle €"), true);
    AgrpRecord group;
    ASSERT_GT(dbm_get(CHAP_AGRP, 1, &group), 0);
    EXPECT_EQ(record_field(group.name, sizeof group.name), "Halle \x80");
    EXPECT_EQ(status(2), QString::fromUtf8("Gruppe 001 Halle €"));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

}  // namespace
}  // namespace rumo
