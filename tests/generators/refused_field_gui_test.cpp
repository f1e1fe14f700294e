// Every generator dialog on the offscreen platform, typed into as a user types: a refused text in
// a field is named by the field's label in the box, OK then leaves the dialog open with the focus
// on that field and builds nothing; with the value corrected, OK builds with the value shown.
// Dialog 170 (adding a structure) does the same for its offsets, and every field of every dialog
// has a label's name.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "generators/gen_field_check.h"
#include "generators/ui/frame_dialog.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/insert_dialogs.h"
#include "generators/ui/lsw_cantilever_dialog.h"
#include "generators/ui/lsw_wall_dialog.h"
#include "generators/ui/stair_dialog.h"
#include "generators/ui/yoke_dialog.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// The extent of the generated nodes along one axis (0 x, 1 y, 2 z).
double extent(int axis) {
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) <= 0) continue;
        const double v = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

struct RefusedCase {
    std::string name;
    std::function<QDialog*(GenServices&)> open;
    const char* field;
    std::string refused;  // typed first
    std::string message;  // the box
    std::string corrected;
    std::function<void()> built;  // checks the model built with the corrected value
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

QDialog* hall(GenServices& gen) {
    frame_params() = FrameParams{};
    frame_sections() = frame_default_sections();
    frame_with_loads() = 1;
    return new FrameHallDialog(nullptr, 1, &gen);
}

QDialog* plane_frame(GenServices& gen) {
    frame_params() = FrameParams{};
    frame_sections() = frame_default_sections();
    frame_with_loads() = 1;
    return new FrameHallDialog(nullptr, 0, &gen);
}

QDialog* spiral_stair(GenServices& gen) {
    spiral_stair_params() = SpiralStairParams{};
    spiral_stair_sections() = stair_default_sections();
    return new StairDialog(nullptr, StairDialog::spiral, &gen);
}

QDialog* straight_stair(GenServices& gen) {
    stair_params() = StairParams{};
    stair_sections() = stair_default_sections();
    return new StairDialog(nullptr, StairDialog::straight, &gen);
}

QDialog* noise_wall(GenServices& gen) {
    lsw_wall_params() = LswWallParams{};
    lsw_wall_soil_sel() = 0;
    lsw_wall_with_loads() = 1;
    return new LswWallDialog(nullptr, &gen);
}

QDialog* cantilever_wall(GenServices& gen) {
    lsw_cant_params() = LswCantileverParams{};
    lsw_cant_selection() = LswCantSelection{};
    return new LswCantileverDialog(nullptr, &gen);
}

QDialog* yoke(GenServices& gen) {
    yoke_params() = YokeParams{};
    yoke_loads() = YokeLoadList{};
    return new YokeDialog(nullptr, &gen);
}

const std::string k301Digits = "1" + std::string(300, '0');

// The host of a position in a temp folder, with the catalogues and databases the dialogs list,
// and a model of one node that nothing built leaves alone.
class DialogEnvironment {
  public:
    DialogEnvironment() {
        host_set_config_dir(dir_ / "config");
        RTFX_InitHost();
        std::filesystem::create_directories(dir_ / "common");
        std::filesystem::create_directories(dir_ / "work");
        std::filesystem::copy_file(RUMO_YOKE_CATALOGUE, dir_ / "common" / "rumo.qbn");
        std::filesystem::copy_file(RUMO_MATERIAL_DB, dir_ / "common" / "standard.material.dat");
        host_set_suite_value("common", (dir_ / "common").string());
        host_set_suite_value("Profil2", RUMO_PROFILE_DB);
        RTFX_SetCurrentFile((dir_ / "work" / "Position.rmo").c_str());
        model_init(SYS_SPACE_FRAME);
        KnotRecord k;
        k.nr = 1;
        k.x = 0.25;
        dbm_put(CHAP_KNOT, 1, &k);
    }
    ~DialogEnvironment() {
        dbm_free_chapters();
        RTFX_SetCurrentFile("");
        host_set_config_dir(dir_ / "gone");
    }
    DialogEnvironment(const DialogEnvironment&) = delete;
    DialogEnvironment& operator=(const DialogEnvironment&) = delete;

