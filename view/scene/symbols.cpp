// Font and symbol lists, labels; see symbols.h.
#include "view/scene/symbols.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/scene/colours.h"
#include "view/scene/label_atlas.h"
#include "view/scene/label_font.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

const double kPi = std::acos(-1.0);

void glyph_list(GLuint id, unsigned char code, int height) {
    const GlyphBitmap g = label_glyph(code, height);
    glNewList(id, GL_COMPILE);
    // Control codes get an empty list: nothing drawn, the raster position stays.
    const size_t needed = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
    if (g.width > 0 && g.height > 0 && g.bits.size() >= needed)
        glBitmap(g.width, g.height, static_cast<float>(g.left), static_cast<float>(g.descent),
                 static_cast<float>(g.advance), 0, g.bits.data());
    else if (g.advance > 0)
        glBitmap(0, 0, 0, 0, static_cast<float>(g.advance), 0, nullptr);  // a blank moves on
    glEndList();
}

// A font of `height` pixels: the letters X, Y, Z at base, base + 1, base + 2 when `axes_only`,
// else the codes 0..254 at base + code.
void build_font(int base, int height, bool axes_only) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (axes_only) {
        const char letters[] = "XYZ";
        glDeleteLists(static_cast<GLuint>(base), 3);
        for (int i = 0; i < 3; ++i)
            glyph_list(static_cast<GLuint>(base + i), static_cast<unsigned char>(letters[i]),
                       height);
    } else {
        glDeleteLists(static_cast<GLuint>(base), 255);
        for (int code = 0; code <= 254; ++code)
            glyph_list(static_cast<GLuint>(base + code), static_cast<unsigned char>(code), height);
        label_atlas_build(base, height);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void build_font_level(int font) {
    switch (font) {
        case 0:
            build_font(LIST_FONT0, scene_size(SIZE_FONT0), true);
            break;
        case 1:
            build_font(LIST_FONT1, scene_size(SIZE_FONT0 + 1), false);
            break;
        case 2:
            build_font(LIST_FONT2, scene_size(SIZE_FONT0 + 2), false);
            break;
        case 3:
            build_font(LIST_FONT3, scene_size(SIZE_FONT0 + 3), false);
            break;
        case 5:
            build_font(LIST_FONT5, CORNER_FONT_HEIGHT, true);
            break;
        default:
            break;
    }
}

// A GLU quadric for the lifetime of one builder.
class Quadric {
  public:
    Quadric() : q_(gluNewQuadric()) {}
    ~Quadric() { gluDeleteQuadric(q_); }
    Quadric(const Quadric&) = delete;
    Quadric& operator=(const Quadric&) = delete;
    GLUquadric* get() const { return q_; }
    // Cone (r0, r1, h, n) from z = 0 to z = h, closed at z = h by a disk of radius r1.
    void closed_cone(double r0, double r1, double h, int n) const {
        gluCylinder(q_, r0, r1, h, n, 1);
        glPushMatrix();
        glTranslated(0, 0, h);
        gluDisk(q_, 0, r1, n, 1);
        glPopMatrix();
    }

  private:
    GLUquadric* q_;
};

void begin(int id) {
    glDeleteLists(static_cast<GLuint>(id), 1);
    glNewList(static_cast<GLuint>(id), GL_COMPILE);
}

void build_supports() {
    Quadric q;
    begin(LIST_SUPPORT_RIGID);
    glCallList(LIST_SYMBOL_SCALE);
    glRotated(45, 0, 0, 1);
    glEnable(GL_LIGHTING);
    q.closed_cone(0, 0.5, 1.0, 4);
    glDisable(GL_LIGHTING);
    glEndList();

    begin(LIST_SUPPORT_RIGID_R);
    glCallList(LIST_SYMBOL_SCALE);
    glRotated(45, 0, 0, 1);
    glEnable(GL_LIGHTING);
    glPushMatrix();
    glTranslated(0, 0, -0.075);
    gluCylinder(q.get(), 1, 1, 0.15, 4, 1);
    gluQuadricOrientation(q.get(), GLU_INSIDE);
    gluCylinder(q.get(), 0.85, 0.85, 0.15, 4, 1);
    gluDisk(q.get(), 0.85, 1.0, 4, 1);  // facing -z
    gluQuadricOrientation(q.get(), GLU_OUTSIDE);
    glTranslated(0, 0, 0.15);
    gluDisk(q.get(), 0.85, 1.0, 4, 1);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glEndList();

    begin(LIST_SPRING);
    glCallList(LIST_SYMBOL_SCALE);
    glBegin(GL_LINE_STRIP);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 0.25);
    glVertex3d(0.25, 0, 0.25);
    glEnd();
    glEnable(GL_LIGHTING);
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0, 0, 1);
    for (int k = 0; k <= 50; ++k) {
        const double t = k * 22.5 * kPi / 180, h = 0.25 + 0.015 * k;
        glVertex3d(0.25 * std::cos(t), 0.25 * std::sin(t), h);
        glVertex3d(0.3 * std::cos(t), 0.3 * std::sin(t), h);
    }
    glEnd();
    glDisable(GL_LIGHTING);
    glEndList();

    begin(LIST_SPRING_R);
    glCallList(LIST_SYMBOL_SCALE);
    {
        const double t0 = 135 * kPi / 180;
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(0.325 * std::cos(t0), 0.325 * std::sin(t0), 0);
        glEnd();
    }
    glEnable(GL_LIGHTING);
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0, 0, 1);
    for (int k = 0; k <= 31; ++k) {
        const double t = (135 + 15.0 * k) * kPi / 180, grow = 0.0185 * k;
        glVertex3d((0.325 + grow) * std::cos(t), (0.325 + grow) * std::sin(t), 0);
        glVertex3d((0.375 + grow) * std::cos(t), (0.375 + grow) * std::sin(t), 0);
    }
    glEnd();
    glDisable(GL_LIGHTING);
    glEndList();

    begin(LIST_HINGE_MEMBER);
    glCallList(LIST_SYMBOL_SCALE);
    glRotated(45, 0, 0, 1);
    glEnable(GL_LIGHTING);
    q.closed_cone(0, 0.45, 0.75, 4);
    glDisable(GL_LIGHTING);
    glEndList();

    begin(LIST_HINGE_COUPLING);
    glCallList(LIST_SYMBOL_SCALE);
    glRotated(45, 0, 0, 1);
    glEnable(GL_LIGHTING);
    q.closed_cone(0, 0.5, 0.25, 4);
    glPushMatrix();
    glRotated(180, 1, 0, 0);
    q.closed_cone(0, 0.5, 0.25, 4);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glEndList();
}

