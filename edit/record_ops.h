// Operations of the object pages on the records of the program's store: reading a referenced
// record safely, the next free number, the group mask of new objects and the node operations
// (move, create from the current node, delete with everything that hangs on it). Each tells the
// view what to rebuild through the ViewSink; none asks the user anything.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "edit/edit_services.h"
#include "store/group_mask.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

// Reads record `nr` of `chapter` into `out` and returns true; when there is no such record `out`
// is left as it was and false comes back, so no caller works on the previous record's bytes.
template <class Record>
bool read_record(int chapter, int nr, Record& out) {
    Record tmp;
    if (nr < 1 || dbm_get(chapter, nr, &tmp) < 1) return false;
    std::memcpy(static_cast<void*>(&out), &tmp, sizeof(Record));
    return true;
}

// Reads one field of record `nr` (at byte `offset`, e.g. offsetof(StabRecord, node_a)) without
// copying the whole record; false, with `out` unchanged, when there is no such record. For walks
// that look at every record of a chapter and change few.
template <class Field>
bool read_field(int chapter, int nr, size_t offset, Field& out) {
    const std::byte* rec = dbm_store().record(chapter, nr);
    if (rec == nullptr) return false;
    std::memcpy(static_cast<void*>(&out), rec + offset, sizeof(Field));
    return true;
}

// The number a new object gets: the first free number above `current` up to `max_nr`, else the
// first free one from 1 below `current`; 0 when the range is full.
int next_free_number(int chapter, int current, int max_nr);

// Whether an object with mask `m` counts for `group`; a group below 0 (none chosen) takes every
// object.
inline bool in_group(const GroupMask& m, int group) {
    return group < 0 || m.contains(group);
}

// The lowest record number of the load chapter that holds no load.
int first_free_load_slot();

// The group mask of a new coupling or member. With group B (0..299) the object lies in group B
// and in the groups that hold every member and coupling (state 0), in no other group; with no
// group B (-1) in every group.
GroupMask new_object_group_mask(int group_b);

// A coordinate as the pages store it: rounded to single precision.
double store_coordinate(double value);

// Members and couplings with node `node` at either end, in number order.
std::vector<int> members_at_node(int node);
std::vector<int> couplings_at_node(int node);

// After node `node` moved, came or went: its list, the geometry and lists of its members and the
// lists of its couplings.
void node_redraw(int node, ViewSink& view);

// Stores `node` as a new node under number `nr` (a copy of the node shown before, so the same
// place, coordinate system, support and group mask), packs the chapter, updates the group states
// and redraws. Returns the record stored.
KnotRecord node_create(const KnotRecord& node, int nr, EditServices& services);

// Sets the coordinates of node record `node` (all three rounded to single precision), stores it
// and redraws.
void node_move(KnotRecord& node, const double xyz[3], EditServices& services);

// After node `nr` was deleted from the store: packs the chapter, deletes the couplings and members
// that lost an end and the loads on what is gone, updates the group states and removes the lists
// of the node and of its couplings and members (those left get their geometry and lists again).
void node_deleted(int nr, const std::vector<int>& members, const std::vector<int>& couplings,
                  EditServices& services);

}  // namespace rumo
