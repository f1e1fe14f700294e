// The hall generator.
#include "generators/hall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "generators/plane_frame.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Turns the dialog's hall parameters into nodes, members, loads, load cases and groups. build_hall
// checks the values, asks whether to replace or add, stores materials, sections and supports,
// takes geometry and loads from hall_loads and hands both to HallWriter, which walks the frames.
// Both work with source numbers that the record writers map, so a member may name a node that is
// stored later. Load cases, combinations, sorting, groups and the header follow the frames;
// imp_end and the refresh come last. Lengths are in metres and z points down, so heights appear as
// negative z.
constexpr int kBaseSupport[FRAME_SHAPES] = {1, 2, 2, 1, 2, 2};
// The mono-pitch hall has no hinge.
constexpr int kRidgeHinge[FRAME_SHAPES] = {0, 0, 2, 0, 0, 2};
// Local groups of the members; frame i is kFirstFrameGroup + i.
constexpr int kFrameGroup = 0;
constexpr int kPurlinGroup = 1;
constexpr int kBracingGroup = 2;
constexpr int kFirstFrameGroup = 3;
// The braces take numbers from the first frame's own hundred, so that frame's members must stay
// below 180. Its last member is 102 + 2n in a gable hall, 110 for n = 4.
constexpr int kFirstBrace = 180;

// Writes the members, nodes and loads of the hall in the order the number map expects: frame by
// frame, each row's node, its member, its loads, then the purlin ending there and its loads.
class HallWriter {
  public:
    // Services, parameters and loads are held by reference and must outlive the writer. The
    // clamped shape keeps the table lookups in range, and at least one bay guarantees the second
    // frame that the braces refer to.
    HallWriter(GenServices& s, const FrameParams& p, const HallLoads& l, bool loads)
        : s_(s),
          p_(p),
          l_(l),
          loads_(loads),
          shape_(std::clamp(p.shape, 0, FRAME_SHAPES - 1)),
          bays_(std::max(p.bay_count, 1)),
          purlin_offset_(bays_ * 100) {
        // Clears each bit the hall uses, so mask() can copy this and set just the bits a member
        // belongs to.
        for (int g = 0; g <= bays_ + kFirstFrameGroup; ++g) outside_.set_member(g, false);
        column_ = gen_name("Stiel");
        rafter_ = gen_name("Riegel");
        purlin_ = gen_name("Pfette");
        brace_ = gen_name("Verband");
    }

    void write() {
        for (int i = 0; i <= bays_; ++i) {
            if (shape_ < 3)
                gable_frame(i);
            else
                mono_frame(i);
        }
    }

  private:
    // A frame member gets two bits, the common frame group and its own frame's: frame 2 gives bits
    // 0 and 5. Purlins and braces pass no frame and get one bit.
    GroupMask mask(int group, int frame = -1) const {
        GroupMask m = outside_;
        m.set_member(group, true);
        if (frame >= 0) m.set_member(kFirstFrameGroup + frame, true);
        return m;
    }

    // build_hall applies the same presence test to snow and sway before it creates their load
    // cases, which keeps loads and cases in step.
    void load(int lc, int type, int member, double value) {
        if (loads_ && gen_value_present(value))
            gen_add_load(s_, lc, type, LOAD_ON_MEMBER, 7, member, 0, 0, value, value, 0);
    }

    // An eaves purlin carries half a spacing (share 0.5), an inner one a whole spacing. The caller
    // orders the two wind values for its slope, since wind from the other side swaps them.
    void roof_loads(int member, double share, double wind3, double wind4) {
        load(1, LOAD_SGZ, member, l_.dead * share);
        load(2, LOAD_SPZ, member, l_.snow * share);
        load(3, LOAD_SLZ, member, wind3 * share);
        load(4, LOAD_SLZ, member, wind4 * share);
    }

