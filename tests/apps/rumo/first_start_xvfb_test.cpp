// rumo's start as a new user meets it, under a real X server (Xvfb) with the program's own main
// window, view and commands: the sample position opens without a question for the section
// database; the view holds the position's view fitted to its nodes and draws the axis symbol,
// and with the program's scene wired in also the portal's members and nodes; a drag turns the
// picture; "Öffnen... / Neu..." names the new file in the title; the status bar
// is ready again and its clock is not cut; Qt's own buttons speak German. The main window's first
// size shows its whole menu and tool bar on a 1024 x 768 screen, and a stored placement comes back
// as it was.
#include <GL/gl.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/startup.h"
#include "apps/rumo/tool_bar.h"
#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/display_dialog.h"
#include "platform/host/host.h"
#include "platform/qt/status_bar.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// Records every file dialog and answers with the next scripted path (cancel when none is left).
struct ScriptedFiles final : FileDialogSink {
    ScriptedFiles() { set_file_dialog_sink(this); }
    ~ScriptedFiles() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view title, std::string_view, std::string_view,
                   std::string& path) override {
        titles.emplace_back(title);
        if (answers.empty()) return false;
        path = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    std::vector<std::string> titles;
    std::vector<std::string> answers;
};

// Pixels of one kind in a picture: where the red, green or blue channel stands out.
struct Cluster {
    int count = 0;
    double x = 0, y = 0;  // centre
};

Cluster dominant(const QImage& image, int channel, const QRect& area) {
    Cluster c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (v[channel] >= 40 && v[channel] > v[(channel + 1) % 3] + 25 &&
                v[channel] > v[(channel + 2) % 3] + 25) {
                ++c.count;
                c.x += x;
                c.y += y;
            }
        }
    if (c.count > 0) {
        c.x /= c.count;
        c.y /= c.count;
    }
    return c;
}

// The window pixel (x right, y down) of a model point through the camera's matrices.
std::array<double, 2> project(const double p[3]) {
    double proj[16], mv[16], eye[4] = {}, clip[4] = {};
    view_projection(proj);
    view_modelview(mv);
    for (int i = 0; i < 4; ++i)
        eye[i] = mv[i] * p[0] + mv[4 + i] * p[1] + mv[8 + i] * p[2] + mv[12 + i];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) clip[i] += proj[4 * k + i] * eye[k];
    return {(clip[0] / clip[3] + 1) / 2 * g_camera.width,
            (1 - clip[1] / clip[3]) / 2 * g_camera.height};
}

class FirstStart : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("first_start_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    // The start of the program on a copy of the sample, up to its event loop.
    void SetUp() override {
        set_yes_no_cancel([](const std::string&, const std::string&) { return 0; });
        window.calc_pump = false;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
        QTest::qWait(50);
    }
    void TearDown() override {
        window.close();
        set_yes_no_cancel(nullptr);
    }

    // What the X server shows of the view now.
    static QImage view_picture() {
        view_window()->draw_now();
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
    }

    // The corner in which the axis symbol is drawn (lower right, at most 200 pixels).
    static QRect axis_corner(const QImage& image) {
        const int side = std::min({image.width(), image.height(), 200});
        return {image.width() - side, image.height() - side, side, side};
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    ScriptedFiles files;
    test::MainWindowSession window;
};

TEST_F(FirstStart, SampleOpensInItsViewWithEveryNodeInThePicture) {
    // No question for the global section database (or anything else) on the way.
    EXPECT_TRUE(files.titles.empty()) << files.titles.front();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // The sample keeps the default views; its current view 3 looks along y: angles 90, 0, 0.
    ASSERT_EQ(g_header.current_view, 3);
    const double want[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(g_camera.rotation[i], want[i], 1e-12) << i;
    // Fitted: the portal's box 6 × 0 × 4 m around its centre.
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(3 * 3 + 0.05 * 0.05 + 2 * 2), 1e-12);
    EXPECT_EQ(g_camera.view_centre[0], 3.0);
    EXPECT_EQ(g_camera.view_centre[2], -2.0);

    const ViewWindow* w = view_window();
    EXPECT_EQ(g_camera.width, static_cast<int>(w->width() * w->devicePixelRatio()));
    for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
        KnotRecord k;
        if (!dbm_get(CHAP_KNOT, nr, &k)) continue;
        const double p[3] = {k.x, k.y, k.z};
        const auto px = project(p);
        EXPECT_GT(px[0], 0) << "node " << nr;
        EXPECT_LT(px[0], g_camera.width) << "node " << nr;
        EXPECT_GT(px[1], 0) << "node " << nr;
        EXPECT_LT(px[1], g_camera.height) << "node " << nr;
    }
    // The portal stands: its beam (nodes 2 and 3) is drawn above its supports (nodes 1 and 4).
    auto screen_y = [&](int nr) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr, &k);
        const double p[3] = {k.x, k.y, k.z};
        return project(p)[1];
    };
    EXPECT_LT(screen_y(2), screen_y(1));
    EXPECT_LT(screen_y(3), screen_y(4));

    // The title names the position; the status bar no longer says it is reading.
    EXPECT_TRUE(window->windowTitle().startsWith("KV-RUMO/ER"))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(
        window->windowTitle().endsWith(QString::fromStdString((dir / "portal.rmo").string())));
    QApplication::processEvents();
    EXPECT_EQ(window->part_status_bar()->part_text(0).toStdString(), frame_ready_text());
}

