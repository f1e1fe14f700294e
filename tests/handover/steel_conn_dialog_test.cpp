// The steel-connection dialog and the connection-program dialog offscreen on a small frame with
// a connection of every kind, calculated by our engine: the tabs with and without results, the
// remembered tab, candidates moved with ">>" and "<<" with their highlights, the tolerance fields
// refusing values out of range and storing accepted ones at once, closing storing the
// settings record, every kind of position file written, listed with its date and deleted alone,
// and the exchange file "~conn.xml" replaced only after a question. Pictures of every tab.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>

#include "handover/steel_conn_pages.h"
#include "handover/ui/idea_conn_dialog.h"
#include "handover/ui/steel_conn_dialog.h"
#include "handover/ui/tab_stop_text.h"
#include "tests/handover/conn_frame.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so two contents can be compared byte for byte.
// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where xmllint cannot be run the answer is true, so the tests still pass there but say nothing
// about the XML. Otherwise exit status 0 of `xmllint --noout` decides; the single quotes keep a
// path with spaces in one piece.
bool well_formed(const fs::path& file) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) return true;
    return std::system(("xmllint --noout '" + file.string() + "'").c_str()) == 0;
}

// Looks through the whole widget tree below `root` for an object of type W with this object name.
// A miss is recorded as a non-fatal failure and returns null, so the test runs on: a caller that
// must not go on without the widget needs its own ASSERT.
template <class W>
W* find(QWidget* root, const char* id) {
    W* w = root ? root->findChild<W*>(id) : nullptr;
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Every visible text of the dialog shows whole.
void expect_texts_fit(QWidget* root) {
    // Hidden and empty labels have nothing to cut off, and a label with word wrap may break its
    // text, so the width of a single line says nothing about it.
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
            << l->objectName().toStdString() << ": " << l->text().toStdString();
    }
    // For buttons the size hint is the measure instead of the text width, because it also covers
    // the icon and the style's margins.
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const auto* l = dynamic_cast<const TabStopLabel*>(w);
        if (!l || !l->isVisible()) continue;
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
    }
    // List rows are measured against the viewport, which is what remains beside frame and scroll
    // bar. Rows drawn by a TabStopDelegate must be measured with its stops: the plain text width
    // knows nothing of where the columns begin.
    for (QListWidget* list : root->findChildren<QListWidget*>()) {
        if (!list->isVisible()) continue;
        const auto* tabs = dynamic_cast<TabStopDelegate*>(list->itemDelegate());
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            const int width = tabs ? tab_stop_width(list->fontMetrics(), text, tabs->stops())
                                   : list->fontMetrics().horizontalAdvance(text);
            EXPECT_LE(width, list->viewport()->width())
                << list->objectName().toStdString() << ": " << text.toStdString();
        }
    }
}

// Saves a picture of `w` and checks that it shows more than a plain surface.
void shoot(QWidget* w, const char* name) {
    // Pending layout and paint events have to run first, otherwise the picture could show the
    // state before the last change.
    QApplication::processEvents();
    const QImage picture = w->grab().toImage();
    EXPECT_TRUE(picture.save(test::shot_path(name))) << name;
    std::set<QRgb> colours;
    // Every third pixel in both directions is enough to tell a drawn page from an empty one: 300 x
    // 300 pixels give 100 x 100 samples. At least five different colours are required.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << name;
}

