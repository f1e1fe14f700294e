// The groups tab on the offscreen platform, with picks sent as the view sends them: its five
// sub-pages, group A and its title, the click page, the plane through three picked nodes and the
// number pattern.
#include "frame/ui/groups_tab.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/recording_sinks.h"
#include "view/camera.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

template <class T>
T* control(QWidget* w, int id) {
    T* c = w->findChild<T*>(QString("ctl_%1").arg(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

class StatusPart2 final : public StatusBarSink {
  public:
    void set_text(int part, int, std::string_view text) override {
        if (part == 2) text_ = std::string(text);
    }
    void clear() override { text_.clear(); }
    std::string text_;
};

class GroupsTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        g_header = default_system_record(SYS_SPACE_FRAME);
        scene_reset_settings();
        g_camera = CameraBlock{};
        g_camera.model_radius = 10;
        status_attach(&bar_, nullptr);
        grp_set_hooks({[this](int code) { codes_.push_back(code); }, {}, {}});
        for (int n = 1; n <= 4; ++n) {
            KnotRecord k;
            k.nr = n;
            k.x = n == 2;
            k.y = n == 3;
            k.z = n == 4 ? 2 : 0;
            dbm_put(CHAP_KNOT, n, &k);
        }
        for (int nr : {1, 10, 15, 19, 100}) {
            StabRecord s;
            s.nr = nr;
            s.node_a = 1;
            s.node_b = 2;
            s.nseg = 1;
            s.grp.set_member(2, false);
            dbm_put(CHAP_STAB, nr, &s);
        }
        KoppRecord c;
        c.nr = 1;
        c.node_a = 1;
        c.node_b = 3;
        c.grp.set_member(2, false);
        dbm_put(CHAP_KOPP, 1, &c);
        grp_set_name(2, "Stiel");
        grp_update_states();
        codes_.clear();
        tab_ = std::make_unique<GroupsTab>();
        tab_->resize(420, 320);
        tab_->show();
    }
    void TearDown() override {
        tab_.reset();
        grp_set_hooks({});
        status_attach(nullptr, nullptr);
    }
    static bool member_in(int nr) {
        StabRecord s;
        dbm_get(CHAP_STAB, nr, &s);
        return s.grp.contains(2);
    }
    void choose_group(int g) { control<QComboBox>(tab_.get(), 2416)->setCurrentIndex(g + 1); }

    StatusPart2 bar_;
    std::vector<int> codes_;
    std::unique_ptr<GroupsTab> tab_;
};

TEST_F(GroupsTabTest, GroupATitleAndTheButtonsThatNeedAGroup) {
    EXPECT_EQ(codes_, std::vector<int>{GROUP_CHANGED_TAB});
    EXPECT_EQ(tab_->page(), 157);
    auto* alpha = control<QSlider>(tab_.get(), 1939);
    EXPECT_EQ(alpha->minimum(), 5);
    EXPECT_EQ(alpha->maximum(), 50);
    EXPECT_EQ(alpha->value(), 40);
    EXPECT_FALSE(control<QPushButton>(tab_.get(), 2592)->isEnabled());  // the whole system
    choose_group(2);
    EXPECT_EQ(bar_.text_, "Gruppe 003 Stiel");
    EXPECT_EQ(g_header.current_group, 2);
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_EQ(stored.current_group, 2);
    EXPECT_TRUE(control<QPushButton>(tab_.get(), 2592)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(tab_.get(), 2405)->isEnabled());
    // Group B "alle Gruppen" adds every member and coupling to group A.
    control<QPushButton>(tab_.get(), 2592)->click();
    for (int nr : {1, 10, 15, 19, 100}) EXPECT_TRUE(member_in(nr)) << nr;
    EXPECT_EQ(control<QComboBox>(tab_.get(), 2416)->currentText(), "003 Stiel");
    choose_group(-1);
    EXPECT_EQ(bar_.text_, "Gruppe 000 Gesamtsystem");
    EXPECT_FALSE(control<QRadioButton>(tab_.get(), 2405)->isEnabled());
    codes_.clear();
    EXPECT_TRUE(groups_tab_open());
    tab_.reset();
    EXPECT_FALSE(groups_tab_open());
    EXPECT_EQ(codes_.back(), GROUP_CHANGED_TAB);
}

// Each sub-page appears with its pick mode and draws something.
TEST_F(GroupsTabTest, EverySubPageShowsWithItsPickMode) {
    choose_group(2);
    struct Row {
        int radio, page, pick_mode;
    } rows[] = {{2405, 160, 3}, {2406, 161, 1}, {2407, 158, 4}, {2408, 159, 4}, {2404, 157, 0}};
    for (const Row& r : rows) {
        control<QRadioButton>(tab_.get(), r.radio)->click();
        EXPECT_EQ(tab_->page(), r.page);
        EXPECT_EQ(g_pick_mode, r.pick_mode) << r.page;
        QWidget* page = tab_->findChild<QWidget*>(QString("page_%1").arg(r.page));
        ASSERT_NE(page, nullptr) << r.page;
        const QImage shot = page->grab().toImage();
        ASSERT_FALSE(shot.isNull()) << r.page;
        bool varied = false;
        for (int y = 0; y < shot.height() && !varied; y += 2)
            for (int x = 0; x < shot.width() && !varied; x += 2)
                varied = shot.pixel(x, y) != shot.pixel(0, 0);
        EXPECT_TRUE(varied) << "page " << r.page << " is blank";
    }
}

TEST_F(GroupsTabTest, ClickPageInvertsThePickedKind) {
    choose_group(2);
    control<QRadioButton>(tab_.get(), 2405)->click();
    tab_->on_pick(10, 6, 0);
    EXPECT_TRUE(member_in(10));
    tab_->on_pick(10, 6, 1);  // with Ctrl: nothing
    EXPECT_TRUE(member_in(10));
    tab_->on_pick(1, 5, 0);  // a coupling while members are chosen
    KoppRecord c;
    dbm_get(CHAP_KOPP, 1, &c);
    EXPECT_FALSE(c.grp.contains(2));
    control<QRadioButton>(tab_.get(), 1301)->click();
    tab_->on_pick(1, 5, 0);
    dbm_get(CHAP_KOPP, 1, &c);
    EXPECT_TRUE(c.grp.contains(2));
    tab_->on_pick(10, 6, 0);
    EXPECT_TRUE(member_in(10));
}

TEST_F(GroupsTabTest, PlaneThroughThreePickedNodes) {
    test::RecordingMessages messages;
    msg_out('I', "KV-RUMO");
    choose_group(2);
    control<QRadioButton>(tab_.get(), 2406)->click();
    QWidget* page = tab_->findChild<QWidget*>("page_161");
    ASSERT_NE(page, nullptr);
    auto* kind = control<QLabel>(page, 2502);
    EXPECT_EQ(kind->text(), "YZ- Ebene");
    auto* three = control<QPushButton>(page, 2156);
    three->click();
    EXPECT_EQ(g_pick_mode, 2);
    EXPECT_FALSE(control<QPushButton>(page, 2592)->isEnabled());
    for (int n : {1, 2, 3}) tab_->on_pick(n, 4, 0);
    EXPECT_EQ(kind->text(), "XY- Ebene");
    EXPECT_EQ(g_pick_mode, 1);
    EXPECT_FALSE(three->isChecked());
    EXPECT_TRUE(messages.boxes.empty());
    // Nodes 1, 2 and the repeated node 1 span no plane: the warning, and the plane stays.
    three->click();
    for (int n : {1, 2, 1}) tab_->on_pick(n, 4, 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Die gewählten Knoten definieren keine Ebene");
    EXPECT_EQ(kind->text(), "XY- Ebene");
    EXPECT_EQ(g_pick_mode, 1);
}

TEST_F(GroupsTabTest, SelectAllNoneAndInvert) {
    choose_group(2);
    struct Row {
        int button;
        bool member_1, coupling;
    } rows[] = {{1567, true, true}, {2154, false, false}, {1568, false, false}, {2154, true, true}};
    for (const Row& r : rows) {
        control<QPushButton>(tab_.get(), r.button)->click();
        KoppRecord c;
        dbm_get(CHAP_KOPP, 1, &c);
        EXPECT_EQ(member_in(1), r.member_1) << r.button;
        EXPECT_EQ(c.grp.contains(2), r.coupling) << r.button;
    }
}

TEST_F(GroupsTabTest, PropertyListFollowsNewMaterials) {
    choose_group(2);
    control<QRadioButton>(tab_.get(), 2407)->click();
    auto* list = control<QListWidget>(tab_.get(), 2409);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(control<QPushButton>(tab_.get(), 2592)->isEnabled());
    MateRecord m;
    m.nr = 1;
    std::strcpy(m.name, "S 355");
    dbm_put(CHAP_MATE, 1, &m);
    groups_tab_refill_properties();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "M    1\tS 355");
    EXPECT_TRUE(control<QPushButton>(tab_.get(), 2592)->isEnabled());
}

TEST_F(GroupsTabTest, NumberPatternAddsMembers10To19) {
    choose_group(2);
    control<QRadioButton>(tab_.get(), 2408)->click();
    QWidget* page = tab_->findChild<QWidget*>("page_159");
    ASSERT_NE(page, nullptr);
    control<QRadioButton>(page, 1311)->click();
    EXPECT_FALSE(control<QLineEdit>(page, 1400)->isEnabled());
    control<QLineEdit>(page, 1401)->setText("1*");
    control<QPushButton>(page, 2592)->click();
    for (int nr : {1, 10, 15, 19, 100}) EXPECT_EQ(member_in(nr), nr >= 10 && nr <= 19) << nr;
}

}  // namespace
}  // namespace rumo