TEST_F(FirstStart, AxisSymbolShowsItsArrowsAndADragTurnsThePicture) {
    const QImage before = view_picture();
    const QRect corner = axis_corner(before);
    // The x arrow points right and the z arrow down (z is the downward axis of the sample view);
    // the y arrow points at the eye and covers the symbol's origin.
    const Cluster x = dominant(before, 0, corner);
    const Cluster z = dominant(before, 2, corner);
    ASSERT_GT(x.count, 10);
    ASSERT_GT(z.count, 10);
    EXPECT_GT(dominant(before, 1, corner).count, 10);  // shafts and letters
    EXPECT_GT(x.x - z.x, 20);
    EXPECT_GT(z.y - x.y, 20);

    const double turned_before = g_camera.rotation[0];
    const int cx = g_camera.width / 2, cy = g_camera.height / 2;
    ViewWindow* w = view_window();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(cx, cy));
    QTest::mouseMove(w, QPoint(cx + 40, cy + 30));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(cx + 40, cy + 30));
    EXPECT_NE(g_camera.rotation[0], turned_before);

    const QImage after = view_picture();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x0 = corner.left(); x0 <= corner.right(); ++x0)
            if (after.pixel(x0, y) != before.pixel(x0, y)) ++changed;
    EXPECT_GT(changed, 50);
}

// The node labels at the sizes of the "Schrift" tab: the slider rebuilds the node font in the
// view's own context, and a label drawn with it is read back from the view: a digit some 0.5 to
// 0.85 of the font's height, taller with every size.
TEST_F(FirstStart, LabelSlidersResizeTheNodeLabelFont) {
    display_open(3);
    ASSERT_TRUE(g_view_dlg);
    auto* slider = g_view_dlg->findChild<QSlider*>("ctl_1072");
    auto* shown = g_view_dlg->findChild<QLabel*>("ctl_1004");
    ASSERT_TRUE(slider && shown);
    int last = 0;
    for (int size : {8, 12, 16, 24}) {
        SCOPED_TRACE(size);
        slider->setValue(size);
        EXPECT_EQ(scene_size_settings()[SIZE_FONT0 + 1], size);
        EXPECT_EQ(shown->text(), QString::number(size));
        ASSERT_TRUE(view_make_current());
        const int w = g_camera.width, h = g_camera.height;
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glListBase(LIST_FONT1);
        gl_text(30, 30, 0, " %.0lf", 3);
        glFinish();
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int top = -1, bottom = 1 << 20;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rgba[(static_cast<size_t>(y) * w + x) * 4 + 1] > 127) {
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
        ASSERT_GE(top, 0) << "no label drawn";
        EXPECT_EQ(bottom, 30) << "the digit stands on the baseline";
        const int height = top - bottom + 1;
        EXPECT_GE(height, 0.5 * size);
        EXPECT_LE(height, 0.85 * size);
        EXPECT_GT(height, last);
        last = height;
    }
    view_window()->requestUpdate();
}

// The start with the program's scene wired into the view, as rumo itself starts.
class FirstStartWithScene : public FirstStart {
  protected:
    void SetUp() override {
        window.scene = true;
        FirstStart::SetUp();
    }
};

