// Dialog 177 on the offscreen platform: the types and lengths come from the catalogue of the
// common folder (TA 10 listed before TA 1, and choosing TA 1 shows TA 1's lengths and line
// loads), the side picture of the chosen kind is drawn, the list buttons act on the single
// loads, a load beyond the yoke is refused with a message and nothing is generated, and a
// picture of the filled dialog is kept.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include <gtest/gtest.h>

#include "generators/ui/yoke_dialog.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class YokeDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir_ / "config");
        std::filesystem::create_directories(dir_ / "common");
        std::filesystem::create_directories(dir_ / "work");
        std::filesystem::copy_file(RUMO_YOKE_CATALOGUE, dir_ / "common" / "rumo.qbn");
        std::filesystem::copy_file(RUMO_MATERIAL_DB, dir_ / "common" / "standard.material.dat");
        host_set_suite_value("common", (dir_ / "common").string());
        RTFX_SetCurrentFile((dir_ / "work" / "Joch.rmo").c_str());
        model_init(SYS_SPACE_FRAME);
        yoke_params() = YokeParams{};
        yoke_loads() = YokeLoadList{};
    }
    void TearDown() override {
        RTFX_SetCurrentFile("");
        host_set_config_dir(dir_ / "gone");
    }

    static QStringList items(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }

    // Pixels darker than white in the label's picture.
    static int ink(const QLabel* l) {
        const QImage image = l->pixmap().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 200;
        return n;
    }

    test::TempDir dir_;
    FakeGenServices gen_;
};

TEST_F(YokeDialogTest, TypesAndLengthsFromTheCatalogueAndTa1ShowsItsOwnValues) {
    YokeDialog d(nullptr, &gen_);
    d.show();
    auto* types = d.findChild<QComboBox*>("ctl_2301");
    auto* lengths = d.findChild<QComboBox*>("ctl_2302");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(items(types), (QStringList{"TA 10", "TA 1", "TN 12", "AJ 1", "AJ 2"}));
    EXPECT_EQ(items(lengths), QStringList{"10000"});
    // Without a parameter file the steel list's first entry is chosen, never an empty name.
    auto* steels = d.findChild<QComboBox*>("ctl_2300");
    ASSERT_GT(steels->count(), 0);
    EXPECT_EQ(steels->currentIndex(), 0);
    EXPECT_FALSE(steels->currentText().isEmpty());
    types->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(items(lengths), (QStringList{"6000", "8000"}));
    // AB-EBV with 0.90 kN/m²: s = P1/1000 = 0.9, w1 = P2/1000 = 1.2, w2 = P3/1000 = 0.8.
    EXPECT_EQ(d.findChild<QLineEdit*>("ctl_2351")->text(), "0.900");
    EXPECT_EQ(d.findChild<QLineEdit*>("ctl_2342")->text(), "1.200");
    EXPECT_EQ(d.findChild<QLabel*>("ctl_2354")->text(), "2.000 ");
    // Snow 1.25 kN/m²: s = 0.9 · 1.25 / 0.9 = 1.25.
    d.findChild<QRadioButton*>("ctl_1311")->click();
    EXPECT_EQ(d.findChild<QLineEdit*>("ctl_2351")->text(), "1.250");

    // The old carrying yoke's picture is shown and drawn; the catching yoke's is hidden.
    auto* old_side = d.findChild<QLabel*>("ctl_2363");
    EXPECT_TRUE(old_side->isVisible());
    EXPECT_FALSE(d.findChild<QLabel*>("ctl_2364")->isVisible());
    EXPECT_GT(ink(old_side), 200);
    EXPECT_TRUE(d.findChild<QLineEdit*>("ctl_2372")->isReadOnly()) << "ez of a carrying yoke";
    // The type combo is wide enough for its longest text.
    EXPECT_GE(types->width(), types->fontMetrics().horizontalAdvance("TA 10"));

    // Mode 3: factors empty and disabled, the extra box hidden.
    d.findChild<QRadioButton*>("ctl_2349")->click();
    EXPECT_TRUE(d.findChild<QLineEdit*>("ctl_1400")->text().isEmpty());
    EXPECT_FALSE(d.findChild<QLineEdit*>("ctl_1400")->isEnabled());
    EXPECT_FALSE(d.findChild<QWidget*>("ctl_1200")->isVisible());
    EXPECT_TRUE(d.findChild<QWidget*>("ctl_1410")->isVisible());
    d.findChild<QRadioButton*>("ctl_2347")->click();
    // Mode 1 at 300 m: the accompanying snow factor 1 − 60/300.
    EXPECT_EQ(d.findChild<QLineEdit*>("ctl_1405")->text(), "0.80");
    d.grab().save(test::shot_path("dialog_177_yoke.png"));
}

