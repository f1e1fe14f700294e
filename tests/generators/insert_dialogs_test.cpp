// Dialogs 170 and 171 on the offscreen platform, driven as a user would: the buttons a source
// allows, the values dialog 170 starts with, refused entries, a prefix kept in Windows-1252, and
// a cancelled insertion that leaves the model as it was.
#include "generators/ui/insert_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include "generators/ui/live_gen_services.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

// Runs `step` on the next modal dialog once it is shown.
void gen_on_modal(std::function<void(QWidget*)> step) {
    // A zero-delay timer fires only when an event loop runs, so a step has to be queued before the
    // call that opens the dialog; the dialog's own modal loop then delivers it. The step is moved
    // into the closure because it runs after this function has returned.
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed ASSERT returns from this lambda only: the step is skipped, while the test body
        // carries on.
        ASSERT_NE(modal, nullptr);
        step(modal);
    });
}

// The check is an EXPECT because the fatal ASSERT form needs a function returning void. The search
// covers nested children too, so a control inside a group box is found by its object name.
template <class T>
T* gen_child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// One source and what it allows: all_enabled belongs to ctl_1310, the two system_ fields to
// ctl_1311 and add_enabled to ctl_1601. ctl_1600 has no field because it is enabled in every row.
struct GenModeRow {
    const char* name;
    int flags;
    bool all_enabled;
    bool system_enabled;
    bool system_checked;
    bool add_enabled;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GenModeRow; without it a failure would print the row as raw bytes.
void PrintTo(const GenModeRow& row, std::ostream* os) {
    *os << row.name;
}

class GenModeDialog : public ::testing::TestWithParam<GenModeRow> {};

TEST_P(GenModeDialog, ButtonsFollowTheSource) {
    const GenModeRow& r = GetParam();
    // The dialog is never shown here: the button states must already follow from the flags once
    // the constructor is done.
    GenerateModeDialog dialog(nullptr, r.flags);
    EXPECT_EQ(gen_child<QRadioButton>(&dialog, "ctl_1310")->isEnabled(), r.all_enabled);
    EXPECT_EQ(gen_child<QRadioButton>(&dialog, "ctl_1311")->isEnabled(), r.system_enabled);
    EXPECT_EQ(gen_child<QRadioButton>(&dialog, "ctl_1311")->isChecked(), r.system_checked);
    EXPECT_EQ(gen_child<QPushButton>(&dialog, "ctl_1601")->isEnabled(), r.add_enabled);
    EXPECT_TRUE(gen_child<QPushButton>(&dialog, "ctl_1600")->isEnabled());
    EXPECT_EQ(gen_child<QPushButton>(&dialog, "ctl_1600")->toolTip(),
              "Diese Aktion kann rückgängig\ngemacht werden");
}

// ctl_1601 is enabled in just the rows that carry IMPORT_FLAG_MODEL. IMPORT_FLAG_SYSTEM_ONLY
// leaves ctl_1311 as the checked choice and disables ctl_1310, while IMPORT_FLAG_POSITION leaves
// both open.
INSTANTIATE_TEST_SUITE_P(
    Rows, GenModeDialog,
    ::testing::Values(
        GenModeRow{"generator", IMPORT_FLAG_MODEL, true, false, false, true},
        GenModeRow{"system_data", IMPORT_FLAG_MODEL | IMPORT_FLAG_SYSTEM_ONLY, false, true, true,
                   true},
        GenModeRow{"position", IMPORT_FLAG_MODEL | IMPORT_FLAG_POSITION, true, true, false, true},
        GenModeRow{"position_into_empty", IMPORT_FLAG_POSITION, true, true, false, false}),
    GenRowName{});

TEST(GenModeDialogResult, SystemOnlyNegatesTheChoice) {
    gen_on_modal([](QWidget* d) {
        gen_child<QRadioButton>(d, "ctl_1311")->setChecked(true);
        gen_child<QPushButton>(d, "ctl_1601")->click();
    });
    // The position flag is needed for this choice: with IMPORT_FLAG_MODEL alone ctl_1311 is
    // disabled, as the "generator" row shows.
    EXPECT_EQ(dlg_generate_mode(nullptr, IMPORT_FLAG_MODEL | IMPORT_FLAG_POSITION),
              IMPORT_ADD_SYSTEM);
    gen_on_modal([](QWidget* d) { gen_child<QPushButton>(d, "ctl_1600")->click(); });
    EXPECT_EQ(dlg_generate_mode(nullptr, IMPORT_FLAG_MODEL), IMPORT_REPLACE_ALL);
    gen_on_modal([](QWidget* d) { gen_child<QPushButton>(d, "ctl_2")->click(); });
    EXPECT_EQ(dlg_generate_mode(nullptr, IMPORT_FLAG_MODEL), IMPORT_CANCELLED);
}

// Supplies the numbers the dialog tests expect: nodes 1 to 12 give the node offset 12, and group 2
// is marked as holding objects so that it is not proposed as free.
void gen_ui_model() {
    model_init(SYS_PLANE_FRAME);
    for (int i = 1; i <= 12; ++i) {
        KnotRecord k;
        k.nr = i;
        dbm_put(CHAP_KNOT, i, &k);
    }
    MateRecord m;
    m.nr = 3;
    dbm_put(CHAP_MATE, 3, &m);
    AgrpRecord a;
    // Read first, so that only the state changes and the rest of the group record is written back
    // as it was.
    dbm_get(CHAP_AGRP, 2, &a);
    a.state = GROUP_SOME_IN;
    dbm_put(CHAP_AGRP, 2, &a);
}

TEST(GenInsertDialog, CancelledLeavesTheModelByteForByte) {
    gen_ui_model();
    const std::string before = gen_store_bytes();
    LiveGenServices live(nullptr);
    live.imp.prefix = "A";
    // imp_ask_mode opens both dialogs without returning to the test, so the step for dialog 170 is
    // queued from inside the step for 171.
    gen_on_modal([](QWidget* d171) {
        QPixmap shot = d171->grab();
        shot.save(test::shot_path("dialog_171.png"));
        gen_child<QPushButton>(d171, "ctl_1601")->click();
        gen_on_modal([](QWidget* d170) {
            EXPECT_EQ(d170->objectName(), "dlg_170");
            EXPECT_EQ(gen_child<QLabel>(d170, "ctl_2506")->text(), "12 ");
            // An offset of 12 is the smallest that moves an inserted node 1 clear of the existing
            // nodes, to 13.
            EXPECT_EQ(gen_child<QLineEdit>(d170, "ctl_1406")->text(), "12");
            EXPECT_EQ(gen_child<QLabel>(d170, "ctl_2504")->text(), "3 ");
            EXPECT_EQ(gen_child<QLineEdit>(d170, "ctl_1402")->text(), "0");
            EXPECT_EQ(gen_child<QLineEdit>(d170, "ctl_1420")->text(), "A");
            EXPECT_EQ(gen_child<QLineEdit>(d170, "ctl_1420")->maxLength(), 5);
            // Group 1 (0-based) holds objects: the first free one is proposed, one-based.
            EXPECT_EQ(gen_child<QLineEdit>(d170, "ctl_1421")->text(), "3");
            EXPECT_TRUE(gen_child<QCheckBox>(d170, "ctl_1200")->isChecked());
            d170->grab().save(test::shot_path("dialog_170.png"));
            gen_child<QPushButton>(d170, "ctl_2")->click();
        });
    });
    EXPECT_EQ(imp_ask_mode(live, SYS_PLANE_FRAME, 1), IMPORT_CANCELLED);
    EXPECT_EQ(gen_store_bytes(), before);
    // The byte comparison covers the store only; this flag lies in the import state and is checked
    // separately.
    EXPECT_FALSE(live.imp.mapping);
}

TEST(GenInsertDialog, ValuesAreTakenAndRefusedOnesKeepTheDialog) {
    gen_ui_model();
    test::RecordingMessages boxes;
    InsertChoice choice = imp_insert_prepare(gen_import_state());
    gen_on_modal([&boxes](QWidget* d) {
        auto* kosy = gen_child<QLineEdit>(d, "ctl_1402");
        // One past the limit of 10000, the smallest whole number that is refused.
        kosy->setText("10001");
        // click() runs the handler before it returns, so the recorded box can be checked right
        // after it. One step serves both attempts because the refusal does not end the dialog's
        // loop.
        gen_child<QPushButton>(d, "ctl_1")->click();
        // Refused with the range message; the dialog is still open.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Unzulässiger Wert");
        EXPECT_EQ(boxes.boxes[0].text, "Koordinatensysteme: 10001 > 10000 !");
        EXPECT_TRUE(d->isVisible());
        kosy->setText("20");
        gen_child<QLineEdit>(d, "ctl_1420")->setText("Neu");
        gen_child<QLineEdit>(d, "ctl_1421")->setText("9");
        gen_child<QCheckBox>(d, "ctl_1200")->setChecked(false);
        gen_child<QPushButton>(d, "ctl_1")->click();
    });
    ASSERT_TRUE(dlg_insert_system(nullptr, choice));
    EXPECT_EQ(choice.offset[CHAP_KOSY], 20);
    // The node field was not touched, so the prepared offset comes back unchanged.
    EXPECT_EQ(choice.offset[CHAP_KNOT], 12);
    EXPECT_EQ(choice.prefix, "Neu");
    // The field is one-based and the choice 0-based: 9 typed comes back as 8.
    EXPECT_EQ(choice.group, 8);
    EXPECT_EQ(choice.keep_groups, 0);
}

// The prefix goes into every inserted name as Windows-1252: "Ü€" typed is its two bytes, and a
// character Windows-1252 lacks is named in a box that keeps the dialog and the prefix as it was.
TEST(GenInsertDialog, APrefixIsTakenAsWindows1252OrRefusedByName) {
    gen_ui_model();
    test::RecordingMessages boxes;
    InsertChoice choice = imp_insert_prepare(gen_import_state());
    // 0xC4 is "Ä" in Windows-1252, so the field must decode the stored byte for display.
    choice.prefix = "\xC4";
    gen_on_modal([&boxes](QWidget* d) {
        auto* prefix = gen_child<QLineEdit>(d, "ctl_1420");
        EXPECT_EQ(prefix->text(), QString::fromUtf8("Ä"));
        prefix->setFocus();
        prefix->selectAll();
        test::type_text(prefix, QString::fromUtf8("Ωa"));
        gen_child<QPushButton>(d, "ctl_1")->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find("\"Ω\""), std::string::npos) << boxes.boxes[0].text;
        EXPECT_TRUE(d->isVisible());
        // The whole entry is dropped, including the "a" that Windows-1252 could have held.
        EXPECT_EQ(prefix->text(), QString::fromUtf8("Ä"));
        prefix->selectAll();
        // Six characters for a field that takes five: the "w" is cut off.
        test::type_text(prefix, QString::fromUtf8("Ü€xyzw"));
        gen_child<QPushButton>(d, "ctl_1")->click();
    });
    ASSERT_TRUE(dlg_insert_system(nullptr, choice));
    // "Ü" is 0xDC and "€" is 0x80, one byte each, so five characters give five bytes. The escape
    // \x80 ends before the "x", which is no hex digit.
    EXPECT_EQ(choice.prefix, "\xDC\x80xyz");
}

}  // namespace
}  // namespace rumo
