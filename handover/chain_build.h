// The member chain ("Stabzug"): the members of one group put into run order, each starting where
// the one before ends, checked for continuity and for bends. The load toolbox of the load page
// distributes loads along it (mode 0); the member-design hand-over also needs a thin-walled steel
// or aluminium section on every segment and its template file (mode 1).
#pragma once

#include <array>
#include <string>

namespace rumo {

constexpr int CHAIN_MAX_MEMBERS = 100;

using MemberChain = std::array<int, CHAIN_MAX_MEMBERS>;

enum ChainMode : int {
    CHAIN_LOADS = 0,   // bends up to 60 degrees, no section checks
    CHAIN_DESIGN = 1,  // bends up to 0.5 degrees, template and sections checked
};

// Builds the chain of group `group` (0-based, -1 the whole system) into `chain` and returns its
// member count, or 0 on failure. `message` receives the reason of a failure (beginning with
// " Kein Stabzug"), the missing template's path, the hint of mode 1 on success, or nothing. On
// failure the contents of `chain` are undefined. Reads STAB, KNOT, QUER and MATE; writes nothing.
int chain_build(int group, int mode, MemberChain& chain, std::string& message);

}  // namespace rumo
