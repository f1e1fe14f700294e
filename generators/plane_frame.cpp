// The plane frame generator.
#include "generators/plane_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Support number at the column feet by shape; shapes 0 to 2 have a gable roof, 3 to 5 a single
// rafter. Support 2 differs from support 1 in its fifth value, 0 instead of -1.
constexpr int kBaseSupport[FRAME_SHAPES] = {1, 2, 2, 1, 2, 2};
// Hinge value for member 2, the rafter ending in node 3: the ridge of a gable frame, the head of
// the right column otherwise.
constexpr int kRafterHinge[FRAME_SHAPES] = {0, 0, 2, 0, 0, 2};

// A member load over the whole member (reference 7, a = b = 0) when it is present.
void member_load(GenServices& s, int lc, int type, int member, double value) {
    if (gen_value_present(value))
        gen_add_load(s, lc, type, LOAD_ON_MEMBER, 7, member, 0, 0, value, value, 0);
}

// The case number 5 is fixed here and has to match the load case that build_plane_frame creates
// under the same presence test.
void sway_load(GenServices& s, int member, double ratio) {
    if (gen_value_present(ratio))
        gen_add_load(s, 5, LOAD_VSR, LOAD_ON_MEMBER, 7, member, 0, 0, 0, 0, ratio);
}

}  // namespace

// `beta` is in degrees, negative for a slope facing away from the wind. Examples: 10° gives about
// -0.37, 30° gives 0.4, and from 50° the value stays at 0.8. At 25° it steps from about -0.05 to
// 0.3, so the comparison decides which formula applies there.
double frame_roof_coefficient(double beta) {
    if (beta <= 0) return -0.6;
    if (beta < 25) return 1.3 * std::sin(beta * std::numbers::pi / 180) - 0.6;
    return std::min(beta / 50 - 0.2, 0.8);
}

// Full snow up to 30°, none from 70°, linear between: 50° gives 0.5. The sign of the slope does
// not matter.
double frame_snow_factor(double alpha) {
    return std::clamp(1 - (std::fabs(alpha) - 30) / 40, 0.0, 1.0);
}

FrameLoads plane_frame_loads(const FrameParams& p, int code, bool loads) {
    FrameLoads l;
    const bool gable = p.shape < 3;
    l.run = gable ? p.width / 2 : p.width;
    // The factor 45 / atan(1) turns radians into degrees. A gable frame 20 m wide with eaves at 5
    // m and ridge at 8 m has run = 10 and alpha of about 16.7°.
    l.alpha = std::atan((p.ridge_height - p.eaves_height) / l.run) * 45 / std::atan(1.0);
    // The run and the slope are set before this exit because the geometry needs them even when no
    // loads are wanted.
    if (!loads || code < 0 || code > 3) return l;
    const double e = p.frame_spacing;
    l.dead = p.dead_load * e;
    // Code 2 takes snow and the four wind values as entered, without slope factors. The leeward
    // wall value is entered with the opposite sign and turned here.
    if (code == 2) {
        l.snow = p.snow[1] * e;
        l.wall_windward = p.wind[1] * e;
        l.roof_windward = p.wind[2] * e;
        l.roof_leeward = p.wind[3] * e;
        l.wall_leeward = -p.wind[4] * e;
        // Summing absolute values keeps pressure and suction from cancelling, so the sum is zero
        // only when all four wind loads are.
        l.wind_test = std::fabs(l.wall_windward) + std::fabs(l.roof_windward) +
                      std::fabs(l.roof_leeward) + std::fabs(l.wall_leeward);
    } else {
        // The other codes derive everything from one snow and one wind value. Example: wind 0.5 at
        // a spacing of 5 gives q = 2.5, so 2.0 on the windward wall and -1.25 on the leeward one;
        // a 16.7° gable roof gets about -0.57 and -1.5.
        l.snow = p.snow[0] * e * frame_snow_factor(l.alpha);
        const double q = p.wind[0] * e;
        l.wall_windward = 0.8 * q;
        l.roof_windward = frame_roof_coefficient(l.alpha) * q;
        l.roof_leeward = frame_roof_coefficient(-l.alpha) * q;
        l.wall_leeward = -0.5 * q;
        l.wind_test = q;
    }
    l.sway = p.sway_ratio;
    return l;
}

