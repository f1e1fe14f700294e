// Dialogs 173 and 174 on the offscreen platform: the defaults a user sees and the derived totals,
// the fields each shape and input mode shows or locks, totals typed in that derive the steps, a
// derived step out of range refused with a message, the offset kept on a narrower step, the
// loads switch, a cancelled replace-or-add question that keeps the dialog open, an OK that
// builds the staircase, and the last values offered again.
#include "generators/ui/stair_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/dialog_checks.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

// The dialogs read and write these parameter sets through shared references, so values left by one
// test would show up in the next. Each test calls this before it opens a dialog; a reset
// afterwards would come too late for the fields already filled.
void sd_model() {
    model_init(SYS_SPACE_FRAME);
    spiral_stair_params() = SpiralStairParams{};
    spiral_stair_sections() = stair_default_sections();
    stair_params() = StairParams{};
    stair_sections() = stair_default_sections();
}

// A line edit is tried before a label, so one table of expected texts can mix typed fields and
// captions. An unknown name records a failure and yields an empty string, and the test runs on.
QString sd_text(QWidget* d, const char* name) {
    if (auto* e = d->findChild<QLineEdit*>(name)) return e->text();
    if (auto* l = d->findChild<QLabel*>(name)) return l->text();
    ADD_FAILURE() << name;
    return {};
}

// isVisible() is true only while the dialog itself is on screen, so show() has to come first. A
// missing widget counts as not shown, but the EXPECT has already failed the test by then.
bool sd_shown(QWidget* d, const char* name) {
    QWidget* w = d->findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w && w->isVisible();
}

bool sd_read_only(QWidget* d, const char* name) {
    auto* e = d->findChild<QLineEdit*>(name);
    EXPECT_NE(e, nullptr) << name;
    return e && e->isReadOnly();
}

// Types `text` into `name` and leaves the field for `next`, as a user does.
void sd_type(QWidget* d, const char* name, const char* text, const char* next) {
    // ASSERT_NE returns from this helper only; the calling test continues with its next line.
    auto* e = d->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    // The field needs the focus before it can lose it, and losing it is the step after which the
    // tests expect the text to be checked and the totals worked out. Focus moves only in an active
    // window, hence the setActiveWindow call in each test that types. `next` must name a line edit
    // of the same dialog.
    e->setFocus();
    e->setText(text);
    d->findChild<QLineEdit*>(next)->setFocus();
    QApplication::processEvents();
}

void sd_click(QWidget* d, const char* name) {
    auto* b = d->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    // click() does nothing on a disabled button and does not move the focus, so a text typed
    // before has to be finished by sd_type first.
    b->click();
    QApplication::processEvents();
}

struct Shown {
    const char* name;
    const char* text;
};

// EXPECT rather than ASSERT lets every row be compared, so a single wrong total does not hide the
// others.
void sd_expect_texts(QWidget* d, std::initializer_list<Shown> rows) {
    for (const Shown& r : rows) EXPECT_EQ(sd_text(d, r.name), QString::fromUtf8(r.text)) << r.name;
}

