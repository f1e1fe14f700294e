// The display-parameter dialog on the offscreen platform: the remembered tab, the pages' effects
// on the settings and the camera, the stored views, the view through three picked nodes and the
// output units. Repaints are counted through the pages' repaint hook.
#include "frame/ui/display_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/app_settings.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/display_params.h"
#include "view/scene/colours.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

int g_display_repaints = 0;

template <class T>
T* display_control(int id) {
    T* c = g_view_dlg ? g_view_dlg->findChild<T*>(QString("ctl_%1").arg(id)) : nullptr;
    EXPECT_NE(c, nullptr) << id;
    return c;
}

DisplayDialog* display() {
    return static_cast<DisplayDialog*>(g_view_dlg.data());
}

class DisplayDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir_.path());
        app_settings_reset();
        model_init(SYS_SPACE_FRAME);
        scene_reset_settings();
        *scene_header() = default_system_record(SYS_SPACE_FRAME);
        g_camera = CameraBlock{};
        g_camera.model_radius = 5;
        view_set_angles(0, 0, 0);
        g_display_repaints = 0;
        display_set_repaint([] { ++g_display_repaints; });
    }
    void TearDown() override {
        close_display();
        QApplication::processEvents();
        display_set_repaint(nullptr);
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir_.path() / "gone");
    }
    static void reopen(int param) {
        close_display();
        display_open(param);
        ASSERT_NE(display(), nullptr);
    }

    test::TempDir dir_;
    test::RecordingMessages boxes_;
};

TEST_F(DisplayDialogTest, ParameterChoosesTheTabAndZeroReopensTheLastOne) {
    reopen(4);
    EXPECT_EQ(display()->shown_tab(), 3);
    EXPECT_EQ(display_control<QTabBar>(1073)->tabText(3), "Gruppen");
    EXPECT_EQ(display()->page()->objectName(), "groups_tab");
    reopen(0);
    EXPECT_EQ(display()->shown_tab(), 3);

    display()->choose_tab(5);
    EXPECT_EQ(display()->shown_tab(), 5);
    EXPECT_EQ(display()->findChildren<QTreeWidget*>().size(), 1) << "one page at a time";
    reopen(0);
    EXPECT_EQ(display()->shown_tab(), 5);
    EXPECT_EQ(display()->windowTitle(), " Anzeigeparameter");
    EXPECT_STREQ(display_help_topic(3), "/view_Gruppen.htm");
    EXPECT_STREQ(display_help_topic(6), "/view_Ausgabe.htm");
}

TEST_F(DisplayDialogTest, ViewAngleSliderAndToolBarRefresh) {
    reopen(5);
    QSlider* angle = display_control<QSlider>(1019);
    angle->setValue(0);
    EXPECT_EQ(g_camera.view_angle, 0.01);
    angle->setValue(60);
    EXPECT_EQ(g_camera.view_angle, 60.0);
    display_control<QSlider>(1021)->setValue(150);
    EXPECT_EQ(g_camera.step, 1.5);

    // The tool bar changed the angle: the slider follows without a repaint.
    g_camera.view_angle = 20;
    const int before = g_display_repaints;
    display()->on_pick(0, 0, 0);
    EXPECT_EQ(angle->value(), 20);
    EXPECT_EQ(g_display_repaints, before);
}

