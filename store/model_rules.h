// Rules that keep the chapters consistent with each other, and the one way to handle load
// collectives: factors, load-duration classes, their text form, and keeping the load-case and
// nonlinear-collective records in step with the loads and collectives that exist.
//
// Collective n (0..MAX_COLLECTIVES) is record n+1 of chapter KOLL; factor index 0 is the
// collective's own factor, 1..MAX_LOAD_CASES the load cases. A factor counts as present when its
// magnitude is at least 0.01.
#pragma once

#include <cstdint>

namespace rumo {

struct LastRecord;

constexpr double FACTOR_PRESENT = 0.01;

inline bool factor_present(double f) {
    return f >= FACTOR_PRESENT || f <= -FACTOR_PRESENT;
}

// True when value slot `slot` (0..2) of load type `type` acts on a degree of freedom that
// `dof_active` (the six flags of the system record) marks inactive: no input shows that value.
bool load_value_hidden(int type, int slot, const std::uint8_t* dof_active);
// Sets those values of `load` to 0. A load made from another load's values must not keep one: a
// later change of the system type would let it act.
void load_clear_hidden_values(LastRecord& load, const std::uint8_t* dof_active);

}  // namespace rumo

// Mode 1: deletes couplings and members that refer to a missing node, then loads on missing nodes
// or members; any other mode: only the loads.
void model_purge(int mode);

// Sets factor i of collective n, creating the collective when missing. Returns 1, or 0 (nothing
// stored) when n or i is out of range.
int koll_set_factor(int n, int i, double value);

// Factor i of collective n and its load-duration class (when `kled` is given); 0 and class 0 when
// the collective does not exist or n or i is out of range.
double koll_get_factor(int n, int i, int* kled);

// n < 0 deletes collectives 1..1000 (collective 0 stays); otherwise collective n. Returns 1.
int koll_delete(int n);

// Sets each collective's load-duration class from its load cases.
void koll_update_types();

// Writes collective n as a sum of factor times load case into `text` of `capacity` bytes
// (NUL included); when the next term does not fit, " ..." ends the text.
void koll_format(int n, int capacity, char* text);

// Makes chapters STLB and STNB match the loads and collectives; `lc` > 0 counts as a used load
// case.
void lastfall_sync(int lc);