// Plays the user entering and leaving a field. setText() alone does not end an edit, so the tests
// call this to set off the field's check. sendEvent() delivers synchronously: message boxes and
// stored values can be examined as soon as this returns.
void leave(QLineEdit* field) {
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

// Holds one steel-connection dialog at a time over a frame with a connection of every kind. A test
// opens it, goes to a tab and works on page(). Only the shown page exists, so widgets fetched from
// a page must be fetched again after tab(), and those of the dialog after open().
class ConnDialogs : public test::ConnFrame {
  protected:
    // The base fixture comes first because every_kind() builds on it. The two remembered tabs are
    // globals that outlive a dialog; without the reset a test would start on the tab the previous
    // one left.
    void SetUp() override {
        test::ConnFrame::SetUp();
        every_kind();
        g_steel_conn_tab = 0;
        g_idea_conn_tab = 0;
    }
    // The dialog goes before the base fixture, since closing it still writes the settings record
    // into the store.
    void TearDown() override {
        close();
        test::ConnFrame::TearDown();
    }

    // Closes a dialog that is still open first, so the new one starts from the stored settings and
    // the remembered tab. After the events have run the widgets are laid out, which the checks of
    // visibility and width need.
    SteelConnDialog* open() {
        close();
        dialog_ = new SteelConnDialog(nullptr, -1);
        dialog_->show();
        QApplication::processEvents();
        return dialog_;
    }
    // Does nothing without a dialog, so open() and TearDown() may call it after a test has already
    // closed. cancel() takes the dialog's own way of closing; the delete then ends the object, and
    // the QPointer turns null by itself. Had cancel() already destroyed the dialog, data() would
    // be null and the delete without effect.
    void close() {
        if (!dialog_) return;
        dialog_->cancel();
        delete dialog_.data();
        QApplication::processEvents();
    }
    void tab(int index) {
        dialog_->tabs()->setCurrentIndex(index);
        QApplication::processEvents();
    }

    // Owned by the fixture and released in close(). It is a QPointer so that a dialog destroyed
    // elsewhere reads as null instead of dangling.
    QPointer<SteelConnDialog> dialog_;
};

// What is remembered is the tab's index, not its page. Index 5 is the settings page among six tabs
// and the check page among seven; index 6 falls back to 5 once there are six again; index 3 means
// the frame corners either way.
TEST_F(ConnDialogs, SixTabsWithoutResultsSevenWithAndTheLastTabAgain) {
    open();
    QTabBar* tabs = find<QTabBar>(dialog_, "1073");
    EXPECT_EQ(dialog_->objectName(), "140");
    EXPECT_EQ(dialog_->windowTitle(), " Stahlbauanschlüsse mt KV-PLOX");
    ASSERT_EQ(tabs->count(), 6);
    const char* const texts[6] = {"Auflager",    "Anschlüsse",         "Stöße",
                                  "Rahmenecken", "KV-PLOX Positionen", "Einstellungen"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->tabText(i), texts[i]);
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(dialog_->page()->objectName(), "142");
    tab(5);
    EXPECT_EQ(dialog_->page()->objectName(), "147");
    EXPECT_EQ(dialog_->findChild<QWidget*>("142"), nullptr) << "the shown page only";

    // Reopened with results: the remembered position now holds the check page, the settings
    // page moved to the seventh tab.
    close();
    calculate();
    open();
    // The earlier tab bar was destroyed with its dialog, so the pointer has to be fetched anew.
    tabs = find<QTabBar>(dialog_, "1073");
    ASSERT_EQ(tabs->count(), 7);
    EXPECT_EQ(tabs->tabText(5), "Kontrolle + Ausgabe");
    EXPECT_EQ(tabs->tabText(6), "Einstellungen");
    EXPECT_EQ(tabs->currentIndex(), 5);
    EXPECT_EQ(dialog_->page()->objectName(), "141");
    tab(6);
    close();
    // Without results again, the seventh position is gone: the last tab is shown.
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB}) dbm_clear(ic);
    open();
    EXPECT_EQ(find<QTabBar>(dialog_, "1073")->currentIndex(), 5);
    EXPECT_EQ(dialog_->page()->objectName(), "147");
    tab(3);
    close();
    open();
    EXPECT_EQ(find<QTabBar>(dialog_, "1073")->currentIndex(), 3);
    EXPECT_EQ(dialog_->page()->objectName(), "145");
}

