// The coupling and member pages' widgets on the offscreen platform, found by their control ids:
// a new object from two picked nodes (the mode button, the picks, the number edit), the segment
// buttons, the read-only state while results exist, and pictures of both pages.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "edit/coupling_page.h"
#include "edit/edit_texts.h"
#include "edit/member_page.h"
#include "edit/ui/object_dialog.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Runs the object dialog with its real widgets and a fake set of edit services. The fixture fills
// the store with a small model, opens the dialog on one of these tabs and finds widgets by control
// id; tests then click, type and send picks, and compare widget texts and noted view calls. The
// two values are tab indices handed to the dialog before it is built, and the object name of the
// page that comes up confirms that they still fit.
constexpr int TAB_COUPLINGS = 5;
constexpr int TAB_MEMBERS = 6;

// One page under test. Both pages share the control ids used below, which lets the same test body
// run for couplings and members.
struct PageRow {
    const char* name;
    int tab;
    const char* object_name;
    int existing;  // objects before the picks
    const char* shot;
};

void PrintTo(const PageRow& row, std::ostream* os) {
    *os << row.name;
}

class LinkPagesUi : public ::testing::TestWithParam<PageRow> {
  protected:
    // Three nodes lie at x = 0, 4 and 10. Member 1 and coupling 1 both join nodes 1 and 2, which
    // leaves 2 and 3 as the pair for a new object and 2 as its number.
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        CouplingPage::reset_current();
        MemberPage::reset_current();
        const double x[3] = {0, 4, 10};
        for (int i = 0; i < 3; ++i) {
            KnotRecord k;
            k.nr = i + 1;
            k.x = x[i];
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
        QuerRecord q;
        q.nr = 1;
        record_name_set(q.name, sizeof q.name, "HEB 200", 31);
        dbm_put(CHAP_QUER, 1, &q);
        StabRecord s;
        s.nr = 1;
        s.node_a = 1;
        s.node_b = 2;
        s.nseg = 2;
        s.seg_quer[0] = 1;
        s.seg_quer[1] = 1;
        // The segment lengths 1 and 3 add up to the 4 between nodes 1 and 2; the segment test
        // relies on that sum.
        s.seg_len[0] = 1;
        s.seg_len[1] = 3;
        dbm_put(CHAP_STAB, 1, &s);
        // Comes after the nodes and the member are stored, because the member's geometry follows
        // from both.
        geo_update_members(1);
        KoppRecord k;
        k.nr = 1;
        k.node_a = 1;
        k.node_b = 2;
        k.hinge_pos = 0.25;
        dbm_put(CHAP_KOPP, 1, &k);
    }

    // The tab is set before the dialog is built so that it opens there. The dialog takes ownership
    // of the services, so the plain pointer is kept beforehand and is valid only while the
    // returned dialog lives.
    std::unique_ptr<ObjectDialog> open(int tab) {
        ObjectDialog::set_last_tab(tab);
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        return dlg;
    }
    // A missing widget is reported with its id and returned as null. An ASSERT cannot be used in a
    // function that returns a value, so tests that go on to use the pointer check it themselves.
    template <class W>
    static W* find(ObjectDialog& d, const char* id) {
        W* w = d.findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    FakeEditServices* fake = nullptr;
};

TEST_P(LinkPagesUi, TwoPickedNodesMakeANewObject) {
    const PageRow& r = GetParam();
    auto dlg = open(r.tab);
    ASSERT_EQ(dlg->current_page()->objectName(), r.object_name);
    auto* list = find<QListWidget>(*dlg, "1076");
    auto* number = find<QLineEdit>(*dlg, "1883");
    auto* node2 = find<QLineEdit>(*dlg, "1402");
    auto* ends_mode = find<QRadioButton>(*dlg, "2335");
    ASSERT_TRUE(list && number && node2 && ends_mode);
    EXPECT_EQ(list->count(), r.existing);

    // The mode has to be switched first, so that the following picks count as the two ends of a
    // new object.
    QTest::mouseClick(ends_mode, Qt::LeftButton);
    EXPECT_TRUE(ends_mode->isChecked());
    dlg->on_pick(2, PICK_NODE, 0);
    // After the first pick the view is told end 2 and a still open second end 0, and the number
    // edit stays hidden until both ends are known.
    EXPECT_TRUE(fake->view_sink.saw("pick mode 2 ends 2 0"));
    EXPECT_FALSE(number->isVisible());
    dlg->on_pick(3, PICK_NODE, 0);
    EXPECT_EQ(node2->text(), "3");
    ASSERT_TRUE(number->isVisible());
    EXPECT_EQ(number->text(), "2");
    // The object is created when Return confirms the proposed number. Until then the list keeps
    // its old count.
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_FALSE(number->isVisible());
    EXPECT_EQ(list->count(), r.existing + 1);
    // The list pads the number to five places, so 2 has four blanks before it.
    EXPECT_EQ(list->currentItem()->text(), "    2");
    const std::string expect_name = r.tab == TAB_MEMBERS ? "S 2" : "K 2";
    EXPECT_EQ(find<QLineEdit>(*dlg, "1400")->text().toStdString(), expect_name);
    EXPECT_EQ(node2->text(), "3");
    // The ends are back at 0 0 while the mode remains, so another pair can be picked at once.
    EXPECT_TRUE(fake->view_sink.saw("pick mode 2 ends 0 0"));

    // Pictures are taken only when the variable names a directory, which must exist because saving
    // does not create it. Object 1 is picked first so that the picture shows the prepared object
    // rather than the new one.
    if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
        QTest::mouseClick(find<QRadioButton>(*dlg, "2333"), Qt::LeftButton);
        dlg->on_pick(
            1, r.tab == TAB_MEMBERS ? MemberPage::PICK_SEGMENT_0 + 1 : CouplingPage::PICK_COUPLING,
            0);
        EXPECT_TRUE(dlg->grab().save(QString(dir) + "/" + r.shot));
    }
}