TEST_F(DisplayDialogTest, PreviewViewIsStoredAsRecordOneAndClosingReturnsToTheRealView) {
    // Views 1, 2 and 4 exist besides the preview: the list stops at the missing view 3.
    for (int n : {1, 2, 3, 5}) {
        ViewRecord v;
        std::snprintf(v.name, sizeof v.name, "V%i", n);
        v.angle[0] = 10 * n;
        dbm_put(CHAP_VIEW, n, &v);
    }
    dbm_del(CHAP_VIEW, 4);
    SystemRecord sys = default_system_record(SYS_SPACE_FRAME);
    sys.current_view = 2;
    dbm_put(CHAP_RUMO, 1, &sys);

    reopen(1);
    QComboBox* views = display_control<QComboBox>(2762);
    ASSERT_EQ(views->count(), 3);
    EXPECT_EQ(views->itemText(0), "Vorschau einstellen");
    EXPECT_EQ(views->itemText(2), "02 V3");
    EXPECT_EQ(views->currentIndex(), 2);

    views->setCurrentIndex(0);
    EXPECT_FALSE(display_control<QPushButton>(2482)->isEnabled());
    view_set_angles(0, 0, 77);
    display_control<QPushButton>(1626)->click();
    ViewRecord preview;
    ASSERT_EQ(dbm_get(CHAP_VIEW, 1, &preview), 1);
    EXPECT_NEAR(preview.angle[2], 77, 1e-3);
    EXPECT_STREQ(preview.name, "V1") << "storing keeps the name";

    close_display();
    EXPECT_EQ(scene_header()->current_view, 2);
    double a, b, c;
    view_get_angles(&a, &b, &c);
    EXPECT_NEAR(a, 30, 1e-3) << "view 2 (record 3) loaded again";
    ASSERT_EQ(dbm_get(CHAP_RUMO, 1, &sys), 1);
    EXPECT_EQ(sys.current_view, 2);
}

TEST_F(DisplayDialogTest, ViewsPageTakesOnlyTheViewFromTheStoredRecord) {
    // The program's record holds settings of an open page that the store does not have yet.
    SystemRecord stored = default_system_record(SYS_SPACE_FRAME);
    stored.current_view = 2;
    stored.delta = 0.1;
    dbm_put(CHAP_RUMO, 1, &stored);
    scene_header()->current_view = 3;
    scene_header()->delta = 0.25;
    scene_header()->shear_def = 1;

    reopen(1);
    EXPECT_EQ(display_control<QComboBox>(2762)->currentIndex(), 2);
    EXPECT_EQ(scene_header()->current_view, 2);
    EXPECT_EQ(scene_header()->delta, 0.25);
    EXPECT_EQ(scene_header()->shear_def, 1);

    close_display();
    ASSERT_EQ(dbm_get(CHAP_RUMO, 1, &stored), 1);
    EXPECT_EQ(stored.current_view, 2);
    EXPECT_EQ(stored.delta, 0.25);
    EXPECT_EQ(stored.shear_def, 1);
}

TEST_F(DisplayDialogTest, RenamingWritesTheViewAndItsComboItem) {
    SystemRecord sys = default_system_record(SYS_SPACE_FRAME);
    sys.current_view = 2;
    dbm_put(CHAP_RUMO, 1, &sys);
    reopen(1);
    QComboBox* views = display_control<QComboBox>(2762);
    QLineEdit* edit = display_control<QLineEdit>(2480);
    display_control<QPushButton>(2482)->click();
    EXPECT_FALSE(views->isVisibleTo(display()));
    EXPECT_TRUE(edit->isVisibleTo(display()));
    EXPECT_EQ(edit->text(), "Ansicht 2");
    EXPECT_EQ(display_control<QLabel>(2481)->text(), " 02");
    edit->setText("Giebel Nord");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(views->itemText(2), "02 Giebel Nord");
    EXPECT_TRUE(views->isVisibleTo(display()));
    EXPECT_FALSE(display_control<QPushButton>(2482)->isChecked());
    ViewRecord v;
    dbm_get(CHAP_VIEW, 3, &v);
    EXPECT_STREQ(v.name, "Giebel Nord");
}

struct BitBoxRow {
    const char* name;
    int param;
    int id;
    int draw_no;
};

void PrintTo(const BitBoxRow& row, std::ostream* os) {
    *os << row.name;
}

class DisplayBitBox : public DisplayDialogTest, public ::testing::WithParamInterface<BitBoxRow> {};

