// The sample position shipped in resources/samples: a plane portal frame of 6 m span and 4 m
// height with fixed column bases, IPE 300 members of S235 steel and one load case with a
// horizontal node force at the top of the left column. Built through the store's own calls.
#pragma once

namespace rumo::sample {

constexpr int NODES = 4;
constexpr int MEMBERS = 3;

// Fills the program's store with the portal frame (after model_init).
void build_portal_frame();

// Fills the store with the portal frame widened to a plane frame of `bays` bays of 6 m and
// `storeys` storeys of 4 m, all of the same section, fixed at every column base: a large
// position for tests of long writes ((bays + 1) * (storeys + 1) nodes).
void build_frame_grid(int bays, int storeys);

}  // namespace rumo::sample
