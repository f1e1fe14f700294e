// Result lists; see result_lists.h. Which arrows, labels, scales and points are drawn is decided
// in view/result_display.cpp; here they become GL calls.
#include "view/scene/result_lists.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/combinations.h"
#include "engine/concrete_design.h"
#include "engine/result_iter.h"
#include "engine/result_rows.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/frames.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/member_diagrams.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

struct ResultState {
    ResultSelection sel;
    ResultExtremes extremes;
    double reference_max = 0;
    double refs[RESULT_SCALE_GROUPS] = {};
    int builds = 0;
    int quantity_drawn = 0;  // quantity of the picture being built
    member_row_fn diagram = gl_result_members;
    member_row_fn detail = gl_result_member_detail;
};

ResultState g_state;
// The colours' generation the picture was built with: its diagrams hold the colours themselves.
int g_built_colours = -1;

void colour(int number) {
    glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + number));
}

ListRecord list_record() {
    ListRecord list = default_list_record();
    dbm_get(CHAP_LIST, 1, &list);
    return list;
}

int decimals() {
    return std::clamp(list_record().label_decimals, 0, 10);
}

bool equal_size() {
    return scene_draw_settings()[DRAW_EQUAL_RESULTS] != 0;
}

// Turns the current frame by a coordinate system's angles (z, then y, then x).
void rotate_kosy(int kosy) {
    KosyRecord k;
    if (kosy <= 0 || dbm_get(CHAP_KOSY, kosy, &k) <= 0) return;
    double m[16];
    kosy_rotation_matrix(k, m);
    glMultMatrixd(m);
}

// The symbol's x axis along component i.
void orient(int i) {
    if (i == 1 || i == 4) glRotated(90, 0, 0, 1);
    if (i == 2 || i == 5) glRotated(-90, 0, 1, 0);
}

void draw_arrows(const std::vector<ResultArrow>& arrows) {
    const bool equal = equal_size();
    for (const ResultArrow& a : arrows) {
        glPushMatrix();
        orient(a.component);
        if (a.reversed) glRotated(180, 0, 0, 1);
        const double len = std::fabs(a.value);
        if (!equal) glScaled(len, len, len);
        glCallList(LIST_RESULT_SCALE);
        colour(a.colour);
        glCallList(a.component <= 2 ? LIST_FORCE_ARROW : LIST_MOMENT_ARROW);
        gl_text_plain(0, 0, 0, a.label);
        glPopMatrix();
    }
}

unsigned selected_components() {
    return result_components(g_state.quantity_drawn, scene_header()->dof_active);
}

int node_rows(int, int, int object, int rows, const int* cases, const double* values, double) {
    const ComponentValues v =
        result_collect(selected_components(), object, rows, cases, values, g_state.extremes);
    KnotRecord k;
    if (dbm_get(CHAP_KNOT, object, &k) <= 0) return 1;
    glPushMatrix();
    glTranslated(k.x, k.y, k.z);
    if (g_state.quantity_drawn < 130) rotate_kosy(k.kosy);
    draw_arrows(result_node_arrows(v, decimals()));
    glPopMatrix();
    return 1;
}

bool node_position(int nr, double p[3]) {
    KnotRecord k;
    if (dbm_get(CHAP_KNOT, nr, &k) <= 0) return false;
    p[0] = k.x;
    p[1] = k.y;
    p[2] = k.z;
    return true;
}

int coupling_rows(int, int, int object, int rows, const int* cases, const double* values, double) {
    const ComponentValues v =
        result_collect(selected_components(), object, rows, cases, values, g_state.extremes);
    KoppRecord c;
    double a[3], b[3], q[3];
    if (dbm_get(CHAP_KOPP, object, &c) <= 0 || !node_position(c.node_a, a) ||
        !node_position(c.node_b, b))
        return 1;
    result_force_point(a, b, c.hinge_pos, q);
    colour(7);
    glCallList(LIST_LINE_2_5);
    glBegin(GL_LINES);
    glVertex3dv(a);
    glVertex3dv(q);
    glEnd();
    glCallList(LIST_LINE_1);
    glPushMatrix();
    glTranslated(q[0], q[1], q[2]);
    if (g_state.quantity_drawn < 230) rotate_kosy(c.kosy);
    draw_arrows(result_coupling_arrows(v, decimals()));
    glPopMatrix();
    return 1;
}

// The last row (the filtered case) of an object's records: values `offset`..+2 [m], zero without.
void last_displacement(int source, int first, int nr, int case_filter, int offset, double out[3]) {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    const std::vector<ResultRecord> rows =
        result_rows(source, first, nr, result_row_count(source, sys), case_filter);
    for (int k = 0; k < 3; ++k) out[k] = rows.empty() ? 0 : rows.back().val[offset + k];
}

void node_displacement(int source, int nr, int case_filter, double out[3]) {
    KnotRecord k;
    const int slot = result_slot(source);
    const int first = slot >= 0 && dbm_get(CHAP_KNOT, nr, &k) > 0 ? k.res_first[slot] : 0;
    last_displacement(source, first, nr, case_filter, 0, out);
}

