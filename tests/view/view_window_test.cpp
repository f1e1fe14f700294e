// The view window under a real X server (Xvfb): its persistent context with the colour and symbol
// lists, the camera size, and mouse, wheel and keyboard input arriving through Qt as gestures.
#include "view/view_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/label_glyphs.h"
#include "view/scene/colours.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace rumo {
namespace {

// Drives one real view window with synthetic Qt events and checks what they leave in the global
// camera, the drag mode and the OpenGL context. The window and its context live for the whole
// suite, so display lists built in one test outlast it; input state, scene settings and camera are
// put back before each test. Picks come back through a hook that appends to this vector. The label
// tests instead rebuild the font lists, draw text into the back buffer and measure its pixels,
// which needs the view's context to be current first.
std::vector<std::array<int, 3>> g_picks;

class ViewWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps references to argc and argv, which must stay valid as
        // long as it lives.
        static int argc = 1;
        static char name[] = "view_window_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        config_ = new test::TempDir;
        // Set before the model and the view are created, so that configuration looked up during
        // their start already comes from the temporary directory.
        host_set_config_dir(config_->path());
        model_init(3);
        parent_ = new QWidget;
        parent_->resize(640, 480);
        QWidget* view = view_create(parent_);
        view->setGeometry(0, 0, 640, 480);
        parent_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    static void TearDownTestSuite() {
        // The widgets go before the application, since Qt needs a living QApplication to destroy
        // them. The configuration directory goes last.
        delete parent_;
        delete app_;
        delete config_;
    }
    void SetUp() override {
        ASSERT_NE(view_window(), nullptr);
        view_input_reset();
        scene_reset_settings();
        // The zoom tests calculate with this radius of 10 and a start at zoom 0; changing either
        // changes their expected numbers.
        g_camera.model_radius = 10;
        g_camera.view_zoom = 0;
        for (double& c : g_camera.view_centre) c = 0;
        view_set_angles(0, 0, 0);
        g_picks.clear();
        ViewHooks hooks;
        hooks.pick = [](int x, int y, int m) { g_picks.push_back({x, y, m}); };
        view_set_hooks(hooks);
    }

    static QApplication* app_;
    static QWidget* parent_;
    static test::TempDir* config_;
};
test::TempDir* ViewWindowTest::config_ = nullptr;
QApplication* ViewWindowTest::app_ = nullptr;
QWidget* ViewWindowTest::parent_ = nullptr;

TEST_F(ViewWindowTest, ContextKeepsTheListsOfColoursAndSymbols) {
    ViewWindow* w = view_window();
    ASSERT_TRUE(w->has_context());
    ASSERT_TRUE(view_make_current());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    for (GLuint id : {1100u, 1108u, 1149u, 1u, 4u, 770u, 1028u, 1031u, 1039u, 1040u, 1041u, 1051u})
        EXPECT_TRUE(glIsList(id)) << id;
    // A list built now is still there after frames were drawn.
    glNewList(2000, GL_COMPILE);
    glEndList();
    // Draws once directly, then lets the event loop run for 20 ms so that queued paints happen
    // too. Other code may have changed the current context meanwhile, hence the renewed
    // view_make_current before the list is looked up.
    w->draw_now();
    QTest::qWait(20);
    ASSERT_TRUE(view_make_current());
    EXPECT_TRUE(glIsList(2000));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The camera counts device pixels, the widget logical ones: a width of 640 at a ratio of 2
    // must give 1280.
    EXPECT_EQ(g_camera.width, static_cast<int>(w->width() * w->devicePixelRatio()));
    EXPECT_EQ(g_camera.height, static_cast<int>(w->height() * w->devicePixelRatio()));
}

TEST_F(ViewWindowTest, LeftDragTurnsTheModel) {
    ViewWindow* w = view_window();
    const int cx = g_camera.width / 2, cy = g_camera.height / 2;
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(cx, cy));
    EXPECT_EQ(g_drag_mode, DRAG_ROTATE);
    QTest::mouseMove(w, QPoint(cx + 30, cy));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(cx + 30, cy));
    // Turned about the screen's y axis by (π/2)·30/ew with ew = 0.4 × width.
    const double t = 2 * std::atan(1.0) * 30 / (0.4 * g_camera.width);
    // At a width of 640, ew is 256 and t = 1.5708 · 30 / 256 ≈ 0.184 rad, about 10.5°. The matrix
    // is stored by columns as in OpenGL, so [8] is row 0, column 2 and carries +sin, while [2]
    // carries -sin.
    EXPECT_NEAR(g_camera.rotation[0], std::cos(t), 1e-12);
    EXPECT_NEAR(g_camera.rotation[8], std::sin(t), 1e-12);
    EXPECT_NEAR(g_camera.rotation[2], -std::sin(t), 1e-12);
    EXPECT_EQ(g_drag_mode, DRAG_NONE);
    EXPECT_TRUE(g_picks.empty());
}

TEST_F(ViewWindowTest, WheelAndRightClick) {
    ViewWindow* w = view_window();
    const QPointF at(50, 50);
    // The empty point is the pixel delta; the 120 is the angle delta, one notch of a usual wheel.
    // With radius 10 the zoom becomes 10 · 120 / 2400 = 0.5.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
    EXPECT_NEAR(g_camera.view_zoom, 10.0 * 120 / 2400, 1e-12);

    QTest::mousePress(w, Qt::RightButton, {}, QPoint(70, 80));
    EXPECT_EQ(g_drag_mode, DRAG_PICK);
    // Control is held only at the release, not at the press. The one pick expected carries 1 as
    // its third value and its position in device pixels.
    QTest::mouseRelease(w, Qt::RightButton, Qt::ControlModifier, QPoint(70, 80));
    const qreal r = w->devicePixelRatio();
    ASSERT_EQ(g_picks.size(), 1u);
    EXPECT_EQ(g_picks[0], (std::array<int, 3>{int(70 * r), int(80 * r), 1}));
}