void build_points() {
    const float size = static_cast<float>(scene_size(SIZE_POINT));
    begin(LIST_POINT_SIZE);
    glPointSize(size);
    glEndList();
    const float factors[3] = {0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 3; ++i) {
        begin(LIST_POINT_JOINT + i);
        glPointSize(factors[i] * size);
        glBegin(GL_POINTS);
        glVertex3d(0, 0, 0);
        glEnd();
        glEndList();
    }
}

void build_lines() {
    gl_line_widths(scene_size(SIZE_LINE));
}

void build_axes() {
    Quadric q;
    begin(LIST_AXES);
    // Each turn brings the local -z axis onto the model axis.
    const double turns[3][4] = {{-90, 0, 1, 0}, {90, 1, 0, 0}, {180, 1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const GLubyte letter = static_cast<GLubyte>(i);
        glPushMatrix();
        glRotated(turns[i][0], turns[i][1], turns[i][2], turns[i][3]);
        glRasterPos3d(0, 0, -1);
        glCallLists(1, GL_UNSIGNED_BYTE, &letter);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(0, 0, -0.75);
        glEnd();
        // The axis colour must not leak into the next letter and line.
        glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
        glEnable(GL_LIGHTING);
        glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + 32 + i));
        glTranslated(0, 0, -1);
        q.closed_cone(0, 0.125, 0.25, 8);
        glPopAttrib();
        glPopMatrix();
    }
    glEndList();
}

// Line from the origin to (0, 0, 1) and a lit cone with its tip at the origin.
void arrow_shaft_and_head(const Quadric& q) {
    glRotated(90, 0, 1, 0);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 1);
    glEnd();
    glEnable(GL_LIGHTING);
    q.closed_cone(0, 0.1, 0.3, 8);
}

void build_force_arrow() {
    Quadric q;
    begin(LIST_FORCE_ARROW);
    arrow_shaft_and_head(q);
    glDisable(GL_LIGHTING);
    glTranslated(0, 0, 1);  // the caller draws the value at the tail
    glEndList();
}

