// Copying, moving and rotating the objects of the current group: shifted or rotated copies that
// join the existing structure (a copied node on an existing node becomes that node, a member or
// coupling between two nodes already joined by one is not made twice), the renumbering move, and
// the in-place move and rotation that keep every number.
//
// Which objects belong to the current group is decided once, before anything changes: the
// members and couplings whose group mask holds the group, and the nodes at their ends. A node
// that no member or coupling uses belongs to the group only when the group is the whole system.
#pragma once

#include <array>
#include <string>

#include "edit/edit_services.h"
#include "edit/edit_texts.h"
#include "edit/toolbox_preview.h"
#include "store/records.h"

namespace rumo {

using Vec3 = std::array<double, 3>;

// The matrix P (as mat_rotation stores it, by rows) of a turn by `degrees` about global axis 0, 1
// or 2; its transpose turns a vector right-handed about that axis.
std::array<double, 9> tbx_rotation(int axis, double degrees);

// c + P^T (p - c): the right-hand turn of p about the axis through c that P describes.
Vec3 tbx_turn_point(const std::array<double, 9>& p, const Vec3& c, const Vec3& point);

// The member's roll after its end nodes were turned by P and its inclination and plan angle
// recomputed: the roll whose local y axis equals the source's local y axis turned by P, so that
// no section and no local load turns over.
double tbx_turned_roll(const StabRecord& source, const StabRecord& turned,
                       const std::array<double, 9>& p);

struct CopyTransform {
    int copies = 1;      // 1..100 copies, -1 move the group
    int group_mode = 0;  // 0 keep the groups, 1 copies into group B, 2 only the copies in B
    bool loads = true;   // copy node and member loads (move: retarget node loads)
    int axis = -1;       // -1 shift by `vector`; 0, 1, 2 turn about global x, y, z
    double angle = 0;    // degrees per copy
    Vec3 vector{};       // shift per copy, or the centre of the turn
    int increment = 0;   // a copy of object n in pass i is numbered i * increment + n
};

// What a run made; `refused` counts objects that found no free number within their chapter's
// range (nodes, members, couplings up to MAX_OBJECT_NR, coordinate systems up to MAX_KOSY_NR).
struct CopyOutcome {
    int nodes = 0;
    int members = 0;
    int couplings = 0;
    int loads = 0;
    int kosys = 0;
    int refused = 0;
};

// Runs the copies (or the move) through the store; status part 0 shows "%i.%s" per pass and
// kind, the progress bar the objects done. Packs the chapters, builds the lists of what changed,
// fits the view and updates the group states. When objects were refused the user is told once.
CopyOutcome tbx_copy_transform(const CopyTransform& t, EditServices& services);

// The renumbering move or rotation (copies -1, loads retargeted), followed by the deletion of
// the group's old nodes that moved away and that no member, coupling or load uses any more.
// Nodes that never belonged to the group are left alone. Returns the number of nodes deleted.
int tbx_move_renumbering(int axis, double angle, const Vec3& vector, EditServices& services);

// Moves (axis -1, by `vector`) or rotates (about `axis` through `vector` by `angle` degrees)
// every node of the current group in place, keeping its number; rotated nodes get one turned copy
// per coordinate system, the group's members their orientation turned. Members and couplings
// outside the group that end at a moved node follow it.
void tbx_transform_in_place(int axis, double angle, const Vec3& vector, EditServices& services);

// The member lines of the current group as the previews draw them: shifted by i * vector for i =
// 1..copies, or turned by i * angle about the axis through `centre`.
void tbx_preview_lines_shift(int copies, const Vec3& vector, int current_group,
                             ToolboxPreview& out);
void tbx_preview_lines_rotate(int copies, int axis, double angle, const Vec3& centre,
                              int current_group, ToolboxPreview& out);

}  // namespace rumo