// A height of exactly 1000 still belongs to the lower band. Code 2 ignores the height, and codes
// outside 1 to 3 give 0 for both categories.
FrameCategories frame_load_categories(int code, double height) {
    switch (code) {
        case 1:
            return {6, height > 1000 ? 8 : 7};
        case 2:
            return {6, 7};
        case 3:
            return {8, height > 1000 ? 10 : 11};
        default:
            return {0, 0};
    }
}

int build_plane_frame(GenServices& s, bool loads, const FrameParams& p, const MateRecord& material,
                      const FrameSections& sections) {
    // A value the dialog would refuse (not a number, out of its range) builds nothing.
    if (const std::string refused = frame_check(p, 0, s.header().superposition, loads);
        !refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    const bool gable = p.shape < 3;
    ObjectCounts need{};
    need[CHAP_MATE] = 1;
    // Four section records, though there are only two names: 1 and 2 carry the column section, 3
    // and 4 the rafter section.
    need[CHAP_QUER] = 4;
    need[CHAP_GELE] = 2;
    need[CHAP_KNOT] = gable ? 5 : 4;
    need[CHAP_STAB] = gable ? 4 : 3;
    need[CHAP_STLB] = 5;
    const int asked = imp_ask_mode(s, SYS_PLANE_FRAME, loads ? 1 : 0, need);
    if (asked == IMPORT_CANCELLED) return 0;
    const int mode = std::abs(asked);
    const bool with_loads = loads && asked > 0;
    // Keeps the table lookups inside their arrays. It agrees with the gable test on the unclamped
    // shape, as values below 0 become 0 and values above the last shape become the last one.
    const int shape = std::clamp(p.shape, 0, FRAME_SHAPES - 1);

    gen_add_material(s, 1, material);

    // Sections by name; a definition made in the dialog goes into the position's database.
    for (int row : {0, 1}) {
        const FrameSection& f = sections[static_cast<size_t>(row)];
        // Has to come before the sections are added, since they refer to the definition by its
        // name.
        if (f.definition) s.section_keep(f.name, *f.definition);
    }
    for (int n = 1; n <= 4; ++n) gen_add_section(s, n, sections[n <= 2 ? 0 : 1].name, 1);

    gen_add_support(s, 1, -1, -1, -1, -1, -1, -1);
    gen_add_support(s, 2, -1, -1, -1, -1, 0, -1);

    const SystemRecord header = s.header();
    const int code = header.superposition;
    const FrameLoads l = plane_frame_loads(p, code, with_loads);
    // The site is the dialog's: a fresh model's height would be 0.
    const double height = p.altitude;

    imp_map_number(s, CHAP_STLB, 1);
    const int base = kBaseSupport[shape];
    const int hinge = kRafterHinge[shape];
    const GroupMask mask;
    const std::string column = gen_name("Stiel");
    const std::string rafter = gen_name("Riegel");
    const double he = p.eaves_height, hr = p.ridge_height, run = l.run;
    if (gable) {
        // The z axis points down, so heights are negative. For the 20 m frame the nodes lie at (0,
        // 0), (0, -5), (10, -8), (20, -5) and (20, 0).
        gen_add_node(s, 1, 0, base, 0, 0, 0);
        gen_add_node(s, 2, 0, 0, 0, 0, -he);
        gen_add_node(s, 3, 0, 0, run, 0, -hr);
        gen_add_node(s, 4, 0, 0, 2 * run, 0, -he);
        gen_add_node(s, 5, 0, base, 2 * run, 0, 0);
        gen_add_member(s, 1, 1, 2, 0, 0, mask, 1, 0, 0, column);
        gen_add_member(s, 2, 2, 3, 0, hinge, mask, 3, 0, 0, rafter);
        gen_add_member(s, 3, 3, 4, 0, 0, mask, 4, 0, 0, rafter);
        gen_add_member(s, 4, 4, 5, 0, 0, mask, 2, 0, 0, column);
        if (with_loads) {
            member_load(s, 1, LOAD_SGZ, 2, l.dead);
            member_load(s, 1, LOAD_SGZ, 3, l.dead);
            member_load(s, 2, LOAD_SPZ, 2, l.snow);
            member_load(s, 2, LOAD_SPZ, 3, l.snow);
            // Case 3 is wind in +x and case 4 its mirror image: each load moves to the opposite
            // member and keeps its sign. This goes with the members running round the frame, up
            // the left column and down the right one; reversing a member would upset it.
            member_load(s, 3, LOAD_SLZ, 1, l.wall_windward);
            member_load(s, 4, LOAD_SLZ, 4, l.wall_windward);
            member_load(s, 3, LOAD_SLZ, 2, l.roof_windward);
            member_load(s, 4, LOAD_SLZ, 3, l.roof_windward);
            member_load(s, 3, LOAD_SLZ, 3, l.roof_leeward);
            member_load(s, 4, LOAD_SLZ, 2, l.roof_leeward);
            member_load(s, 3, LOAD_SLZ, 4, l.wall_leeward);
            member_load(s, 4, LOAD_SLZ, 1, l.wall_leeward);
            sway_load(s, 1, l.sway);
            sway_load(s, 4, l.sway);
        }
    } else {
        gen_add_node(s, 1, 0, base, 0, 0, 0);
        gen_add_node(s, 2, 0, 0, 0, 0, -he);
        gen_add_node(s, 3, 0, 0, run, 0, -hr);
        gen_add_node(s, 4, 0, base, run, 0, 0);
        gen_add_member(s, 1, 1, 2, 0, 0, mask, 1, 0, 0, column);
        gen_add_member(s, 2, 2, 3, 0, hinge, mask, 3, 0, 0, rafter);
        gen_add_member(s, 3, 3, 4, 0, 0, mask, 2, 0, 0, column);
        if (with_loads) {
            member_load(s, 1, LOAD_SGZ, 2, l.dead);
            member_load(s, 2, LOAD_SPZ, 2, l.snow);
            member_load(s, 3, LOAD_SLZ, 1, l.wall_windward);
            member_load(s, 4, LOAD_SLZ, 3, l.wall_windward);
            // The single rafter is the windward roof in case 3 and the leeward roof in case 4.
            member_load(s, 3, LOAD_SLZ, 2, l.roof_windward);
            member_load(s, 4, LOAD_SLZ, 2, l.roof_leeward);
            member_load(s, 3, LOAD_SLZ, 3, l.wall_leeward);
            member_load(s, 4, LOAD_SLZ, 1, l.wall_leeward);
            sway_load(s, 1, l.sway);
            sway_load(s, 3, l.sway);
        }
    }

    const FrameCategories cat = frame_load_categories(code, height);
    gen_add_load_case(s, 1, 1, 0, 0, 0, 0, gen_name("Eigengewicht"));
    if (with_loads) {
        if (gen_value_present(l.snow))
            gen_add_load_case(s, 2, 2, 1, cat.snow, 2, 0, gen_name("Schnee"));
        // Both wind directions are created together or not at all; wind values that are all zero
        // leave no empty cases.
        if (gen_value_present(l.wind_test) && l.wind_test > 0) {
            gen_add_load_case(s, 3, 3, 2, cat.wind, 3, 0, gen_name("Wind +x"));
            gen_add_load_case(s, 4, 3, 2, cat.wind, 3, 0, gen_name("Wind -x"));
        }
        if (gen_value_present(p.sway_ratio))
            gen_add_load_case(s, 5, -1, 0, 0, 0, 0, gen_name("Schiefstellung x"));
    }

    // The user's own collectives are replaced only in a replace, or when the user agrees.
    if (with_loads && code >= 0 && code <= 3) {
        // The question comes up only when the frame is added to a model that already has
        // collectives. The combinations are generated after the load cases because they are built
        // from them.
        const bool regenerate =
            mode == 1 || !gen_model_has_collectives() ||
            s.ask(gen_translate("Das Modell enthält bereits Lastkollektive.\nSollen sie durch die "
                                "Kombinationen aller Lastfälle ersetzt werden?"));
        if (regenerate) s.combi_generate(code, 0, 0, 1, 1, 0, 1, 19, height, header.gamma_g);
    }

    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, gen_name("Rahmen"));
    imp_group_new(s, -1, "");

    // Only a replaced model takes its header values from the dialog; an added frame leaves them
    // alone. Without loads no self-weight case is named, and a negative superposition code is
    // stored as 0.
    if (mode == 1) {
        SystemRecord sys = s.header();
        sys.self_weight_lc = loads ? 1 : 0;
        sys.superposition = std::max(sys.superposition, 0);
        sys.height_nn = p.altitude;
        s.set_header(sys);
    }
    imp_end(s);
    s.app_refresh();
    return mode;
}

}  // namespace rumo