TEST_F(ConnDialogs, CandidatesMoveWithTheArrowsAndTheHighlightsFollow) {
    open();
    tab(1);
    QWidget* page = dialog_->page();
    ASSERT_EQ(page->objectName(), "143");
    auto* nodes = find<QListWidget>(page, "1620");
    auto* left = find<QComboBox>(page, "2300");
    auto* bottom = find<QComboBox>(page, "2302");
    auto* chosen = find<QListWidget>(page, "1621");
    auto* add = find<QPushButton>(page, "2359");
    auto* remove = find<QPushButton>(page, "2360");
    EXPECT_EQ(page->findChild<QComboBox*>("2303"), nullptr) << "a beam connection has no top";
    ASSERT_EQ(nodes->count(), 1);
    EXPECT_EQ(nodes->item(0)->text(), "    3");
    EXPECT_EQ(add->toolTip(), "Auswahl zu den Nachweisen hinzufügen");
    EXPECT_EQ(remove->toolTip(), "ausgewählte Nachweise löschen");
    // Two members can serve as the bottom one here, 2e and 3a, so this box stays enabled, unlike
    // the left one with its single entry.
    ASSERT_EQ(bottom->count(), 2);
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(bottom->isEnabled());
    EXPECT_EQ(left->currentText(), "    4a");
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(left->isEnabled()) << "one entry: nothing to choose";
    EXPECT_FALSE(find<QComboBox>(page, "2301")->isVisible()) << "no beam on the right";
    EXPECT_EQ(find<QLabel>(page, "2501")->text(),
              " KV-PLOX berückichtigt nur die Schnittgrößen in Stegebene");

    // The highlighted ends as signed member numbers: negative is the member's start "a", positive
    // its end "e". The slots 4a and 2e therefore give {-4, 2}, and changing the lower one to 3a
    // gives {-4, -3}.
    auto ends = [this] {
        std::vector<int> out;
        for (const SteelConnHighlight& h : dialog_->highlights()) out.push_back(h.member);
        return out;
    };
    EXPECT_EQ(ends(), (std::vector<int>{-4, 2}));

    add->click();
    ASSERT_EQ(chosen->count(), 1);
    // Four columns in the order left, right, bottom, top, each closed by a tab. An empty slot is
    // six blanks, as wide as a filled one such as "    4a".
    EXPECT_EQ(chosen->item(0)->text(), "    4a\t      \t    2e\t      \t");
    bottom->setCurrentIndex(1);
    EXPECT_EQ(ends(), (std::vector<int>{-4, -3}));
    add->click();
    add->click();
    ASSERT_EQ(chosen->count(), 2) << "the same choice twice is one position";
    EXPECT_EQ(chosen->item(1)->text(), "    4a\t      \t    3a\t      \t");

    // Marking the first position highlights its ends instead of the slots' choice.
    chosen->item(0)->setSelected(true);
    EXPECT_EQ(ends(), (std::vector<int>{-4, 2}));
    EXPECT_EQ(dialog_->highlights()[0].rgb, (std::array<float, 3>{0.7f, 0.7f, 0.0f}));
    EXPECT_EQ(dialog_->highlights()[1].rgb, (std::array<float, 3>{0.8f, 0.0f, 0.0f}));
    expect_texts_fit(dialog_);

    // Takes out the marked position only. The highlights are then empty; they do not return to the
    // choice in the slots.
    remove->click();
    ASSERT_EQ(chosen->count(), 1);
    EXPECT_EQ(chosen->item(0)->text(), "    4a\t      \t    3a\t      \t");
    EXPECT_TRUE(ends().empty());
    // Counts the table behind the list as well, because the list could look right while a removed
    // position stayed in the table. Entries of type CONN_NONE are free places.
    int used = 0;
    for (const SteelConnEntry& e : g_steel_conn_positions) used += e.type != CONN_NONE;
    EXPECT_EQ(used, 1);

    // A pick on the second half of member 3 chooses node 4 on the frame-corner page.
    tab(3);
    dialog_->on_pick(3, 9, 0);
    EXPECT_EQ(find<QListWidget>(dialog_->page(), "1620")->currentItem()->text(), "    4");
    EXPECT_EQ(find<QComboBox>(dialog_->page(), "2302")->currentText(), "    3e");
    // A pick that leads to a node not offered on this page must leave the current choice alone, so
    // node 4 stays selected.
    dialog_->on_pick(4, 8, 0);  // node 3 is no corner
    EXPECT_EQ(find<QListWidget>(dialog_->page(), "1620")->currentItem()->text(), "    4");
}

