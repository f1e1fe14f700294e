// Picking: the scene is drawn once in selection mode around the pointer, the nearest hit of each
// pick kind is kept, and the picked point and objects are told to the view and to the dialogs.
//
// Selection names are object number × 100 + pick kind: 0 coordinate system, 1 support or hinge
// type, 2 material, 3 section, 4 node, 5 coupling, 6 member, 7 load, 8 and 9 the halves of a
// member, 10 + slot the section slots of a member.
#pragma once

namespace rumo {

constexpr int PICK_KINDS = 30;

// Message values of the view's conversation with the dialogs, kept for traces and tests.
constexpr int WM_PICK = 1025;
constexpr int WM_GROUP_CHANGED = 1027;
constexpr int WM_REREAD = 1028;

// A dialog the view talks to: the display parameters or the work dialog.
class ViewClient {
  public:
    virtual ~ViewClient() = default;
    // WM_PICK: an object of `kind` was picked; modifier 0 plain, 1 Ctrl, 2 Shift.
    virtual void on_pick(int number, int kind, int modifier) = 0;
    // WM_PICK with no object: refresh what is shown.
    virtual void on_refresh() {}
    // WM_GROUP_CHANGED with the sender's code.
    virtual void on_group_changed(int /*code*/) {}
    // WM_REREAD: the records changed underneath.
    virtual void on_reread() {}
};

// Where picks go: functions giving the open display-parameter and work dialogs (nullptr when
// closed). Unset functions count as closed dialogs.
void gl_set_pick_clients(ViewClient* (*view_dlg)(), ViewClient* (*work_dlg)());

// The nearest hit per kind of a selection buffer with `hits` records; records without names
// count for nothing. Depths are min(zmin, zmax) / 2147483647; ties keep the first record.
struct PickHits {
    int best[PICK_KINDS] = {};
    double depth[PICK_KINDS] = {};
    bool any = false;
    double point_depth = 1;  // half the smallest depth of a named record, 0..1
};
PickHits pick_hits(const unsigned* buffer, int hits);

// Picks at window pixel (x, y) (y downwards) with modifier 0, 1 or 2, or -1 for a double click:
// the picked point, unprojected through the camera's own matrices, goes to the view
// (view_pick_point); then, unless the modifier is -1, each picked kind in ascending order to the
// display-parameter dialog and, except in the group tools 2 and 3, to the work dialog.
void gl_pick(int x, int y, int modifier);

}  // namespace rumo
