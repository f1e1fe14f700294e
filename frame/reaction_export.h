// The support-reaction export: on every save the support reactions of the result set chosen for
// display (ListRecord::result_sel) go into "<position>~last.kvx", an XML file from which other
// programs of the suite take over support loads. Without results of that set the file is only
// deleted.
#pragma once

#include <string>

#include "store/records.h"

namespace rumo {

// The chosen result set decoded: set index, result-set kind and the node frame of the reactions
// (2 the node's own coordinate system, 3 global).
struct ReactionSelection {
    int set = 0;
    int kind = 0;
    int frame = 3;
};
ReactionSelection decode_reaction_selection(int result_sel);

// Deletes the old export of the current position and writes it anew when the chosen set has
// results. `sys` is the system record as the program holds it now (the stored record 1 may be
// older, e.g. still count collectives whose results were deleted). A set without results, or
// without a supported node to report, writes no file. Returns 1 when a file was written, 0 when
// none. A name that belongs to another position (other_position_file) is neither removed nor
// written; a warning says so when there was an export to write.
int file_export_reactions(const SystemRecord& sys);

}  // namespace rumo