// Before a calculation a member of zero length keeps the angles of a member along +x. The
// calculation's check removes it; the candidate pages leave it out too: at node 7, where it meets
// a column's top, no frame corner is offered, and it is in no box of any page.
TEST_F(ConnDialogs, AMemberWithoutLengthIsNoCandidate) {
    // Nodes 8 and 9 lie on the same point, which gives member 7 its zero length. Member 6 is the
    // column from the foot at node 7 up to node 8.
    node(7, 9, 0, 0, 1);
    node(8, 9, 0, 4);
    node(9, 9, 0, 4);
    bar(6, 7, 8, HEB200);
    StabRecord zero = member_record(7, 8, 9, IPE300, 0, 0);
    zero.nseg = 1;
    dbm_put(CHAP_STAB, 7, &zero);
    open();
    // Tabs 0 to 3 are the pages with candidates. The boxes depend on the chosen node, so each row
    // is made current before they are read.
    for (int t = 0; t < 4; ++t) {
        tab(t);
        QWidget* page = dialog_->page();
        auto* nodes = find<QListWidget>(page, "1620");
        for (int row = 0; row < nodes->count(); ++row) {
            nodes->setCurrentRow(row);
            if (t == 3) {
                EXPECT_NE(nodes->item(row)->text(), "    8") << "no corner at node 8";
            }
            for (QComboBox* box : page->findChildren<QComboBox*>()) {
                for (int i = 0; i < box->count(); ++i) {
                    // The member number stands right-aligned in five places before the end letter,
                    // so "    7" matches 7a and 7e, while a member 17 would begin with "   17".
                    EXPECT_FALSE(box->itemText(i).startsWith("    7"))
                        << "page " << t << ", node " << nodes->item(row)->text().toStdString()
                        << ": " << box->itemText(i).toStdString();
                }
            }
        }
    }
    // Its foot is still a column base.
    tab(0);
    bool base = false;
    auto* nodes = find<QListWidget>(dialog_->page(), "1620");
    for (int row = 0; row < nodes->count(); ++row) base |= nodes->item(row)->text() == "    7";
    EXPECT_TRUE(base);
}

// One tolerance field with its expected behaviour, so that a single loop can run the same steps
// for all three: the text at the start, a value just above the limit with the message it brings,
// and a value that is taken.
struct ToleranceRow {
    const char* id;
    const char* shown;
    const char* refused;
    const char* message;
    const char* accepted;
    // Pointer to the member of ListRecord the field writes to; `stored.*row.angle` reads exactly
    // that angle from the record.
    double ListRecord::*angle;
};

TEST_F(ConnDialogs, TolerancesRefuseValuesOutOfRangeAndStoreAcceptedOnesAtOnce) {
    open();
    tab(5);
    ASSERT_EQ(dialog_->page()->objectName(), "147");
    const ToleranceRow rows[] = {
        {"1400", "5", "16", "16 > 15 !", "12", &ListRecord::tol_hinged},
        {"1401", "90", "92", "92 > 91 !", "0", &ListRecord::tol_splice},
        {"1402", "45", "46", "46 > 45 !", "30", &ListRecord::tol_corner},
    };
    for (const ToleranceRow& row : rows) {
        SCOPED_TRACE(row.id);
        auto* field = find<QLineEdit>(dialog_->page(), row.id);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), row.shown);
        // Cleared for each row so that the counts below belong to this field alone: one box after
        // the refused value, and still one after the accepted value, which must not raise another.
        boxes.boxes.clear();
        field->setText(row.refused);
        leave(field);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Unzulässiger Wert");
        EXPECT_EQ(boxes.boxes[0].text, row.message);
        ListRecord stored;
        ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
        // QString::number() writes 5.0 as "5", so the stored double can be compared with the text
        // in the table.
        EXPECT_EQ(QString::number(stored.*row.angle), row.shown) << "unchanged";

        field->setText(row.accepted);
        leave(field);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
        EXPECT_EQ(QString::number(stored.*row.angle), row.accepted) << "stored at once";
    }
    expect_texts_fit(dialog_);
}

