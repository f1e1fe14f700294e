// The camera block and its operations; see camera.h.
#include "view/camera.h"
#include "view/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/matrix.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

// Keeps the one camera behind the 3D view and computes the view's matrices, pan, zoom and rotation
// from it. view_fit sets the model centre and radius, on which the camera distance and the stored
// views depend, so it has to run before view_record restores a view; view_open_position keeps that
// order. Both matrices take their distance from view_distance, and view_project goes through the
// same two matrices, so window coordinates agree with them. Functions write g_camera directly, but
// only view_move and view_open_position ask for a repaint.
CameraBlock g_camera;

namespace {

void (*g_invalidate_hook)() = nullptr;
void (*g_pan_observer)(const double centre[3], const double window[3]) = nullptr;

double degree() {
    return std::atan(1.0) / 45.0;
}

// Element (row i, column j) of the column-major rotation.
double rot(int i, int j) {
    return g_camera.rotation[4 * j + i];
}

// P := P·T for row-major 4x4 arrays, T the identity with a plane rotation written into
// (i, i), (j, j) = cos, (i, j) = sin, (j, i) = −sin.
void turn(double* p, int i, int j, double angle) {
    // Column-major data read as row-major is the transpose, so on g_camera.rotation P·T multiplies
    // the rotation from the left by a turn of +angle. It therefore turns about the fixed screen
    // axes, not the model's own. The pairs (1, 2), (2, 0) and (0, 1) give x, y and z.
    double t[16];
    mat_identity(t, 4);
    const double c = std::cos(angle), s = std::sin(angle);
    t[5 * i] = c;
    t[5 * j] = c;
    t[4 * i + j] = s;
    t[4 * j + i] = -s;
    mat_mul_inplace(p, t, 4);
}

void invalidate() {
    if (g_invalidate_hook) g_invalidate_hook();
}

}  // namespace

void view_set_invalidate_hook(void (*hook)()) {
    g_invalidate_hook = hook;
}

void view_set_pan_observer(void (*observer)(const double centre[3], const double window[3])) {
    g_pan_observer = observer;
}

void view_project(const double point[3], double window[3]) {
    double proj[16], mv[16], eye[4] = {}, clip[4] = {};
    view_projection(proj);
    view_modelview(mv);
    for (int i = 0; i < 4; ++i)
        eye[i] = mv[i] * point[0] + mv[4 + i] * point[1] + mv[8 + i] * point[2] + mv[12 + i];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) clip[i] += proj[4 * k + i] * eye[k];
    // The clip w is minus the eye z, hence 0 for a point level with the eye; 1 then replaces it to
    // avoid dividing by zero.
    const double w = clip[3] != 0 ? clip[3] : 1.0;
    window[0] = (clip[0] / w + 1) / 2 * g_camera.width;
    window[1] = (clip[1] / w + 1) / 2 * g_camera.height;
    window[2] = (clip[2] / w + 1) / 2;
}

void view_set_angles(double a, double b, double c) {
    const double d = degree();
    rotation_zyx(a * d, b * d, c * d, g_camera.rotation);
}