  private:
    test::TempDir dir_;
};

class RefusedField : public ::testing::TestWithParam<RefusedCase> {
  protected:
    // Replaces the field's text by typing, as a user selects all and types.
    static void type(QLineEdit* field, const std::string& text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromStdString(text));
    }

    DialogEnvironment env_;
};

TEST_P(RefusedField, BoxNamesTheFieldOkKeepsItAndBuildsWithTheCorrectedValue) {
    const RefusedCase& c = GetParam();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    std::unique_ptr<QDialog> d(c.open(gen));
    d->show();
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    auto* field = d->findChild<QLineEdit*>(c.field);
    auto* ok = d->findChild<QPushButton*>("ctl_1");
    ASSERT_NE(field, nullptr) << c.field;
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(field->isVisible() && field->isEnabled() && !field->isReadOnly()) << c.field;
    ASSERT_TRUE(gen.messages.empty()) << gen.messages[0];

    field->setFocus();
    QApplication::processEvents();
    type(field, c.refused);
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();

    // One box, naming the field; the dialog open with the refused text in the focused field.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Unzulässiger Wert");
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text().toStdString(), c.refused);
    // Nothing built: no replace-or-add question, the earlier model as it was.
    EXPECT_TRUE(gen.generate_flags.empty());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);

    // A second OK refuses again and tells why again.
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, c.message);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);

    // Corrected, OK builds with the value the field shows.
    type(field, c.corrected);
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 2u) << boxes.boxes.back().text;
    EXPECT_EQ(d->result(), 1) << ::testing::PrintToString(gen.messages);
    EXPECT_FALSE(d->isVisible());
    ASSERT_GT(dbm_nrec(CHAP_KNOT), 1);
    c.built();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, RefusedField,
    ::testing::Values(
        RefusedCase{"HallWidthNan", hall, "ctl_1401", "nan",
                    "Gesamtbreite: \"nan\" ist keine Zahl !", "15",
                    [] { EXPECT_DOUBLE_EQ(extent(0), 15.0); }},
        RefusedCase{"HallWidthWithUnit", hall, "ctl_1401", "15m",
                    "Gesamtbreite: \"15m\" ist keine Zahl !", "15",
                    [] { EXPECT_DOUBLE_EQ(extent(0), 15.0); }},
        RefusedCase{"HallWidth301Digits", hall, "ctl_1401", k301Digits,
                    "Gesamtbreite: \"1" + std::string(39, '0') + "…\" > 100.000 !", "13.5",
                    [] { EXPECT_DOUBLE_EQ(extent(0), 13.5); }},
        // Three bays of 5 m by default: 15 m long.
        RefusedCase{"HallNoBays", hall, "ctl_1405", "0", "Anzahl der Felder: 0 < 1 !", "2",
                    [] { EXPECT_DOUBLE_EQ(extent(1), 2 * 5.0); }},
        RefusedCase{"HallSpacingNegative", hall, "ctl_1404", "-12",
                    "Rahmenabstand: -12.000 < 0.500 !", "6",
                    [] { EXPECT_DOUBLE_EQ(extent(1), 3 * 6.0); }},
        RefusedCase{"FrameWidthWithUnit", plane_frame, "ctl_1401", "15m",
                    "Gesamtbreite: \"15m\" ist keine Zahl !", "9.5",
                    [] { EXPECT_DOUBLE_EQ(extent(0), 9.5); }},
        RefusedCase{"FrameEavesHeightNegative", plane_frame, "ctl_1402", "-12",
                    "Traufhöhe: -12.000 < 0.500 !", "4.5",
                    [] {
                        KnotRecord eaves;
                        ASSERT_GT(dbm_get(CHAP_KNOT, 2, &eaves), 0);
                        EXPECT_DOUBLE_EQ(eaves.z, -4.5);
                    }},
        RefusedCase{"SpiralStairStepWidthNan", spiral_stair, "ctl_1401", "nan",
                    "Stufenbreite: \"nan\" ist keine Zahl !", "1.2",
                    [] { EXPECT_DOUBLE_EQ(spiral_stair_params().step_width, 1.2); }},
        RefusedCase{"StraightStairStepsZero", straight_stair, "ctl_1404", "0",
                    "Anzahl der Stufen: 0 < 1 !", "4",
                    [] { EXPECT_DOUBLE_EQ(stair_params().step_count, 4); }},
        RefusedCase{"NoiseWallFieldLengthWithUnit", noise_wall, "ctl_1402", "15m",
                    "Feldlänge: \"15m\" ist keine Zahl !", "5",
                    [] { EXPECT_DOUBLE_EQ(lsw_wall_params().field_length, 5.0); }},
        RefusedCase{"NoiseWallSoilDepthNegative", noise_wall, "ctl_1403", "-12",
                    "d [m]: -12.00 < 0.20 !", "8",
                    [] { EXPECT_DOUBLE_EQ(lsw_wall_params().soil_d[0], 8.0); }},
        RefusedCase{"CantileverFieldLengthNegative", cantilever_wall, "ctl_1400", "-12",
                    "Li [m]: -12.000 < 1.000 !", "6",
                    [] { EXPECT_DOUBLE_EQ(lsw_cant_params().field_lengths[0], 6.0); }},
        RefusedCase{"YokeBearingNan", yoke, "ctl_2338", "nan", "exl [mm]: \"nan\" ist keine Zahl !",
                    "300", [] { EXPECT_EQ(yoke_params().ex_left, 300); }}),
    GenRowName{});