// Shows that closing changes only the dialog's own angles in the record as it is stored at that
// moment. The 7 put in while the dialog was open gives way to its 45, but label_decimals stays 4.
// Writing back a whole copy taken on opening would lose that change.
TEST_F(ConnDialogs, ClosingStoresTheSettingsRecord) {
    open();
    // Behind the dialog's back: a changed angle and another setting of the record.
    ListRecord stored;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    stored.tol_corner = 7;
    stored.label_decimals = 4;
    dbm_put(CHAP_LIST, 1, &stored);
    close();
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    EXPECT_EQ(stored.tol_corner, 45) << "the dialog's angles are stored";
    EXPECT_EQ(stored.label_decimals, 4) << "the other settings are kept";
    EXPECT_TRUE(g_steel_conn_ends.empty()) << "the dialog's arrays are freed";
}

TEST_F(ConnDialogs, EveryKindWrittenListedWithItsDateAndDeletedAlone) {
    calculate();
    open();
    // Each of the four candidate pages adds the position it offers first, without any choice being
    // made. The table keeps them across the tab changes, although each page's widgets go away.
    for (int t = 0; t < 4; ++t) {
        tab(t);
        find<QPushButton>(dialog_->page(), "2359")->click();
        EXPECT_EQ(find<QListWidget>(dialog_->page(), "1621")->count(), 1) << t;
    }
    tab(4);
    QWidget* page = dialog_->page();
    ASSERT_EQ(page->objectName(), "146");
    auto* choice = find<QComboBox>(page, "2300");
    ASSERT_GT(choice->count(), 0);
    EXPECT_TRUE(choice->isEnabled());
    EXPECT_TRUE(choice->itemText(0).startsWith("LB ")) << choice->itemText(0).toStdString();
    EXPECT_EQ(choice->itemData(0).toInt(), 151);
    auto* files = find<QListWidget>(page, "1620");
    EXPECT_EQ(files->count(), 0);
    EXPECT_EQ(find<QPushButton>(page, "1601")->toolTip(),
              "KV-PLOX Positionen gemäß Auswahl der\nNachweise erstellen bzw. aktualisieren");

    find<QPushButton>(page, "1601")->click();
    // Each part of a name is a member number, its end a or e, and its slot: l left, r right, u
    // bottom. "2al-1eu" is the start of member 2 on the left and the end of member 1 at the
    // bottom. Corner and splice share S1; the beam connection has S2 and the column base S3.
    const std::set<std::string> names = {"pos~S1-2al-1eu.kvx", "pos~S1-2el-3ar.kvx",
                                         "pos~S2-4al-2eu.kvx", "pos~S3-1au.kvx"};
    ASSERT_EQ(files->count(), 4);
    // Collected in a set, so the comparison with the expected names does not depend on the order
    // of the list.
    std::set<std::string> listed;
    int base_row = -1;
    for (int i = 0; i < files->count(); ++i) {
        // The line: the file's last change in local time, then its name from the 21st character.
        const std::string line = files->item(i)->text().toStdString();
        // The date part is 10 characters for the day, 2 blanks, 5 for the time and 3 blanks: 20 in
        // all, so the name begins at index 20.
        const std::string name = line.substr(20);
        listed.insert(name);
        if (name == "pos~S3-1au.kvx") base_row = i;
        const fs::path file = dir_ / name;
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_TRUE(well_formed(file)) << file;
        // File times run on a clock of their own; to_sys() brings them to the system clock, from
        // which the calendar date can be formed.
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::file_clock::to_sys(fs::last_write_time(file)));
        std::tm tm{};
        localtime_r(&t, &tm);
        char date[32];
        std::strftime(date, sizeof date, "%d.%m.%Y  %H:%M   ", &tm);
        EXPECT_EQ(line, date + name);
    }
    EXPECT_EQ(listed, names);
    EXPECT_TRUE(fs::exists(dir_ / "pos~S3-1au.teq")) << "the column base's section database";
    expect_texts_fit(dialog_);

    // Deleting the column base removes exactly its files.
    ASSERT_GE(base_row, 0);
    // The row number from the loop above still holds because nothing has refreshed the list since.
    files->item(base_row)->setSelected(true);
    find<QPushButton>(page, "1600")->click();
    ASSERT_EQ(files->count(), 3);
    EXPECT_FALSE(fs::exists(dir_ / "pos~S3-1au.kvx"));
    EXPECT_FALSE(fs::exists(dir_ / "pos~S3-1au.teq"));
    for (const std::string& name : names) {
        if (name == "pos~S3-1au.kvx") continue;
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    }

    // The table still holds the position: writing again makes it anew from its template.
    find<QPushButton>(page, "1601")->click();
    EXPECT_EQ(files->count(), 4);
    EXPECT_TRUE(fs::exists(dir_ / "pos~S3-1au.kvx"));
}