TEST_P(LinkPagesUi, WhileResultsExistOnlyTheNameIsOpen) {
    auto dlg = open(GetParam().tab);
    // The flag changes after the dialog is open, so on_reread() is needed to bring the widgets up
    // to date.
    fake->results = true;
    dlg->on_reread();
    EXPECT_FALSE(find<QLineEdit>(*dlg, "1400")->isReadOnly());
    EXPECT_TRUE(find<QLineEdit>(*dlg, "1401")->isReadOnly());
    for (const char* id : {"1884", "1885"})
        EXPECT_FALSE(find<QPushButton>(*dlg, id)->isEnabled()) << id;
    for (const char* id : {"2333", "2334", "2335"})
        EXPECT_FALSE(find<QRadioButton>(*dlg, id)->isEnabled()) << id;
    EXPECT_FALSE(find<QComboBox>(*dlg, "2301")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkPagesUi,
    ::testing::Values(PageRow{"couplings", TAB_COUPLINGS, "dlg_obj_kopp", 1, "coupling_page.png"},
                      PageRow{"members", TAB_MEMBERS, "dlg_obj_stab", 1, "member_page.png"}),
    [](const ::testing::TestParamInfo<PageRow>& p) { return std::string(p.param.name); });

// Runs without a parameter row, so GetParam() must not be used here; the fixture's own methods do
// not call it.
TEST_F(LinkPagesUi, SegmentButtonsChangeTheChain) {
    auto dlg = open(TAB_MEMBERS);
    auto* segments = find<QListWidget>(*dlg, "1079");
    auto* insert = find<QPushButton>(*dlg, "1887");
    auto* remove = find<QPushButton>(*dlg, "1886");
    ASSERT_TRUE(segments && insert && remove);
    ASSERT_EQ(segments->count(), 2);
    EXPECT_EQ(segments->item(0)->text(), "1.000\t1: HEB 200");
    EXPECT_EQ(find<QComboBox>(*dlg, "2300")->currentText(), "1: HEB 200");
    // Row 1 is the segment of length 3. Inserting puts a new one of 0.050 before it and takes that
    // length from it, 3 - 0.050 = 2.950, so the member keeps its total of 4.
    segments->setCurrentRow(1);
    QTest::mouseClick(insert, Qt::LeftButton);
    ASSERT_EQ(segments->count(), 3);
    EXPECT_EQ(segments->item(1)->text(), "0.050\t1: HEB 200");
    EXPECT_EQ(segments->item(2)->text(), "2.950\t1: HEB 200");
    EXPECT_EQ(find<QLineEdit>(*dlg, "1409")->text(), "0.050");
    // A removed segment's length passes to the rest of the chain: 1.000, 0.050 and 2.950 end as a
    // single 4.000. The last segment cannot be removed, so the button is then disabled.
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(segments->count(), 1);
    EXPECT_EQ(segments->item(0)->text(), "4.000\t1: HEB 200");
    EXPECT_FALSE(remove->isEnabled());
}

}  // namespace
}  // namespace rumo
