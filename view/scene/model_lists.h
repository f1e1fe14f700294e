// The display lists of the model's objects: support and hinge types, cross-section bodies and
// colours, nodes, couplings, member bodies and axes, and the list of marked objects. Each object
// gets its own list at its block's id (list_layout.h), so a change recompiles only what changed;
// every object list calls its (normally missing) state lists where its colour is set, so that a
// page can recolour an object by compiling a small state list instead.
//
// Lists built for the window carry selection names and draw member bodies in two halves cut by
// clip plane 2; lists built for an off-screen picture carry no names, clip planes or member,
// section and material state lists. Every function here needs the view's GL context current.
#pragma once

#include "view/scene/list_layout.h"

namespace rumo {

// Whether the next builds are for the window (the default) or for an off-screen picture.
void gl_set_window_target(bool window);
bool gl_window_target();

// Deletes every object list and the marked list, fits the camera, recomputes the member geometry
// and rebuilds all object lists. Returns 0.
int gl_reset();

// Enables the normalisation of normals and rebuilds hinges, sections, nodes, couplings and
// members, in this order.
void gl_build_objects();

// Delete and rebuild the lists of one object (start > 0) or of all objects (start <= 0; every
// slot of the chapter is deleted, empty slots stay without a list). Return 0. Nodes, couplings
// and members of a whole-kind build get their lists when first needed (see gl_object_list), in
// the window's context and in an off-screen picture's alike.
int gl_build_hinges(int start);
int gl_build_sections(int start);
int gl_build_nodes(int start);
int gl_build_couplings(int start);
int gl_build_members(int start);

// The id of an object's list (list_id), compiled first if a build of its whole kind for the
// current target left it to be compiled when needed: nodes, couplings, member bodies and lines.
// A build of a whole kind compiles no object lists; it fills the kind's batch and remembers what
// the lists need, so that a list compiled later draws what it would have drawn then. A build of
// one object compiles its lists at once.
int gl_object_list(ListBlock block, int nr);

// The view volume of the current projection and modelview matrices (in a selection pass the pick
// region), as six planes.
struct ViewVolume {
    double planes[6][4] = {};
};
ViewVolume gl_view_volume();

// Whether the lists of the object (BLOCK_NODES, BLOCK_COUPLINGS or a member block) can draw
// anything inside the volume: a sphere around its geometry, its member body, symbols, local axes
// and labels is tested, so false is only given where nothing of the object is drawn.
bool gl_object_may_show(const ViewVolume& volume, ListBlock block, int nr);

// Fills the batches of the kinds whose objects changed since their last fill again from the
// store (window lists only); the object lists stay as they are. See model_batches.h.
void gl_refresh_batches();

// Builds the list of marked nodes and members; 1 when anything is marked, else 0 with the list
// deleted.
int gl_build_marked();

}  // namespace rumo
