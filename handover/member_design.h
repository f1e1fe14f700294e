// Member-design positions: one member chain with its loads handed to the member-design program
// as an exchange file made from its template, with a section database of the same name that
// holds the chain's profiles. The linear writer hands over every load case that belongs to an
// action (the design program combines them); the nonlinear writer hands over the picked
// collectives of one letter with factored loads.
//
// Both writers walk g_member_chain, which the page has just built for the same group with
// chain_build (mode 1), and read the model and its results; they change nothing in the model.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "handover/chain_build.h"
#include "store/records.h"

namespace rumo {

extern MemberChain g_member_chain;
extern int g_member_chain_count;

// Per collective 1..MAX_COLLECTIVES: bit 0 listed for the chosen letter, bit 1 picked. The
// nonlinear writer takes the collectives whose value is COLLECTIVE_TAKEN.
constexpr int COLLECTIVE_LISTED = 1;
constexpr int COLLECTIVE_PICKED = 2;
constexpr int COLLECTIVE_TAKEN = COLLECTIVE_LISTED | COLLECTIVE_PICKED;
extern std::array<int, MAX_COLLECTIVES + 1> g_collective_marks;

constexpr const char* MEMBER_DESIGN_TEMPLATE = "KV-QUIL_S3 Vorbelegung.kvx";

// Results of the writers.
constexpr int MEMBER_DESIGN_WRITTEN = 1;
constexpr int MEMBER_DESIGN_NOT_WRITTEN = 0;  // template missing, or a file could not be written
constexpr int MEMBER_DESIGN_DECLINED = -1;    // the user kept an existing position

// The position file of group `group` (0-based, -1 whole system): the position's path without
// extension + "~BD-%.3i.kvx", or "~BD-%.3i%c.kvx" with the collective letter `letter` (0..25)
// when it is 0 or more. Empty when no position is current.
std::filesystem::path member_design_path(int group, int letter);

// Writes the linear position of group `group`. `plastic` 1 chooses the plastic check (module
// "S4"), `load_point` is the load-point code (10 x y choice + z choice: 0 centroid, 1 shear
// centre, 2 minimum edge, 3 maximum edge), the limits are the least force [kN] and moment [kNm]
// of a load from adjoining members and supports. An existing position is replaced only when the
// user agrees to the question. The position and its section database are written only when
// both can be: otherwise the former ones stay, MEMBER_DESIGN_NOT_WRITTEN is returned and `why`
// names the file that could not be written and the reason (it stays empty for a missing
// template, which the page's chain line already reports). A position file or section database
// whose name belongs to another position (other_position_file) is refused before the question;
// `why` then says whose it is.
int member_design_write_lb(int group, int plastic, int load_point, double force_limit,
                           double moment_limit, std::string* why = nullptr);

// Writes the nonlinear position of collective letter `letter` (0..25) of group `group` with the
// collectives marked COLLECTIVE_TAKEN; otherwise as member_design_write_lb.
int member_design_write_nb(int letter, int group, int plastic, int load_point, double force_limit,
                           double moment_limit, std::string* why = nullptr);

// Eccentricities [cm, from the centroid in the section's axes] of the load point `code` in the
// segment of `member` that holds position `x` [m from the member start]: both 0 for code 0, for a
// position beyond the member's end and for a section without section object.
void member_design_section_values(int code, double x, const StabRecord& member, double& ey,
                                  double& ez);

}  // namespace rumo