// Dots from point j to point k of a deformed coupling.
void deformed_piece(const DeformedCoupling& d, int j, int k) {
    double len2 = 0;
    for (int c = 0; c < 3; ++c)
        len2 += (d.point[k][c] - d.point[j][c]) * (d.point[k][c] - d.point[j][c]);
    const int n = result_piece_points(std::sqrt(len2), g_camera.model_radius);
    for (int l = 0; l <= n; ++l) {
        const double f = static_cast<double>(l) / n;
        double p[3], u[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = d.point[j][c] + f * (d.point[k][c] - d.point[j][c]);
            u[c] =
                (d.displacement[j][c] + f * (d.displacement[k][c] - d.displacement[j][c])) * 1000;
        }
        glPushMatrix();
        glTranslated(p[0], p[1], p[2]);
        glCallList(LIST_RESULT_SCALE);
        glBegin(GL_POINTS);
        glVertex3dv(u);
        glEnd();
        glPopMatrix();
    }
}

// The deformed couplings in chapter order within the current group; the iterator supplies the
// order and the group, the rows come from the result chapter (both sides of the force point).
void draw_deformed_couplings(int source, int case_filter) {
    colour(7);
    result_iter_couplings(
        source, 1, 0, case_filter,
        [source, case_filter](int, int, int object, int, const int*, const double*, double) {
            KoppRecord c;
            double a[3], b[3], ua[3], ub[3], sa[3], sb[3];
            const int slot = result_slot(source);
            if (slot < 0 || dbm_get(CHAP_KOPP, object, &c) <= 0 || !node_position(c.node_a, a) ||
                !node_position(c.node_b, b))
                return 1;
            node_displacement(source, c.node_a, case_filter, ua);
            node_displacement(source, c.node_b, case_filter, ub);
            last_displacement(source, c.res_first[slot], object, case_filter, 0, sa);
            last_displacement(source, c.res_first[slot], object, case_filter, 12, sb);
            const DeformedCoupling d = result_deformed_coupling(a, b, c.hinge_pos, ua, ub, sa, sb);
            for (int j = 0; j + 1 < d.count; ++j) deformed_piece(d, j, j + 1);
            return 1;
        });
}

// The deformed nodes: the last delivered row (the filtered case) of each node in the group.
void draw_deformed_nodes(int source, int case_filter) {
    colour(17);
    result_iter_nodes(source, NODE_DISPLACEMENTS_GLOBAL, 0, case_filter,
                      [](int, int, int object, int rows, const int*, const double* values, double) {
                          double p[3];
                          if (rows <= 0 || !node_position(object, p)) return 1;
                          const double* d = values + 6 * (rows - 1);
                          glPushMatrix();
                          glTranslated(p[0], p[1], p[2]);
                          glCallList(LIST_RESULT_SCALE);
                          glTranslated(d[0] * 1000, d[1] * 1000, d[2] * 1000);
                          glCallList(LIST_POINT_NODE);
                          glBegin(GL_POINTS);
                          glVertex3d(0, 0, 0);
                          glEnd();
                          glPopMatrix();
                          return 1;
                      });
}

int dyna_count() {
    return std::max(dbm_nrec(CHAP_DYNA), 0);
}

bool trace_wanted() {
    return result_trace_wanted(g_state.quantity_drawn, *scene_test_flags());
}

// List 1055 from the stored selection; false when nothing is built.
bool rebuild() {
    const ResultSelection& s = g_state.sel;
    const ResultSet set = result_set_decode(s.set_code, dyna_count());
    if (set.source == 0 || s.quantity % 10 == 0) return false;
    g_state.extremes = ResultExtremes{};
    g_state.quantity_drawn = s.quantity;
    ++g_state.builds;
    g_built_colours = colour_generation();
    const int component = result_component(s.quantity);
    combi_prepare(set.kind, set.combi_set);
    std::string trace_failure;
    glNewList(LIST_RESULTS, GL_COMPILE);
    glDisable(GL_CULL_FACE);
    gl_result_member_reset();
    switch (result_family(s.quantity)) {
        case 1:
            result_iter_nodes(set.source, component, 0, set.case_filter, node_rows);
            break;
        case 2:
            result_iter_couplings(set.source, component, 0, set.case_filter, coupling_rows);
            break;
        case 3: {
            glCallList(LIST_AREA_MODE);
            // Beside the position, from its full path: the bare name would land in the working
            // folder.
            const std::optional<std::string> position = host_get("file/dpf");
            bool trace = trace_wanted() && position && !position->empty();
            // "<P>~beme.txt" beside a position "<P>~beme" is that position's file.
            if (trace)
                trace_failure = result_trace_refusal(*position, result_trace_path(*position));
            if (!trace_failure.empty())
                trace = false;
            else if (trace && !rc_trace_open(result_trace_path(*position).c_str()))
                trace_failure = rc_trace_error();
            if (g_state.diagram)
                result_iter_members(set.source, component, 0, set.case_filter,
                                    result_point_mode(s.quantity), -4,
                                    list_record().stress_step_member, g_state.diagram);
            if (trace && !rc_trace_open(nullptr) && trace_failure.empty())
                trace_failure = rc_trace_error();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            if (s.quantity == RESULT_DEFORMED) {
                draw_deformed_couplings(set.source, set.case_filter);
                draw_deformed_nodes(set.source, set.case_filter);
            }
            break;
        }
        default:
            break;
    }
    glEnable(GL_CULL_FACE);
    glEndList();
    combi_close();
    g_state.reference_max = result_reference_max(g_state.extremes);
    // Said outside the list, and once: the next build would only say the same again.
    static std::string said;
    if (!trace_failure.empty() && trace_failure != said) {
        said = trace_failure;
        msg_out('W', trace_failure.c_str());
    }
    return true;
}

