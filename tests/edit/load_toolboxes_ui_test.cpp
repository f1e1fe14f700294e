// The two load toolboxes opened from the load page on the offscreen platform: the load toolbox
// puts the page's load on every member, the chain toolbox previews a point load on the chain and
// leaves nothing behind when it is closed; pictures of both dialogs.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "edit/chain_loads.h"
#include "edit/load_page.h"
#include "edit/load_toolbox.h"
#include "edit/ui/object_dialog.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Three 3 m members in a line along x; load case 1 with an "SPZ" load on member 1.
class LoadToolboxesUi : public ::testing::Test {
  protected:
    // The records and both toolboxes' settings are in place before the dialog is built, because it
    // opens on the load page straight away.
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        ObjectDialog::set_last_tab(7);
        LoadPage::reset_record();
        load_toolbox_settings() = LoadToolboxSettings{};
        chain_load_settings() = ChainLoadSettings{};
        for (int i = 1; i <= 4; ++i) {
            KnotRecord k;
            k.nr = i;
            k.x = 3.0 * (i - 1);
            dbm_put(CHAP_KNOT, i, &k);
        }
        for (int m = 1; m <= 3; ++m) {
            StabRecord s;
            s.nr = m;
            s.node_a = m;
            s.node_b = m + 1;
            s.nseg = 1;
            s.length = 3;
            dbm_put(CHAP_STAB, m, &s);
        }
        StlbRecord lc;
        lc.nr = 1;
        lc.output = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        LastRecord l;
        l.lc = 1;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = 1;
        l.type = LOAD_SPZ;
        l.ref = 8;
        l.b = 1;
        l.x = l.y = 2;
        dbm_put(CHAP_LAST, 1, &l);
        LoadPage::record().lc = 1;
        // The dialog takes ownership of the services, so the plain pointer is taken before the
        // move and is good as long as dlg lives.
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
    }
    static int loads_in(int lc) {
        int n = 0;
        LastRecord l;
        for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
            if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == lc) ++n;
        return n;
    }
    // Clicks toolbox button `id` and runs `inside` on the open dialog `name`.
    void run(const char* id, const char* name, const std::function<void(QDialog&)>& inside) {
        bool ran = false;
        // Set before the click, because click() does not return until the toolbox is closed: the
        // timer fires in the event loop the toolbox runs. So `inside` has to end by closing the
        // box, or the test hangs.
        QTimer::singleShot(0, [&] {
            auto* box = dlg->findChild<QDialog*>(name);
            // A failed assertion leaves just this lambda; ran then stays false.
            ASSERT_NE(box, nullptr) << name;
            ran = true;
            inside(*box);
        });
        auto* button = dlg->findChild<QPushButton*>(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
        EXPECT_TRUE(ran) << name;
    }
    // Takes a picture if EDIT_SHOT_DIR is set and otherwise does nothing, so the checks do not
    // depend on it.
    static void shot(QDialog& box, const char* file) {
        if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
            box.adjustSize();
            EXPECT_TRUE(box.grab().save(QString(dir) + "/" + file));
        }
    }

    FakeEditServices* fake = nullptr;
    std::unique_ptr<ObjectDialog> dlg;
};

// Member 1 has the load already, so members 2 and 3 each get one and the case holds three. The
// page's list must show them too, without being opened again.
TEST_F(LoadToolboxesUi, LoadToolboxPutsThePageLoadOnEveryMember) {
    run("1631", "132", [](QDialog& box) {
        EXPECT_TRUE(box.findChild<QRadioButton*>("1300")->isChecked());
        EXPECT_EQ(box.windowTitle(), " Toolbox: Lastfall 1 ");
        shot(box, "load_toolbox.png");
        box.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(loads_in(1), 3);
    EXPECT_EQ(dlg->findChild<QListWidget*>("1076")->count(), 3);
    EXPECT_EQ(fake->undo_copies.size(), 1u);
}

// The preview is a real record in the store, under a load case of its own. That is why the test
// counts it while the box is open and again after closing, when case 1 must still have its single
// load and no undo copy may have been made.
TEST_F(LoadToolboxesUi, ChainToolboxPreviewsAndLeavesNothingWhenClosed) {
    run("1632", "221", [this](QDialog& box) {
        EXPECT_EQ(box.findChild<QComboBox*>("2300")->currentData().toInt(), LOAD_FLS);
        auto* a = box.findChild<QLineEdit*>("1402");
        // The three members reach from x = 0 to x = 9, so 7.5 falls in the third one.
        a->setText("7.5");
        // setText() does not emit editingFinished, so the signal that makes the box take the value
        // is sent by hand.
        Q_EMIT a->editingFinished();
        auto* z = box.findChild<QLineEdit*>("1406");
        z->setText("10");
        Q_EMIT z->editingFinished();
        EXPECT_TRUE(box.findChild<QPushButton*>("1")->isEnabled());
        EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 1);
        shot(box, "chain_load_toolbox.png");
        box.findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
    EXPECT_EQ(loads_in(1), 1);
    EXPECT_EQ(fake->undo_copies.size(), 0u);
}

}  // namespace
}  // namespace rumo
