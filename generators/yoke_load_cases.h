// The nine load cases of every railway yoke and their combination: fixed collectives whose factors
// are the yoke's load factors (factor modes 0 to 2), or load cases classified by action, group
// and category for the combination rules of the model's design code (factor mode 3). The same
// classification serves the yoke report, so that the report shows the factors the model used.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "generators/gen_framework.h"
#include "generators/yoke_params.h"

namespace rumo {

constexpr int YOKE_LOAD_CASES = 9;
using YokeFlags = std::array<int, YOKE_LOAD_CASES>;  // index k: load case k+1 in use when > 0

struct YokeLoadCaseInfo {
    const char* name;  // German
    int duration;      // load-duration class
};
extern const YokeLoadCaseInfo kYokeLoadCases[YOKE_LOAD_CASES];

// Snow and wind categories of superposition code `code` for a site `height` m above sea level:
// the same as the frame's (frame_load_categories).
struct YokeCategories {
    int snow = 0;
    int wind = 0;
};
YokeCategories yoke_categories(int code, double height);

// Action, load group and category of load case k (1..9) in factor mode 3.
struct YokeClass {
    int action = 0;
    int group = 0;
    int category = 0;
};
YokeClass yoke_load_case_class(int k, const YokeCategories& c);

// One fixed collective: its number, letter and (load case, factor) pairs, slot 0 the
// collective's own factor.
struct YokeCollective {
    int nr = 0;
    char letter = 'G';
    std::vector<std::pair<int, double>> factors;
};
// The collectives of factor modes 0 to 2 for the load cases in use.
std::vector<YokeCollective> yoke_collectives(const YokeParams& p, const YokeFlags& flags);

// Writes the load cases in use and their combinations. The categories and the combinations use
// the dialog's height. Collectives are written only when the model is replaced; in an add the
// model's collectives are regenerated from all load cases (factor mode 3) only when the user
// agrees to replace the collectives the model holds.
void gen_yoke_load_cases(GenServices& s, const YokeParams& p, const YokeFlags& flags);

}  // namespace rumo