    void gable_force(int node, double f) {
        if (!loads_ || !gen_value_present(f)) return;
        gen_add_load(s_, 5, LOAD_FLK, LOAD_ON_NODE, 7, node, 0, 0, 0, f, 0);
        gen_add_load(s_, 6, LOAD_FLK, LOAD_ON_NODE, 7, node, 0, 0, 0, -f, 0);
    }

    // The wall wind of a column in load cases 3 and 4 (halved in the end frames) and its sway.
    void column_loads(int member, double wind3, double wind4, double sway_y, int frame) {
        // An end frame has a bay on one side only and so takes half the wall wind. The sway below
        // is a ratio, not a load per width, and is not halved.
        const double half = frame == 0 || frame == bays_ ? 0.5 : 1.0;
        load(3, LOAD_SLZ, member, wind3 * half);
        load(4, LOAD_SLZ, member, wind4 * half);
        if (loads_ && gen_value_present(l_.sway)) {
            gen_add_load(s_, 7, LOAD_VSR, LOAD_ON_MEMBER, 7, member, 0, 0, 0, 0, l_.sway);
            gen_add_load(s_, 8, LOAD_VSR, LOAD_ON_MEMBER, 7, member, 0, 0, 0, sway_y, 0);
        }
    }

    // The purlin ending at `node` when the frame has a predecessor; returns its number or 0.
    int purlin(int frame, int node, int section, double rotation) {
        if (frame == 0) return 0;
        // The offset lifts purlins above all frame numbers: with 4 bays the frames end in the
        // 500s, and the purlin from node 102 to 202 becomes 602. The result is this source number,
        // which the load writers map again.
        const int nr = node + purlin_offset_;
        gen_add_member(s_, nr, node - 100, node, 0, 0, mask(kPurlinGroup), section, 0, rotation,
                       purlin_);
        return nr;
    }

    void brace(int nr, int a, int b, int section) {
        // Hinge types 3 and 4 leave ry and rz free at both ends, so a brace carries no end
        // moments. Only type 3 holds rx, which keeps the member from spinning about its own axis.
        gen_add_member(s_, nr, a, b, 3, 4, mask(kBracingGroup), section, 0, 0, brace_);
    }

