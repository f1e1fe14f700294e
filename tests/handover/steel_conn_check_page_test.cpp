// Page "Kontrolle + Ausgabe" offscreen on a frame calculated by our engine, in a small harness
// window: its lists filled for the chosen and the picked node, the global sum line, the document
// name checked, the document written and continued on the user's answer, and a picture.
#include "handover/ui/steel_conn_check_page.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/host/host.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Each test starts with a calculated three-member frame in its own folder, and the configuration
// and the current project file both point into that folder. The pages under test are built after
// this, so they find results to list, and the documents they write land beside the project path.
// The tests drive a page through its child widgets, which they look up by object name, and compare
// its visible texts, its chosen node and the files on disk.
class CheckPage : public test::LinearFixture {
  protected:
    void SetUp() override {
        test::LinearFixture::SetUp();
        host_set_config_dir(dir_ / "config");
        // The path is handed over in double quotes. The fixture does not create halle.rmo; the
        // tests need only its folder and stem, which return in names such as halle~K1.rtf.
        RTFX_SetCurrentFile(("\"" + (dir_ / "halle.rmo").string() + "\"").c_str());
        section(1, test::Section{});
        gele(1, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 6, 0, 4);
        node(4, 6, 0, 0, 1);
        member(1, 1, 2);
        member(2, 2, 3);
        // This column runs downwards in numbering, from node 4 to node 3, so its second end is the
        // upper one. The pick test depends on that direction.
        member(3, 4, 3);
        member_line_load(2, 1, 2, -10);
        node_force(2, 1, 8, 0, 0);
        // A fatal failure in SetUp keeps googletest from running the test body, so no page is
        // checked against a frame without results.
        ASSERT_EQ(run(), RUN_OK);
    }

