// Colour lists, fonts and symbols drawn in a headless Mesa context and read back: GL state after
// calling a colour list, pixels of a label at its raster position, feedback of the symbol lists.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

constexpr int kW = 240, kH = 160;

class SceneGl : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ctx_ = new test::EglContext(kW, kH); }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ctx_->ok()) << ctx_->error();
        host_set_config_dir(dir_ / "config");
        scene_reset_settings();
        g_camera = CameraBlock{};
        model_init(SYS_SPACE_FRAME);
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    static test::EglContext* ctx_;
    test::TempDir dir_;
};
test::EglContext* SceneGl::ctx_ = nullptr;

// The current colour after calling colour list of number n.
std::vector<float> colour_of_list(int number) {
    glColor4f(-1, -1, -1, -1);
    glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + number));
    std::vector<float> c(4);
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

void expect_colour(int number, float r, float g, float b, float a) {
    const std::vector<float> c = colour_of_list(number);
    EXPECT_NEAR(c[0], r, 1e-6) << "colour " << number;
    EXPECT_NEAR(c[1], g, 1e-6) << "colour " << number;
    EXPECT_NEAR(c[2], b, 1e-6) << "colour " << number;
    EXPECT_NEAR(c[3], a, 1e-6) << "colour " << number;
}

TEST_F(SceneGl, ColoursLoadWithoutStoredSettings) {
    gl_colours(COL_LOAD);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int v[4];
    for (int row = 0; row < COLOUR_COUNT; ++row) {
        const int flags = gl_colours(COL_ROW_VALUES, row, v);
        const bool transparent = flags > 0 && (flags & COLOUR_TRANSPARENT);
        EXPECT_EQ(v[3], transparent ? 35 : 100) << "row " << row;
    }
    expect_colour(8, 0.3f, 0.3f, 0.3f, 1);      // "Stäbe"
    expect_colour(18, 0, 0.25f, 0.75f, 0.35f);  // "max/pos": the transparency setting
    expect_colour(0, 0.5f, 0.5f, 0.5f, 1);      // white background: a grey that stands out
    // Every list 1100..1149 exists.
    for (int n = 0; n < COLOUR_COUNT; ++n)
        EXPECT_TRUE(glIsList(static_cast<GLuint>(1100 + n))) << n;
}

TEST_F(SceneGl, ColoursLoadStoredValuesWithTheAlphaRules) {
    host_set("getp/col08", "  10,  20,  30,  50,");  // flag 1: alpha forced to 100
    host_set("getp/col13", "10,20,30,50,");          // flag 3: keeps its alpha
    host_set("getp/col40", "10,20,30,50,");          // flag 9: the transparency setting
    host_set("getp/col06", "70,");                   // short: the rest from the default
    host_set("getp/col07", "500,-4,x,");             // out of range and not a number
    scene_draw_settings()[DRAW_TRANSPARENCY] = 60;
    gl_colours(COL_LOAD);
    int v[4];
    ASSERT_EQ(gl_colours(COL_NUMBER_VALUES, 8, v), 1);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{10, 20, 30, 100}));
    gl_colours(COL_NUMBER_VALUES, 13, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{10, 20, 30, 50}));
    gl_colours(COL_NUMBER_VALUES, 40, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{10, 20, 30, 60}));
    gl_colours(COL_NUMBER_VALUES, 6, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{70, 25, 75, 100}));
    gl_colours(COL_NUMBER_VALUES, 7, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{100, 0, 100, 100}));
    expect_colour(13, 0.1f, 0.2f, 0.3f, 0.5f);

    // Saved in the fixed-width form and loaded again unchanged.
    gl_colours(COL_SAVE);
    EXPECT_EQ(host_get("setp/col13").value_or(""), "  10,  20,  30,  50,");
    EXPECT_EQ(host_get("getp/col13").value_or(""), "  10,  20,  30,  50,");
}

