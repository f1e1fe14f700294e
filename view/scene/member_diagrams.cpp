// Member diagrams; see member_diagrams.h. The ops of view/member_diagram.h replayed as GL.
#include "view/scene/member_diagrams.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/frames.h"
#include "view/member_diagram.h"
#include "view/member_values.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

constexpr int PICK_MEMBER = 6;  // selection name member × 100 + 6

DiagramCursor g_cursor;
bool g_frame_open = false;

void colour(int number) {
    glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + number));
}

// Between glBegin and glEnd the colour is set as its list would set it: Mesa's list compiler
// writes out of bounds when a list is called there while the diagram's own list is compiled.
void vertex(const DiagramOp::Vertex& v) {
    float rgba[4];
    if (v.colour > 0 && colour_list_rgba(v.colour, rgba))
        glColor4fv(rgba);
    else if (v.colour > 0)
        colour(v.colour);
    glVertex3dv(v.p);
}

void replay(const DiagramOps& ops) {
    for (const DiagramOp& op : ops) {
        switch (op.kind) {
            case DiagramOp::PUSH:
                glPushMatrix();
                break;
            case DiagramOp::POP:
                glPopMatrix();
                break;
            case DiagramOp::ROTATE_X:
                if (op.value != 0) glRotated(op.value, 1, 0, 0);
                break;
            case DiagramOp::TRANSLATE_X:
                glTranslated(op.value, 0, 0);
                break;
            case DiagramOp::SCALE:
                glCallList(LIST_RESULT_SCALE);
                break;
            case DiagramOp::COLOUR:
                colour(op.colour);
                break;
            case DiagramOp::LINE:
                glBegin(GL_LINES);
                for (const DiagramOp::Vertex& v : op.v) vertex(v);
                glEnd();
                break;
            case DiagramOp::POLYGON:
                glBegin(GL_POLYGON);
                for (const DiagramOp::Vertex& v : op.v) vertex(v);
                glEnd();
                break;
            case DiagramOp::POINT:
                glBegin(GL_POINTS);
                vertex(op.v[0]);
                glEnd();
                break;
            case DiagramOp::DASHED:
                glPushMatrix();
                glScaled(op.v[0].p[0], op.v[0].p[1], op.v[0].p[2]);
                glCallList(LIST_DASHED);
                glPopMatrix();
                break;
            case DiagramOp::LABEL: {
                if (op.colour > 0) colour(op.colour);
                const double* p = op.v[0].p;
                if (op.error_code)
                    gl_text(p[0], p[1], p[2], "[%.0lf]", op.value);
                else
                    gl_text(p[0], p[1], p[2], " %.*lf", op.value);
                break;
            }
        }
    }
}

// The member's frame: its start node, then its angles about z, y and x.
bool open_frame(int member, double* length) {
    StabRecord s;
    KnotRecord a;
    if (dbm_get(CHAP_STAB, member, &s) <= 0 || dbm_get(CHAP_KNOT, s.node_a, &a) <= 0) return false;
    *length = s.length;
    glPushMatrix();
    double m[16];
    member_frame_matrix(s, a, m);
    glMultMatrixd(m);
    glLoadName(static_cast<GLuint>(member * 100 + PICK_MEMBER));
    return true;
}

bool all_values() {
    return (scene_draw_settings()[4] & 2) != 0;
}

MemberPoint point_of(int source, int member, int rows, const int* cases, const double* values,
                     double x, int section, const QuerRecord& quer, const MateRecord& mate) {
    MemberPoint p;
    p.quantity = gl_results_quantity();
    p.source = source;
    p.member = member;
    p.x = x;
    p.rows = rows;
    p.cases = cases;
    p.values = values;
    p.section = section;
    p.quer = quer;
    p.mate = mate;
    std::copy(scene_header()->dof_active, scene_header()->dof_active + 6, p.dof_active);
    return p;
}

}  // namespace

int gl_result_member(int mode, int member, double x, const double values[4]) {
    DiagramPoint p;
    p.mode = mode;
    p.member = member;
    p.x = x;
    std::copy(values, values + 4, p.values);
    p.all_values = all_values();
    p.model_radius = g_camera.model_radius;
    p.length = g_cursor.member == member ? g_cursor.length : 0;
    if (g_cursor.member != member) {
        // A member left without its last point must not leave its frame on the stack.
        if (g_frame_open) glPopMatrix();
        g_frame_open = open_frame(member, &p.length);
        // A member that cannot be read draws nothing.
        if (!g_frame_open) return 0;
    }
    const DiagramStep step = diagram_step(g_cursor, p);
    replay(step.ops);
    if (step.close_frame) {
        glLoadName(0);
        glPopMatrix();
        g_frame_open = false;
    }
    return 0;
}

void gl_result_member_reset() {
    g_cursor = DiagramCursor{};
    g_frame_open = false;
}

int gl_result_members(int source, int, int member, int rows, const int* cases, const double* values,
                      double x, int section, const QuerRecord& quer, const MateRecord& mate) {
    const MemberPointValues v =
        member_point_values(point_of(source, member, rows, cases, values, x, section, quer, mate));
    for (int k = 0; k < v.extremes; ++k)
        result_extreme_record(gl_result_extremes(), v.extreme_value[k], member, v.extreme_case[k],
                              x);
    gl_result_member(v.mode, member, x, v.values);
    return 1;
}

int gl_result_member_detail(int source, int, int member, int rows, const int* cases,
                            const double* values, double x, int section, const QuerRecord& quer,
                            const MateRecord& mate) {
    MemberPoint p = point_of(source, member, rows, cases, values, x, section, quer, mate);
    p.detail = true;
    const MemberPointValues v = member_point_values(p);
    // The result display compiles list 1069 around this pass.
    glDisable(GL_CULL_FACE);
    double length = 0;
    if (v.mode >= 0 && open_frame(member, &length)) {
        colour(COL_LABEL_POS);
        glTranslated(x, 0, 0);
        glCallList(LIST_POINT_NODE);  // the point of the detail
        DetailValues d;
        d.quantity = p.quantity;
        std::copy(v.values, v.values + 4, d.values);
        d.label = v.label;
        replay(detail_ops(d));
        glLoadName(0);
        glPopMatrix();
    }
    glEnable(GL_CULL_FACE);
    return 1;
}

}  // namespace rumo