// Whether a pixel within `reach` of (x, y) has the colour `rgba` (floats 0..1) within 40 a channel.
bool colour_near(const QImage& image, double x, double y, int reach, const float rgba[4]) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint at(static_cast<int>(std::lround(x)) + dx,
                            static_cast<int>(std::lround(y)) + dy);
            if (!image.rect().contains(at)) continue;
            const QRgb p = image.pixel(at);
            if (std::abs(double(qRed(p)) - 255.0 * rgba[0]) <= 40 &&
                std::abs(double(qGreen(p)) - 255.0 * rgba[1]) <= 40 &&
                std::abs(double(qBlue(p)) - 255.0 * rgba[2]) <= 40)
                return true;
        }
    return false;
}

// What the X server shows of the view holds the portal: its columns and beam in the members'
// colour all along their projected lines, its nodes in the nodes' colour, and the axis symbol
// still in its corner.
TEST_F(FirstStartWithScene, ViewShowsThePortalsMembersAndNodes) {
    const QImage picture = view_picture();
    ASSERT_EQ(picture.width(), g_camera.width);
    ASSERT_EQ(picture.height(), g_camera.height);
    picture.save(QString::fromStdString((dir / "view.png").string()));

    float member[4], node[4], background[4];
    ASSERT_TRUE(colour_rgba(8, member));
    ASSERT_TRUE(colour_rgba(6, node));
    ASSERT_TRUE(colour_rgba(0, background));
    auto at = [](int nr) {
        KnotRecord k;
        EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << "node " << nr;
        const double p[3] = {k.x, k.y, k.z};
        return project(p);
    };

    int members = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
        ++members;
        const auto a = at(s.node_a), b = at(s.node_b);
        // Long enough that the samples lie apart from the nodes and the member's number.
        ASSERT_GT(std::hypot(b[0] - a[0], b[1] - a[1]), 100) << "member " << nr;
        for (double t : {0.15, 0.3, 0.7, 0.85}) {
            const double x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
            EXPECT_TRUE(colour_near(picture, x, y, 2, member))
                << "member " << nr << " at " << t << " (" << x << ", " << y << ")";
            // Thin lines, not a filled picture: 15 pixels aside lies the background.
            const double along[2] = {(b[0] - a[0]), (b[1] - a[1])};
            const double len = std::hypot(along[0], along[1]);
            EXPECT_TRUE(colour_near(picture, x - 15 * along[1] / len, y + 15 * along[0] / len, 0,
                                    background))
                << "member " << nr << " at " << t;
        }
    }
    EXPECT_EQ(members, 3);  // two columns and the beam
    for (int nr = 1; nr <= 4; ++nr) {
        const auto p = at(nr);
        EXPECT_TRUE(colour_near(picture, p[0], p[1], 3, node)) << "node " << nr;
    }
    EXPECT_GT(dominant(picture, 0, axis_corner(picture)).count, 10);
}

TEST_F(FirstStart, OpenOrNewPutsTheNewFileIntoTitleAndView) {
    const std::string fresh = (dir / "neu.rmo").string();
    files.answers.push_back(fresh);
    ASSERT_EQ(app_command(40053), 1);
    ASSERT_EQ(files.titles.size(), 1u);
    EXPECT_EQ(files.titles[0], "Neue Position anlegen / vorhandene Position öffnen");

    // A new space frame: the title says so and names the new file.
    EXPECT_TRUE(window->windowTitle().startsWith("KV-RUMO/3D"))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith(QString::fromStdString(fresh)))
        << window->windowTitle().toStdString();
    // No nodes: fitted to the cube -5..5 and turned as its current view.
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(75.0), 1e-12);
    EXPECT_EQ(g_camera.view_centre[0], 0.0);
    EXPECT_NEAR(g_camera.rotation[6], 1.0, 1e-12);
}

TEST_F(FirstStart, ClockIsNotCut) {
    window->part_status_bar()->set_part_text(4, "23:59:58");
    QApplication::processEvents();
    const QLabel* clock = window->part_status_bar()->findChild<QLabel*>("status_part_4");
    ASSERT_NE(clock, nullptr);
    EXPECT_GE(clock->width(), clock->minimumSizeHint().width());
}

// Qt's own standard buttons, by the program's input language.
TEST_F(FirstStart, QtButtonsSpeakTheProgramsLanguage) {
    struct Row {
        const char* language;
        const char* cancel;
    } rows[] = {{"deutsch", "Abbrechen"}, {"englisch", "Cancel"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        host_set("setp/LOC/Brix Eingabe", r.language);
        LOC_Clear();
        QTranslator* qt = install_qt_translations();
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), r.cancel);
        if (qt) {
            QCoreApplication::removeTranslator(qt);
            delete qt;
        }
    }
    LOC_Clear();
}