TEST_F(SceneGl, ColourOperations) {
    gl_colours(COL_DEFAULTS);
    int v[4] = {50, 0, 100, 100};
    ASSERT_EQ(gl_colours(COL_SET_ROW, 13, v), 0);  // row 13 is colour 8
    expect_colour(8, 0.5f, 0, 1, 1);
    EXPECT_EQ(gl_colours(COL_RGB, 8), 0xFF007F);  // (127, 0, 255) as 0x00BBGGRR
    EXPECT_EQ(gl_colours(COL_RGB, 50), -1);
    EXPECT_EQ(gl_colours(COL_NUMBER_VALUES, -1, v), -1);
    EXPECT_EQ(gl_colours(COL_ROW_VALUES, 50, v), -1);

    // Operation 7 with 40, then with 100, leaves every list as before.
    gl_colours(COL_ALPHA_ALL, 40);
    expect_colour(8, 0.5f, 0, 1, 0.4f);
    expect_colour(18, 0, 0.25f, 0.75f, 0.4f);
    gl_colours(COL_ALPHA_ALL, 100);
    expect_colour(8, 0.5f, 0, 1, 1);
    expect_colour(18, 0, 0.25f, 0.75f, 0.35f);

    // Redirect list 1108 to colour 28 and back.
    int source[1] = {28};
    gl_colours(COL_REDIRECT, 8, source);
    expect_colour(8, 1, 0, 0, 1);
    source[0] = 8;
    gl_colours(COL_REDIRECT, 8, source);
    expect_colour(8, 0.5f, 0, 1, 1);
    source[0] = 50;  // no such colour: the list stays
    gl_colours(COL_REDIRECT, 8, source);
    expect_colour(8, 0.5f, 0, 1, 1);

    // The transparency setting changes only the transparent rows.
    EXPECT_EQ(gl_colours(COL_TRANSPARENCY, 70), 1);
    expect_colour(44, 1, 0, 0, 0.7f);
    expect_colour(13, 0.5f, 0.5f, 0.9f, 1);
}

TEST_F(SceneGl, ColourNamesAndGroups) {
    std::string text;
    int group[1] = {-1};
    EXPECT_EQ(gl_colours(COL_ROW_NAME, 13, group, &text), 1);
    EXPECT_EQ(text, "Stäbe");
    EXPECT_EQ(group[0], 2);
    *scene_test_flags() = TEST_COLOUR_NUMBERS;
    gl_colours(COL_ROW_NAME, 13, group, &text);
    EXPECT_EQ(text, "08 Stäbe");
    EXPECT_EQ(gl_colours(COL_ROW_NAME, 41, group, &text), -1);  // a spare row
    EXPECT_EQ(gl_colours(COL_GROUP_NAME, 7, nullptr, &text), 1);
    EXPECT_EQ(text, "Bemessung");
    EXPECT_EQ(gl_colours(COL_GROUP_NAME, 8, nullptr, &text), 0);
    EXPECT_EQ(gl_colours(99), 0);
}

TEST_F(SceneGl, LightAndMaterialLists) {
    g_camera.model_radius = 3;
    gl_colours(COL_DEFAULTS);
    int light[4] = {10, -20, 30, 100};  // a light below the eye
    gl_colours(COL_SET_ROW, 4, light);
    int row[4] = {40, 70, 10, 100};
    gl_colours(COL_SET_ROW, 3, row);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLuint id = 1101; id <= 1104; ++id) glCallList(id);
    float pos[4], amb[4], shin = 0;
    glGetLightfv(GL_LIGHT0, GL_POSITION, pos);
    EXPECT_NEAR(pos[0], 0.1 * 30, 1e-5);  // × 10 × model radius
    EXPECT_NEAR(pos[1], -0.2 * 30, 1e-5);
    EXPECT_NEAR(pos[2], 0.3 * 30, 1e-5);
    EXPECT_NEAR(pos[3], 1, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, amb);
    EXPECT_NEAR(amb[0], 0.2, 1e-6);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shin);
    EXPECT_NEAR(shin, (100 - 70) * 1.28, 1e-4);
}

// Lit pixels of the colour buffer: bounding box and count.
struct Box {
    int count = 0, x0 = kW, y0 = kH, x1 = -1, y1 = -1;
};

