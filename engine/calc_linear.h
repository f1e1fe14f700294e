// The linear calculation: all load cases of the position by first-order theory in one solution.
// It assembles the band system with one right-hand side per load case, records each load case's
// load sums for the equilibrium control, solves, and stores per load case the displacements and
// support reactions of every node, the end displacements and end forces of every member and the
// hinge displacements and forces of every coupling in result chapter EVLB.
//
// A system that cannot be solved (singular, unstable, non-finite) stores no results: the first
// load case gets status 2 and the place where it showed. A member the element cannot compute
// stores none either: the first load case gets status 9, the member number * 10 as the place and
// the cause (MemberFailure) as the value, and a warning names member and cause.
#pragma once

namespace rumo {

// Load-case status values (StlbRecord::run_status).
constexpr int LC_SOLVED = 1;
constexpr int LC_SINGULAR = 2;
constexpr int LC_HINGE_ROTATION = 8;
constexpr int LC_MEMBER_FAILED = 9;

// Runs the whole calculation on the worker; chapter EVLB must be empty. Writes the outcome into
// g_calc_header (lin_status, lin_seconds) and the load-case records.
void calc_linear();

// Adds the load sums of every load case into its StlbRecord (before solving).
void calc_linear_equilibrium();

// Writes all results; returns the number of the first load case in which a rotation above 45
// degrees was found behind a member's start hinge, 0 if none.
int calc_linear_store();

}  // namespace rumo
