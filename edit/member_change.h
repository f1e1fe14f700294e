// Changing one member in place: a new number that its loads follow, and the reversal of its
// direction, which swaps its ends and re-expresses its loads so that they act as before. Neither
// pushes an undo copy: a reversal is undone by reversing again, a renumbering by renumbering back.
//
// Both read the load chapter's slot count at the moment they act, so loads stored after a page
// opened (or brought back by an undo) are never missed.
#pragma once

#include <array>

#include "edit/edit_services.h"
#include "store/records.h"

namespace rumo {

// Whether each local axis of a reversed member points the same way as before (+1) or not (-1).
struct AxisSigns {
    int x = 1;
    int y = 1;
    int z = 1;
};

// The lengths a reversed load is measured against, by a load's reference kind - 1: |dx|, |dy|,
// |dz|, sqrt(dy² + dz²), sqrt(dx² + dz²), sqrt(dx² + dy²), the distance of the end nodes, and 1
// for relative positions (the divide page's reference lengths keep the signs and the stored
// length). All but the last are 0 when the member or a node is missing.
std::array<double, 8> member_load_lengths(int member);

// The signs from the frames of the member before and after the reversal (their stored angles):
// +1 where the local axis turned into global coordinates agrees within 1e-4 in every component.
AxisSigns reversal_signs(const StabRecord& before, const StabRecord& after);

// Re-expresses member load `l` for the reversed member, with f the (absolute) reference length
// of its reference kind: positions measured from the other end, values swapped between start
// and end and turned with the local axes. A load that runs past the member end keeps its part on
// the member, starting at the value it had at the member end.
void reverse_member_load(LastRecord& l, double f, const AxisSigns& signs);

// Reverses member `nr`: ends, hinges and segment order swapped, the roll negated, the geometry
// recomputed, its loads re-expressed (those whose reference length is 0 stay as they are). The
// member is drawn again. False, and nothing changed, when the member does not exist.
bool tbx_member_reverse(int nr, EditServices& services, AxisSigns* signs = nullptr);

enum class Renumbered {
    done,
    unchanged,  // the new number is the old one
    taken,      // a member with the new number exists
    invalid,    // the new number lies outside 1..MAX_OBJECT_NR
    missing,    // there is no member `from`
};

// Gives member `from` the number `to`: its loads follow, the old record and its display list go,
// the chapter is packed and the member drawn under its new number. Anything but `done` changes
// nothing.
Renumbered tbx_member_renumber(int from, int to, EditServices& services);

}  // namespace rumo