// The main window as the start places it, before any position is opened.
class FirstSize : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("first_start_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        host_set_config_dir(dir.path());
        app_settings_reset();
        model_init(SYS_SPACE_FRAME);
        window = std::make_unique<MainWindow>();
        set_command_window(window.get());
    }
    void TearDown() override {
        set_command_window(nullptr);
        window.reset();
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    // Stores `placement` as "Wsave" and loads the settings again, as a later start does.
    static void store_placement(const char* placement) {
        host_set("setp/Wsave", placement);
        app_settings_reset();
        app_settings_io(0);
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FirstSize, MenuAndToolBarShowWholeOnA1024By768Screen) {
    const QRect screen(0, 0, 1024, 768);
    const QRect first = main_start_rectangle(*window, false, screen);
    EXPECT_TRUE(screen.contains(first))
        << first.x() << ", " << first.y() << ", " << first.width() << " x " << first.height();
    window->setGeometry(first);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    ASSERT_EQ(window->geometry(), first) << "no window manager here: the rectangle as given";
    window->grab().save(test::shot_path("rumo_first_size.png"));

    // Every tool-bar button inside the visible bar; none moved into the overflow menu.
    QToolBar* bar = window->tool_bar();
    const auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!overflow || !overflow->isVisible()) << "the tool bar has an overflow button";
    int buttons = 0;
    int previous_right = -1;  // buttons side by side, none over another
    for (const ToolControl& c : kToolControls) {
        QWidget* w = window->buttons()->findChild<QWidget*>(QString("ctl_%1").arg(c.id));
        ASSERT_NE(w, nullptr) << c.id;
        if (!w->isVisibleTo(window.get())) continue;
        ++buttons;
        const QRect in_bar(w->mapTo(bar, QPoint(0, 0)), w->size());
        EXPECT_TRUE(bar->rect().contains(in_bar))
            << c.glyph << " (" << c.id << ") at " << in_bar.x() << ".." << in_bar.right()
            << ", bar width " << bar->width();
        EXPECT_TRUE(w->isVisible()) << c.glyph;
        EXPECT_GT(in_bar.left(), previous_right) << c.glyph << " covers the control before it";
        previous_right = in_bar.right();
    }
    EXPECT_GE(buttons, 25);

    // Every menu title in the bar, each as wide as its text.
    QMenuBar* menu = window->menuBar();
    const auto* more = menu->findChild<QToolButton*>("qt_menubar_ext_button");
    EXPECT_TRUE(!more || !more->isVisible()) << "the menu bar has an overflow button";
    for (QAction* a : menu->actions()) {
        const QRect r = menu->actionGeometry(a);
        QString text = a->text();
        text.remove(QRegularExpression("&(?!&)"));
        EXPECT_LE(r.right(), menu->width() - 1) << text.toStdString();
        EXPECT_GE(r.width(), menu->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
}

// Where the start puts the window for what the settings hold, on a 1280 x 1024 screen.
TEST_F(FirstSize, StoredPlacementComesBackAsItWas) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize contents = window->contents_size();
    const struct Row {
        const char* name;
        const char* placement;  // "Wsave"; nullptr: never stored
        QRect expected;         // empty size: the default size, widened to the contents'
    } rows[] = {
        {"never stored", nullptr, QRect(10, 10, 0, 0)},
        {"stored", "0,0,30,40,700,500,100,100,100,100,100,100,", QRect(30, 40, 700, 500)},
        {"stored below the minimum", "0,0,30,40,300,200,", QRect(30, 40, 540, 360)},
        {"stored larger than the screen", "0,0,0,0,3000,2000,", QRect(0, 0, 1280, 1024)},
        {"stored on a monitor that is gone", "0,0,3000,40,700,500,", QRect(10, 10, 700, 500)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.placement) store_placement(r.placement);
        const QRect expected = r.expected.isEmpty()
                                   ? QRect(r.expected.topLeft(), contents.expandedTo({640, 480}))
                                   : r.expected;
        const bool stored = r.placement != nullptr;
        EXPECT_EQ(host_get("getp/Wsave").has_value(), stored);
        const QRect at = main_start_rectangle(*window, stored, screen);
        EXPECT_EQ(at, expected);
    }
    EXPECT_GT(contents.width(), 640) << "the tool bar needs more than the stored default";
}

}  // namespace
}  // namespace rumo
