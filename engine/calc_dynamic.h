// The dynamic calculation: natural frequencies and mode shapes of the structure for the
// earthquake check. The masses come from the loads weighted by collective 0: every force load so
// weighted is a node weight, and the weight along gravity divided by 10 is the node's mass. The
// run assembles the static system of the weighted loads with two right-hand sides (all loads,
// and the force loads alone), checks that it can be solved, hands stiffnesses and masses to the
// eigenvalue solver, and stores per mode the shape, support reactions, member end forces and
// coupling forces in chapter EVDB, then one record per object with the static response to all
// weighted loads (case = modes + 1).
//
// Outcome in g_calc_header.dyn_status: 0 modes written; node * 100 + DOF * 10 + 1 static system
// singular there; node * 100 + DOF * 10 + 2 stiffness not positive definite there; 3 no mass;
// 4 the iteration failed or did not converge; member * 100 + cause * 10 + 5 the member element
// failed for that cause (MemberFailure), with a warning naming member and cause. DYNA and EVDB
// are written only on success.
#pragma once

#include "engine/member_stiffness.h"

namespace rumo {

constexpr int DYN_SINGULAR = 1;  // last digit of a place code from the band solver
constexpr int DYN_NOT_DEFINITE = 2;
constexpr int DYN_MEMBER_FAILED = 5;

// The status of a member whose element failed.
constexpr int dyn_member_failed(int member, MemberFailure why) {
    return member * 100 + static_cast<int>(why) * 10 + DYN_MEMBER_FAILED;
}

// The whole run on the worker; chapters DYNA and EVDB must be empty.
void calc_dynamic();

// The step "Massenermittlung": node masses from the second right-hand side, handed to the
// eigenvalue solver and written into the nodes (KnotRecord::mass = 10 x mass).
void calc_dynamic_masses();

// The step "Ergebnisse speichern" after a successful solve.
void calc_dynamic_store();

}  // namespace rumo
