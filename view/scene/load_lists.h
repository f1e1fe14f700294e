// The load display: the loads of one load case compiled into list 1053 (slot 0, the load page)
// or 1054 (slot 1, previews of the load toolboxes), or for load case 0 the self weight of the
// members, whose total goes into the view's system record. Each slot keeps the parameters of
// its last build so that printing and export can rebuild it. Needs the view's context current.
#pragma once

namespace rumo {

// slot_code >= 1: stores the parameters for slot slot_code - 1 (the five length factors in
// percent, one per load category, only when `factors` is given) and builds it; slot_code < 1
// rebuilds slot -1 - slot_code with its stored parameters. load_case > 0: its loads; 0: the self
// weight; < 0: the slot's list is deleted. type_filter > 0 draws only loads of that type, drawn
// as display_type when that is > 0 too. `highlighted` is the load drawn in colour 28 (slot 0),
// `factor` multiplies every value. Returns 0.
int gl_build_loads(int slot_code, int load_case, int highlighted, int type_filter, int display_type,
                   const int* factors, double factor);

}  // namespace rumo