TEST_P(DisplayBitBox, ClickFlipsTheBitEvenWhenTheBoxDisagreed) {
    const BitBoxRow& row = GetParam();
    for (int32_t start : {0, 1, 6}) {
        SCOPED_TRACE(start);
        scene_draw_settings()[row.draw_no - 1] = start;
        reopen(row.param);
        QCheckBox* box = display_control<QCheckBox>(row.id);
        ASSERT_EQ(box->isChecked(), (start & 1) != 0);
        {
            const QSignalBlocker block(box);
            box->setChecked(!box->isChecked());
        }
        const int before = g_display_repaints;
        box->click();
        EXPECT_EQ(scene_draw_settings()[row.draw_no - 1], start ^ 1);
        EXPECT_EQ(box->isChecked(), ((start ^ 1) & 1) != 0);
        EXPECT_GT(g_display_repaints, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, DisplayBitBox,
                         ::testing::Values(BitBoxRow{"axes_labels", 3, 2166, 1},
                                           BitBoxRow{"member_labels", 3, 1059, 3},
                                           BitBoxRow{"coupling_labels", 3, 1066, 4},
                                           BitBoxRow{"sections", 2, 1065, 13},
                                           BitBoxRow{"member_axes", 2, 1148, 9}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DisplayDialogTest, MemberLabelRadiosRewriteTheirBits) {
    scene_draw_settings()[2] = 0x1 | 0x2 | 0x10;  // box on, member numbers, section names
    reopen(3);
    display_control<QRadioButton>(1304)->click();
    EXPECT_EQ(scene_draw_settings()[2], 0x1 | 0x20 | 0x10);
}

// The groups tab's five sub-page buttons and its three choice buttons show their pictures, also
// while they rest greyed for the whole system, and no two of them the same.
TEST_F(DisplayDialogTest, GroupButtonsShowTheirPictures) {
    reopen(4);
    display()->resize(display()->minimumSizeHint());
    QApplication::processEvents();
    std::vector<QImage> pictures;
    for (int id : {2404, 2405, 2406, 2407, 2408, 1567, 1568, 2154}) {
        SCOPED_TRACE(id);
        auto* button = display_control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_GT(test::picture_pixels(button), 30);
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        for (const QImage& other : pictures) EXPECT_NE(picture, other);
        pictures.push_back(picture);
    }
}

TEST_F(DisplayDialogTest, SavingColoursDoesNotRepaint) {
    reopen(6);
    const int before = g_display_repaints;
    display_control<QPushButton>(1053)->click();
    EXPECT_EQ(g_display_repaints, before);
    display_control<QPushButton>(1015)->click();
    EXPECT_GT(g_display_repaints, before) << "resetting does";
}

TEST_F(DisplayDialogTest, ColourEntryShowsItsSlidersAndSlidersWriteIt) {
    reopen(6);
    QTreeWidget* tree = display_control<QTreeWidget>(2662);
    const auto choose = [tree](const char* name) {
        const auto found =
            tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name;
        tree->setCurrentItem(found[0]);
    };
    const struct {
        const char* entry;
        bool rgb, alpha, light;
    } rows[] = {{"Hintergrund", true, false, false}, {"Lichtposition", false, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.entry);
        choose(r.entry);
        EXPECT_EQ(display_control<QSlider>(1936)->isVisibleTo(display()), r.rgb);
        EXPECT_EQ(display_control<QSlider>(1939)->isVisibleTo(display()), r.alpha);
        EXPECT_EQ(display_control<QSlider>(1941)->isVisibleTo(display()), r.light);
        EXPECT_EQ(display_control<QWidget>(2196)->isVisibleTo(display()), r.rgb);
    }
    // The middle light slider stands for the second value negated.
    display_control<QSlider>(1941)->setValue(30);
    int values[4] = {};
    gl_colours(COL_ROW_VALUES, 4, values);
    EXPECT_EQ(values[1], -30);
}

TEST_F(DisplayDialogTest, ThreePickedNodesTurnTheirPlaneToTheEye) {
    const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {2, 2, 2}};
    for (int n = 1; n <= 4; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = xyz[n - 1][0];
        k.y = xyz[n - 1][1];
        k.z = xyz[n - 1][2];
        dbm_put(CHAP_KNOT, n, &k);
    }
    view_set_angles(15, 25, 35);
    reopen(1);
    QPushButton* three = display_control<QPushButton>(2156);
    three->click();
    EXPECT_EQ(three->text(), "1");
    display()->on_pick(1, 4, 0);
    display()->on_pick(7, 6, 0);  // a member: ignored
    display()->on_pick(2, 4, 0);
    EXPECT_EQ(three->text(), "3");
    display()->on_pick(3, 4, 0);
    EXPECT_FALSE(three->isChecked());
    EXPECT_EQ(three->text(), "3K");

    // The normal (0, -1, 1)/√2 of the plane lies along the line of sight.
    double a, b, c;
    EXPECT_EQ(view_get_angles(&a, &b, &c), VIEW_AXIS_NONE);
    const double n[3] = {0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)};
    double eye[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) eye[i] += g_camera.rotation[4 * j + i] * n[j];
    EXPECT_NEAR(eye[0], 0, 1e-9);
    EXPECT_NEAR(eye[1], 0, 1e-9);
    EXPECT_NEAR(std::fabs(eye[2]), 1, 1e-9);
    EXPECT_TRUE(boxes_.boxes.empty());

    // Three nodes on a line: the warning, and the view stays.
    double before[16];
    std::memcpy(before, g_camera.rotation, sizeof before);
    three->click();
    for (int node : {1, 4, 1}) display()->on_pick(node, 4, 0);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].text.find("Die gewählten Knoten definieren keine Ebene"),
              std::string::npos);
    EXPECT_EQ(std::memcmp(before, g_camera.rotation, sizeof before), 0);
}

