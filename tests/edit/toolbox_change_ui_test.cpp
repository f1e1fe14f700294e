// The member and node change pages of the toolbox on the offscreen platform, driven by their
// control ids on a small frame: renumbering and reversing a member, merging two close nodes by a
// pick, scaling the system, the values kept for the run, and pictures of both pages.
#include "edit/ui/toolbox.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "edit/member_change_page.h"
#include "edit/node_change_page.h"
#include "frame/app_settings.h"
#include "store/load_types.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

// Works the two change pages through their widgets and then reads the chapters, the fake services
// and the view sink to see what happened. SetUp builds a four-node frame, open puts a toolbox with
// a new fake on one tab, and control, type and choose act on the page now showing. The chapters,
// the remembered tab and the page values outlive a toolbox, so SetUp puts them back and TearDown
// frees the chapters. Both tests close the toolbox and open a second one to show which values
// survive it.
constexpr int kRefL = 7;  // positions in "L "

class ToolboxChangeTest : public ::testing::Test {
  protected:
    // Nodes 2 and 4 lie 4 mm apart; member 1 runs 1 -> 2 with a point load at 1 m, member 2
    // runs 4 -> 3, and node 4 carries a load.
    void SetUp() override {
        // The model has to exist before records are put. The resets matter because the tests leave
        // a selected member, a mode, distances and a factor behind for the next toolbox.
        model_init(SYS_SPACE_FRAME);
        tbx_remember_tab(0);
        member_change_page_reset();
        node_change_page_reset();
        node(1, 0);
        node(2, 3);
        node(3, 6);
        // 0.004 from node 2, which is inside the page's starting distance of 0.010, so the two
        // nodes form a pair to merge as soon as the page opens.
        node(4, 3.004);
        member(1, 1, 2);
        member(2, 4, 3);
        load(1, LOAD_ON_MEMBER, 1, LOAD_FGS, 1.0);
        load(2, LOAD_ON_NODE, 4, 1, 0);
    }
    void TearDown() override { dbm_free_chapters(); }

    static void node(int nr, double x) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // Reads both nodes back, so they must be stored first. The segment length is the plain
    // difference in x, which holds only for nodes on the x axis with b to the right of a.
    static void member(int nr, int a, int b) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        KnotRecord ka, kb;
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        s.seg_len[0] = static_cast<float>(kb.x - ka.x);
        member_geometry_update(s, &ka, &kb, SYS_SPACE_FRAME);
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void load(int slot, int kind, int target, int type, double a) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        l.type = type;
        l.ref = kRefL;
        l.a = a;
        l.x = 1;
        dbm_put(CHAP_LAST, slot, &l);
    }
    template <class R>
    static R get(int chapter, int nr) {
        R r;
        // The check does not stop the test: a missing record is reported and the caller goes on
        // with a default one.
        EXPECT_GT(dbm_get(chapter, nr, &r), 0) << "record " << nr;
        return r;
    }

    std::unique_ptr<Toolbox> open(int tab) {
        auto services = std::make_unique<FakeEditServices>();
        // A borrowed pointer, taken before ownership moves to the toolbox. It must not be used
        // once that toolbox is gone, until open sets it again.
        fake = services.get();
        fake->sys = default_system_record(SYS_SPACE_FRAME);
        fake->sys.current_group = -1;
        auto box = std::make_unique<Toolbox>(nullptr, WP_WORK_X, std::move(services), tab);
        box->show();
        return box;
    }
    template <class W>
    static W* control(Toolbox& t, const char* id) {
        // Searches the current page only, because ids repeat: "1" and "1400" exist on both pages.
        // A missing control gives null, which the tests catch with ASSERT_TRUE before they use the
        // pointers.
        W* w = t.current_page() ? t.current_page()->findChild<W*>(id) : nullptr;
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void type(QLineEdit* field, const char* text, bool leave) {
        // Setting the text alone does not commit it, so a focus loss or the Return key follows.
        // The focus event is sent directly and needs no real window focus.
        field->setText(text);
        if (leave) {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(field, &out);
        } else {
            QTest::keyClick(field, Qt::Key_Return);
        }
    }
    // A click on the button's circle, not on the empty row beside its text.
    static void choose(QRadioButton* radio) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    static void shot(Toolbox& t, const char* file) {
        EXPECT_TRUE(t.grab().save(rumo::test::shot_path(file)));
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(ToolboxChangeTest, MemberPageRenumbersAndReversesWithoutUndoCopies) {
    auto box = open(TBX_MEMBER);
    EXPECT_EQ(box->findChild<QTabBar*>("1073")->tabText(TBX_MEMBER), "Stab ändern");
    auto* list = control<QListWidget>(*box, "2449");
    auto* field = control<QLineEdit>(*box, "1400");
    auto* swap = control<QPushButton>(*box, "1");
    ASSERT_TRUE(list && field && swap);
    EXPECT_EQ(swap->text(), "tauschen");
    EXPECT_TRUE(swap->icon().isNull());
    EXPECT_TRUE(swap->toolTip().isEmpty());
    ASSERT_EQ(list->count(), 2);
    // Numbers are right-aligned in six columns: five blanks before 1, four before 12.
    EXPECT_EQ(list->item(0)->text(), "     1");
    EXPECT_EQ(field->text(), "1");

    // The record moves from number 1 to 12 and the load's target with it. The list is ordered by
    // number, so the member now stands behind member 2 and the selection follows it to row 1.
    type(field, "12", false);
    EXPECT_LT(dbm_get(CHAP_STAB, 1, nullptr), 1);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 12).node_a, 1);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, 1).target, 12) << "the load follows its member";
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "    12");
    EXPECT_EQ(list->currentRow(), 1);

    // Committed by leaving the field this time. The refusal gives one message, puts the old number
    // back and leaves member 2 with its own start node 4.
    type(field, "2", true);  // taken
    ASSERT_EQ(fake->messages.size(), 1u);
    EXPECT_EQ(fake->messages[0], "Die neue Stabnummer ist schon vergeben");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).node_a, 4);

    QTest::mouseClick(swap, Qt::LeftButton);
    const StabRecord reversed = get<StabRecord>(CHAP_STAB, 12);
    EXPECT_EQ(reversed.node_a, 2);
    EXPECT_EQ(reversed.node_b, 1);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, 1).a, 2.0) << "1 m from the old start of 3 m";
    EXPECT_EQ(fake->undo_pushes, 0);
    shot(*box, "toolbox_member_change_page.png");

    // The pick names member 2, and both the list row and the number field follow it.
    box->on_pick(2, 6, 0);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(field->text(), "2");
    // An undo may take the selected member away: the page reads the model again.
    dbm_del(CHAP_STAB, 2);
    // With member 2 deleted, the selection falls to the one member left, 12.
    box->on_reread();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(field->text(), "12");
    QTest::mouseClick(swap, Qt::LeftButton);
    box.reset();
    box = open(TBX_MEMBER);  // the selection lives for the run
    EXPECT_EQ(control<QLineEdit>(*box, "1400")->text(), "12");
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 12).node_a, 1) << "reversed twice";
}