int view_get_angles(double* a, double* b, double* c) {
    // A copy, so that the small turn below never reaches the camera.
    double m[16];
    std::memcpy(m, g_camera.rotation, sizeof m);
    const double eps = 1e-5 * degree();
    // Turned a little about y so that the arc tangents stay defined when the line of sight runs
    // along x (elements 6 and 10 both zero).
    turn(m, 2, 0, eps);
    const double ra = std::atan2(m[6], m[10]);
    const double sa = std::sin(ra);
    // Recovers cos b from sin a·cos b or cos a·cos b, whichever keeps the divisor's magnitude
    // above 0.5: at a = 0 the first form would be 0/0, while the second gives cos b directly. As
    // ra comes from atan2, this cos b is not negative, so b stays within ±90 degrees and a steeper
    // b comes back as another triple for the same rotation.
    const double rb = std::fabs(sa) > 0.5 ? std::atan2(-m[2], m[6] / sa)
                                          : std::atan2(-m[2], m[10] / std::cos(ra));
    const double rc = std::atan2(m[1], m[0]);
    const double to_deg = 1.0 / degree();
    if (a) *a = ra * to_deg;
    if (b) *b = rb * to_deg;
    if (c) *c = rc * to_deg;

    const double* r = g_camera.rotation;
    constexpr double tol = 1e-4;
    // Tested on the unturned rotation. The elements are cosines, so the tolerance 1e-4 accepts a
    // view up to about 0.8 degrees off the axis.
    if (std::fabs(1 - r[2]) < tol) return 1;
    if (std::fabs(1 + r[2]) < tol) return 2;
    if (std::fabs(1 - r[6]) < tol) return 3;
    if (std::fabs(1 + r[6]) < tol) return 4;
    if (std::fabs(1 - r[10]) < tol) return 5;
    if (std::fabs(1 + r[10]) < tol) return 6;
    return VIEW_AXIS_NONE;
}

double view_distance() {
    const double d15 = 15 * degree();
    // At 30 degrees the tangents cancel: radius 1 and zoom 0 give 1 / sin 15° ≈ 3.86. At 60
    // degrees the distance shrinks to about 1.79. The zoom is scaled along with the radius.
    return (g_camera.model_radius / std::sin(d15) + g_camera.view_zoom) * std::tan(d15) /
           std::tan(g_camera.view_angle * degree() / 2);
}

void view_projection(double out[16]) {
    const double d = view_distance();
    const double r = g_camera.model_radius;
    // The perspective needs a positive near plane, but d − 2r can go below zero: radius 1 at 60
    // degrees gives 1.79 − 2, so 0.01 is used.
    const double near = std::max(d - 2 * r, 0.01);
    const double far = std::max(d + 2 * r, 0.01);
    const double f = 1.0 / std::tan(g_camera.view_angle * degree() / 2);
    std::fill(out, out + 16, 0.0);
    out[0] = f / g_camera.aspect;
    out[5] = f;
    out[10] = (far + near) / (near - far);
    out[11] = -1;
    out[14] = 2 * far * near / (near - far);
}

void view_modelview(double out[16]) {
    const double d = view_distance();
    std::fill(out, out + 16, 0.0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) out[4 * j + i] = rot(i, j);
    // translate(0, 0, −d) · R · translate(−c): the last column is (0, 0, −d) − R·c.
    for (int i = 0; i < 3; ++i) {
        double rc = 0;
        for (int j = 0; j < 3; ++j) rc += rot(i, j) * g_camera.view_centre[j];
        out[12 + i] = -rc;
    }
    out[14] -= d;
    out[15] = 1;
}

void view_move(double dx, double dy, double dz, double ax, double ay, double az) {
    const CameraBlock& cam = g_camera;
    if ((std::fabs(dx) > 0.001 || std::fabs(dy) > 0.001) && cam.width > 0 && cam.height > 0) {
        // Must come before the centre changes; the observer gets a pointer to the camera's own
        // centre, not a copy.
        if (g_pan_observer) {
            double window[3];
            view_project(cam.view_centre, window);
            g_pan_observer(cam.view_centre, window);
        }
        // The rotation centre lies on the line of sight at eye depth −d. The point dx, dy pixels
        // away on the screen at that depth becomes the new centre. When the centre lies behind
        // the far plane or the eye (window depth ≥ 1) the directions turn round.
        const double d = view_distance();
        if (d != 0) {
            double p[16];
            view_projection(p);
            const double wz = ((p[10] * -d + p[14]) / d + 1) / 2;
            const double sign = wz >= 1 ? -1.0 : 1.0;
            const double t = std::tan(cam.view_angle * degree() / 2);
            // Pixels become lengths at depth d, negated because moving the centre one way shifts
            // the model the other way. At 30 degrees and height 600, dy = 60 gives ey = −0.2 · d ·
            // tan 15° ≈ −0.054 d.
            const double ex = -2 * sign * dx / cam.width * d * cam.aspect * t;
            const double ey = -2 * sign * dy / cam.height * d * t;
            // Rows 0 and 1 of the rotation are the screen's x and y axes in model coordinates, so
            // this applies the inverse rotation to (ex, ey, 0).
            for (int j = 0; j < 3; ++j) g_camera.view_centre[j] += rot(0, j) * ex + rot(1, j) * ey;
        }
    }
    // Added after the pan, which thus uses the distance from before this step.
    g_camera.view_zoom += dz;
    // Each turn acts on the result of the one before, so one call applies x, then y, then z. Steps
    // of 0.001 rad or less are dropped, not saved up.
    if (std::fabs(ax) > 0.001) turn(g_camera.rotation, 1, 2, ax);
    if (std::fabs(ay) > 0.001) turn(g_camera.rotation, 2, 0, ay);
    if (std::fabs(az) > 0.001) turn(g_camera.rotation, 0, 1, az);
    invalidate();
}

