// The rules of the member-design dialog's creating pages without a window: the kept settings, the
// group list, and what a refresh of the linear (LB) or nonlinear (NB) page shows and enables. The
// widgets only show these states and forward the engineer's choices.
#pragma once

#include <string>
#include <vector>

#include "handover/member_design_select.h"

namespace rumo {

// Settings of a creating page, kept while the program runs.
struct MemberDesignPageSettings {
    int group = -1;
    int plastic = 0;
    int load_point = 0;  // 10 x y choice + z choice
    double force_limit = 0.1;
    double moment_limit = 0.1;
    int letter = 0;                         // NB only
    int mask = MEMBER_DESIGN_INITIAL_MASK;  // NB only
};
extern MemberDesignPageSettings g_member_design_lb;
extern MemberDesignPageSettings g_member_design_nb;
extern int g_member_design_page;  // the tab shown last

// The group combo: "000 Gesamtsystem" (translated) with data -1, then "%.3i %s" for every group
// record in record order with its 0-based group index.
struct GroupItem {
    std::string text;
    int group = -1;
};
std::vector<GroupItem> member_design_groups();

// What a refresh of the LB page shows.
struct LbState {
    std::string chain;         // 2501
    std::string combinations;  // 2502
    // 2503: what keeps the position from being written (no linear results, no actions), else the
    // advice for the design program while the chain is valid, else empty (2501 says why).
    std::string hint;
    std::string obstacle;  // kept from the last full refresh for a group change
    std::string advice;
    bool chain_valid = false;
    bool can_write = false;  // 1601
};

// The combination line (2502) and hint of the LB page for `n` combinations: beyond 1000 the line
// says so and the hint warns, framed by blanks; writing stays possible.
void member_design_lb_texts(int n, std::string& combinations, std::string& hint);

// Refreshes the LB page for `group`: mode 0 everything, 1 only the chain (kept combinations
// state). `state` holds the previous refresh's state on entry. The chain is built in every case,
// so that its line and the hint together always say why nothing can be written.
void member_design_fill_lb(int mode, int group, LbState& state, bool& combinations_ok);

// What a refresh of the NB page shows.
struct NbState {
    std::string chain;  // 2501
    std::string hint;   // 2503
    bool chain_valid = false;
    bool count_ok = false;
    std::vector<CollectiveLine> lines;  // 1620
};

// The NB letter combo: "%s %c" ("NB: Gruppe", letter) for every letter with a collective of
// nonlinear status 1; the item data is the letter index.
std::vector<GroupItem> member_design_letters();

// Refreshes the NB page from `mode` on (0 chain, 1 extreme search, 2 list, 3 count).
void member_design_fill_nb(int mode, const MemberDesignPageSettings& s, NbState& state);

// Whether criterion box 1210 + i is enabled in the NB state: a letter exists, the chain is valid
// and the criterion can apply to this system.
bool member_design_nb_criterion_enabled(int criterion, int letter, const NbState& state);

}  // namespace rumo
