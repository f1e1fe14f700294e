// The logic of the group tools: membership of members and couplings in group A (the current group
// of g_header), the node membership and group states derived from it, the current group's title,
// and the geometry and matching rules of the plane, name and property tools. The pages of the
// groups tab only collect choices and call these.
//
// Membership is a clear bit in an object's GroupMask; every change goes through grp_change.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/group_mask.h"

namespace rumo {

// The code that WM_GROUP_CHANGED carries, the one meaning for every sender and receiver.
constexpr int GROUP_CHANGED_STATES = 0;   // group states or group A or its title changed
constexpr int GROUP_CHANGED_TAB = 1;      // the groups tab opened or closed
constexpr int GROUP_CHANGED_RENAMED = 2;  // the rename field of group A closed

constexpr int GROUP_NAME_LENGTH = 15;  // characters of a group's name

enum GroupOp : int { GRP_ADD, GRP_REMOVE, GRP_INVERT };

// What the group functions tell the rest of the program; unset functions do nothing.
struct GroupHooks {
    std::function<void(int code)> work_group_changed;  // WM_GROUP_CHANGED to the work dialog
    std::function<void()> work_refresh;  // result picture invalid, then WM_PICK (0, 0) to it
    std::function<void()> repaint;
};
void grp_set_hooks(GroupHooks hooks);
// Asks for a repaint of the view through the hooks.
void grp_repaint();
// Tells the work dialog (WM_GROUP_CHANGED with `code`) through the hooks.
void grp_notify_work(int code);
// Marks the result picture invalid and sends WM_PICK (0, 0) to the work dialog, through the hooks.
void grp_refresh_work();

// Changes the membership of `mask` in group g (0..MAX_GROUPS-1); false for any other g.
bool grp_apply(GroupMask& mask, int group, GroupOp op);

// Changes member or coupling `nr` (chapter CHAP_STAB or CHAP_KOPP) in group A and stores it;
// false when group A is the whole system or there is no such record.
bool grp_change(int chapter, int nr, GroupOp op);

// Every member and coupling that lies in group `group_b` (every one for -1) into or out of
// group A (GRP_ADD or GRP_REMOVE); returns the number of objects changed.
int grp_change_by_group(int group_b, GroupOp op);

// Changes every object of the list in group A, then grp_update_states; returns the number
// changed. The name and property pages apply their matches through it.
int grp_apply_objects(int chapter, const std::vector<int>& numbers, GroupOp op);

// The click page: a plain pick of a member (kind 6) while members are chosen, or of a coupling
// (kind 5) while couplings are, inverts its membership in group A, then grp_update_states. Other
// kinds and picks with Ctrl or Shift change nothing. True when the object changed.
bool grp_click(int number, int kind, int modifier, bool couplings);

// Makes group g (-1 the whole system) group A: stores it in the system record, refreshes the work
// dialog, sets the title and repaints.
void grp_set_current(int group);

// Recomputes node membership (a node belongs to every group holding a member or coupling at it,
// a node at none to every group) and the states of all group records, tells the work dialog and
// repaints. Returns 0.
int grp_update_states();

// The title of group A: "Gruppe 000 Gesamtsystem" for the whole system or a group without a
// record, else "Gruppe %.3i %s" with the group's number and name, in the input texts or, for
// print and document captions (`output`), in the output texts; UTF-8, as shown.
std::string grp_title(bool output);

// Shows the title in part 2 of the status bar, keeps the output title for captions and tells the
// work dialog.
void grp_set_title();
const std::string& grp_caption();

// Names group g (record g+1, created when missing) with `name` in the record's Windows-1252,
// cutting it to GROUP_NAME_LENGTH characters. False for g outside 0..MAX_GROUPS-1.
bool grp_set_name(int group, std::string_view name);

// The pair of clip planes of the plane tool: unit normal n, position p along n from the model
// centre, half distance d.
struct GroupSlab {
    double n[3] = {1, 0, 0};
    double p = 0;
    double d = 1;
};

// Whether x lies in the slab c0 - d <= n·x <= c0 + d with c0 = p + n·centre (bounds included).
bool slab_contains(const GroupSlab& slab, const double centre[3], const double x[3]);

// The plane through three points given relative to the model centre: n = m/|m|, p = P1·m/|m|
// with m = (P2 - P1) × (P3 - P1). False with the slab unchanged when |m| < 0.01.
bool slab_from_points(const double p1[3], const double p2[3], const double p3[3], GroupSlab& slab);

// The plane through nodes k[0..2] (their coordinates minus the model centre): as
// slab_from_points; when they span no plane the warning "Die gewählten Knoten definieren keine
// Ebene" is shown and false returned with the slab unchanged (also for a missing node).
bool grp_plane_from_nodes(const int k[3], const double centre[3], GroupSlab& slab);

// The plane tool's buttons: nodes in the slab into group A, all others out; then every member
// (choice bit 1) and coupling (bit 2) with both nodes in group A added (GRP_ADD) or removed
// (GRP_REMOVE); grp_update_states follows. Returns the number of objects changed.
int grp_apply_slab(const GroupSlab& slab, const double centre[3], int choice, GroupOp op);

// The name page's rule: a pattern of L > 0 characters matches when, for every i < L, its
// character is '*' or the candidate's character at i; in number mode the candidate must have
// exactly L characters, so a name matches by its beginning and a number as a whole.
bool grp_pattern_matches(std::string_view pattern, std::string_view candidate, bool number_mode);

// The members (couplings when `couplings`) whose name or number ("%i") matches; none for an empty
// pattern. The pattern is in the names' Windows-1252. At most GROUP_NAME_LENGTH characters of the
// pattern count.
std::vector<int> grp_pattern_objects(std::string_view pattern, bool couplings, bool number_mode);

// The property page's list: "M %4i\t%s" per material, "Q %4i\t%s" per section, "L %4i\t%s" per
// load case and "G %4i\tGelenk %s" per support and hinge type with 'S' rigid, 'C' spring, '_'
// free for ux..rz; UTF-8, as shown.
std::vector<std::string> grp_property_lines();

// The members an entry of that list names: a section of one of their segments of that material
// (M) or that section (Q), a load of that load case on them (L), that hinge type at an end (G).
// None for an entry without a valid prefix.
std::vector<int> grp_property_members(std::string_view entry);

}  // namespace rumo