void view_record(int op, int n) {
    if ((op != 1 && op != 2) || n < 0) return;
    ViewRecord rec;
    const int exists = dbm_get(CHAP_VIEW, n + 1, &rec);
    if (op == 1) {
        if (!exists) return;
        view_set_angles(rec.angle[0], rec.angle[1], rec.angle[2]);
        for (int i = 0; i < 3; ++i)
            g_camera.view_centre[i] = g_camera.model_centre[i] + rec.centre_offset[i];
        g_camera.view_zoom = rec.zoom;
        return;
    }
    // A new record starts from defaults; an existing one was read above so that its other fields
    // survive the write.
    if (!exists) rec = ViewRecord{};
    view_get_angles(&rec.angle[0], &rec.angle[1], &rec.angle[2]);
    for (int i = 0; i < 3; ++i)
        rec.centre_offset[i] = g_camera.view_centre[i] - g_camera.model_centre[i];
    rec.zoom = g_camera.view_zoom;
    dbm_put(CHAP_VIEW, n + 1, &rec);
}

void view_fit() {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    const int slots = dbm_mrec(CHAP_KNOT);
    for (int i = 1; i <= slots; ++i) {
        KnotRecord k;
        if (!dbm_get(CHAP_KNOT, i, &k)) continue;
        const double p[3] = {k.x, k.y, k.z};
        for (int j = 0; j < 3; ++j) {
            // The first node replaces the zeros, otherwise the origin would always be inside the
            // box.
            lo[j] = any ? std::min(lo[j], p[j]) : p[j];
            hi[j] = any ? std::max(hi[j], p[j]) : p[j];
        }
        any = true;
    }
    if (!any) {
        std::fill(lo, lo + 3, -5.0);
        std::fill(hi, hi + 3, 5.0);
    }
    double r2 = 0;
    for (int j = 0; j < 3; ++j) {
        // Each side counts as at least 0.1, so a single node still gives a radius of about 0.087
        // instead of 0.
        const double h = std::max(hi[j] - lo[j], 0.1) / 2;
        r2 += h * h;
        g_camera.model_centre[j] = (lo[j] + hi[j]) / 2;
        g_camera.view_centre[j] = g_camera.model_centre[j];
    }
    g_camera.model_radius = std::sqrt(r2);
    g_camera.view_zoom = 0;
}

void view_open_position(int current_view) {
    // Has to come first: view_record adds the stored offset to the model centre set here. The
    // default view also keeps the fitted centre and zoom, as only its angles are applied.
    view_fit();
    const int n = std::max(current_view, 0);
    ViewRecord rec;
    if (dbm_get(CHAP_VIEW, n + 1, &rec)) {
        view_record(1, n);
    } else {
        const ViewRecord d = default_view_record(n);
        view_set_angles(d.angle[0], d.angle[1], d.angle[2]);
    }
    invalidate();
}

}  // namespace rumo