TEST_F(YokeDialogTest, ListButtonsAndTheQuestionBeforeDeletingAll) {
    YokeDialog d(nullptr, &gen_);
    d.show();
    auto* list = d.findChild<QListWidget*>("ctl_2357");
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(d.findChild<QLineEdit*>("ctl_2368")->isEnabled());
    d.findChild<QPushButton*>("ctl_2592")->click();
    d.findChild<QPushButton*>("ctl_2592")->click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(d.findChild<QPushButton*>("ctl_2594")->isEnabled()) << "DOWN at the end";
    EXPECT_TRUE(d.findChild<QPushButton*>("ctl_2593")->isEnabled());
    EXPECT_EQ(list->item(0)->text(),
              QString("1\t") + QString::fromUtf8("2 ständige Last") + "\t        0");

    gen_.ask_answer = false;
    d.findChild<QPushButton*>("ctl_2367")->click();
    EXPECT_EQ(list->count(), 2) << "not confirmed";
    ASSERT_EQ(gen_.questions.size(), 1u);
    EXPECT_EQ(gen_.questions[0], "Wollen Sie wirklich alle Lasten löschen?");
    gen_.ask_answer = true;
    d.findChild<QPushButton*>("ctl_2367")->click();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(YokeDialogTest, ALoadBeyondTheYokeIsRefusedBeforeAnythingIsWritten) {
    YokeLoadList loads;
    loads.loads.resize(2);
    loads.loads[1].ex = 10001;  // TA 10 is 10000 mm long
    yoke_loads() = loads;
    YokeDialog d(nullptr, &gen_);
    d.show();
    QApplication::setActiveWindow(&d);
    // The dialog reads the parameter file, which does not exist: no loads.
    EXPECT_EQ(d.findChild<QListWidget*>("ctl_2357")->count(), 0);
    d.findChild<QPushButton*>("ctl_2592")->click();
    auto* ex = d.findChild<QLineEdit*>("ctl_2368");
    ex->setFocus();
    ex->setText("10001");
    d.findChild<QPushButton*>("ctl_1")->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(gen_.messages.size(), 1u);
    EXPECT_NE(gen_.messages[0].find("10000 mm"), std::string::npos) << gen_.messages[0];
    EXPECT_TRUE(gen_.generate_flags.empty()) << "no replace-or-add question";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "work" / "Joch.gen"));
}

}  // namespace
}  // namespace rumo

namespace rumo {
namespace {

// OK builds the chosen carrying yoke and writes the parameter file and the report beside the
// position, which the next opening reads back.
TEST_F(YokeDialogTest, OkGeneratesAndKeepsParametersAndReportBesideThePosition) {
    {
        YokeDialog d(nullptr, &gen_);
        d.show();
        d.findChild<QComboBox*>("ctl_2301")->setCurrentIndex(1);  // TA 1
        d.findChild<QComboBox*>("ctl_2302")->setCurrentIndex(1);  // 8000
        d.findChild<QPushButton*>("ctl_2592")->click();
        d.findChild<QPushButton*>("ctl_1")->click();
        EXPECT_EQ(d.result(), 1) << ::testing::PrintToString(gen_.messages);
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "work" / "Joch.gen"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "work" / "Joch~joch.rtf"));
    KnotRecord k;
    EXPECT_GT(dbm_get(CHAP_KNOT, 100, &k), 0);
    yoke_params() = YokeParams{};
    YokeDialog again(nullptr, &gen_);
    EXPECT_EQ(again.findChild<QComboBox*>("ctl_2301")->currentText(), "TA 1");
    EXPECT_EQ(again.findChild<QComboBox*>("ctl_2302")->currentText(), "8000");
    EXPECT_EQ(again.findChild<QListWidget*>("ctl_2357")->count(), 1);
}

}  // namespace
}  // namespace rumo