// Dialog 170, asked when a structure is added: an offset refused names its row, OK keeps the
// dialog with the focus there and the choice unchanged; corrected, OK takes the value shown.
TEST_F(RefusedField, InsertSystemOffsetNamesItsRow) {
    test::RecordingMessages boxes;
    InsertChoice choice;
    choice.offset[CHAP_KNOT] = 12;
    InsertSystemDialog d(nullptr, choice);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* nodes = d.findChild<QLineEdit*>(QString("ctl_%1").arg(1400 + CHAP_KNOT));
    auto* ok = d.findChild<QPushButton*>("ctl_1");
    ASSERT_NE(nodes, nullptr);
    nodes->setFocus();
    QApplication::processEvents();
    type(nodes, "15m");
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Knoten: \"15m\" ist keine Zahl !");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), nodes);
    EXPECT_EQ(choice.offset[CHAP_KNOT], 12);

    type(nodes, "100");
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(choice.offset[CHAP_KNOT], 100);
}

struct DialogKind {
    std::string name;
    std::function<QDialog*(GenServices&)> open;
};

void PrintTo(const DialogKind& k, std::ostream* os) {
    *os << k.name;
}

class NamedFields : public ::testing::TestWithParam<DialogKind> {
  protected:
    DialogEnvironment env_;
};

// Every number field a user can type into is named by a label, never by the row number or value
// shown beside it.
TEST_P(NamedFields, EveryFieldHasTheNameOfALabel) {
    FakeGenServices gen;
    std::unique_ptr<QDialog> d(GetParam().open(gen));
    d->show();
    int fields = 0;
    for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
        const std::string name = gen_field_name(gen_field_name_of(e).toStdString());
        EXPECT_FALSE(name.empty()) << e->objectName().toStdString();
        EXPECT_TRUE(name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            << e->objectName().toStdString() << ": " << name;
        ++fields;
    }
    EXPECT_GT(fields, 5);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, NamedFields,
                         ::testing::Values(DialogKind{"Hall", hall},
                                           DialogKind{"PlaneFrame", plane_frame},
                                           DialogKind{"SpiralStair", spiral_stair},
                                           DialogKind{"StraightStair", straight_stair},
                                           DialogKind{"NoiseWall", noise_wall},
                                           DialogKind{"CantileverWall", cantilever_wall},
                                           DialogKind{"Yoke", yoke}),
                         GenRowName{});

}  // namespace
}  // namespace rumo