void build_moment_arrow() {
    Quadric q;
    begin(LIST_MOMENT_ARROW);
    if (scene_draw_settings()[DRAW_VECTOR_MOMENTS] & 1) {
        arrow_shaft_and_head(q);
        glPushMatrix();
        glTranslated(0, 0, 0.3);
        q.closed_cone(0, 0.1, 0.3, 8);
        glPopMatrix();
        glDisable(GL_LIGHTING);
        glTranslated(0, 0, 1);
    } else {
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < 20; ++k) {
            const double t = k * 10 * kPi / 180;
            glVertex3d(0, 0.5 * std::cos(t), 0.5 * std::sin(t));
        }
        glEnd();
        // The head's tip at the end of the arc, pointing along it.
        const double end = 190;
        glPushMatrix();
        glTranslated(0, 0.5 * std::cos(end * kPi / 180), 0.5 * std::sin(end * kPi / 180));
        glRotated(end + 180, 1, 0, 0);
        glEnable(GL_LIGHTING);
        q.closed_cone(0, 0.1, 0.2, 8);
        glDisable(GL_LIGHTING);
        glPopMatrix();
    }
    glEndList();
}

int label_decimals() {
    ListRecord list = default_list_record();
    dbm_get(CHAP_LIST, 1, &list);
    return std::clamp(list.label_decimals, 0, 10);
}

// The single number conversion of a format: its position and kind, or none when the format has
// anything else after a '%' than "%%" and one f/e/g/d/i conversion.
struct Conversion {
    bool plain = true;     // draw the format as it is
    bool integer = false;  // d or i
    bool star = false;     // precision given as '*'
};

Conversion inspect(const char* format) {
    Conversion c;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        bool star = false;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                star = true;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') ++p;
            }
        }
        const bool long_mod = *p == 'l';
        if (long_mod) ++p;
        if (!*p || !std::strchr("fFeEgGdi", *p)) return Conversion{};
        if ((star || long_mod) && (*p == 'd' || *p == 'i')) return Conversion{};
        c.integer = *p == 'd' || *p == 'i';
        c.star = star;
        ++conversions;
    }
    if (conversions != 1) return Conversion{};
    c.plain = false;
    return c;
}

}  // namespace

void gl_line_widths(double width) {
    const double factors[4] = {1.0, 1.5, 2.0, 2.5};
    for (int i = 0; i < 4; ++i) {
        begin(LIST_LINE_1 + i);
        glLineWidth(static_cast<float>(factors[i] * width));
        glEndList();
    }
}

int gl_symbols(int level) {
    switch (level) {
        case SYM_ALL:
            for (int font : {0, 1, 2, 3, 5}) build_font_level(font);
            build_supports();
            build_points();
            build_lines();
            build_axes();
            build_force_arrow();
            build_moment_arrow();
            break;
        case SYM_SUPPORTS:
            build_supports();
            break;
        case SYM_POINTS:
            build_points();
            break;
        case SYM_LINES:
            build_lines();
            break;
        case SYM_AXES:
            build_axes();
            break;
        case 10:
        case 11:
        case 12:
        case 13:
            build_font_level(level - SYM_FONT0);
            break;
        case SYM_FONT5:
            build_font_level(5);
            break;
        case SYM_FORCE:
            build_force_arrow();
            break;
        case SYM_MOMENT:
            build_moment_arrow();
            break;
        default:
            break;
    }
    return 1;
}

std::string gl_text_string(const char* format, double value) {
    if (value == 0 || !format) return {};
    const Conversion c = inspect(format);
    if (c.plain) return format;
    char text[256];
    if (c.star) {
        const int decimals = label_decimals();
        if (std::fabs(value) < std::pow(10.0, -decimals)) return {};
        snprintf_c(text, sizeof text, format, decimals, value);
    } else if (c.integer) {
        snprintf_c(text, sizeof text, format,
                   static_cast<int>(std::lround(std::clamp(value, -2e9, 2e9))));
    } else {
        snprintf_c(text, sizeof text, format, value);
    }
    return text;
}

void gl_text(double x, double y, double z, const char* format, double value) {
    gl_text_plain(x, y, z, gl_text_string(format, value));
}

void gl_text_plain(double x, double y, double z, std::string_view text) {
    if (text.empty()) return;
    glRasterPos3d(x, y, z);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
}

}  // namespace rumo
