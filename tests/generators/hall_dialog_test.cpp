// Dialog 172 in hall mode on the offscreen platform: the numbers typed in build the hall, OK ends
// the dialog with 1 (replaced) and a picture of the filled dialog is kept.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "generators/ui/frame_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

TEST(HallDialog, OkBuildsTheHallWithTheTypedBaysAndPurlins) {
    model_init(SYS_SPACE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = 1;
    sys.height_nn = 300;
    dbm_put(CHAP_RUMO, 1, &sys);
    frame_params() = FrameParams{};
    frame_sections() = frame_default_sections();
    frame_with_loads() = 1;
    KnotRecord k;
    k.nr = 1;
    dbm_put(CHAP_KNOT, 1, &k);

    FakeGenServices gen;
    FrameHallDialog d(nullptr, 1, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    // Two bays, two purlins per side: n = 3, 9 nodes per frame.
    const auto type = [&](const char* name, const char* text, const char* next) {
        auto* e = d.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        e->setFocus();
        e->setText(text);
        d.findChild<QLineEdit*>(next)->setFocus();
        QApplication::processEvents();
    };
    type("ctl_1405", "2", "ctl_1406");
    type("ctl_1406", "2", "ctl_1401");
    d.grab().save(test::shot_path("dialog_172_hall_filled.png"));
    d.findChild<QPushButton*>("ctl_1")->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
    ASSERT_EQ(gen.generate_flags.size(), 1u);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3 * 9);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3 * 8 + 2 * 7 + 8);
    StabRecord purlin;
    ASSERT_GT(dbm_get(CHAP_STAB, 402, &purlin), 0);
    EXPECT_EQ(purlin.node_a, 102);
    EXPECT_EQ(purlin.node_b, 202);
    SystemRecord after;
    dbm_get(CHAP_RUMO, 1, &after);
    EXPECT_EQ(after.sys_type, SYS_SPACE_FRAME);
    EXPECT_EQ(after.height_nn, 300);
    ASSERT_EQ(gen.combi_calls.size(), 1u);
    EXPECT_EQ(gen.combi_calls[0][8], 300);
    EXPECT_EQ(frame_params().bay_count, 2);
}

}  // namespace
}  // namespace rumo