TEST(SpiralStairDialog, FirstOpeningShowsTheDefaultsAndTheirTotals) {
    sd_model();
    FakeGenServices gen;
    StairDialog d(nullptr, StairDialog::spiral, &gen);
    d.show();
    EXPECT_EQ(d.objectName(), "dlg_173");
    EXPECT_EQ(d.windowTitle(), " Wendeltreppen");
    EXPECT_TRUE(d.findChild<QRadioButton*>("ctl_1301")->isChecked());
    EXPECT_TRUE(d.findChild<QRadioButton*>("ctl_1310")->isChecked());
    EXPECT_TRUE(d.findChild<QRadioButton*>("ctl_1320")->isChecked());
    EXPECT_TRUE(d.findChild<QRadioButton*>("ctl_1312")->isChecked());
    sd_expect_texts(&d, {{"ctl_1401", "1.000"},
                         {"ctl_1402", "0.175"},
                         {"ctl_1403", "15.000"},
                         {"ctl_1404", "20"},
                         {"ctl_1405", "0.50"},
                         {"ctl_1406", "0.00"},
                         {"ctl_1407", "3.50"},
                         {"ctl_1408", "2.00"},
                         {"ctl_1409", "0.00"},
                         {"ctl_1410", "3"},
                         {"ctl_1412", "3.675"},
                         {"ctl_1413", "315.000"},
                         {"ctl_2523", " Spindel"},
                         {"ctl_2521", "IPE 80"},
                         {"ctl_2522", "MSHr 100/50/4.0"}});
    // The spindle has no inner radius; the totals are shown, not typed.
    EXPECT_FALSE(sd_shown(&d, "ctl_1400"));
    EXPECT_FALSE(sd_shown(&d, "ctl_2500"));
    // In this input mode the step is typed and the totals follow: 20 steps make 21 rises here, 21
    // · 0.175 = 3.675 and 21 · 15 = 315.
    EXPECT_FALSE(sd_read_only(&d, "ctl_1402"));
    EXPECT_TRUE(sd_read_only(&d, "ctl_1412"));
    EXPECT_TRUE(sd_read_only(&d, "ctl_1413"));
    // The order is that of the buttons: entry i belongs to ctl_1301 + i.
    const char* tips[] = {"Spindeltreppe", "Außenwangen geneigt", "Außenwangen abgetreppt",
                          "Innenwange geneigt", "Innenwange abgetreppt"};
    for (int i = 0; i < 5; ++i) {
        auto* b = d.findChild<QRadioButton*>(QString("ctl_%1").arg(1301 + i));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(tips[i]));
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(d.findChild<QPushButton*>("ctl_2252")->toolTip(),
              "Parametrisierten Querschnitt erzeugen");
    gen_expect_unclipped(&d);
    // The picture is for looking at only; the result of save() is not checked, so a failed write
    // does not fail the test.
    d.grab().save(test::shot_path("dialog_173_spiral.png"));

    // Stringers: the inner radius appears; the stepped shape has no extra riser.
    sd_click(&d, "ctl_1302");
    EXPECT_TRUE(sd_shown(&d, "ctl_1400"));
    sd_expect_texts(&d, {{"ctl_1400", "0.500"}, {"ctl_2523", " Wange"}, {"ctl_1412", "3.675"}});
    sd_click(&d, "ctl_1303");
    // 20 rises instead of 21: 20 · 0.175 = 3.5 and 20 · 15 = 300.
    sd_expect_texts(&d, {{"ctl_1412", "3.500"}, {"ctl_1413", "300.000"}});
    gen_expect_unclipped(&d);

    // Without loads the load values stay in sight, greyed.
    d.findChild<QCheckBox*>("ctl_1200")->setChecked(false);
    // setChecked() emits toggled but not clicked, so the greying has to follow the state of the
    // box and not the mouse click.
    EXPECT_FALSE(d.findChild<QLineEdit*>("ctl_1407")->isEnabled());
    EXPECT_FALSE(d.findChild<QLineEdit*>("ctl_1410")->isEnabled());
    EXPECT_EQ(sd_text(&d, "ctl_1407"), "3.50");
}

// F1 asks for the dialog's own help topic.
TEST(StairDialogs, HelpTopics) {
    sd_model();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    const std::pair<StairDialog::Kind, const char*> rows[] = {
        {StairDialog::spiral, "/para_Wendeltreppe.htm"},
        {StairDialog::straight, "/para_Treppenlauf.htm"}};
    for (const auto& [kind, topic] : rows) {
        StairDialog d(nullptr, kind, &gen);
        // Searched by type alone, since the shortcut is not looked up by a name; the key check
        // below makes sure it is the F1 one.
        auto* f1 = d.findChild<QShortcut*>();
        ASSERT_NE(f1, nullptr);
        EXPECT_EQ(f1->key(), QKeySequence(Qt::Key_F1));
        // The recorder is shared by both rounds, so it is emptied for the count of one to mean
        // this dialog's box.
        boxes.boxes.clear();
        // Emitting the signal directly needs neither a shown window nor the focus, which is why
        // this dialog is never shown.
        Q_EMIT f1->activated();
        ASSERT_EQ(boxes.boxes.size(), 1u) << topic;
        EXPECT_NE(boxes.boxes[0].text.find(topic), std::string::npos) << boxes.boxes[0].text;
    }
}

