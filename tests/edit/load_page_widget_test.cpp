// The load page's widget on the offscreen platform, found by its control ids: picks applying the
// template to members, the imperfection type's fields, and a picture of the page.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "edit/load_page.h"
#include "edit/ui/object_dialog.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

constexpr int TAB_LOADS = 7;

class LoadPageWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        ObjectDialog::set_last_tab(TAB_LOADS);
        LoadPage::reset_record();
        const double xyz[4][3] = {{0, 0, 0}, {0, 0, 4}, {5, 0, 4}, {5, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            KnotRecord k;
            k.nr = i + 1;
            k.x = xyz[i][0];
            k.y = xyz[i][1];
            k.z = xyz[i][2];
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
        for (int m = 1; m <= 3; ++m) {
            StabRecord s;
            s.nr = m;
            s.node_a = m;
            s.node_b = m + 1;
            s.nseg = 1;
            s.length = m == 2 ? 5 : 4;
            dbm_put(CHAP_STAB, m, &s);
        }
        StlbRecord lc;
        lc.nr = 1;
        lc.output = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        LoadPage::record().lc = 1;
    }

    std::unique_ptr<ObjectDialog> open() {
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        fake->sys.gravity[2] = 1;
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        return dlg;
    }
    template <class W>
    static W* find(ObjectDialog& d, const char* id) {
        W* w = d.findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(LoadPageWidgetTest, PickingThreeMembersAddsThreeLoads) {
    auto dlg = open();
    EXPECT_EQ(dlg->current_page()->objectName(), "dlg_obj_last");
    EXPECT_TRUE(find<QRadioButton>(*dlg, "2334")->isChecked());
    for (int m = 1; m <= 3; ++m) dlg->on_pick(m, 6, 0);
    auto* loads = find<QListWidget>(*dlg, "1076");
    ASSERT_EQ(loads->count(), 3);
    EXPECT_EQ(loads->item(2)->text(), "S      3 SPZ");
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 3);
    EXPECT_TRUE(fake->view_sink.saw("loads 1 3"));
    EXPECT_EQ(find<QLineEdit>(*dlg, "1400")->text(), "3");

    if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
        const QPixmap shot = dlg->grab();
        EXPECT_TRUE(shot.save(QString(dir) + "/load_page.png"));
    }
}

TEST_F(LoadPageWidgetTest, ImperfectionTypeShowsRelativePositionsWithoutUnits) {
    auto dlg = open();
    dlg->on_pick(2, 6, 0);
    auto* refs = find<QComboBox>(*dlg, "2164");
    refs->setCurrentIndex(6);
    Q_EMIT refs->activated(6);
    EXPECT_TRUE(find<QLabel>(*dlg, "2512")->isVisible());
    EXPECT_EQ(find<QLineEdit>(*dlg, "1401")->text(), "5.000");
    auto* types = find<QComboBox>(*dlg, "2195");
    const int vkr = types->findData(LOAD_VKR);
    ASSERT_GE(vkr, 0);
    types->setCurrentIndex(vkr);
    Q_EMIT types->activated(vkr);
    // The imperfection acts on the whole member: its positions are set and not shown.
    const LastRecord stored = [] {
        LastRecord l;
        dbm_get(CHAP_LAST, 1, &l);
        return l;
    }();
    EXPECT_EQ(stored.a, 0);
    EXPECT_EQ(stored.b, 1);
    EXPECT_EQ(stored.ref, 8);
    for (const char* id : {"1402", "1403"})
        EXPECT_FALSE(find<QLineEdit>(*dlg, id)->isVisible()) << id;
    EXPECT_EQ(find<QComboBox>(*dlg, "2164")->currentIndex(), 7);
    for (const char* id : {"2511", "2512", "2513"})
        EXPECT_FALSE(find<QLabel>(*dlg, id)->isVisible()) << id;
}

}  // namespace
}  // namespace rumo