    template <class W>
    static W* find(QWidget& page, const char* id) {
        // The search covers nested children and needs both the object name and the widget type to
        // match. ASSERT cannot be used in a function that returns a value, so a wrong id is
        // reported here and null goes back to the caller.
        W* w = page.findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    test::TempDir dir_;
};

TEST_F(CheckPage, ListsFollowTheChosenAndThePickedNode) {
    QDialog harness;
    auto* page = new SteelConnCheckPage(&harness);
    std::vector<int> highlighted;
    // Both mark lists are joined into one vector, the first group in front, so a single comparison
    // covers members, signs and order.
    page->set_highlight_hook([&](const ForceList& l) {
        highlighted = l.marked_first;
        highlighted.insert(highlighted.end(), l.marked_other.begin(), l.marked_other.end());
    });
    harness.resize(page->size());
    harness.show();

    auto* nodes = find<QListWidget>(*page, "1621");
    auto* members = find<QListWidget>(*page, "1622");
    ASSERT_EQ(nodes->count(), 4);
    // Node numbers are padded to five characters. Rows follow the numbers here, so row 1 is node 2
    // and row 2 is node 3.
    EXPECT_EQ(nodes->item(0)->text(), "    1");
    EXPECT_EQ(page->node(), 1);
    // With nothing chosen yet the page starts on the first node and proposes its number as the
    // document name.
    EXPECT_EQ(find<QLineEdit>(*page, "1400")->text(), "1");
    EXPECT_EQ(find<QLabel>(*page, "2510")->text(), "halle~");
    EXPECT_EQ(find<QLabel>(*page, "2501")->text(), "Nx ");
    EXPECT_GE(find<QComboBox>(*page, "2300")->count(), 1);
    EXPECT_EQ(find<QComboBox>(*page, "2301")->itemText(0), "Anschlussgeometrie");

    // Node 2: the column's end and the girder's start, with their forces.
    nodes->setCurrentRow(1);
    EXPECT_EQ(page->node(), 2);
    ASSERT_EQ(members->count(), 2);
    // The member number is read from the item's user data, which leaves the layout of the line
    // free to change.
    EXPECT_EQ(members->item(0)->data(Qt::UserRole).toInt(), 1);
    EXPECT_NE(members->item(0)->text().indexOf('.'), -1) << members->item(0)->text().toStdString();
    // The sign tells which end meets the node: member 1 runs from 1 to 2 and arrives with its
    // second end, giving 1, while member 2 starts at node 2, giving -2.
    EXPECT_EQ(highlighted, (std::vector<int>{1, -2}));

    // A pick on the second half of member 3 chooses its second node, 3.
    page->pick(3, 9);
    EXPECT_EQ(page->node(), 3);
    EXPECT_EQ(nodes->currentRow(), 2);
    EXPECT_EQ(find<QLineEdit>(*page, "1400")->text(), "3");
    ASSERT_EQ(members->count(), 2);
    EXPECT_EQ(members->currentItem()->data(Qt::UserRole).toInt(), 3);
    page->pick(3, 6);  // not a member half
    EXPECT_EQ(page->node(), 3);

    // Global forces end with the sum line; the headers follow.
    find<QRadioButton>(*page, "1301")->setChecked(true);
    EXPECT_EQ(find<QLabel>(*page, "2501")->text(), "Fxg ");
    // Two members meet at node 3, so the third line can only be the sum. The same node gave two
    // lines before the switch.
    ASSERT_EQ(members->count(), 3);
    EXPECT_TRUE(members->item(2)->text().startsWith("summe:"));

    // Every line shows whole in its list.
    const QFontMetrics fm(members->font());
    for (int i = 0; i < members->count(); ++i)
        EXPECT_LE(fm.horizontalAdvance(members->item(i)->text()), members->viewport()->width())
            << members->item(i)->text().toStdString();

    const QImage picture = harness.grab().toImage();
    EXPECT_TRUE(picture.save(test::shot_path("steel_conn_check_page.png")));
    // Every third pixel in both directions is enough to tell a drawn page from an empty one.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << "the page shows more than a plain surface";
}

// The steps build on each other: box counts run on until the list is cleared, and the file left by
// one click decides what the next one does.
TEST_F(CheckPage, DocumentNameAndContinueQuestion) {
    QDialog harness;
    auto* page = new SteelConnCheckPage(&harness);
    int asked = 0;
    // The hook captures this by reference, so assigning a new value steers the next click without
    // setting the hook again.
    ContinueAnswer answer = ContinueAnswer::cancel;
    page->set_continue_question([&] {
        ++asked;
        return answer;
    });
    auto* name = find<QLineEdit>(*page, "1400");
    auto* create = find<QPushButton>(*page, "1600");
    auto* show = find<QPushButton>(*page, "1601");
    EXPECT_FALSE(show->isEnabled());

    // A refused name says why when "Erstellen" is pressed, and writes nothing.
    boxes.boxes.clear();
    name->setText("../weg");
    EXPECT_TRUE(create->isEnabled());
    create->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(boxes.boxes[0].text.find("/ \\ : * ?"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(name->toolTip().toStdString(), boxes.boxes[0].text);
    EXPECT_EQ(asked, 0);

    // 20 umlauts are 20 characters of the 31 a name may have.
    const QString umlauts(20, QChar(0xFC));
    name->setText(umlauts);
    EXPECT_EQ(name->text(), umlauts) << "the field takes them";
    EXPECT_TRUE(name->toolTip().isEmpty()) << name->toolTip().toStdString();
    create->click();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / ("halle~" + umlauts.toStdString() + ".rtf")));

    // A character the stored name cannot hold is named.
    name->setText(QString("K") + QChar(0x3A9));
    create->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // These two bytes are the UTF-8 form of U+03A9, the character put into the name above; the
    // message has to show it.
    EXPECT_NE(boxes.boxes[1].text.find("\xCE\xA9"), std::string::npos) << boxes.boxes[1].text;

    name->setText("K1");
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(name->toolTip().isEmpty());
    EXPECT_EQ(page->document(), dir_ / "halle~K1.rtf");
    boxes.boxes.clear();

    // No document of this name exists yet, so the first click writes without asking.
    create->click();
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(std::filesystem::exists(page->document()));
    EXPECT_TRUE(show->isEnabled());
    const auto size = std::filesystem::file_size(page->document());

    create->click();  // cancelled: nothing written
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(std::filesystem::file_size(page->document()), size);
    // Yes appends, so the file grows beyond the first size; no starts it anew, so it ends up
    // smaller than the continued one.
    answer = ContinueAnswer::yes;
    create->click();
    const auto continued = std::filesystem::file_size(page->document());
    EXPECT_GT(continued, size);
    answer = ContinueAnswer::no;
    create->click();
    EXPECT_LT(std::filesystem::file_size(page->document()), continued);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A document that cannot be written is named with the reason; nothing else changes.
struct UnwritableRow {
    // Selects the branch in the test body and also becomes the suffix of the test name, so it may
    // hold only letters, digits and underscores.
    const char* name;
    const char* reason;
};

// googletest finds this through the argument's namespace and prints the row's name in messages
// instead of the struct's raw bytes.
void PrintTo(const UnwritableRow& row, std::ostream* os) {
    *os << row.name;
}

class CheckPageUnwritable : public CheckPage,
                            public ::testing::WithParamInterface<UnwritableRow> {};

TEST_P(CheckPageUnwritable, PressingErstellenSaysWhichFileAndWhy) {
    namespace fs = std::filesystem;
    fs::path document;
    if (std::string(GetParam().name) == "folder_is_a_file") {
        // The position's folder is a regular file (a read-only folder does not stop root).
        std::ofstream(dir_ / "blocker") << "x";
        // Replaces the path set in SetUp, before the page is built. Nothing can be created below
        // blocker, since it is a file.
        RTFX_SetCurrentFile(("\"" + (dir_ / "blocker" / "halle.rmo").string() + "\"").c_str());
        document = dir_ / "blocker" / "halle~K1.rtf";
    } else {
        // A folder takes the document's own name, so a plain existence test would succeed here and
        // wrongly lead to the continue question.
        fs::create_directory(dir_ / "halle~K1.rtf");
        document = dir_ / "halle~K1.rtf";
    }
    QDialog harness;
    auto* page = new SteelConnCheckPage(&harness);
    int asked = 0;
    page->set_continue_question([&] {
        ++asked;
        return ContinueAnswer::no;
    });
    boxes.boxes.clear();
    find<QLineEdit>(*page, "1400")->setText("K1");
    EXPECT_FALSE(find<QPushButton>(*page, "1601")->isEnabled());
    find<QPushButton>(*page, "1600")->click();
    EXPECT_EQ(asked, 0) << "a folder is no document to continue";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    const std::string& text = boxes.boxes[0].text;
    EXPECT_NE(text.find(document.string()), std::string::npos) << text;
    EXPECT_NE(text.find("kann nicht geschrieben werden"), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    // Holds for both rows: a path below a regular file counts as not found, which yields false
    // without throwing, and a folder is not a regular file.
    EXPECT_FALSE(fs::is_regular_file(document));
    EXPECT_FALSE(find<QPushButton>(*page, "1601")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CheckPageUnwritable,
    ::testing::Values(UnwritableRow{"folder_is_a_file", "ist kein Ordner, sondern eine Datei"},
                      UnwritableRow{"name_is_a_folder", "unter diesem Namen steht ein Ordner"}),
    [](const ::testing::TestParamInfo<UnwritableRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