TEST(SpiralStairDialog, TotalsTypedInDeriveTheStepsAndFiftyMetresOverOneStepIsRefused) {
    sd_model();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    {
        StairDialog d(nullptr, StairDialog::spiral, &gen);
        d.show();
        QApplication::setActiveWindow(&d);
        sd_click(&d, "ctl_1313");
        EXPECT_TRUE(sd_read_only(&d, "ctl_1402"));
        EXPECT_TRUE(sd_read_only(&d, "ctl_1403"));
        EXPECT_FALSE(sd_read_only(&d, "ctl_1412"));
        sd_type(&d, "ctl_1412", "3.0", "ctl_1413");
        // 3.0 m over 21 rises.
        sd_expect_texts(&d, {{"ctl_1402", "0.143"}, {"ctl_1412", "3.000"}});
        EXPECT_TRUE(boxes.boxes.empty());

        // The stepped stringers have no extra riser: 3.0 m over 20 steps; then one step, for
        // which 50 m would be a 50 m step.
        sd_click(&d, "ctl_1303");
        // The typed totals stay and the steps give way: 3.0 / 20 = 0.150, and the 315 degrees from
        // before / 20 = 15.750.
        sd_expect_texts(&d, {{"ctl_1402", "0.150"}, {"ctl_1403", "15.750"}});
        // Back to typed steps, so that the count of 1 leaves the rise at 0.150 and shrinks the
        // total to 0.150. That total is the one that returns after the refusal below.
        sd_click(&d, "ctl_1312");
        sd_type(&d, "ctl_1404", "1", "ctl_1401");
        sd_click(&d, "ctl_1313");
        sd_type(&d, "ctl_1412", "50", "ctl_1413");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Unzulässiger Wert");
        EXPECT_EQ(boxes.boxes[0].text, "Höhe: 50.000 > 1.000 !");
        sd_expect_texts(&d, {{"ctl_1402", "0.150"}, {"ctl_1412", "0.150"}});
        // Closing without OK does not undo the values: the parameters checked after the block
        // still hold the last accepted step, count and input mode.
        d.reject();
    }
    EXPECT_NEAR(spiral_stair_params().step_height, 0.15, 1e-12);
    EXPECT_EQ(spiral_stair_params().step_count, 1);
    EXPECT_EQ(spiral_stair_params().input_by_total, 1);
}

