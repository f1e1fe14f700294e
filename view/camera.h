// The camera of the 3D view: one block of doubles that every drawing of the view reads (rotation
// centre, distance, rotation, model size), the operations that turn, move and fit it, and the
// storing of cameras as records of chapter VIEW.
//
// Everything here is plain arithmetic on g_camera: the matrices the view draws with are computed
// from the block by view_projection and view_modelview, so the pan and the angles do not depend on
// whatever matrix the last drawing left in a GL context.
#pragma once

namespace rumo {

struct CameraBlock {
    int width = 0;  // view size in device pixels
    int height = 0;
    double view_angle = 30;  // vertical opening angle [deg], 0.01 to 90
    double model_radius = 1.0;
    double aspect = 1.0;   // width / height
    double step = 1.0;     // factor of the keyboard and wheel steps
    double view_zoom = 0;  // added to the camera distance, positive = farther away
    double model_centre[3] = {0, 0, 0};
    double view_centre[3] = {0, 0, 0};  // the model point in the middle of the view
    // Rotation of the model, column-major as OpenGL takes it (row i, column j at 4j + i). All
    // zero until the first view is set or restored.
    double rotation[16] = {};
};

extern CameraBlock g_camera;

// Axis codes of view_get_angles: the eye looks along a coordinate axis.
constexpr int VIEW_AXIS_NONE = 0;

// Rotation := Rz(c)·Ry(b)·Rx(a), angles in degrees.
void view_set_angles(double a, double b, double c);

// The angles a, b, c [deg] of the current rotation (so that view_set_angles(a, b, c) gives it back)
// and the axis code: 1/2 when the rotation's element (2,0) is +1/-1, 3/4 for element (2,1),
// 5/6 for element (2,2), else 0. The rotation is turned by 1e-5 degrees about y while the angles
// are taken, so a line of sight along x stays defined; the angles carry that small offset.
int view_get_angles(double* a, double* b, double* c);

// Pan by dx, dy pixels (the model moves on the screen at the depth of the rotation centre; steps
// below 0.001 in both directions leave the centre alone), zoom step dz added to the distance,
// rotation steps ax, ay, az [rad] about the screen's x, y axes and the line of sight. Then the
// view is invalidated through the hook.
void view_move(double dx, double dy, double dz, double ax, double ay, double az);

// op 1 restores the camera from VIEW record n + 1, op 2 stores it there (other fields of the
// record are kept). The rotation centre is stored relative to the model centre. Other operations
// and n < 0 do nothing.
void view_record(int op, int n);

// Fits the camera to the bounding box of all nodes (an empty model to the cube -5..5): radius,
// model centre and rotation centre; the zoom goes back to 0, the rotation stays.
void view_fit();

// After a position was opened: fits the camera to the nodes (view_fit), then turns and places it
// as the position's stored view `current_view` (VIEW record current_view + 1), or, when the model
// has no such record, as the default view of that number. Asks for a repaint.
void view_open_position(int current_view);

// Called by view_move to ask for a repaint; the view window installs it. nullptr: none.
void view_set_invalidate_hook(void (*hook)());

// Called by view_move at each pan with the rotation centre before the pan and its window
// coordinates (x from the left, y from the bottom, depth 0..1, as gluProject gives them); the
// support panel shows them. nullptr: none.
void view_set_pan_observer(void (*observer)(const double centre[3], const double window[3]));

// The window coordinates of a model point through view_projection, view_modelview and the
// viewport of g_camera (x from the left, y from the bottom, depth 0..1).
void view_project(const double point[3], double window[3]);

// Camera distance of the scene: (radius / sin 15° + zoom) · tan 15° / tan(view_angle / 2), so
// the model keeps its apparent size when the angle changes.
double view_distance();

// The matrices the scene draws with, column-major: the perspective of view_angle and aspect with
// near = max(d − 2r, 0.01) and far = max(d + 2r, 0.01); and identity · translate(0, 0, −d) ·
// rotation · translate(−view_centre).
void view_projection(double out[16]);
void view_modelview(double out[16]);

}  // namespace rumo