    void gable_frame(int i) {
        const int n = l_.n;
        const double y = i * p_.frame_spacing;
        const double he = p_.eaves_height, hr = p_.ridge_height, s = l_.run;
        // Member rotations are radians; a slope's purlins turn with it.
        const double alpha = l_.pitch;
        const int base = kBaseSupport[shape_];
        // Base, eaves, ridge and far eaves of the frame. With n = 4 the first frame has B = 101, E
        // = 102, R = 106, E2 = 110 and the far base at 111, which is 2n + 3 nodes.
        const int B = (i + 1) * 100 + 1, E = B + 1, R = E + n, E2 = R + n;
        const GroupMask fm = mask(kFrameGroup, i);
        const HallGableForces gf = hall_gable_forces(p_, l_.gable);

        gen_add_node(s_, B, 0, base, 0, y, 0);
        gen_add_member(s_, B, B, E, 0, 0, fm, 1, 0, 0, column_);
        column_loads(B, l_.wall_windward, l_.wall_leeward, l_.sway, i);

        gen_add_node(s_, E, 0, 0, 0, y, -he);
        gen_add_member(s_, E, E, E + 1, 0, 0, fm, 3, 0, 0, rafter_);
        if (const int m = purlin(i, E, 5, alpha))
            roof_loads(m, 0.5, l_.roof_windward, l_.roof_leeward);
        if (i == 0) gable_force(E, gf.eaves);

        // Inner rafter nodes; with n = 1 there are none. dz is negative, so z climbs: eaves 5,
        // ridge 7 and n = 4 give dz = -0.5 and a first node at z = -5.5.
        for (int k = 1; k < n; ++k) {
            const int P = E + k;
            gen_add_node(s_, P, 0, 0, k * l_.dx, y, -he + k * l_.dz);
            gen_add_member(s_, P, P, P + 1, 0, 0, fm, 3, 0, 0, rafter_);
            if (const int m = purlin(i, P, 6, alpha))
                roof_loads(m, 1, l_.roof_windward, l_.roof_leeward);
        }

        gen_add_node(s_, R, 0, 0, s, y, -hr);
        // The ridge hinge sits at the start of the right rafter only; one released end is enough
        // for the joint.
        gen_add_member(s_, R, R, R + 1, kRidgeHinge[shape_], 0, fm, 4, 0, 0, rafter_);
        if (const int m = purlin(i, R, 7, 0)) {
            load(1, LOAD_SGZ, m, l_.dead);
            load(2, LOAD_SPZ, m, l_.snow);
            load(3, LOAD_SPX, m, l_.ridge_x);
            load(3, LOAD_SPZ, m, l_.ridge_z);
            // Wind from the other side swaps the slopes, which reverses the horizontal resultant
            // and leaves the vertical one as it was.
            load(4, LOAD_SPX, m, -l_.ridge_x);
            load(4, LOAD_SPZ, m, l_.ridge_z);
        }
        if (i == 0) gable_force(R, gf.ridge);

        for (int k = 1; k < n; ++k) {
            const int P = R + k;
            gen_add_node(s_, P, 0, 0, s + k * l_.dx, y, -hr - k * l_.dz);
            gen_add_member(s_, P, P, P + 1, 0, 0, fm, 4, 0, 0, rafter_);
            // The far slope falls, so its purlins turn the other way, and it is leeward in case 3
            // and windward in case 4.
            if (const int m = purlin(i, P, 6, -alpha))
                roof_loads(m, 1, l_.roof_leeward, l_.roof_windward);
        }

        gen_add_node(s_, E2, 0, 0, 2 * s, y, -he);
        gen_add_member(s_, E2, E2, E2 + 1, 0, 0, fm, 2, 0, 0, column_);
        // This column runs from the eaves down to the base, opposite to the left one, and gets the
        // sway for case 8 with the opposite sign.
        column_loads(E2, l_.wall_leeward, l_.wall_windward, -l_.sway, i);
        if (const int m = purlin(i, E2, 5, -alpha))
            roof_loads(m, 0.5, l_.roof_leeward, l_.roof_windward);
        if (i == 0) gable_force(E2, gf.eaves);

        gen_add_node(s_, E2 + 1, 0, base, 2 * s, y, 0);
        if (i == 0) {
            // Two crossing diagonals per panel: left wall, left slope, right slope, right wall.
            // The plain numbers hold because i is 0 here; adding 100 reaches the same node of the
            // second frame, which is stored in the next pass.
            brace(kFirstBrace + 0, 101, 202, 9);
            brace(kFirstBrace + 1, 102, 201, 9);
            brace(kFirstBrace + 2, 102, R + 100, 8);
            brace(kFirstBrace + 3, R, 202, 8);
            brace(kFirstBrace + 4, R, E2 + 100, 8);
            brace(kFirstBrace + 5, E2, R + 100, 8);
            brace(kFirstBrace + 6, E2, E2 + 101, 9);
            brace(kFirstBrace + 7, E2 + 1, E2 + 100, 9);
        }
    }

