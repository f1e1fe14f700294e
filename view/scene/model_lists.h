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
// slot of the chapter is deleted, empty slots stay without a list). Return 0.
int gl_build_hinges(int start);
int gl_build_sections(int start);
int gl_build_nodes(int start);
int gl_build_couplings(int start);
int gl_build_members(int start);

// Fills the batches of the kinds whose objects changed since their last fill again from the
// store (window lists only); the object lists stay as they are. See model_batches.h.
void gl_refresh_batches();

// Builds the list of marked nodes and members; 1 when anything is marked, else 0 with the list
// deleted.
int gl_build_marked();

}  // namespace rumo