TEST_F(ViewWindowTest, KeyboardCommands) {
    parent_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent_));
    QTest::keyClick(parent_, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_NEAR(g_camera.view_zoom, 1.0, 1e-12);
    QTest::keyClick(parent_, Qt::Key_Up, Qt::AltModifier);
    // atan(1) / 45 is one degree in radians, so t is -10°, a turn about the x axis. The cosine is
    // the same for both directions; only the sine in [6] shows the sign.
    const double t = -10 * std::atan(1.0) / 45;
    EXPECT_NEAR(g_camera.rotation[5], std::cos(t), 1e-12);
    EXPECT_NEAR(g_camera.rotation[6], std::sin(t), 1e-12);
}

// Lit pixels of the view's back buffer after a label was drawn on black: their bounding box.
struct InkBox {
    // The limits start inverted, so the first lit pixel replaces all four.
    int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    // Both limits are inclusive: rows 20 to 27 make 8. Without ink the inverted limits would give
    // a negative height, hence the 0.
    int height() const { return count ? y1 - y0 + 1 : 0; }
};

// Draws the text at (20, 20) with one unit per pixel and returns the box of its ink. The context
// must be current and the font's lists built at `base`. OpenGL returns rows bottom-up, so y0 is
// the lowest row and a descender makes it less than 20. Viewport, matrices, depth test and
// lighting stay changed afterwards.
InkBox label_ink(int base, const char* text, int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // With lighting on, the current colour would not be used as it is, and the threshold below
    // relies on white text.
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glListBase(static_cast<GLuint>(base));
    gl_text(20, 20, 0, text, 1);
    glFinish();
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before any buffer swap, after which the back buffer's content is undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    InkBox b;
    // Looks at the green byte alone, which is enough for white on black; values above 127 count as
    // ink.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 1] > 127) {
                ++b.count;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// The node labels' font at the sizes of the "Schrift" tab: a real font rasterised at each size,
// read back from the view. Digits stand on the baseline and are some 0.5 to 0.85 of the font's
// cell high (the cap height of the usual faces), so every size step shows.
TEST_F(ViewWindowTest, LabelsGrowWithEveryFontSize) {
    ASSERT_TRUE(view_make_current());
    const int w = g_camera.width, h = g_camera.height;
    struct Row {
        const char* name;
        int size;
    };
    int last = 0, last_width = 0;
    for (const Row r : {Row{"8 px", 8}, Row{"12 px", 12}, Row{"16 px", 16}, Row{"24 px", 24}}) {
        SCOPED_TRACE(r.name);
        scene_size_settings()[SIZE_FONT0 + 1] = r.size;
        // The new size reaches the glyphs only when the font's lists are built again, so this must
        // follow the setting and precede the drawing.
        gl_symbols(SYM_FONT0 + 1);
        const InkBox b = label_ink(LIST_FONT1, "4711", w, h);
        ASSERT_GT(b.count, 0);
        EXPECT_EQ(b.y0, 20) << "digits stand on the baseline";
        // For size 16 the digits must be 8 to 13 rows high.
        EXPECT_GE(b.height(), 0.5 * r.size);
        EXPECT_LE(b.height(), 0.85 * r.size);
        EXPECT_GT(b.height(), last);
        EXPECT_GT(b.x1 - b.x0, last_width);
        last = b.height();
        last_width = b.x1 - b.x0;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The glyphs come from the application's font: "g" and "p" reach below the baseline, a blank
// moves on without ink, control codes draw nothing and move nothing.
TEST_F(ViewWindowTest, LabelGlyphsOfTheApplicationFont) {
    const GlyphBitmap blank = qt_label_glyph(' ', 16);
    EXPECT_GT(blank.advance, 0);
    for (size_t i = 0; i < blank.bits.size(); ++i) EXPECT_EQ(blank.bits[i], 0) << i;
    // Unlike the blank, which has an advance, a control code yields neither advance nor bitmap.
    const GlyphBitmap control = qt_label_glyph(0x01, 16);
    EXPECT_EQ(control.advance, 0);
    EXPECT_TRUE(control.bits.empty());
    ASSERT_TRUE(view_make_current());
    scene_size_settings()[SIZE_FONT0 + 1] = 20;
    gl_symbols(SYM_FONT0 + 1);
    const InkBox x = label_ink(LIST_FONT1, "x", g_camera.width, g_camera.height);
    const InkBox g = label_ink(LIST_FONT1, "g", g_camera.width, g_camera.height);
    // 0xC4 is Ä in Latin-1. It must stand on the same row as A and reach higher, which shows that
    // the single byte is drawn as the letter with its dots.
    const InkBox umlaut = label_ink(LIST_FONT1, "\xC4", g_camera.width, g_camera.height);
    const InkBox a = label_ink(LIST_FONT1, "A", g_camera.width, g_camera.height);
    EXPECT_EQ(x.y0, 20);
    EXPECT_LT(g.y0, 20);
    EXPECT_EQ(umlaut.y0, a.y0);
    EXPECT_GT(umlaut.y1, a.y1);
}

}  // namespace
}  // namespace rumo
