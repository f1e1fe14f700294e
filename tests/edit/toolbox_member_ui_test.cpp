// The divide and intersect pages of the toolbox on the offscreen platform, found by control ids:
// the operation done from the page on a small model, typed values reaching the store, refusals,
// picks, the preview, the values kept when the page is made again, and pictures of both pages.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/divide_page.h"
#include "edit/intersect_page.h"
#include "edit/ui/toolbox.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/shot_folder.h"
#include "view/member_geometry.h"

namespace rumo {
namespace {

using P3 = std::array<double, 3>;

class MemberPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        tbx_remember_tab(0);
        DividePage::reset_statics();
        IntersectPage::reset_statics();
    }
    void TearDown() override { dbm_free_chapters(); }

    static void node(int nr, const P3& p) {
        KnotRecord k;
        k.nr = nr;
        k.x = p[0];
        k.y = p[1];
        k.z = p[2];
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // Member `nr` between new nodes 2nr-1 and 2nr.
    static void member(int nr, const P3& a, const P3& b) {
        node(2 * nr - 1, a);
        node(2 * nr, b);
        StabRecord s;
        s.nr = nr;
        s.node_a = 2 * nr - 1;
        s.node_b = 2 * nr;
        s.nseg = 1;
        dbm_put(CHAP_STAB, nr, &s);
        geo_update_members(nr);
    }
    static std::vector<P3> nodes() {
        std::vector<P3> out;
        KnotRecord k;
        for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr)
            if (dbm_get(CHAP_KNOT, nr, &k) > 0) out.push_back({k.x, k.y, k.z});
        std::sort(out.begin(), out.end());
        return out;
    }
    static void expect_near(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
    }
    static std::vector<double> member_lengths() {
        std::vector<double> out;
        StabRecord s;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr)
            if (dbm_get(CHAP_STAB, nr, &s) > 0) out.push_back(s.length);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<Toolbox> open(int tab) {
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        auto box = std::make_unique<Toolbox>(nullptr, WP_WORK_X, std::move(services), tab);
        box->show();
        return box;
    }
    template <class W>
    static W* control(Toolbox& t, const char* id) {
        W* w = t.current_page() ? t.current_page()->findChild<W*>(id) : nullptr;
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Types `text` into the field and presses Return, as the user does.
    static void type(QLineEdit* field, const char* text) {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Clicks the button of a radio button, which is narrower than its widget.
    static void choose(QRadioButton* radio) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked()) << radio->objectName().toStdString();
    }
    static void shot(Toolbox& t, const char* file) {
        EXPECT_TRUE(t.grab().save(rumo::test::shot_path(file)));
    }

    FakeEditServices* fake = nullptr;
};

struct DivideRow {
    std::string name;
    const char* mode;   // radio button
    const char* field;  // its field
    const char* text;
    std::vector<double> node_x;  // the nodes afterwards, sorted
    std::vector<double> lengths;
};

void PrintTo(const DivideRow& row, std::ostream* os) {
    *os << row.name;
}

class DivideFromPage : public MemberPagesTest, public ::testing::WithParamInterface<DivideRow> {};

// A 6 m member along x, divided or extended from the page.
TEST_P(DivideFromPage, OkChangesTheStoreAsTyped) {
    const DivideRow& row = GetParam();
    member(1, {0, 0, 0}, {6, 0, 0});
    auto box = open(TBX_DIVIDE);
    ASSERT_NE(box->current_page(), nullptr);
    EXPECT_EQ(box->current_page()->objectName(), "page_183");
    EXPECT_EQ(control<QLabel>(*box, "2509")->text(), "6.000 ");
    choose(control<QRadioButton>(*box, row.mode));
    auto* field = control<QLineEdit>(*box, row.field);
    ASSERT_TRUE(field->isEnabled());
    type(field, row.text);
    auto* ok = control<QPushButton>(*box, "1");
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(fake->undo_pushes, 1);
    std::vector<double> xs;
    for (const P3& p : nodes()) xs.push_back(p[0]);
    expect_near(xs, row.node_x);
    expect_near(member_lengths(), row.lengths);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DivideFromPage,
    ::testing::Values(DivideRow{"AtPosition", "1300", "1400", "1.5", {0, 1.5, 6}, {1.5, 4.5}},
                      DivideRow{"ExtendAtStart", "1301", "1401", "2", {-2, 0, 6}, {2, 6}},
                      DivideRow{"ExtendAtEnd", "1302", "1402", "0.5", {0, 6, 6.5}, {0.5, 6}},
                      DivideRow{"ThreeEqualParts", "1303", "1403", "3", {0, 2, 4, 6}, {2, 2, 2}}),
    EditRowName());

TEST_F(MemberPagesTest, DividePageKeepsItsValuesRefusesAndFollowsPicks) {
    member(1, {0, 0, 0}, {6, 0, 0});
    member(2, {0, 1, 0}, {0, 4, 0});
    auto box = open(TBX_DIVIDE);
    auto* list = control<QListWidget>(*box, "2449");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentItem()->text(), "     1");
    choose(control<QRadioButton>(*box, "1303"));
    auto* parts = control<QLineEdit>(*box, "1403");
    type(parts, "4");
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 3 points")) << "three points for four parts";
    // More parts than 0.2 m pieces are refused with a message; the field keeps its value.
    type(parts, "31");
    ASSERT_EQ(fake->messages.size(), 1u);
    EXPECT_EQ(parts->text(), "31");
    type(parts, "30");
    EXPECT_EQ(parts->text(), "30");
    // A member picked in the view becomes the page's member, its length the reference.
    box->on_pick(2, 6, 0);
    EXPECT_EQ(list->currentItem()->text(), "     2");
    EXPECT_EQ(control<QLabel>(*box, "2509")->text(), "3.000 ");
    box->choose_tab(TBX_INTERSECT);
    box.reset();

    box = open(-1);
    EXPECT_EQ(box->current_tab(), TBX_INTERSECT);
    box->choose_tab(TBX_DIVIDE);
    EXPECT_TRUE(control<QRadioButton>(*box, "1303")->isChecked());
    EXPECT_EQ(control<QLineEdit>(*box, "1403")->text(), "30");
    EXPECT_EQ(control<QListWidget>(*box, "2449")->currentItem()->text(), "     2");
    EXPECT_FALSE(control<QLineEdit>(*box, "1400")->isEnabled());
    shot(*box, "toolbox_divide_page.png");
}

