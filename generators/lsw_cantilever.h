// The noise wall with cantilevers (dialog 176): the wall of the straight generator on a polygonal
// line (each field with its own length, plan direction and member division), a cantilever beam at
// any post that carries the post and moves the pile sideways, a head piece between pile and ground
// or cantilever, switchable design checks per material and one group per post.
//
// Post j (0..F) numbers from B = (j + 1)·1000: pile nodes B..B+10·n4, cantilever nodes
// B+300..B+304, the ground node B+400, row nodes B+410, B+420, ... with intermediate nodes
// +1..+div−1. Pile members (j + 1)·100 + 0..n4−1, the head piece (j + 1)·100 + 39 or B+303, the
// cantilever members B+300..B+302, post members (j + 1)·100 + 40 + row, row members numbered like
// their start node; couplings B+300 and B+301.
#pragma once

#include <array>
#include <string>

#include "generators/gen_framework.h"
#include "generators/lsw_params_file.h"

namespace rumo {

// The rotation ψ of post j about its axis [rad]: against the first field's direction at the
// first post, the last field's at the last, the mean of both fields' between.
double lsw_cant_post_rotation(const LswCantileverParams& p, int post);

// Field "+" after field `sel` (limited to the last field): the fields behind move up, the new
// field is a copy of the selected one (length, direction, division); the posts behind move up and
// the new post has no cantilever (Le 0, φe 0). Nothing happens at LSW_CANT_MAX_FIELDS fields.
// Returns the field selection.
int lsw_cant_field_add(LswCantileverParams& p, int sel);
// Field "-": removes the selected field and the post behind it, unless it is the only field.
// The selections are limited to the new last field and post.
void lsw_cant_field_remove(LswCantileverParams& p, int& field_sel, int& post_sel);

// Range of an edit of dialog 176 (control id), nullptr for an unknown control.
const LswRange* lsw_cant_range(int control);

// The counts taken at the arrays and the dialog's ranges.
LswCantileverParams lsw_cant_bounded(const LswCantileverParams& p);

// The values of `p` the generator uses (the wind only when it is wanted, a cantilever's height
// and angle only where it has one), checked against the dialog's ranges: empty when all hold,
// else the first refused one ("Feld 1, Li: -1e300 < 1.000 !" as the check words it).
std::string lsw_cant_check(const LswCantileverParams& p);

// Builds the wall after the replace-or-add question, as build_noise_wall. Returns 1 when the
// model was replaced, 2 when the wall was added, 0 when cancelled or refused (nothing written).
int build_cantilever_wall(GenServices& services, const LswCantileverParams& p,
                          const std::array<std::string, LSW_PARTS>& materials, bool test_message);

}  // namespace rumo
