// Section bodies as arrays; see section_mesh.h.
#include "view/scene/section_mesh.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "platform/sections/teq.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

// Outline points of a section object; empty when it has none.
std::vector<OutlinePoint> outline_of(int object) {
    const int n = TEQ_PRO_GetDrawingPointsEx(object, -1, 3, nullptr);
    if (n <= 0) return {};
    std::vector<OutlinePoint> pts(static_cast<size_t>(n));
    if (TEQ_PRO_GetDrawingPointsEx(object, -1, 3, pts.data()) != n) return {};
    return pts;
}

// Index ranges [first, end) of the contours: a pen flag of 0 starts a new one.
std::vector<std::pair<size_t, size_t>> contours_of(const std::vector<OutlinePoint>& pts) {
    std::vector<std::pair<size_t, size_t>> c;
    for (size_t k = 0; k < pts.size(); ++k) {
        if (k == 0 || pts[k].pen == 0)
            c.push_back({k, k + 1});
        else
            c.back().second = k + 1;
    }
    return c;
}

// The library's contours are closed polygons without a repeated first point; a contour that
// does repeat it needs no closing edge.
bool needs_closing(const std::vector<OutlinePoint>& pts, std::pair<size_t, size_t> c) {
    const OutlinePoint& a = pts[c.first];
    const OutlinePoint& b = pts[c.second - 1];
    return c.second - c.first > 2 && (a.y != b.y || a.z != b.z);
}

void put(std::vector<float>& out, double x, double y, double z) {
    out.push_back(static_cast<float>(x));
    out.push_back(static_cast<float>(y));
    out.push_back(static_cast<float>(z));
}

struct CapTess {
    std::deque<std::array<double, 3>> vertices;  // stay put while the polygon is tessellated
    std::vector<float>* out = nullptr;
    double nx = 1;
};

void GLAPIENTRY cap_vertex(void* v, void* user) {
    auto* t = static_cast<CapTess*>(user);
    const double* p = static_cast<const double*>(v);
    put(*t->out, p[0], p[1], p[2]);
    put(*t->out, t->nx, 0, 0);
}
void GLAPIENTRY cap_begin(GLenum, void*) {}
void GLAPIENTRY cap_end(void*) {}
void GLAPIENTRY cap_edge(GLboolean, void*) {}  // its presence makes GLU give triangles only
void GLAPIENTRY cap_combine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4],
                            void** out, void* user) {
    auto* t = static_cast<CapTess*>(user);
    t->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = t->vertices.back().data();
}

// One cap at x as triangles facing -x (x = 0) or +x (x = 1).
void cap(const std::vector<OutlinePoint>& pts, double x, bool nonzero, std::vector<float>& out) {
    GLUtesselator* t = gluNewTess();
    if (!t) return;
    CapTess data;
    data.out = &out;
    data.nx = x > 0.5 ? 1 : -1;
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(cap_begin));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(cap_vertex));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(cap_end));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(cap_edge));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(cap_combine));
    gluTessProperty(t, GLU_TESS_WINDING_RULE,
                    nonzero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessNormal(t, data.nx, 0, 0);
    gluTessBeginPolygon(t, &data);
    for (const auto& c : contours_of(pts)) {
        gluTessBeginContour(t);
        for (size_t k = c.first; k < c.second; ++k) {
            data.vertices.push_back({x, pts[k].y, pts[k].z});
            gluTessVertex(t, data.vertices.back().data(), data.vertices.back().data());
        }
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
    gluDeleteTess(t);
}

}  // namespace

SectionMesh section_mesh(const QuerRecord& q) {
    SectionMesh m;
    const int kind = q.IQT / 100;
    std::vector<OutlinePoint> start, end;
    if (kind == 1 || kind == 2) {
        start = outline_of(q.pro[0]);
        const int last = std::min(q.npro, SECTION_POSITIONS) - 1;
        if (last >= 1) end = outline_of(q.pro[last]);
        if (end.size() != start.size()) end = start;
    }
    if (start.empty()) return m;
    m.outline = true;
    const auto contours = contours_of(start);
    // Side faces: each quadrilateral as two triangles with the face's normal.
    const auto side = [&](size_t i, size_t k) {
        const double ny = start[k].z - start[i].z, nz = start[i].y - start[k].y;
        const double v[4][3] = {{0, start[i].y, start[i].z},
                                {0, start[k].y, start[k].z},
                                {1, end[k].y, end[k].z},
                                {1, end[i].y, end[i].z}};
        for (int c : {0, 1, 2, 0, 2, 3}) {
            put(m.lit, v[c][0], v[c][1], v[c][2]);
            put(m.lit, 0, ny, nz);
        }
    };
    for (const auto& c : contours) {
        for (size_t k = c.first + 1; k < c.second; ++k) side(k - 1, k);
        if (needs_closing(start, c)) side(c.second - 1, c.first);
    }
    cap(start, 0, kind == 1, m.lit);
    cap(end, 1, kind == 1, m.lit);
    if (q.IQT % 100 == 8) return m;
    for (size_t k = 0; k < start.size(); ++k) {
        put(m.edges, 0, start[k].y, start[k].z);
        put(m.edges, 1, end[k].y, end[k].z);
    }
    for (const auto& face : {std::pair{0.0, &start}, std::pair{1.0, &end}}) {
        const std::vector<OutlinePoint>& p = *face.second;
        for (const auto& c : contours) {
            const auto edge = [&](size_t i, size_t k) {
                put(m.edges, face.first, p[i].y, p[i].z);
                put(m.edges, face.first, p[k].y, p[k].z);
            };
            for (size_t k = c.first + 1; k < c.second; ++k) edge(k - 1, k);
            if (needs_closing(start, c)) edge(c.second - 1, c.first);
        }
    }
    return m;
}

void section_mesh_draw(const SectionMesh& m) {
    if (!m.outline) {
        glCallList(LIST_LINE_2_5);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(1, 0, 0);
        glEnd();
        glCallList(LIST_LINE_1);
        return;
    }
    glEnable(GL_LIGHTING);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 5 < m.lit.size(); i += 6) {
        glNormal3fv(&m.lit[i + 3]);
        glVertex3fv(&m.lit[i]);
    }
    glEnd();
    glDisable(GL_LIGHTING);
    if (m.edges.empty()) return;
    glCallList(LIST_LINE_1);
    glBegin(GL_LINES);
    for (size_t i = 0; i + 2 < m.edges.size(); i += 3) glVertex3fv(&m.edges[i]);
    glEnd();
}

}  // namespace rumo
