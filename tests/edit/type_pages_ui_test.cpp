// The coordinate-system and support and hinge type pages' widgets on the offscreen platform,
// found by their control ids: the angle field the plane frame opens and a node assigned by pick,
// the rows of a plane frame with the spring field following the radio buttons, and pictures of
// both pages.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "edit/gele_page.h"
#include "edit/kosy_page.h"
#include "edit/ui/object_dialog.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Positions of the two pages among the dialog's tabs. Each test checks the page's object name
// first, so a changed order of tabs shows up there.
constexpr int TAB_KOSY = 0;
constexpr int TAB_GELE = 1;

// A plane frame with one node, one coordinate system and one support type, the least that lets
// both pages show a record and write it back.
class TypePagesUi : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_PLANE_FRAME);
        // The pages keep their current record outside the dialog, so it is reset before and after
        // each test.
        KosyPage::reset_current();
        GelePage::reset_current();
        KnotRecord k;
        k.nr = 1;
        dbm_put(CHAP_KNOT, 1, &k);
        KosyRecord c;
        c.nr = 1;
        c.phi_y = 30;
        dbm_put(CHAP_KOSY, 1, &c);
        GeleRecord g;
        g.nr = 1;
        // -1 marks a rigid direction, and a positive number such as 250 is a spring constant.
        // Between them the two values cover a row without a spring field and a row with one.
        g.spring[DOF_UX] = -1;
        g.spring[DOF_UZ] = 250;
        dbm_put(CHAP_GELE, 1, &g);
    }
    void TearDown() override {
        KosyPage::reset_current();
        GelePage::reset_current();
    }

    std::unique_ptr<ObjectDialog> open(int tab) {
        // The dialog takes no tab in its constructor, so the wanted one is set as the last used
        // before it is made.
        ObjectDialog::set_last_tab(tab);
        auto services = std::make_unique<FakeEditServices>();
        // Set before the services are handed over, so the pages are built for a plane frame from
        // the start. `fake` is valid only while the dialog lives.
        services->sys = default_system_record(SYS_PLANE_FRAME);
        fake = services.get();
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        return dlg;
    }
    template <class W>
    static W* find(ObjectDialog& d, const QString& id) {
        W* w = d.findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id.toStdString();
        return w;
    }
    static void shoot(ObjectDialog& d, const char* file) {
        // Without the variable no picture is made and the test passes all the same.
        const char* dir = std::getenv("EDIT_SHOT_DIR");
        if (dir == nullptr) return;
        EXPECT_TRUE(d.grab().save(QString(dir) + "/" + file));
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(TypePagesUi, CoordinateSystemPage) {
    auto dlg = open(TAB_KOSY);
    ASSERT_EQ(dlg->current_page()->objectName(), "dlg_obj_kosy");
    auto* phi_z = find<QLineEdit>(*dlg, "1147");
    auto* phi_y = find<QLineEdit>(*dlg, "1146");
    auto* phi_x = find<QLineEdit>(*dlg, "1145");
    ASSERT_TRUE(phi_z && phi_y && phi_x);
    // A plane frame lies in x and z, so its axes can turn about y alone and the other two angles
    // are locked.
    EXPECT_TRUE(phi_z->isReadOnly());
    EXPECT_TRUE(phi_x->isReadOnly());
    EXPECT_FALSE(phi_y->isReadOnly());
    EXPECT_EQ(phi_y->text(), "30.000");

    phi_y->setFocus();
    phi_y->setText("-12.5");
    // Return writes the angle to the store, where it is read back.
    QTest::keyClick(phi_y, Qt::Key_Return);
    KosyRecord k;
    dbm_get(CHAP_KOSY, 1, &k);
    EXPECT_DOUBLE_EQ(k.phi_y, -12.5);

    // With this button chosen, the pick of node 1 gives it the current coordinate system, 1, and
    // the view is told to rebuild that node.
    QTest::mouseClick(find<QRadioButton>(*dlg, "2334"), Qt::LeftButton);
    dlg->on_pick(1, 4, 0);
    KnotRecord n;
    dbm_get(CHAP_KNOT, 1, &n);
    EXPECT_EQ(n.kosy, 1);
    EXPECT_TRUE(fake->view_sink.saw("build node 1"));
    shoot(*dlg, "kosy_page.png");
}

TEST_F(TypePagesUi, SupportAndHingeTypePage) {
    auto dlg = open(TAB_GELE);
    ASSERT_EQ(dlg->current_page()->objectName(), "dlg_obj_gele");
    // A plane frame: ux, uz and ry.
    for (int i = 0; i < 6; ++i) {
        // Both id ranges run in the order of the directions, so uz, index 2, has "2277" and
        // "1108". The widgets of the inactive directions exist too and are merely hidden, which is
        // why find() succeeds for all six.
        const bool active = i == DOF_UX || i == DOF_UZ || i == DOF_RY;
        EXPECT_EQ(find<QRadioButton>(*dlg, QString::number(2275 + i))->isVisible(), active) << i;
        EXPECT_EQ(find<QCheckBox>(*dlg, QString::number(1106 + i))->isVisible(), active) << i;
    }
    auto* spring = find<QLineEdit>(*dlg, "1403");
    ASSERT_TRUE(spring);
    EXPECT_TRUE(spring->isVisible());
    EXPECT_EQ(spring->text(), "2.500000e+02");
    EXPECT_FALSE(find<QLineEdit>(*dlg, "1401")->isVisible());  // rigid

    QTest::mouseClick(find<QRadioButton>(*dlg, "2277"), Qt::LeftButton);  // "frei"
    EXPECT_FALSE(spring->isVisible());
    // Going back to a spring starts from 1000; the 250 was given up when the direction was set
    // free.
    QTest::mouseClick(find<QRadioButton>(*dlg, "2289"), Qt::LeftButton);  // "C="
    EXPECT_TRUE(spring->isVisible());
    EXPECT_EQ(spring->text(), "1.000000e+03");

    // "1108" and "1114" are the "+" and "-" boxes of uz, six ids apart. With "+" cleared, "-"
    // alone remains and is stored as -1. The spring of 1000 is in the store as well, though it was
    // never typed.
    QTest::mouseClick(find<QCheckBox>(*dlg, "1108"), Qt::LeftButton);  // "+" off: only "-"
    GeleRecord g;
    dbm_get(CHAP_GELE, 1, &g);
    EXPECT_EQ(g.one_sided[DOF_UZ], -1);
    EXPECT_DOUBLE_EQ(g.spring[DOF_UZ], 1000);
    EXPECT_FALSE(find<QCheckBox>(*dlg, "1108")->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*dlg, "1114")->isChecked());
    EXPECT_NE(find<QRadioButton>(*dlg, "2336"), nullptr);
    shoot(*dlg, "gele_page.png");
}

}  // namespace
}  // namespace rumo