void detail() {
    const ResultSelection& s = g_state.sel;
    glDeleteLists(LIST_MEMBER_DETAIL, 1);
    if (result_family(s.quantity) != 3 || s.member <= 0 || !g_state.detail) return;
    const ResultSet set = result_set_decode(s.set_code, dyna_count());
    combi_prepare(set.kind, set.combi_set);
    glNewList(LIST_MEMBER_DETAIL, GL_COMPILE);
    result_iter_members(set.source, result_component(s.quantity), s.member, set.case_filter,
                        POINTS_SINGLE, 0, s.x, g_state.detail);
    glEndList();
    combi_close();
}

// List 1056; false for a quantity outside the scale groups.
bool scale(bool animate, int phase) {
    ResultScaleInput in;
    in.quantity = g_state.sel.quantity;
    in.scale = g_state.sel.scale;
    in.animate = animate;
    in.phase = phase;
    in.reference_max = g_state.reference_max;
    in.extremes = g_state.extremes;
    in.model_radius = g_camera.model_radius;
    in.decimals = decimals();
    in.equal_size = equal_size();
    const ResultScale s = result_scale(in, g_state.refs);
    if (!s.ok) return false;
    glNewList(LIST_RESULT_SCALE, GL_COMPILE);
    glScaled(s.xyz[0], s.xyz[1], s.xyz[2]);
    glEndList();
    return true;
}

void copy_out(double max_min[2], int objects[2], int cases[2], double positions[2]) {
    const ResultExtremes& e = g_state.extremes;
    for (int i = 0; i < 2; ++i) {
        if (max_min) max_min[i] = e.value[i];
        if (objects) objects[i] = e.object[i];
        if (cases) cases[i] = e.case_nr[i];
        if (positions) positions[i] = e.x[i];
    }
}

}  // namespace

double gl_results(int op, int set_code, int quantity, int scale_percent, int member, double x,
                  double max_min[2], int objects[2], int cases[2], double positions[2]) {
    ResultSelection& s = g_state.sel;
    switch (op) {
        case RES_SELECT: {
            g_result_display =
                quantity == RESULT_DEFORMED ? g_result_display | 2 : g_result_display & ~2;
            const bool cached = result_selection_cached(s, set_code, quantity, scale_percent);
            s.set_code = set_code;
            s.quantity = quantity;
            s.scale = scale_percent;
            if (member > 0) {
                s.member = member;
                s.x = x;
            }
            s.valid = true;
            if (cached) {
                copy_out(max_min, objects, cases, positions);
                return g_state.reference_max;
            }
            [[fallthrough]];
        }
        case RES_REBUILD:
            if (!rebuild()) return 0;
            copy_out(max_min, objects, cases, positions);
            detail();
            return scale(false, 0) ? g_state.reference_max : 0;
        case RES_RESCALE:
            s.scale = scale_percent;
            return scale(false, 0) ? g_state.reference_max : 0;
        case RES_ANIMATE:
            if (s.quantity != RESULT_DEFORMED) return g_state.reference_max;
            return scale(true, scale_percent) ? g_state.reference_max : 0;
        case RES_DETAIL:
            if (member > 0) {
                s.member = member;
                s.x = x;
            }
            detail();
            return scale(false, 0) ? g_state.reference_max : 0;
        default:
            return g_state.reference_max;
    }
}

void gl_results_set_member_callbacks(member_row_fn diagram, member_row_fn detail_fn) {
    g_state.diagram = std::move(diagram);
    g_state.detail = std::move(detail_fn);
}

ResultExtremes& gl_result_extremes() {
    return g_state.extremes;
}

void gl_results_follow_colours() {
    if (g_state.sel.valid && g_state.builds > 0 && g_built_colours != colour_generation())
        gl_results(RES_REBUILD, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

void gl_results_invalidate() {
    g_state.sel.valid = false;
}

int gl_results_quantity() {
    return g_state.sel.quantity;
}

int gl_results_build_count() {
    return g_state.builds;
}

}  // namespace rumo