// Typing 0 into the position leaves OK off but the field open: the user types a good value into
// the same field and divides, on this member as on the next one.
TEST_F(MemberPagesTest, DividePageStaysUsableAfterZeroIsTyped) {
    member(1, {0, 0, 0}, {6, 0, 0});
    member(2, {0, 1, 0}, {0, 4, 0});
    auto box = open(TBX_DIVIDE);
    choose(control<QRadioButton>(*box, "1300"));
    auto* position = control<QLineEdit>(*box, "1400");
    auto* ok = control<QPushButton>(*box, "1");
    type(position, "0");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(position->isEnabled());
    shot(*box, "toolbox_divide_zero.png");
    box->on_pick(2, 6, 0);
    EXPECT_TRUE(position->isEnabled());
    box->on_pick(1, 6, 0);
    type(position, "2");
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    expect_near(member_lengths(), {2, 3, 4});
}

// Two 4 m members crossing at their middles, and a third that misses both.
TEST_F(MemberPagesTest, IntersectPageCrossesTwoMembersAndKeepsItsValues) {
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {2, -2, 0}, {2, 2, 0});
    member(3, {0, 5, 0}, {4, 5, 1});
    auto box = open(TBX_INTERSECT);
    EXPECT_EQ(box->current_page()->objectName(), "page_189");
    auto* candidates = control<QListWidget>(*box, "1621");
    EXPECT_EQ(candidates->count(), 0) << "in mode 5 no member needs an extension";
    EXPECT_FALSE(control<QPushButton>(*box, "1")->isEnabled());
    choose(control<QRadioButton>(*box, "1306"));
    ASSERT_EQ(candidates->count(), 1);
    EXPECT_EQ(candidates->item(0)->text(), "2");
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 1 points"));
    EXPECT_FALSE(control<QCheckBox>(*box, "1200")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(*box, "1400")->isEnabled());
    type(control<QLineEdit>(*box, "1401"), "0.01");
    shot(*box, "toolbox_intersect_page.png");

    QTest::mouseClick(control<QPushButton>(*box, "1"), Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 5);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 7);
    const std::vector<P3> all = nodes();
    EXPECT_EQ(std::count(all.begin(), all.end(), P3{2, 0, 0}), 1) << "one node at the crossing";
    expect_near(member_lengths(), {2, 2, 2, 2, std::sqrt(17.0)});
    EXPECT_EQ(candidates->count(), 0) << "the crossing is joined";
    box.reset();

    box = open(TBX_INTERSECT);
    EXPECT_TRUE(control<QRadioButton>(*box, "1306")->isChecked());
    EXPECT_EQ(control<QLineEdit>(*box, "1401")->text(), "0.0100");
    // A pick without Ctrl makes the picked member the first member.
    box->on_pick(3, 6, 0);
    EXPECT_EQ(control<QListWidget>(*box, "1620")->currentItem()->text(), "     3");
}

// Skew members 0.4 m apart along the first one's local z, connected by a coupling from the page.
TEST_F(MemberPagesTest, IntersectPageCouplesSkewMembersWithinTheTypedDistance) {
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {2, -2, 0.4}, {2, 2, 0.4});
    auto box = open(TBX_INTERSECT);
    choose(control<QRadioButton>(*box, "1308"));
    EXPECT_FALSE(control<QLineEdit>(*box, "1401")->isEnabled());
    auto* distance = control<QLineEdit>(*box, "1400");
    type(distance, "0.3");
    EXPECT_EQ(control<QListWidget>(*box, "1621")->count(), 0);
    type(distance, "0.5");
    ASSERT_EQ(control<QListWidget>(*box, "1621")->count(), 1);
    EXPECT_TRUE(fake->view_sink.saw("preview 1 lines 2 points")) << "both points and the guide";
    auto* coupling = control<QCheckBox>(*box, "1200");
    ASSERT_TRUE(coupling->isEnabled());
    QTest::mouseClick(coupling, Qt::LeftButton, {}, QPoint(6, coupling->height() / 2));
    QTest::mouseClick(control<QPushButton>(*box, "1"), Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
    ASSERT_EQ(dbm_nrec(CHAP_KOPP), 1);
    KoppRecord c;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KOPP); ++nr)
        if (dbm_get(CHAP_KOPP, nr, &c) > 0) break;
    KnotRecord a, b;
    ASSERT_GT(dbm_get(CHAP_KNOT, c.node_a, &a), 0);
    ASSERT_GT(dbm_get(CHAP_KNOT, c.node_b, &b), 0);
    EXPECT_NEAR(std::fabs(a.z - b.z), 0.4, 1e-6);
    EXPECT_EQ(std::string(c.name), std::to_string(c.node_a) + "-" + std::to_string(c.node_b));
}

}  // namespace
}  // namespace rumo
