// Dialog 172 on the offscreen platform: the defaults a user sees, the fields the hall shape and
// the SIA code add, the loads switch, a refused entry, a cancelled replace-or-add question that
// keeps the dialog open, and an OK that builds the frame.
#include "generators/ui/frame_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/dialog_checks.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

void fd_model(int code) {
    model_init(SYS_PLANE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = code;
    sys.height_nn = 650;
    dbm_put(CHAP_RUMO, 1, &sys);
    frame_params() = FrameParams{};
    frame_sections() = frame_default_sections();
    frame_with_loads() = 1;
}

QString fd_text(QWidget* d, const char* name) {
    if (auto* e = d->findChild<QLineEdit*>(name)) return e->text();
    if (auto* l = d->findChild<QLabel*>(name)) return l->text();
    ADD_FAILURE() << name;
    return {};
}

bool fd_shown(QWidget* d, const char* name) {
    QWidget* w = d->findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w && w->isVisible();
}

TEST(FrameDialog, FirstOpeningShowsTheDefaults) {
    fd_model(1);
    FakeGenServices gen;
    FrameHallDialog d(nullptr, 0, &gen);
    d.show();
    EXPECT_EQ(d.windowTitle(), " ER-Einfeldrahmen");
    EXPECT_TRUE(d.findChild<QRadioButton*>("ctl_1301")->isChecked());
    EXPECT_EQ(fd_text(&d, "ctl_1401"), "12.000");
    EXPECT_EQ(fd_text(&d, "ctl_1402"), "4.000");
    EXPECT_EQ(fd_text(&d, "ctl_1403"), "5.000");
    EXPECT_EQ(fd_text(&d, "ctl_1404"), "5.000");
    EXPECT_EQ(fd_text(&d, "ctl_1407"), "0.50");
    EXPECT_EQ(fd_text(&d, "ctl_1408"), "150.00");
    EXPECT_EQ(fd_text(&d, "ctl_1409"), "0.75");
    EXPECT_EQ(fd_text(&d, "ctl_1410"), "0.50");
    EXPECT_EQ(fd_text(&d, "ctl_2374"), "s0");
    EXPECT_EQ(fd_text(&d, "ctl_2375"), "q0");
    EXPECT_EQ(fd_text(&d, "ctl_2517"), "DIN 1055-100");
    EXPECT_EQ(fd_text(&d, "ctl_2083"), "Traufhöhe");
    const char* names[] = {"IPE 270", "IPE 300"};
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(fd_text(&d, QString("ctl_%1").arg(2241 + row).toUtf8().constData()), names[row]);
    EXPECT_EQ(d.findChild<QPushButton*>("ctl_2247")->toolTip(),
              "Querschnitt aus globaler Datenbank wählen");
    for (const char* hall : {"ctl_1405", "ctl_1406", "ctl_2243", "ctl_2249", "ctl_2256"})
        EXPECT_FALSE(fd_shown(&d, hall)) << hall;
    for (const char* sia : {"ctl_1411", "ctl_1415", "ctl_2388", "ctl_2387"})
        EXPECT_FALSE(fd_shown(&d, sia)) << sia;
    gen_expect_unclipped(&d);

    // Without loads the load fields are empty and disabled; back on, the values return.
    d.findChild<QCheckBox*>("ctl_1200")->setChecked(false);
    EXPECT_EQ(fd_text(&d, "ctl_1407"), "");
    EXPECT_FALSE(d.findChild<QLineEdit*>("ctl_1409")->isEnabled());
    d.findChild<QCheckBox*>("ctl_1200")->setChecked(true);
    EXPECT_EQ(fd_text(&d, "ctl_1409"), "0.75");
    // A mono-pitch shape names its heights by side.
    d.findChild<QRadioButton*>("ctl_1305")->setChecked(true);
    EXPECT_EQ(fd_text(&d, "ctl_2083"), "Höhe links");
    EXPECT_EQ(fd_text(&d, "ctl_2082"), "Höhe rechts");
}

TEST(FrameDialog, HallAndSiaShowTheirFields) {
    fd_model(2);
    FakeGenServices gen;
    FrameHallDialog d(nullptr, 1, &gen);
    d.show();
    EXPECT_EQ(d.windowTitle(), " 3D-Einschiffige Halle");
    EXPECT_EQ(fd_text(&d, "ctl_1405"), "3");
    EXPECT_EQ(fd_text(&d, "ctl_1406"), "6");
    for (const char* hall : {"ctl_1405", "ctl_1406", "ctl_2243", "ctl_2244", "ctl_2245", "ctl_2249",
                             "ctl_2251", "ctl_2254", "ctl_2256", "ctl_2382"})
        EXPECT_TRUE(fd_shown(&d, hall)) << hall;
    EXPECT_EQ(fd_text(&d, "ctl_2245"), "LG 80x8");
    EXPECT_EQ(fd_text(&d, "ctl_2243"), "IPE 100");
    EXPECT_EQ(fd_text(&d, "ctl_2374"), "s");
    EXPECT_EQ(fd_text(&d, "ctl_2375"), "w1");
    EXPECT_EQ(fd_text(&d, "ctl_1409"), "1.00");
    EXPECT_EQ(fd_text(&d, "ctl_1410"), "1.00");
    EXPECT_EQ(fd_text(&d, "ctl_1415"), "650");
    for (const char* sia : {"ctl_1411", "ctl_1412", "ctl_1413", "ctl_1415", "ctl_2388"})
        EXPECT_TRUE(fd_shown(&d, sia)) << sia;
    EXPECT_FALSE(fd_shown(&d, "ctl_2387"));
    d.findChild<QRadioButton*>("ctl_1304")->setChecked(true);
    EXPECT_FALSE(fd_shown(&d, "ctl_2388"));
    EXPECT_TRUE(fd_shown(&d, "ctl_2387"));
    d.findChild<QRadioButton*>("ctl_1301")->setChecked(true);
    gen_expect_unclipped(&d);
    d.grab().save(test::shot_path("dialog_172_hall_sia.png"));
}

TEST(FrameDialog, RangesAreCheckedOnLeaving) {
    fd_model(1);
    FakeGenServices gen;
    test::RecordingMessages boxes;
    FrameHallDialog d(nullptr, 0, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    auto* width = d.findChild<QLineEdit*>("ctl_1401");
    width->setFocus();
    width->setText("0.3");
    d.findChild<QLineEdit*>("ctl_1402")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Gesamtbreite: 0.300 < 0.500 !");
    EXPECT_EQ(frame_params().width, 12.0);
}

// A German user types decimal commas into the hall dialog: each is the decimal point, as the
// keypad's decimal key gives it, the field shows the number so read, and the hall is built with
// it; a point keeps meaning the same.
TEST(FrameDialog, ATypedDecimalCommaIsTheDecimalPoint) {
    fd_model(1);
    FakeGenServices gen;
    test::RecordingMessages boxes;
    FrameHallDialog d(nullptr, 1, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    const auto type = [&](const char* name, const char* text) {
        auto* e = d.findChild<QLineEdit*>(name);
        e->setFocus();
        QApplication::processEvents();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
        return e->text();
    };
    EXPECT_EQ(type("ctl_1402", "3,5"), "3.500");
    EXPECT_EQ(type("ctl_1404", "6.25"), "6.250");
    EXPECT_EQ(type("ctl_1407", "0,75"), "0.75");
    EXPECT_EQ(type("ctl_1405", "1"), "1");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    d.findChild<QPushButton*>("ctl_1")->click();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(frame_params().eaves_height, 3.5);
    EXPECT_EQ(frame_params().frame_spacing, 6.25);
    EXPECT_EQ(frame_params().dead_load, 0.75);
    // The eaves node of the second frame stands 3.5 m high, 6.25 m along y.
    KnotRecord eaves;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 202, &eaves), 202);
    EXPECT_EQ(eaves.z, -3.5);
    EXPECT_EQ(eaves.y, 6.25);
}

// The bay count is shown without decimals: a typed "2,6" shows as "3", and the hall gets the
// three bays shown, not the two a truncation of 2.6 would give.
TEST(FrameDialog, ATypedFractionalBayCountBuildsTheBaysShown) {
    fd_model(1);
    FakeGenServices gen;
    test::RecordingMessages boxes;
    FrameHallDialog d(nullptr, 1, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    auto* bays = d.findChild<QLineEdit*>("ctl_1405");
    ASSERT_NE(bays, nullptr);
    bays->setFocus();
    QApplication::processEvents();
    QTest::keyClick(bays, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bays, "2,6");
    QTest::keyClick(bays, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(bays->text(), "3");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    auto* ok = d.findChild<QPushButton*>("ctl_1");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(frame_params().bay_count, 3);
    // Gable shape, six purlins per side: 2 * 7 + 3 = 17 nodes per frame, frame i numbered
    // i * 100 + 1 ...; three bays are four frames.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 17);
    KnotRecord k;
    EXPECT_EQ(dbm_get(CHAP_KNOT, 401, &k), 401);
    EXPECT_LE(dbm_get(CHAP_KNOT, 501, &k), 0);
}

TEST(FrameDialog, CancelledQuestionKeepsTheDialogAndOkBuilds) {
    fd_model(1);
    KnotRecord k;
    k.nr = 1;
    dbm_put(CHAP_KNOT, 1, &k);
    FakeGenServices gen;
    gen.generate_answer = IMPORT_CANCELLED;
    FrameHallDialog d(nullptr, 0, &gen);
    d.show();
    d.findChild<QLineEdit*>("ctl_1401")->setText("10.000");
    d.findChild<QPushButton*>("ctl_1")->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);
    d.grab().save(test::shot_path("dialog_172_frame.png"));

    gen.generate_answer = IMPORT_REPLACE_ALL;
    d.findChild<QPushButton*>("ctl_1")->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
}

}  // namespace
}  // namespace rumo
