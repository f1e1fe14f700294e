// Batches of the model: the member axes, nodes and couplings of the whole model in a few vertex
// arrays per kind and colour, and the member bodies as one array of member frames over the
// sections' body lists. The builders of model_lists.cpp fill them from the same geometry they
// compile into the object lists, whether they build for the window or for an off-screen picture;
// both draw from them. Member axes that continue one another in a straight line are drawn as one
// line per straight run, and the arrays lie in buffer objects where the window's context has them
// (an off-screen picture draws from the arrays themselves).
//
// The scene draws an object from its batch only while its own list would draw nothing more:
// an object that changed since the batch was filled, that has a state list (a highlight or a
// mark), lies outside the current group, or shows symbols or local axes in this frame is drawn
// from its own list instead, and left out of the batch. Labels of the objects in the batches are
// drawn from the glyph textures of their fonts. A changed object makes the batch stale; it is
// filled again at the next frame that is not part of a drag, so that a drag never waits for it.
// Picking always draws the object lists, which carry the selection names.
//
// Every function here needs a GL context current; none reads the store while a batch is drawn
// except for the group masks when a current group is set and the names that labels show.
#pragma once

#include <vector>

#include "store/records.h"

namespace rumo {

// Whether the scene draws from batches at all (tests compare both ways); on by default.
void gl_set_batches(bool on);
bool gl_batches_enabled();

namespace batch {

enum Kind : int { MEMBERS, NODES, COUPLINGS, KIND_COUNT };

// What an object's list draws besides the batch's geometry.
constexpr unsigned JOINTS = 1;    // a member of several segments: joint points
constexpr unsigned HINGES = 2;    // member end hinges, the coupling's hinge
constexpr unsigned KOSY = 4;      // a node or coupling with a coordinate system
constexpr unsigned SUPPORT = 8;   // a node with a support type
constexpr unsigned COUPLED = 16;  // a node at a coupling (drawn in the coupling colour)

struct Segment {
    int section = 0;
    int material = 1;
    double start = 0;
    double length = 0;
};

// Filling: begin with the slot count of the kind's chapter, add the objects in ascending order,
// end. Objects not added (missing records, members too short) draw nothing from the batch.
void begin_fill(Kind kind, int slots);
void add_member(int nr, const double frame[16], double length, const std::vector<Segment>& segments,
                unsigned flags);
void add_node(int nr, const KnotRecord& k, unsigned flags);
void add_coupling(int nr, const KnotRecord& a, const KnotRecord& b, bool line, unsigned flags);
void end_fill(Kind kind);

// One object's lists were rebuilt (or deleted): it is drawn from its list until the next fill.
void mark_changed(Kind kind, int nr);
// Sections changed: the bodies draw from the member lists until the next fill.
void mark_all_changed(Kind kind);
// Empties every batch and forgets its buffer objects without deleting them: for a new context
// after the one that held them is gone (buffer names of one context mean nothing in another).
void forget_all();

// A frame of the window begins: which objects carry state lists is asked again, unless the view
// is moving.
void begin_frame();

// Whether the kind has a filled batch and how many objects changed since.
bool filled(Kind kind);
int changed_count(Kind kind);

// The system of the frame inside the current group: nodes, couplings and member axes from the
// batches, and from their lists what the batches cannot show. `bases` are the list bases of the
// node, coupling and member labels; the labels of the objects drawn from the batches come from
// their font's glyph texture (label_atlas.h) where the font has one.
void draw_system(int node_base, int coupling_base, int member_base);

// The member bodies inside the current group (or with a state list).
void draw_bodies();

// Every member's axis and body whatever the current group, without labels: the preview picture.
void draw_members_whole();

}  // namespace batch
}  // namespace rumo