    void mono_frame(int i) {
        const int n = l_.n;
        const double y = i * p_.frame_spacing;
        const double he = p_.eaves_height, hr = p_.ridge_height;
        const double alpha = l_.pitch;
        const int base = kBaseSupport[shape_];
        // One slope only, so the high eaves H follows n spacings after E: with n = 4 the first
        // frame has 101, 102, 106 and the far base 107, n + 3 nodes.
        const int B = (i + 1) * 100 + 1, E = B + 1, H = E + n;
        const GroupMask fm = mask(kFrameGroup, i);
        const HallGableForces gf = hall_gable_forces(p_, l_.gable);

        gen_add_node(s_, B, 0, base, 0, y, 0);
        gen_add_member(s_, B, B, E, 0, 0, fm, 1, 0, 0, column_);
        column_loads(B, l_.wall_windward, l_.wall_leeward, l_.sway, i);

        gen_add_node(s_, E, 0, 0, 0, y, -he);
        gen_add_member(s_, E, E, E + 1, 0, 0, fm, 3, 0, 0, rafter_);
        if (const int m = purlin(i, E, 5, alpha))
            roof_loads(m, 0.5, l_.roof_windward, l_.roof_leeward);
        if (i == 0) gable_force(E, gf.eaves);

        for (int k = 1; k < n; ++k) {
            const int P = E + k;
            gen_add_node(s_, P, 0, 0, k * l_.dx, y, -he + k * l_.dz);
            gen_add_member(s_, P, P, P + 1, 0, 0, fm, 3, 0, 0, rafter_);
            if (const int m = purlin(i, P, 6, alpha))
                roof_loads(m, 1, l_.roof_windward, l_.roof_leeward);
        }

        gen_add_node(s_, H, 0, 0, p_.width, y, -hr);
        gen_add_member(s_, H, H, H + 1, 0, 0, fm, 2, 0, 0, column_);
        column_loads(H, l_.wall_leeward, l_.wall_windward, -l_.sway, i);
        // The high eaves purlin ends the same slope, so rotation and wind order stay as at the low
        // eaves.
        if (const int m = purlin(i, H, 5, alpha))
            roof_loads(m, 0.5, l_.roof_windward, l_.roof_leeward);
        if (i == 0) gable_force(H, gf.ridge);

        gen_add_node(s_, H + 1, 0, base, p_.width, y, 0);
        if (i == 0) {
            brace(kFirstBrace + 0, 101, 202, 9);
            brace(kFirstBrace + 1, 102, 201, 9);
            brace(kFirstBrace + 2, 102, H + 100, 8);
            brace(kFirstBrace + 3, H, 202, 8);
            brace(kFirstBrace + 4, H, H + 101, 9);
            brace(kFirstBrace + 5, H + 1, H + 100, 9);
        }
    }

    GenServices& s_;
    const FrameParams& p_;
    const HallLoads& l_;
    bool loads_;
    int shape_;
    int bays_;
    int purlin_offset_;
    GroupMask outside_;
    std::string column_, rafter_, purlin_, brace_;
};

}  // namespace

HallLoads hall_loads(const FrameParams& p, int code, bool loads) {
    HallLoads l;
    const bool gable = p.shape < 3;
    l.n = std::max(p.purlins_per_side, 0) + 1;
    l.run = gable ? p.width / 2 : p.width;
    l.dx = l.run / l.n;
    l.dz = (p.eaves_height - p.ridge_height) / l.n;
    l.d = std::hypot(l.dx, l.dz);
    l.pitch = std::atan((p.ridge_height - p.eaves_height) / l.run);
    l.alpha = l.pitch * 180 / std::numbers::pi;
    if (!loads || code < 0 || code > 3) return l;
    const double e = p.frame_spacing;
    // Dead load and roof wind count per length of slope (d), snow per length in plan (dx).
    l.dead = l.d * p.dead_load;
    // Code 2 takes snow and the wind of each surface directly from the parameters; the other codes
    // derive them from one snow and one wind value with pitch-dependent factors.
    if (code == 2) {
        l.snow = p.snow[1] * l.dx;
        l.wall_windward = p.wind[1] * e;
        l.wall_leeward = -p.wind[4] * e;
        l.roof_windward = l.d * p.wind[2];
        l.roof_leeward = l.d * p.wind[3];
        l.gable = p.wind[1] + p.wind[4];
        // Decides only whether the wind cases are created. Absolute values are summed so that
        // pressure and suction cannot cancel to zero.
        l.wind_test = std::fabs(l.wall_windward) + std::fabs(l.wall_leeward) +
                      std::fabs(l.roof_windward) + std::fabs(l.roof_leeward);
    } else {
        l.snow = p.snow[0] * l.dx * frame_snow_factor(l.alpha);
        l.wall_windward = 0.8 * p.wind[0] * e;
        l.wall_leeward = -0.5 * p.wind[0] * e;
        l.roof_windward = frame_roof_coefficient(l.alpha) * l.d * p.wind[0];
        l.roof_leeward = frame_roof_coefficient(-l.alpha) * l.d * p.wind[0];
        // Pressure and suction of the two walls together, 0.8 + 0.5, since the gable forces are
        // applied to the first frame alone.
        l.gable = 1.3 * p.wind[0];
        l.wind_test = l.d * p.wind[0];
    }
    const double a = l.pitch;
    l.ridge_x = std::sin(a) * l.roof_windward + std::sin(-a) * l.roof_leeward;
    l.ridge_z = std::cos(a) * l.roof_windward + std::cos(-a) * l.roof_leeward;
    l.sway = p.sway_ratio;
    return l;
}