TEST(SpiralStairDialog, ANarrowerStepKeepsTheOffsetOnIt) {
    sd_model();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    StairDialog d(nullptr, StairDialog::spiral, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    sd_type(&d, "ctl_1409", "0.5", "ctl_1408");
    EXPECT_EQ(sd_text(&d, "ctl_1409"), "0.50");
    // Beyond the edge of the step: refused with the step's own range.
    sd_type(&d, "ctl_1409", "0.7", "ctl_1408");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Ausmitte: 0.70 > 0.50 !");
    // Puts an allowed offset back before the focus moves on, so that the narrower width meets 0.50
    // and not the refused 0.7.
    d.findChild<QLineEdit*>("ctl_1409")->setText("0.50");
    sd_type(&d, "ctl_1401", "0.6", "ctl_1408");
    EXPECT_EQ(sd_text(&d, "ctl_1409"), "0.30");
}

TEST(StraightStairDialog, PitchAndTotalsFromTheStepsOrTheStepsFromTheTotals) {
    sd_model();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    StairDialog d(nullptr, StairDialog::straight, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.objectName(), "dlg_174");
    EXPECT_EQ(d.windowTitle(), " Treppen");
    // The pitch is atan(0.175 / 0.250) = 34.992 degrees, and the totals again count 21 steps: 21 ·
    // 0.250 = 5.250.
    sd_expect_texts(&d, {{"ctl_1400", "0.250"},
                         {"ctl_1402", "0.175"},
                         {"ctl_1403", "34.992"},
                         {"ctl_1410", "5.250"},
                         {"ctl_1412", "3.675"},
                         {"ctl_2523", " Wangen"},
                         {"ctl_2522", "MSHr 100/50/4.0"}});
    EXPECT_TRUE(sd_read_only(&d, "ctl_1403"));
    EXPECT_TRUE(sd_shown(&d, "ctl_1400"));
    EXPECT_EQ(d.findChild<QWidget*>("ctl_1305"), nullptr);
    // One entry fewer than for the spiral stair, so the same number means another shape: ctl_1301
    // here has the tip that ctl_1302 has there.
    const char* tips[] = {"Außenwangen geneigt", "Außenwangen abgetreppt", "Innenwange geneigt",
                          "Innenwange abgetreppt"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.findChild<QRadioButton*>(QString("ctl_%1").arg(1301 + i))->toolTip(),
                  QString::fromUtf8(tips[i]));
    gen_expect_unclipped(&d);
    d.grab().save(test::shot_path("dialog_174_straight.png"));

    sd_click(&d, "ctl_1311");
    EXPECT_TRUE(sd_read_only(&d, "ctl_1400"));
    EXPECT_FALSE(sd_read_only(&d, "ctl_1410"));
    sd_type(&d, "ctl_1412", "3.0", "ctl_1410");
    sd_type(&d, "ctl_1410", "4.0", "ctl_1412");
    // 3.0 / 21 = 0.143 and 4.0 / 21 = 0.190, with atan(3 / 4) = 36.870. The pitch comes from
    // unrounded values; the two rounded texts would give about 36.97.
    sd_expect_texts(&d, {{"ctl_1403", "36.870"}, {"ctl_1402", "0.143"}, {"ctl_1400", "0.190"}});
    EXPECT_TRUE(boxes.boxes.empty());
    gen_expect_unclipped(&d);
    d.grab().save(test::shot_path("dialog_174_by_total.png"));
}

TEST(StraightStairDialog, CancelledQuestionKeepsTheDialogAndOkBuilds) {
    sd_model();
    KnotRecord k;
    k.nr = 1;
    // One node already in the model gives the question something to replace and shows below
    // whether a cancelled OK left the model alone.
    dbm_put(CHAP_KNOT, 1, &k);
    FakeGenServices gen;
    gen.generate_answer = IMPORT_CANCELLED;
    {
        StairDialog d(nullptr, StairDialog::straight, &gen);
        d.show();
        QApplication::setActiveWindow(&d);
        sd_click(&d, "ctl_1304");
        // A count with decimals is taken as the whole number shown.
        sd_type(&d, "ctl_1404", "4.6", "ctl_1401");
        // 4.6 goes up and 5.4 goes down to the same 5, which shows rounding to the nearest number
        // and not cutting off.
        EXPECT_EQ(sd_text(&d, "ctl_1404"), "5");
        sd_type(&d, "ctl_1404", "5.4", "ctl_1401");
        EXPECT_EQ(sd_text(&d, "ctl_1404"), "5");
        sd_click(&d, "ctl_1321");
        sd_click(&d, "ctl_1");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);

        // The same open dialog gets a second OK, so its fields must have survived the cancelled
        // one.
        gen.generate_answer = IMPORT_REPLACE_ALL;
        sd_click(&d, "ctl_1");
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), 1);
    }
    // Shape 3 with 5 steps: the middle stringer's 11 nodes and 5 · 2 tread ends.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 5 + 1);
    // 10 members between the 11 stringer nodes and 10 more for the tread ends.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4 * 5);
    KnotRecord head;
    // Node numbers have gaps: 110 exists although there are only 21 nodes, so a count is no guide
    // to the highest number.
    ASSERT_GT(dbm_get(CHAP_KNOT, 110, &head), 0);
    // z points downwards, so a falling flight ends at a positive z: 5 · 0.175 = 0.875.
    EXPECT_NEAR(head.z, 5 * 0.175, 1e-12);  // falling
    EXPECT_EQ(head.support, 2);

    // Opened again, the dialog offers the last values.
    StairDialog again(nullptr, StairDialog::straight, &gen);
    // No sd_model() in between: the values come from the shared parameters that the first dialog
    // left behind.
    again.show();
    EXPECT_TRUE(again.findChild<QRadioButton*>("ctl_1304")->isChecked());
    EXPECT_TRUE(again.findChild<QRadioButton*>("ctl_1321")->isChecked());
    EXPECT_EQ(sd_text(&again, "ctl_1404"), "5");
}

}  // namespace
}  // namespace rumo