// Positions that cannot be written are named with the reason in one warning; the others are
// written. The position's folder a regular file stops every file (a read-only folder would not
// stop root); a folder in place of one file stops that file alone.
TEST_F(ConnDialogs, PositionsThatCannotBeWrittenAreNamedWithTheReason) {
    calculate();
    open();
    for (int t = 0; t < 4; ++t) {
        tab(t);
        find<QPushButton>(dialog_->page(), "2359")->click();
    }
    tab(4);
    QWidget* page = dialog_->page();
    auto* files = find<QListWidget>(page, "1620");

    // A folder with the name of the column base's file blocks this position only. It must not
    // appear in the list either, which is why three entries are expected.
    fs::create_directory(dir_ / "pos~S3-1au.kvx");
    boxes.boxes.clear();
    find<QPushButton>(page, "1601")->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(boxes.boxes[0].text, "Die Datei " + (dir_ / "pos~S3-1au.kvx").string() +
                                       " kann nicht geschrieben werden: unter diesem Namen "
                                       "steht ein Ordner.");
    EXPECT_EQ(files->count(), 3) << "the other positions are written";
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pos~S1-2al-1eu.kvx"));

    // "blocker" is a regular file, yet the next line makes it the folder of the current position,
    // so no file can be created below it. The stream is a temporary and closes at the end of the
    // statement, so the file exists by then.
    std::ofstream(dir_ / "blocker") << "x";
    RTFX_SetCurrentFile(("\"" + (dir_ / "blocker" / "pos.rmo").string() + "\"").c_str());
    boxes.boxes.clear();
    find<QPushButton>(page, "1601")->click();
    // Four failures, but one box: its text has to hold a full sentence with path and reason for
    // each of the four positions.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string& text = boxes.boxes[0].text;
    for (const char* name :
         {"pos~S1-2al-1eu.kvx", "pos~S1-2el-3ar.kvx", "pos~S2-4al-2eu.kvx", "pos~S3-1au.kvx"})
        EXPECT_NE(text.find((dir_ / "blocker" / name).string() +
                            " kann nicht geschrieben werden: " + (dir_ / "blocker").string() +
                            " ist kein Ordner, sondern eine Datei."),
                  std::string::npos)
            << name << "\n"
            << text;
}

TEST_F(ConnDialogs, PicturesOfEveryTab) {
    calculate();
    open();
    for (int t = 0; t < 4; ++t) {
        tab(t);
        find<QPushButton>(dialog_->page(), "2359")->click();
    }
    // After the loop the page is still the one of tab 3, so this marks the frame corner just
    // added.
    find<QListWidget>(dialog_->page(), "1621")->item(0)->setSelected(true);
    tab(4);
    find<QPushButton>(dialog_->page(), "1601")->click();
    // In the order of the tabs when results exist: the check page 141 comes at index 5 and the
    // settings page 147 after it, so the ids do not rise steadily.
    const char* const names[7] = {"steel_conn_142_bases.png",     "steel_conn_143_beams.png",
                                  "steel_conn_144_splices.png",   "steel_conn_145_corners.png",
                                  "steel_conn_146_positions.png", "steel_conn_141_check.png",
                                  "steel_conn_147_settings.png"};
    for (int t = 0; t < 7; ++t) {
        tab(t);
        SCOPED_TRACE(names[t]);
        expect_texts_fit(dialog_);
        shoot(dialog_, names[t]);
    }
}

