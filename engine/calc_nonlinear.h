// The second-order calculation: every nonlinear collective (chapter STNB) is solved with the
// members' normal forces, one-sided supports and one-sided coupling hinges iterated until they
// settle, optionally raising and lowering the load factor to find the largest factor at which the
// system still converges. Per collective it stores the first solution in EVN1 and, when the
// collective converged, the final solution in EVNB, and records in the collective's StnbRecord a
// status code, the place where it showed and a check value.
#pragma once

namespace rumo {

// Status codes of a collective (StnbRecord::nl_code).
constexpr int NL_NOT_CALCULATED = 0;  // collective factor below 0.01
constexpr int NL_CONVERGED = 1;
constexpr int NL_NO_CONVERGENCE = 2;   // a normal force still changes by more than delta
constexpr int NL_SINGULAR = 3;         // the band solver refused the system
constexpr int NL_ABOVE_CRITICAL = 4;   // N/Nk > 1 in a member
constexpr int NL_MEMBER_FAILED = 5;    // a member's axial force beyond the second-order series
constexpr int NL_SUPPORT_CHANGED = 6;  // a one-sided support changed state in the last iteration
constexpr int NL_HINGE_CHANGED = 7;    // a one-sided coupling hinge changed state
constexpr int NL_HINGE_ROTATION = 8;   // converged, but above 45 degrees behind a member hinge
// The member element failed for another cause: place member * 10, value the cause
// (MemberFailure); the collective is not searched further and a warning names member and cause.
constexpr int NL_ELEMENT_FAILED = 9;

// Load-factor search modes (SystemRecord::factor_mode).
constexpr int NL_SEARCH_ON_FAILURE = 0;
constexpr int NL_SEARCH_ALWAYS = 1;
constexpr int NL_SEARCH_NEVER = 2;

// Runs the whole calculation on the worker; chapters EVN1 and EVNB must be empty. Writes the
// outcome into g_calc_header (nl_status, nl_seconds, n_evn1_coll, n_evnb_coll), the collectives'
// records and the first-result indexes of nodes, members and couplings.
void calc_nonlinear();

// Adds the load sums of the solved right-hand side into the StnbRecord of collective n (before
// solving).
void calc_nonlinear_equilibrium(int n);

// State checks after a solution. Each sets code, place and value only when it finds something
// to report (nl_check_members always does, except in a grillage, where it does nothing).
void nl_check_members(int& code, int& place, double& value);
void nl_check_supports(int& code, int& place, double& value);
void nl_check_couplings(int& code, int& place, double& value);

// Stores the current solution of the collective at sort position j (1-based) into chapter
// CHAP_EVN1 or CHAP_EVNB. Returns 1 when a rotation above 45 degrees behind a member's start
// hinge was found (status 8 is then written into the collective's record), else 0.
int calc_nonlinear_store(int j, int chapter);

}  // namespace rumo