Box lit_pixels() {
    std::vector<unsigned char> px(kW * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Box b;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const unsigned char* c = &px[static_cast<size_t>((y * kW + x) * 4)];
            if (std::max({c[0], c[1], c[2]}) < 40) continue;
            ++b.count;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    return b;
}

void clear_black() {
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
}

TEST_F(SceneGl, LabelAppearsAtItsRasterPosition) {
    gl_symbols(SYM_ALL);
    // A perspective camera on a model: the label's anchor is where GLU projects the point.
    g_camera.width = kW;
    g_camera.height = kH;
    g_camera.aspect = double(kW) / kH;
    g_camera.model_radius = 10;
    view_set_angles(-60, 0, 30);
    double proj[16], mv[16];
    view_projection(proj);
    view_modelview(mv);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(proj);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(mv);
    const double p[3] = {2, -3, 1};
    const GLint vp[4] = {0, 0, kW, kH};
    double wx, wy, wz;
    ASSERT_EQ(gluProject(p[0], p[1], p[2], mv, proj, vp, &wx, &wy, &wz), GL_TRUE);

    struct Row {
        const char* name;
        int base;
        int height;  // label font height [px]
    };
    int last_height = 0;
    for (const Row& r :
         {Row{"font 1 at 10 px", LIST_FONT1, 10}, Row{"font 3 at 16 px", LIST_FONT3, 16},
          Row{"font 3 at 20 px", LIST_FONT3, 20}, Row{"font 3 at 24 px", LIST_FONT3, 24}}) {
        scene_size_settings()[SIZE_FONT0 + 1] = 10;
        scene_size_settings()[SIZE_FONT0 + 3] = r.height;
        gl_symbols(SYM_FONT3);
        clear_black();
        glListBase(static_cast<GLuint>(r.base));
        gl_text(p[0], p[1], p[2], "%.0lf", 4711);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const Box b = lit_pixels();
        // Without a font of the window toolkit the built-in design (11 rows to the cell, digits
        // 7 rows and at most 6 columns wide with their gap) is drawn at the font's height, and
        // never below 11 rows.
        const double f = std::max(r.height, 11) / 11.0;
        const int ax = static_cast<int>(std::floor(wx)), ay = static_cast<int>(std::floor(wy));
        ASSERT_GT(b.count, 0) << r.name;
        // Digits stand on the baseline at the anchor and rise seven rows of the design.
        EXPECT_GE(b.x0, ax) << r.name;
        EXPECT_LE(b.x0, ax + f + 1) << r.name;
        EXPECT_EQ(b.y0, ay) << r.name;
        EXPECT_NEAR(b.y1 - b.y0 + 1, 7 * f, 1.0) << r.name;
        EXPECT_LT(b.x1, ax + 4 * 6 * f + 1) << r.name;  // four digits of at most 6 columns
        EXPECT_GT(b.x1, ax + 3 * 4 * f) << r.name;
        EXPECT_GT(b.y1 - b.y0 + 1, last_height) << r.name << ": every size shows";
        last_height = b.y1 - b.y0 + 1;
    }
}

TEST_F(SceneGl, LabelRules) {
    gl_symbols(SYM_ALL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ListRecord list = default_list_record();
    list.label_decimals = 2;
    dbm_put(CHAP_LIST, 1, &list);

    struct Row {
        const char* name;
        int base;
        const char* format;
        double value;
        bool drawn;
    };
    const Row rows[] = {
        {"zero value", LIST_FONT1, " %.0lf", 0, false},
        {"below the decimals", LIST_FONT3, "%.*lf", 0.009, false},
        {"at the decimals", LIST_FONT3, "%.*lf", 0.01, true},
        {"switched-off kind", LIST_BASE_OFF, " %.0lf", 12, false},
        {"plain name", LIST_FONT2, " Riegel", 1, true},
    };
    for (const Row& r : rows) {
        clear_black();
        glListBase(static_cast<GLuint>(r.base));
        gl_text(20, 20, 0, r.format, r.value);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << r.name;
        EXPECT_EQ(lit_pixels().count > 0, r.drawn) << r.name;
    }
    EXPECT_EQ(gl_text_string("%.*lf", 0.01), "0.01");
    EXPECT_EQ(gl_text_string("%.*lf", -0.009), "");
    EXPECT_EQ(gl_text_string(" %.0lf", 17), " 17");
    EXPECT_EQ(gl_text_string(" [%i]", 3), " [3]");
    EXPECT_EQ(gl_text_string(" %.2lf kN", 1.5), " 1.50 kN");
    // Names with '%' stay text and are never taken as a format.
    EXPECT_EQ(gl_text_string("A%s%n", 1), "A%s%n");
    EXPECT_EQ(gl_text_string("50% %.1f", 1), "50% %.1f");
    EXPECT_EQ(gl_text_string("%.1f %.1f", 1), "%.1f %.1f");
    EXPECT_EQ(gl_text_string("100%%", 1), "100%%");
}

TEST_F(SceneGl, CodesBeyondAsciiHaveGlyphs) {
    gl_symbols(SYM_FONT0 + 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glListBase(LIST_FONT1);
    // "Ä" reaches above "A"; "ß", "°" and "µ" draw something; control codes nothing.
    clear_black();
    gl_text(10, 10, 0, "A", 1);
    const Box a = lit_pixels();
    clear_black();
    gl_text(10, 10, 0, "\xC4", 1);
    const Box umlaut = lit_pixels();
    EXPECT_EQ(umlaut.y0, a.y0);
    EXPECT_GT(umlaut.y1, a.y1);
    for (const char* s : {"\xDF", "\xB0", "\xB5", "\x80"}) {
        clear_black();
        gl_text(10, 10, 0, s, 1);
        EXPECT_GT(lit_pixels().count, 0) << int(static_cast<unsigned char>(s[0]));
    }
    clear_black();
    gl_text(10, 10, 0, "\x01\x1F", 1);
    EXPECT_EQ(lit_pixels().count, 0);
}

// Vertices of line segments that list `id` draws, in feedback mode (window coordinates).
int feedback_lines(GLuint id) {
    std::vector<GLfloat> buffer(200000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(id);
    const GLint n = glRenderMode(GL_RENDER);
    int lines = 0;
    for (GLint i = 0; i < n;) {
        const auto token = static_cast<GLint>(buffer[static_cast<size_t>(i)]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++lines;
            i += 7;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 2 + 3 * static_cast<GLint>(buffer[static_cast<size_t>(i + 1)]);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            i += 4;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 2;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return lines;
}

TEST_F(SceneGl, EverySymbolListCompilesAndDraws) {
    gl_colours(COL_DEFAULTS);
    glNewList(LIST_SYMBOL_SCALE, GL_COMPILE);
    glScaled(0.2, 0.2, 0.2);
    glEndList();
    for (int sizes : {0, 1}) {
        // Stored zeros must not raise errors: they are taken as the smallest sizes.
        if (sizes == 0) std::fill(scene_size_settings(), scene_size_settings() + 8, 0);
        ASSERT_EQ(gl_symbols(SYM_ALL), 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "sizes " << sizes;
        scene_reset_settings();
    }
    for (int level : {4, 5, 6, 9, 10, 11, 12, 13, 15, 20, 21, 3, 99}) {
        EXPECT_EQ(gl_symbols(level), 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "level " << level;
    }
    std::vector<GLuint> ids = {1, 2, 3, 1028, 1029, 1030};
    for (GLuint id = 1031; id <= 1041; ++id) ids.push_back(id);
    for (GLuint id = 1046; id <= 1051; ++id) ids.push_back(id);
    for (GLuint id = 4; id <= 258; ++id) ids.push_back(id);
    for (GLuint id = 260; id <= 514; ++id) ids.push_back(id);
    for (GLuint id = 516; id <= 770; ++id) ids.push_back(id);

    clear_black();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, double(kW) / kH, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glListBase(LIST_FONT0);
    for (GLuint id : ids) {
        EXPECT_TRUE(glIsList(id)) << id;
        glLoadIdentity();
        glTranslated(0, 0, -5);
        glCallList(id);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "list " << id;
    }
    EXPECT_GT(lit_pixels().count, 0);

    // The moment arrow as an arc of 19 segments, or as the force arrow's shaft.
    glLoadIdentity();
    glTranslated(0, 0, -5);
    EXPECT_EQ(feedback_lines(LIST_MOMENT_ARROW), 19);
    EXPECT_EQ(feedback_lines(LIST_FORCE_ARROW), 1);
    scene_draw_settings()[DRAW_VECTOR_MOMENTS] = 1;
    gl_symbols(SYM_MOMENT);
    glLoadIdentity();
    glTranslated(0, 0, -5);
    EXPECT_EQ(feedback_lines(LIST_MOMENT_ARROW), 1);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(SceneGl, SymbolScaleFollowsList1052) {
    // The same support symbol under scales 0.1 and 0.2 covers about four times the pixels.
    gl_colours(COL_DEFAULTS);
    gl_symbols(SYM_SUPPORTS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    int counts[2];
    for (int i = 0; i < 2; ++i) {
        glNewList(LIST_SYMBOL_SCALE, GL_COMPILE);
        glScaled(0.2 * (i + 1), 0.2 * (i + 1), 0.2 * (i + 1));
        glEndList();
        clear_black();
        glLoadIdentity();
        glRotated(180, 1, 0, 0);  // look at the pyramid's square base
        glColor3f(1, 1, 1);
        glCallList(LIST_SUPPORT_RIGID);
        counts[i] = lit_pixels().count;
    }
    ASSERT_GT(counts[0], 50);
    EXPECT_NEAR(double(counts[1]) / counts[0], 4.0, 0.4);
}

}  // namespace
}  // namespace rumo