// --- the connection-program dialog ---------------------------------------------------------------

TEST_F(ConnDialogs, ConnectionProgramDialogListsEndsAndAsksBeforeReplacing) {
    calculate();
    auto* dialog = new IdeaConnDialog(nullptr, -1);
    // This dialog is not the fixture's dialog_, so TearDown() does not close it and the test has
    // to. The guard turns null if cancel() destroys the dialog, which keeps the delete at the end
    // from freeing it twice.
    QPointer<IdeaConnDialog> guard(dialog);
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->objectName(), "234");
    EXPECT_EQ(dialog->windowTitle(), " Stahlbauanschlüsse mit Idea-Connect");
    auto* tabs = find<QTabBar>(dialog, "1073");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Knotenauswahl");
    QWidget* page = dialog->page();
    ASSERT_EQ(page->objectName(), "235");
    auto* nodes = find<QListWidget>(page, "1621");
    auto* members = find<QListWidget>(page, "1622");
    auto* choice = find<QComboBox>(page, "2301");
    ASSERT_EQ(nodes->count(), 6);
    EXPECT_EQ(nodes->currentRow(), 0);
    ASSERT_EQ(members->count(), 1);
    EXPECT_EQ(members->item(0)->text(), "        1a\t HEB 200\t S 235");
    EXPECT_EQ(choice->itemText(0), "LB Lastfälle einzeln");
    EXPECT_TRUE(find<QLabel>(page, "2510")->text().contains("leeres Dokument"));

    // Rows count from 0, so row 2 is node 3. Three members meet there: 2 with its end, 3 and 4
    // with their starts.
    nodes->setCurrentRow(2);  // node 3
    ASSERT_EQ(members->count(), 3);
    EXPECT_EQ(members->currentRow(), 0);
    EXPECT_EQ(dialog->members().marked_first, std::vector<int>{2});
    members->setCurrentRow(2);
    // The current row's member is marked first and the remaining ones at the node as others, with
    // the sign again telling start from end: choosing 4a gives {-4} and leaves {2, -3}.
    EXPECT_EQ(dialog->members().marked_first, std::vector<int>{-4});
    EXPECT_EQ(dialog->members().marked_other, (std::vector<int>{2, -3}));

    // A pick on the second half of member 4 chooses node 5 and the member.
    dialog->on_pick(4, 9, 0);
    EXPECT_EQ(nodes->currentItem()->text(), "    5");
    ASSERT_EQ(members->count(), 1);
    EXPECT_EQ(members->item(0)->text(), "        4e\t IPE 300\t S 235");
    EXPECT_EQ(dialog->members().marked_first, std::vector<int>{4});
    expect_texts_fit(dialog);
    shoot(dialog, "idea_conn_234.png");

    auto* create = find<QPushButton>(page, "1600");
    const fs::path file = dir_ / "pos~conn.xml";
    boxes.boxes.clear();
    create->click();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(well_formed(file));
    EXPECT_TRUE(boxes.boxes.empty()) << "a new file needs no question";

    // An existing file: No leaves it byte for byte, Yes replaces it.
    const std::string mine = "<?xml version=\"1.0\"?>\n<mine a=\"1\"/>\n";
    // The temporary stream is closed at the end of this statement, so the foreign content is on
    // disk before the button is clicked.
    std::ofstream(file, std::ios::binary) << mine;
    create->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    EXPECT_NE(boxes.boxes[0].text.find("pos~conn.xml"), std::string::npos);
    EXPECT_EQ(read_all(file), mine);
    // Sets the reply to the next question to Yes; the question before it was met without one and
    // left the file alone.
    boxes.answer(1);
    create->click();
    // The boxes were not cleared in between, so 2 means that this click asked exactly once more.
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(read_all(file), mine);
    EXPECT_TRUE(well_formed(file));

    dialog->cancel();
    delete guard.data();
}

}  // namespace
}  // namespace rumo
