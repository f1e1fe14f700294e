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

#include <set>

#include "platform/host/host.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class CheckPage : public test::LinearFixture {
  protected:
    void SetUp() override {
        test::LinearFixture::SetUp();
        host_set_config_dir(dir_ / "config");
        RTFX_SetCurrentFile(("\"" + (dir_ / "halle.rmo").string() + "\"").c_str());
        section(1, test::Section{});
        gele(1, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 6, 0, 4);
        node(4, 6, 0, 0, 1);
        member(1, 1, 2);
        member(2, 2, 3);
        member(3, 4, 3);
        member_line_load(2, 1, 2, -10);
        node_force(2, 1, 8, 0, 0);
        ASSERT_EQ(run(), RUN_OK);
    }

    template <class W>
    static W* find(QWidget& page, const char* id) {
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
    page->set_highlight_hook([&](const ForceList& l) {
        highlighted = l.marked_first;
        highlighted.insert(highlighted.end(), l.marked_other.begin(), l.marked_other.end());
    });
    harness.resize(page->size());
    harness.show();

    auto* nodes = find<QListWidget>(*page, "1621");
    auto* members = find<QListWidget>(*page, "1622");
    ASSERT_EQ(nodes->count(), 4);
    EXPECT_EQ(nodes->item(0)->text(), "    1");
    EXPECT_EQ(page->node(), 1);
    EXPECT_EQ(find<QLineEdit>(*page, "1400")->text(), "1");
    EXPECT_EQ(find<QLabel>(*page, "2510")->text(), "halle~");
    EXPECT_EQ(find<QLabel>(*page, "2501")->text(), "Nx ");
    EXPECT_GE(find<QComboBox>(*page, "2300")->count(), 1);
    EXPECT_EQ(find<QComboBox>(*page, "2301")->itemText(0), "Anschlussgeometrie");

    // Node 2: the column's end and the girder's start, with their forces.
    nodes->setCurrentRow(1);
    EXPECT_EQ(page->node(), 2);
    ASSERT_EQ(members->count(), 2);
    EXPECT_EQ(members->item(0)->data(Qt::UserRole).toInt(), 1);
    EXPECT_NE(members->item(0)->text().indexOf('.'), -1) << members->item(0)->text().toStdString();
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
    ASSERT_EQ(members->count(), 3);
    EXPECT_TRUE(members->item(2)->text().startsWith("summe:"));

    // Every line shows whole in its list.
    const QFontMetrics fm(members->font());
    for (int i = 0; i < members->count(); ++i)
        EXPECT_LE(fm.horizontalAdvance(members->item(i)->text()), members->viewport()->width())
            << members->item(i)->text().toStdString();

    const QImage picture = harness.grab().toImage();
    EXPECT_TRUE(picture.save(test::shot_path("steel_conn_check_page.png")));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << "the page shows more than a plain surface";
}

TEST_F(CheckPage, DocumentNameAndContinueQuestion) {
    QDialog harness;
    auto* page = new SteelConnCheckPage(&harness);
    int asked = 0;
    ContinueAnswer answer = ContinueAnswer::cancel;
    page->set_continue_question([&] {
        ++asked;
        return answer;
    });
    auto* name = find<QLineEdit>(*page, "1400");
    auto* create = find<QPushButton>(*page, "1600");
    auto* show = find<QPushButton>(*page, "1601");
    EXPECT_FALSE(show->isEnabled());

    name->setText("../weg");
    EXPECT_FALSE(create->isEnabled());
    name->setText("K1");
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(page->document(), dir_ / "halle~K1.rtf");

    create->click();
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(std::filesystem::exists(page->document()));
    EXPECT_TRUE(show->isEnabled());
    const auto size = std::filesystem::file_size(page->document());

    create->click();  // cancelled: nothing written
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(std::filesystem::file_size(page->document()), size);
    answer = ContinueAnswer::yes;
    create->click();
    const auto continued = std::filesystem::file_size(page->document());
    EXPECT_GT(continued, size);
    answer = ContinueAnswer::no;
    create->click();
    EXPECT_LT(std::filesystem::file_size(page->document()), continued);
}

}  // namespace
}  // namespace rumo