TEST_F(ToolboxChangeTest, NodePageMergesByPickScalesOnOkAndKeepsItsValues) {
    auto box = open(TBX_NODES);
    EXPECT_EQ(box->findChild<QTabBar*>("1073")->tabText(TBX_NODES), "Knoten ändern");
    auto* ok = control<QPushButton>(*box, "1");
    auto* mode0 = control<QRadioButton>(*box, "1300");
    auto* d0 = control<QLineEdit>(*box, "1400");
    auto* d1 = control<QLineEdit>(*box, "1401");
    auto* f = control<QLineEdit>(*box, "1402");
    ASSERT_TRUE(ok && mode0 && d0 && d1 && f);
    EXPECT_TRUE(mode0->isChecked());
    EXPECT_EQ(d0->text(), "0.010");
    EXPECT_EQ(d1->text(), "0.010");
    EXPECT_EQ(f->text(), "1.000");
    // Only the field of the checked mode is enabled. OK is off in this first mode, where a pick
    // does the merging.
    EXPECT_TRUE(d0->isEnabled());
    EXPECT_FALSE(d1->isEnabled());
    EXPECT_FALSE(f->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*box, "1010")->isEnabled());
    EXPECT_EQ(control<QLabel>(*box, "2501")->text(), "000");
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 2 points")) << "nodes 2 and 4";

    // Node 4 is merged into node 2: member 2 now starts at node 2 and the load on node 4 moves
    // there too. No close pair is left, so the preview becomes empty.
    box->on_pick(2, 4, 0);
    EXPECT_LT(dbm_get(CHAP_KNOT, 4, nullptr), 1);
    EXPECT_DOUBLE_EQ(get<KnotRecord>(CHAP_KNOT, 2).x, 3.0) << "the picked node stays";
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).node_a, 2);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, 2).target, 2);
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 0 points"));
    EXPECT_EQ(fake->undo_pushes, 1) << "before the first merge";

    choose(control<QRadioButton>(*box, "1302"));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_FALSE(d0->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    type(f, "2", true);
    EXPECT_EQ(f->text(), "2.000");
    EXPECT_TRUE(fake->view_sink.saw("preview 2 lines 0 points"));
    // Factor 2 must reach everything measured in length: node 3 goes from 6 to 12, the segment of
    // member 1 from 3 to 6, its load distance from 1 to 2. This is the second undo copy.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(get<KnotRecord>(CHAP_KNOT, 3).x, 12.0);
    EXPECT_FLOAT_EQ(get<StabRecord>(CHAP_STAB, 1).seg_len[0], 6.0f);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, 1).a, 2.0);
    EXPECT_EQ(fake->undo_pushes, 2);

    choose(control<QRadioButton>(*box, "1301"));
    type(d1, "0.02", false);
    EXPECT_EQ(d0->text(), "0.020") << "one distance in both fields";
    // The header changes behind the page's back, and the empty pick makes the page read it again.
    // Group index 2 is shown as 003, one higher, just as -1 gave 000.
    fake->sys.current_group = 2;
    box->on_pick(0, 0, 0);  // after a change of groups
    EXPECT_EQ(control<QLabel>(*box, "2502")->text(), "003");
    box.reset();

    box = open(TBX_NODES);
    EXPECT_TRUE(control<QRadioButton>(*box, "1301")->isChecked());
    EXPECT_EQ(control<QLineEdit>(*box, "1401")->text(), "0.020");
    EXPECT_EQ(control<QLineEdit>(*box, "1402")->text(), "2.000");
    shot(*box, "toolbox_node_change_page.png");
}

}  // namespace
}  // namespace rumo
