// Reading back what a display list draws: an orthographic projection that maps model units one to
// one onto window pixels, and the GL_FEEDBACK buffer decoded into lines, polygons, points and
// character positions in model coordinates. Needs a current context of kListW x kListH.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rumo::test {

constexpr int kListW = 240, kListH = 160;
using Vec = std::array<double, 3>;

// Everything a list draws, in model coordinates (the projection below maps them one to one).
struct Feedback {
    std::vector<std::array<Vec, 2>> lines;
    std::vector<std::vector<Vec>> polygons;
    std::vector<Vec> points;
    std::vector<Vec> bitmaps;  // raster positions of drawn characters
};

// Orthographic projection with window x = x + W/2, y = y + H/2, depth 0.5 - z/200.
inline void model_projection() {
    glViewport(0, 0, kListW, kListH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kListW / 2.0, kListW / 2.0, -kListH / 2.0, kListH / 2.0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

inline Vec model_point(const GLfloat* w) {
    return {w[0] - kListW / 2.0, w[1] - kListH / 2.0, (0.5 - w[2]) * 200};
}

// What `draw` draws. Mesa drops (or crashes on) filled primitives that follow lines when it
// replays a display list into feedback, so pictures with areas are read while they are drawn.
inline Feedback feedback_during(const std::function<void()>& draw) {
    std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    Feedback f;
    for (GLint i = 0; i < n;) {
        const GLfloat* p = &buf[static_cast<size_t>(i)];
        const auto token = static_cast<GLint>(p[0]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            f.lines.push_back({model_point(p + 1), model_point(p + 4)});
            i += 7;
        } else if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(p[1]);
            std::vector<Vec> poly;
            for (int k = 0; k < count; ++k) poly.push_back(model_point(p + 2 + 3 * k));
            f.polygons.push_back(poly);
            i += 2 + 3 * count;
        } else if (token == GL_POINT_TOKEN) {
            f.points.push_back(model_point(p + 1));
            i += 4;
        } else if (token == GL_BITMAP_TOKEN) {
            f.bitmaps.push_back(model_point(p + 1));
            i += 4;
        } else if (token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            i += 4;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 2;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return f;
}

inline Feedback feedback_of(int id) {
    return feedback_during([id] { glCallList(static_cast<GLuint>(id)); });
}

inline bool near(const Vec& a, const Vec& b, double tol = 2e-3) {
    return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol &&
           std::fabs(a[2] - b[2]) < tol;
}

inline std::string str(const Vec& v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) +
           ")";
}

inline bool has_line(const Feedback& f, const Vec& a, const Vec& b) {
    return std::any_of(f.lines.begin(), f.lines.end(), [&](const std::array<Vec, 2>& l) {
        return (near(l[0], a) && near(l[1], b)) || (near(l[0], b) && near(l[1], a));
    });
}

}  // namespace rumo::test
