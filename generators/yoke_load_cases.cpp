// The yoke load cases and their collectives.
#include "generators/yoke_load_cases.h"

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "generators/plane_frame.h"

namespace rumo {

// Writes the yoke's load cases in use and their combinations. In factor mode 3 each load case gets
// an action, group and category and the model's combination generator does the rest; in the other
// modes a list of collectives is built from the load factors and written one by one. Load cases
// count from 1, while the flags and this table count from 0, so load case k uses entry k - 1.
const YokeLoadCaseInfo kYokeLoadCases[YOKE_LOAD_CASES] = {{"Eigengewicht (Joch)", 0},
                                                          {"ständige Last", 0},
                                                          {"Schnee", 2},
                                                          {"Wind(+y)", 3},
                                                          {"Wind(-y)", 3},
                                                          {"Wind(+x)", 3},
                                                          {"Wind(-x)", 3},
                                                          {"Ausnahmelast (e.L.)", 1},
                                                          {"Err.+Instandhaltung", 1}};

YokeCategories yoke_categories(int code, double height) {
    const FrameCategories c = frame_load_categories(code, height);
    return {c.snow, c.wind};
}

YokeClass yoke_load_case_class(int k, const YokeCategories& c) {
    switch (k) {
        case 1:
            return {1, 0, 0};
        case 2:
            return {2, 0, 0};
        // Only snow and wind take a category from the code and the site height; the four wind
        // directions share one class.
        case 3:
            return {3, 1, c.snow};
        case 4:
        case 5:
        case 6:
        case 7:
            return {4, 2, c.wind};
        case 8:
            return {5, 3, 0};
        case 9:
            return {6, 1, 0};
        default:
            return {};
    }
}

std::vector<YokeCollective> yoke_collectives(const YokeParams& p, const YokeFlags& flags) {
    const auto& F = p.load_factors;
    // Takes the flag index, not the load case: set(3 + i) asks for load case 4 + i.
    const auto set = [&flags](int k) { return flags[static_cast<size_t>(k)] != 0; };
    std::vector<YokeCollective> out;
    const auto base = [&](double f1, double f2) {
        // Slot 0 is the collective's own factor, and load case 1 goes in whatever its flag says.
        std::vector<std::pair<int, double>> v = {{0, 1.0}, {1, f1}};
        if (set(1)) v.emplace_back(2, f2);
        return v;
    };
    const auto add = [&out](int nr, char letter, std::vector<std::pair<int, double>> v,
                            std::initializer_list<std::pair<int, double>> more) {
        // v is the lambda's own copy, so the shared base list stays unchanged for the next
        // collective.
        v.insert(v.end(), more.begin(), more.end());
        out.push_back({nr, letter, std::move(v)});
    };
    const std::vector<std::pair<int, double>> g = base(1.0, 1.0);
    // In this mode wind beside snow counts half in the 130 series; wind alone keeps 1.0 in the 110
    // series.
    const double wind_g = p.factor_mode == YOKE_AB_EBV ? 0.5 : 1.0;
    add(100, 'G', g, {});
    for (int i = 0; i < 4; ++i)
        if (set(3 + i)) add(110 + i, 'G', g, {{4 + i, 1.0}});
    // Number 120 exists even without snow, then with the same factors as 100.
    if (set(2))
        add(120, 'G', g, {{3, 1.0}});
    else
        add(120, 'G', g, {});
    for (int i = 0; i < 4; ++i)
        if (set(2) && set(3 + i)) add(130 + i, 'G', g, {{3, 1.0}, {4 + i, wind_g}});
    if (set(8)) add(140, 'G', g, {{9, 1.0}});
    if (set(7)) add(400, 'A', g, {{8, F[4]}});

    // The ultimate collectives, with the permanent load cases factored (T) or at 1.0 (T1).
    const bool repeat = F[2] == F[5] && F[3] == F[6];
    // Offsets from first: 10 wind, 20 snow, 30 snow with reduced wind, 34 wind with reduced snow,
    // 40 load case 9. For first 200 and load case 6 (i = 2) these are 212, 232 and 236. A reduced
    // factor of 0 drops its series, and the 34 series is left out when it would repeat the 30
    // series, as with all four factors at 1.5.
    const auto ultimate = [&](int first, const std::vector<std::pair<int, double>>& b,
                              bool with_plain) {
        if (with_plain) add(first, 'T', b, {});
        for (int i = 0; i < 4; ++i)
            if (set(3 + i)) add(first + 10 + i, 'T', b, {{4 + i, F[3]}});
        if (set(2)) add(first + 20, 'T', b, {{3, F[2]}});
        for (int i = 0; i < 4; ++i)
            if (F[6] > 0 && set(2) && set(3 + i))
                add(first + 30 + i, 'T', b, {{3, F[2]}, {4 + i, F[6]}});
        for (int i = 0; i < 4; ++i)
            if (F[5] > 0 && set(2) && set(3 + i) && !repeat)
                add(first + 34 + i, 'T', b, {{3, F[5]}, {4 + i, F[3]}});
        if (set(8)) add(first + 40, 'T', b, {{9, F[7]}});
    };
    ultimate(200, base(F[0], F[1]), true);
    // No plain collective 300 here: with both permanent factors at 1.0 it would hold the same
    // factors as 100.
    if (p.extra_unit_cases != 0) ultimate(300, base(1.0, 1.0), false);
    return out;
}

void gen_yoke_load_cases(GenServices& s, const YokeParams& p, const YokeFlags& flags) {
    const SystemRecord header = s.header();
    const int code = header.superposition;
    const YokeCategories cat = yoke_categories(code, p.site_height);
    const bool classify = p.factor_mode == YOKE_CODE_ACTIONS;
    for (int k = 1; k <= YOKE_LOAD_CASES; ++k) {
        if (flags[static_cast<size_t>(k - 1)] <= 0) continue;
        const YokeLoadCaseInfo& info = kYokeLoadCases[k - 1];
        // Outside factor mode 3 the class stays all zero.
        const YokeClass c = classify ? yoke_load_case_class(k, cat) : YokeClass{};
        gen_add_load_case(s, k, c.action, c.group, c.category, info.duration, 0,
                          gen_name(info.name));
    }
    if (classify) {
        // The model's own collectives are replaced only in a replace, or when the user agrees.
        const bool regenerate =
            s.imp.mode == IMPORT_REPLACE_ALL || !gen_model_has_collectives() ||
            s.ask(gen_translate("Das Modell enthält bereits Lastkollektive.\nSollen sie durch die "
                                "Kombinationen aller Lastfälle ersetzt werden?"));
        if (regenerate) s.combi_generate(code, 0, 0, 1, 1, 0, 1, 19, p.site_height, header.gamma_g);
        return;
    }
    for (const YokeCollective& c : yoke_collectives(p, flags)) {
        // Slot 0 is written by this loop as well, as an ordinary entry of the factor list.
        for (const auto& [lc, f] : c.factors) gen_set_factor(s, c.nr, lc, f);
        gen_add_collective(s, c.nr, c.letter);
    }
}

}  // namespace rumo