// Half of the gable wind goes to the upper nodes, each taking the wall strip nearest to it. Eaves
// 5, ridge 7, width 20 and wy 0.65 give 8.94 per eaves and 21.13 at the ridge; 2 · 8.94 + 21.13 is
// 39, half of 0.65 times the area of 120.
HallGableForces hall_gable_forces(const FrameParams& p, double wy) {
    const double he = p.eaves_height, hr = p.ridge_height;
    // A mono-pitch eaves node collects from half the width, a gable one from a quarter, hence the
    // doubled divisor.
    const double eaves_share = p.shape < 3 ? 32 : 16;
    return {(3 * he + hr) * wy * p.width / eaves_share, (3 * hr + he) * wy * p.width / 16};
}

int build_hall(GenServices& s, bool loads, const FrameParams& p, const MateRecord& material,
               const FrameSections& sections) {
    // A value the dialog would refuse (not a number, out of its range) builds nothing.
    if (const std::string refused = frame_check(p, 1, s.header().superposition, loads);
        !refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    const bool gable = p.shape < 3;
    const int n = std::max(p.purlins_per_side, 0) + 1;
    const int bays = std::max(p.bay_count, 1);
    // These counts must follow the frame writers. With n = 4 and 4 bays a gable hall needs 5 · 11
    // = 55 nodes and 5 · 10 + 4 · 9 + 8 = 94 members.
    const int frame_nodes = gable ? 2 * n + 3 : n + 3;
    const int frame_members = frame_nodes - 1;
    const int purlins = gable ? 2 * n + 1 : n + 1;
    ObjectCounts need{};
    need[CHAP_MATE] = 2;
    need[CHAP_QUER] = gable ? 9 : 7;
    need[CHAP_GELE] = 4;
    need[CHAP_KNOT] = (bays + 1) * frame_nodes;
    need[CHAP_STAB] = (bays + 1) * frame_members + bays * purlins + (gable ? 8 : 6);
    need[CHAP_STLB] = 8;
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, loads ? 1 : 0, need);
    if (asked == IMPORT_CANCELLED) return 0;
    // The sign of the answer carries the loads choice: a negative one keeps the mode, 1 replace or
    // 2 add, but drops the loads.
    const int mode = std::abs(asked);
    const bool with_loads = loads && asked > 0;

    gen_add_material(s, 1, material);
    MateRecord weightless = material;
    weightless.gamma = 0;
    gen_add_material(s, 2, weightless);

    // Sections by name; a definition made in the dialog goes into the position's database.
    for (const FrameSection& f : sections)
        if (f.definition) s.section_keep(f.name, *f.definition);
    struct SectionRow {
        int nr, row, material;
    };
    constexpr SectionRow rows[] = {{1, 0, 1}, {2, 0, 1}, {3, 1, 1}, {4, 1, 1}, {5, 2, 1},
                                   {6, 2, 1}, {7, 2, 1}, {8, 3, 2}, {9, 4, 2}};
    for (const SectionRow& r : rows) {
        // A mono-pitch hall has no right rafter (4) and no ridge purlin (7), which leaves the 7
        // sections counted above.
        if (!gable && (r.nr == 4 || r.nr == 7)) continue;
        gen_add_section(s, r.nr, sections[static_cast<size_t>(r.row)].name, r.material);
    }

    // Type 1 also holds ry and so clamps a column base in the frame's plane; type 2 is the pinned
    // base and also serves as the ridge hinge. Types 3 and 4 are the brace ends.
    gen_add_support(s, 1, -1, -1, -1, 0, -1, 0);
    gen_add_support(s, 2, -1, -1, -1, 0, 0, 0);
    gen_add_support(s, 3, -1, -1, -1, -1, 0, 0);
    gen_add_support(s, 4, -1, -1, -1, 0, 0, 0);

    const SystemRecord header = s.header();
    const int code = header.superposition;
    const HallLoads l = hall_loads(p, code, with_loads);
    // The site is the dialog's: a fresh model's height would be 0.
    const double height = p.altitude;
    // Puts the self-weight case through the map before any load refers to another case; its record
    // is stored only after the frames.
    imp_map_number(s, CHAP_STLB, 1);

    FrameParams fp = p;
    fp.bay_count = bays;
    HallWriter(s, fp, l, with_loads).write();

    const FrameCategories cat = frame_load_categories(code, height);
    gen_add_load_case(s, 1, 1, 0, 0, 0, 0, gen_name("Eigengewicht"));
    if (with_loads) {
        if (gen_value_present(l.snow))
            gen_add_load_case(s, 2, 2, 1, cat.snow, 2, 0, gen_name("Schnee"));
        if (gen_value_present(l.wind_test) && l.wind_test > 0) {
            gen_add_load_case(s, 3, 3, 2, cat.wind, 3, 0, gen_name("Wind +x"));
            gen_add_load_case(s, 4, 3, 2, cat.wind, 3, 0, gen_name("Wind -x"));
            gen_add_load_case(s, 5, 3, 2, cat.wind, 3, 0, gen_name("Wind +y"));
            gen_add_load_case(s, 6, 3, 2, cat.wind, 3, 0, gen_name("Wind -y"));
        }
        if (gen_value_present(l.sway)) {
            gen_add_load_case(s, 7, -1, 0, 0, 0, 0, gen_name("Schiefstellung x"));
            gen_add_load_case(s, 8, -1, 0, 0, 0, 0, gen_name("Schiefstellung y"));
        }
    }

    // The user's own collectives are replaced only in a replace, or when the user agrees.
    if (with_loads && code >= 0 && code <= 3) {
        // The order of the tests matters: the question appears only in an add to a model that
        // already holds collectives.
        const bool regenerate =
            mode == 1 || !gen_model_has_collectives() ||
            s.ask(gen_translate("Das Modell enthält bereits Lastkollektive.\nSollen sie durch die "
                                "Kombinationen aller Lastfälle ersetzt werden?"));
        if (regenerate) s.combi_generate(code, 0, 0, 1, 1, 0, 1, 19, height, header.gamma_g);
    }

    // Purlins are written between frame members, so the member numbers do not arrive in ascending
    // order.
    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    const std::string frame_word = gen_name("Rahmen");
    imp_group_new(s, 0, gen_name("Halle"));
    imp_group_new(s, 1 + kFrameGroup, frame_word);
    imp_group_new(s, 1 + kPurlinGroup, gen_name("Pfetten"));
    imp_group_new(s, 1 + kBracingGroup, gen_name("Verbände"));
    for (int i = 0; i <= bays; ++i)
        imp_group_new(s, 1 + kFirstFrameGroup + i, frame_word + " " + std::to_string(i + 1));
    imp_group_new(s, -1, "");

    if (mode == 1) {
        // Read afresh, because the combinations may have been generated since the copy above. An
        // add leaves the user's header alone.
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