void type_into(QLineEdit* edit, const QString& text) {
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(edit, &in);
    edit->setText(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

TEST_F(DisplayDialogTest, OutputMarginsInCentimetresAndQualitiesAsDivisors) {
    reopen(7);
    type_into(display_control<QLineEdit>(2471), "2.5");
    EXPECT_EQ(g_print_settings[PRINT_MARGIN_L], 25);
    type_into(display_control<QLineEdit>(2474), "0.4");
    EXPECT_EQ(g_print_settings[PRINT_MARGIN_B], 4);
    type_into(display_control<QLineEdit>(1401), "2048");
    EXPECT_EQ(g_print_settings[PRINT_BMP_WIDTH], 2048);

    QComboBox* quality = display_control<QComboBox>(2467);
    const struct {
        const char* text;
        int divisor;
    } rows[] = {{"sehr fein", 1}, {"fein", 2}, {"mittel", 4}, {"grob", 8}};
    for (int i = 3; i >= 0; --i) {
        SCOPED_TRACE(rows[i].text);
        quality->setCurrentIndex(i);
        EXPECT_EQ(quality->currentText(), QString::fromUtf8(rows[i].text));
        EXPECT_EQ(g_print_settings[PRINT_DIVISOR], rows[i].divisor);
    }
}

TEST_F(DisplayDialogTest, DamagedSettingsOpenClamped) {
    g_print_settings[PRINT_DIVISOR] = 0;
    g_print_settings[PRINT_MARGIN_T] = 400;
    scene_size_settings()[3] = 0;  // snap radius
    reopen(7);
    EXPECT_EQ(display_control<QComboBox>(2467)->currentIndex(), 2);
    EXPECT_EQ(g_print_settings[PRINT_DIVISOR], 4);
    EXPECT_EQ(display_control<QLineEdit>(2473)->text(), "5.0");
    display()->choose_tab(4);
    EXPECT_EQ(display_control<QSlider>(1020)->value(), 2);
    EXPECT_EQ(scene_size_settings()[3], 2);
}

// Every tab renders with content; with RUMO_DISPLAY_SHOTS set, the pictures are saved there for
// a person to look at.
TEST_F(DisplayDialogTest, EveryTabRenders) {
    gl_colours(COL_DEFAULTS);
    reopen(1);
    const char* dir = std::getenv("RUMO_DISPLAY_SHOTS");
    for (int tab = 0; tab < 7; ++tab) {
        display()->choose_tab(tab);
        if (tab == 5) {
            QTreeWidget* tree = display_control<QTreeWidget>(2662);
            tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        }
        display()->resize(display()->minimumSizeHint().width(), 460);
        QApplication::processEvents();
        const QImage shot = display()->grab().toImage();
        EXPECT_FALSE(shot.isNull()) << tab;
        EXPECT_GT(display()->page()->findChildren<QWidget*>().size(), 3) << tab;
        if (dir)
            shot.save(QDir(QString::fromLocal8Bit(dir))
                          .filePath(QString("tab%1_%2.png")
                                        .arg(tab)
                                        .arg(display_control<QTabBar>(1073)->tabText(tab))));
    }
}

}  // namespace
}  // namespace rumo
