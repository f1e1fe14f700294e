// The spiral and the straight staircase generators.
#include "generators/staircase.h"

#include <algorithm>
#include <cmath>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Both builders take the same route: check the parameter block, ask for the mode with the record
// counts the model will need, write the common supports, material and sections, then walk up the
// steps and close with the load cases and groups. During the walk a position (angle or x, and z)
// is moved on by a small lambda, so whether a node is written before or after that call decides
// which step it belongs to. StairWriter turns each step into members and loads, using a load plan
// that fixes the load case numbers beforehand. The question comes before the first write, so a
// cancel leaves the model as it was.
constexpr int kStepPart = 0;
constexpr int kStepSection = 1;
constexpr int kCarrierSection = 2;

double radians(double degrees) {
    // atan(1) is a quarter of pi, so dividing by 45 gives pi/180 per degree.
    return degrees * std::atan(1.0) / 45;
}

// The nodes and members of one step and the radii its line loads grow with (1 for a straight
// step, whose loads do not change across it).
struct Step {
    // A node or member number left at 0 means that the step has no such part; real numbers start
    // at 100, so 0 cannot clash with one.
    int inner = 0, middle = 0, outer = 0;            // nodes; middle only on a single stringer
    // Exactly one form is filled in: `member` for a step in one piece, or both halves with
    // `member` left at 0. The load methods test `member` to tell the two apart.
    int member = 0, inner_half = 0, outer_half = 0;  // the step, or its two halves
    // The per-radius load values are multiplied by these. At 1 they pass through unchanged, which
    // gives a straight step a uniform load.
    double r_inner = 1, r_middle = 1, r_outer = 1;
    bool inner_railing = true;  // the spindle carries no railing
};

// Writes the members, nodes and step loads of a staircase through the record writers.
class StairWriter {
  public:
    // `parts` must equal the number of part names handed to finish() later, and `force_at` is
    // measured from the inner or left end of the step, not from its middle.
    StairWriter(GenServices& s, int parts, const StairLoads& l, const StairLoadPlan& plan,
                double width, double force_at)
        : s_(s), l_(l), plan_(plan), width_(width), force_at_(force_at) {
        // Clears the staircase's own groups 0 to parts - 1 in the template mask; member() then
        // switches one back on in a copy.
        for (int g = 0; g < parts; ++g) outside_.set_member(g, false);
    }

    void node(int nr, int support, double x, double y, double z) {
        gen_add_node(s_, nr, 0, support, x, y, z);
    }

    void member(int nr, int a, int b, int part, const char* name, double rotation = 0) {
        // Working on a copy keeps the template clear, so a member lands in one part only and not
        // also in the parts of the members written before it.
        GroupMask m = outside_;
        m.set_member(part, true);
        // Only the steps take the step section; the spindle and all stringers share the carrier
        // section, whichever part they belong to.
        gen_add_member(s_, nr, a, b, 0, 0, m, part == kStepPart ? kStepSection : kCarrierSection, 0,
                       rotation, gen_name(name));
    }

    // The loads of step j (counted from 0); `imposed_case` is its imposed load case.
    void step_loads(const Step& st, int j, int imposed_case) {
        line_loads(1, st, l_.dead);
        // This is the same test stair_load_plan uses for np, so forces go to case 2 only when that
        // case is the railing case. If the two tests differed, these forces could fall into an
        // imposed or moving case.
        if (gen_value_present(l_.railing)) {
            // On the spiral, railing load times angle times radius is the arc length at that end
            // times the load per metre. On the straight flight the radius is 1 and the value
            // already holds the going.
            node_force(2, st.outer, l_.railing * st.r_outer);
            if (st.inner_railing) node_force(2, st.inner, l_.railing * st.r_inner);
        }
        // Without an imposed load, `imposed_case` equals the first moving case number, because nl
        // is 0. The early return in line_loads keeps anything from being written there.
        line_loads(imposed_case, st, l_.imposed);
        // One case per step, so the force stands on one step at a time: step j goes to
        // moving_first + j.
        if (gen_value_present(l_.moving)) moving_force(plan_.moving_first + j, st);
    }

  private:
    // A line load growing with the radius over the step, or over each half.
    void line_loads(int lc, const Step& st, double per_radius) {
        // An absent load leaves no record at all instead of a line load of zero.
        if (!gen_value_present(per_radius)) return;
        if (st.member != 0) {
            line(lc, st.member, per_radius * st.r_inner, per_radius * st.r_outer);
        } else {
            // The halves meet at the middle radius, so the load runs on without a jump. With radii
            // 0.5, 1.0 and 1.5 and a value of 0.2, the first half goes from 0.1 to 0.2 and the
            // second from 0.2 to 0.3.
            line(lc, st.inner_half, per_radius * st.r_inner, per_radius * st.r_middle);
            line(lc, st.outer_half, per_radius * st.r_middle, per_radius * st.r_outer);
        }
    }

    void line(int lc, int member, double start, double end) {
        gen_add_load(s_, lc, LOAD_SGZ, LOAD_ON_MEMBER, 7, member, 0, 0, start, end, 0);
    }

    void node_force(int lc, int node, double value) {
        gen_add_load(s_, lc, LOAD_FLK, LOAD_ON_NODE, 7, node, 0, 0, 0, 0, value);
    }

    void moving_force(int lc, const Step& st) {
        // The place is found from the width alone and is the same for every step. Whether the step
        // is split decides which of the `at` values can come back, so the switch reads only node
        // and member fields that this form of step has filled in.
        const StairForcePlace place = stair_force_place(force_at_, width_, st.member == 0);
        const double v = l_.moving;
        const auto on_member = [&](int member) {
            // The position counts from the member's start node. Steps and half steps must
            // therefore be written from the inner to the outer end, as both builders do; a
            // reversed member would mirror the force.
            gen_add_load(s_, lc, LOAD_FGS, LOAD_ON_MEMBER, 7, member, place.position, 0, 0, 0, v);
        };
        switch (place.at) {
            case StairForceAt::inner_node:
                node_force(lc, st.inner, v);
                break;
            case StairForceAt::step:
                on_member(st.member);
                break;
            case StairForceAt::inner_half:
                on_member(st.inner_half);
                break;
            case StairForceAt::middle_node:
                node_force(lc, st.middle, v);
                break;
            case StairForceAt::outer_half:
                on_member(st.outer_half);
                break;
            case StairForceAt::outer_node:
                node_force(lc, st.outer, v);
                break;
        }
    }

    // Held by reference, so the services must outlive the writer; loads and plan are copies.
    GenServices& s_;
    StairLoads l_;
    StairLoadPlan plan_;
    double width_;
    double force_at_;
    GroupMask outside_;
};

// Supports, material and sections, the same for both staircases: 1 at the foot (rotation about
// z held), 2 at the head, 3 the spindle's head (held sideways only).
void write_common(GenServices& s, const MateRecord& material, const StairSections& sections) {
    // Nodes refer to these supports by number. All three are written for every shape, though only
    // the spindle's head uses number 3, and stair_need counts three to match.
    gen_add_support(s, 1, -1, -1, -1, 0, 0, -1);
    gen_add_support(s, 2, -1, -1, -1, 0, 0, 0);
    gen_add_support(s, 3, -1, -1, 0, 0, 0, 0);
    gen_add_material(s, 1, material);
    // A row that brings its own definition hands it over before the section records below refer to
    // it by name; a row without one relies on the name alone.
    for (const FrameSection& f : sections)
        if (f.definition) s.section_keep(f.name, *f.definition);
    // The final 1 is the number of the material added above, shared by steps and carriers.
    gen_add_section(s, kStepSection, sections[0].name, 1);
    gen_add_section(s, kCarrierSection, sections[1].name, 1);
}

void write_load_cases(GenServices& s, const StairLoadPlan& plan) {
    // Case 1 is written whatever the loads are, which is why np is at least 1 in the plan.
    gen_add_load_case(s, 1, 1, 0, 0, 0, 0, gen_name("Eigengewicht"));
    if (plan.np == 2) gen_add_load_case(s, 2, 1, 0, 0, 0, 0, gen_name("Geländer"));
    // The case numbers come from the same plan the step loads used. The loads are already written
    // by now, so the plan must not change in between.
    for (int i = 0; i < plan.nl; ++i)
        gen_add_load_case(s, plan.imposed_first + i, 2, 1, 0, 2, 0, gen_name("Verkehrslast"));
    for (int i = 0; i < plan.nm; ++i)
        gen_add_load_case(s, plan.moving_first + i, 3, 3, 0, 3, 0, gen_name("Wanderlast"));
}

// Packs the chapters, makes the groups and ends the insertion.
int finish(GenServices& s, int mode, bool loads, const char* main_group,
           std::initializer_list<const char*> part_names) {
    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, gen_name(main_group));
    // Group 0 is the whole staircase, and the parts follow from 1. The names must stand in the
    // order of the part numbers: steps first, then part 1, then part 2.
    int k = 1;
    for (const char* name : part_names) imp_group_new(s, k++, gen_name(name));
    imp_group_new(s, -1, "");
    // Only a replaced model gets its self weight case set here. When the staircase is added, the
    // header of the existing model stays untouched.
    if (mode == 1) {
        SystemRecord sys = s.header();
        sys.self_weight_lc = loads ? 1 : 0;
        s.set_header(sys);
    }
    imp_end(s);
    s.app_refresh();
    return mode;
}

// The fixed counts mirror write_common: three supports, one material, two sections. Change them
// together, as well as the node and member formulas in the builders when their loops change.
ObjectCounts stair_need(int nodes, int members, const StairLoadPlan& plan) {
    ObjectCounts need{};
    need[CHAP_GELE] = 3;
    need[CHAP_MATE] = 1;
    need[CHAP_QUER] = 2;
    need[CHAP_KNOT] = nodes;
    need[CHAP_STAB] = members;
    need[CHAP_STLB] = plan.np + plan.nl + plan.nm;
    return need;
}

// Asks replace or add; the mode (1 or 2), or 0. `with_loads` is false when only the system
// comes along.
int ask(GenServices& s, bool loads, const ObjectCounts& need, bool& with_loads) {
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, loads ? 1 : 0, need);
    // The sign of the answer tells whether the loads come along and its size is the mode: 2 adds
    // with loads, -2 adds the system only, and 0 cancels.
    with_loads = loads && asked > 0;
    return std::abs(asked);
}

}  // namespace

StairSections stair_default_sections() {
    StairSections rows;
    rows[0].name = "IPE 80";
    rows[1].name = "MSHr 100/50/4.0";
    return rows;
}

StairLoads spiral_loads(const SpiralStairParams& p) {
    StairLoads l;
    // Returning early leaves every value at its initial 0, so the moving force is dropped along
    // with the area loads.
    if (!p.with_loads) return l;
    const double angle = radians(p.step_angle);
    // The chord at radius r is 2 r sin(angle/2); the radius is left out here and multiplied in per
    // step end. With 0.5 kN/m² and 15 degrees this gives about 0.131, so 0.065 kN/m at radius 0.5
    // and 0.196 kN/m at 1.5.
    l.dead = 2 * p.finish_load * std::sin(angle / 2);
    l.railing = p.railing_load * angle;
    l.imposed = 2 * p.live_load * std::sin(angle / 2);
    l.moving = p.moving_load;
    return l;
}

StairLoads straight_loads(const StairParams& p) {
    StairLoads l;
    if (!p.with_loads) return l;
    // Each step carries the strip of one going: 0.5 kN/m² times 0.25 m is 0.125 kN/m along the
    // step. The moving load below is a single force and is not scaled.
    l.dead = p.finish_load * p.going;
    l.railing = p.railing_load * p.going;
    l.imposed = p.live_load * p.going;
    l.moving = p.moving_load;
    return l;
}

StairLoadPlan stair_load_plan(const StairLoads& l, int steps, int imposed_cases) {
    StairLoadPlan plan;
    plan.np = gen_value_present(l.railing) ? 2 : 1;
    plan.nl = gen_value_present(l.imposed) ? imposed_cases : 0;
    plan.nm = gen_value_present(l.moving) ? steps : 0;
    // Numbers run without gaps: permanent, imposed, moving. With no railing, 7 imposed cases and
    // 20 steps, the imposed cases are 2 to 8 and the moving ones 9 to 28.
    plan.imposed_first = plan.np + 1;
    plan.moving_first = plan.np + plan.nl + 1;
    return plan;
}

StairForcePlace stair_force_place(double d, double width, bool split) {
    // Within 1 cm of a node the force goes onto the node itself, which avoids a member load right
    // at a member end. Distances below 0 also end up at the inner node.
    if (d < 0.01) return {StairForceAt::inner_node, 0};
    if (!split) {
        if (d < width - 0.01) return {StairForceAt::step, d};
        return {StairForceAt::outer_node, 0};
    }
    // The order of the tests matters, as each one relies on the smaller distances being gone. For
    // a width of 1.0, 0.5 gives the middle node, while 0.7 gives the outer half at 0.2, measured
    // from the middle where that member starts.
    if (d < width / 2 - 0.01) return {StairForceAt::inner_half, d};
    if (d < width / 2 + 0.01) return {StairForceAt::middle_node, 0};
    if (d < width - 0.01) return {StairForceAt::outer_half, d - width / 2};
    return {StairForceAt::outer_node, 0};
}

int build_spiral_staircase(GenServices& s, const SpiralStairParams& p, const MateRecord& material,
                           const StairSections& sections) {
    // Must come first: the shape is used as an array index further down.
    const std::string refused = spiral_check(p);
    if (!refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    const int shape = p.shape;
    const int n = stair_steps(p.step_count);
    const int k = stair_steps(p.steps_per_case);
    const bool stepped = shape == 2 || shape == 4;
    const int parts = shape == 1 || shape == 2 ? 3 : 2;
    // Rounds up, so a remainder gets its own case: 20 steps at 3 per case give 22 / 3 = 7 cases,
    // the last with 2 steps. stair_steps holds k to at least 1, so the division is defined.
    const int imposed_cases = (n + k - 1) / k;
    // Must agree with what the loops below write. For the spindle with 20 steps that is 22 nodes
    // on the axis and 20 step ends, 42 in all, with 21 spindle pieces and 20 steps as members.
    const int nodes[SPIRAL_SHAPES] = {2 * n + 2, 2 * n + 4, 4 * n + 2, 3 * n + 2, 4 * n + 1};
    const int members[SPIRAL_SHAPES] = {2 * n + 1, 3 * n + 2, 5 * n, 3 * n + 1, 4 * n};
    bool with_loads = false;
    const int mode = ask(s, p.with_loads != 0,
                         stair_need(nodes[shape], members[shape],
                                    stair_load_plan(spiral_loads(p), n, imposed_cases)),
                         with_loads);
    if (mode == 0) return 0;

    write_common(s, material, sections);
    // The plan used for the question assumed the requested loads. Loads and plan are worked out
    // again here, because the answer may have dropped the loads and with them the railing, imposed
    // and moving cases.
    SpiralStairParams used = p;
    used.with_loads = with_loads ? 1 : 0;
    const StairLoads l = spiral_loads(used);
    const StairLoadPlan plan = stair_load_plan(l, n, imposed_cases);
    imp_map_number(s, CHAP_STLB, 1);

    const double w = p.step_width;
    // The spindle shape ignores the inner radius: its steps start on the axis, so the step width
    // is also the outer radius.
    const double ri = shape == 0 ? 0 : p.inner_radius, ro = ri + w, rm = (ri + ro) / 2;
    // The senses are folded into the signs here, so the loops need no cases for falling or
    // right-turning stairs.
    const double M = p.step_height * p.rise_sense;
    const double dphi = p.step_angle * p.turn_sense;
    StairWriter out(s, parts, l, plan, w, w / 2 + p.load_offset);
    double phi = 0, z = 0;
    const auto advance = [&] {
        z -= M;
        phi += dphi;
    };
    // Uses the angle current at the time of the call, so its place relative to advance() matters.
    const auto point = [&](int nr, int support, double rho, double height) {
        out.node(nr, support, rho * std::cos(radians(phi)), rho * std::sin(radians(phi)), height);
    };
    // Turns the section of an upright stringer piece with the stair. At 15 degrees per step,
    // successive risers get 90, 75 and 60 degrees.
    const auto riser_rotation = [&] { return radians(90 - phi); };
    // Integer division groups the steps: with k = 3, steps 0 to 2 share the first imposed case and
    // steps 3 to 5 the second.
    const auto imposed = [&](int j) { return plan.imposed_first + j / k; };

    if (shape == 0) {
        out.node(100, 1, 0, 0, 0);
        // Runs n + 1 times, since the spindle has one more piece above the last step; the last
        // pass writes only that piece and the head node.
        for (int st = 0; st <= n; ++st) {
            // Taken before advance(), so the first step lies at angle 0 but already one step
            // height up.
            const double ox = ro * std::cos(radians(phi)), oy = ro * std::sin(radians(phi));
            advance();
            out.member(101 + st, 100 + st, 101 + st, 1, "Spindel");
            if (st == n) {
                out.node(101 + n, 3, 0, 0, z);
                break;
            }
            out.node(101 + st, 0, 0, 0, z);
            out.node(201 + st, 0, ox, oy, z);
            out.member(201 + st, 101 + st, 201 + st, kStepPart, "Stufe");
            Step step{.inner = 101 + st, .outer = 201 + st, .member = 201 + st};
            // The step begins on the axis, so its line load is a triangle rising from 0 to the
            // value at the outer radius.
            step.r_inner = 0;
            step.r_outer = ro;
            step.inner_railing = false;
            out.step_loads(step, st, imposed(st));
        }
    } else if (shape == 1 || shape == 3) {
        const bool two = shape == 1;
        if (two) {
            point(100, 1, ri, 0);
            point(200, 1, ro, 0);
        } else {
            point(100, 1, rm, 0);
        }
        // The extra pass leads from the last step to the head. With 20 steps of 15 degrees and
        // 0.175 m, the head is at 315 degrees and 3.675 m, as in the default totals.
        for (int st = 0; st <= n; ++st) {
            // Unlike the spindle, the first step is already turned by one step angle, because the
            // stringer starts at angle 0 on the floor.
            advance();
            if (two) {
                out.member(101 + st, 100 + st, 101 + st, 1, "Innenwange");
                out.member(201 + st, 200 + st, 201 + st, 2, "Außenwange");
            } else {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange");
            }
            if (st == n) {
                point(101 + n, 2, two ? ri : rm, z);
                if (two) point(201 + n, 2, ro, z);
                break;
            }
            Step step;
            step.r_inner = ri;
            step.r_middle = rm;
            step.r_outer = ro;
            if (two) {
                point(101 + st, 0, ri, z);
                point(201 + st, 0, ro, z);
                out.member(301 + st, 101 + st, 201 + st, kStepPart, "Stufe");
                step.inner = 101 + st;
                step.outer = 201 + st;
                step.member = 301 + st;
            } else {
                point(101 + st, 0, rm, z);
                point(201 + st, 0, ri, z);
                point(301 + st, 0, ro, z);
                // The inner half runs towards the stringer and the outer half away from it, so
                // both start at their inner end, as the force positions and the growing line loads
                // expect.
                out.member(201 + st, 201 + st, 101 + st, kStepPart, "Stufe");
                out.member(301 + st, 101 + st, 301 + st, kStepPart, "Stufe");
                step.inner = 201 + st;
                step.middle = 101 + st;
                step.outer = 301 + st;
                step.inner_half = 201 + st;
                step.outer_half = 301 + st;
            }
            out.step_loads(step, st, imposed(st));
        }
    } else if (stepped) {
        const bool two = shape == 2;
        if (two) {
            point(100, 1, ri, 0);
            point(200, 1, ro, 0);
            // The first riser's upper end is written ahead of the loop; from then on each pass
            // writes the upper end of the next riser.
            point(101, 0, ri, -M);
            point(201, 0, ro, -M);
        } else {
            point(100, 1, rm, 0);
            point(101, 0, rm, -M);
            point(201, 0, ri, -M);
            point(301, 0, ro, -M);
        }
        // Each step uses two numbers on a stringer, an upright piece and a level one, so `st` goes
        // up by 2. With 49 steps the last stringer node is 198, still below the 200 series.
        for (int st = 0; st <= 2 * n - 2; st += 2) {
            // Must be read before advance(), as the riser stands at the near edge of the step, at
            // the old angle.
            const double rotation = riser_rotation();
            if (two) {
                out.member(101 + st, 100 + st, 101 + st, 1, "Innenwange", rotation);
                out.member(201 + st, 200 + st, 201 + st, 2, "Außenwange", rotation);
            } else {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange", rotation);
            }
            advance();
            // The last pass ends on the supported head node. No riser follows, so its upper nodes
            // are left out; they would belong to no member and would exceed the counts given to
            // the question.
            const bool top = st == 2 * n - 2;
            if (two) {
                // After advance() this z equals the height of node 101 + st, so the stringer piece
                // between them is level.
                point(102 + st, top ? 2 : 0, ri, z);
                if (!top) point(103 + st, 0, ri, z - M);
                point(202 + st, top ? 2 : 0, ro, z);
                if (!top) point(203 + st, 0, ro, z - M);
                out.member(102 + st, 101 + st, 102 + st, 1, "Innenwange");
                out.member(202 + st, 201 + st, 202 + st, 2, "Außenwange");
                out.member(301 + st, 101 + st, 201 + st, kStepPart, "Stufe");
            } else {
                point(102 + st, top ? 2 : 0, rm, z);
                if (!top) {
                    point(103 + st, 0, rm, z - M);
                    point(203 + st, 0, ri, z - M);
                    point(303 + st, 0, ro, z - M);
                }
                out.member(102 + st, 101 + st, 102 + st, 1, "Wange");
                out.member(201 + st, 201 + st, 101 + st, kStepPart, "Stufe");
                out.member(301 + st, 101 + st, 301 + st, kStepPart, "Stufe");
            }
            Step step;
            step.r_inner = ri;
            step.r_middle = rm;
            step.r_outer = ro;
            if (two) {
                step.inner = 101 + st;
                step.outer = 201 + st;
                step.member = 301 + st;
            } else {
                step.inner = 201 + st;
                step.middle = 101 + st;
                step.outer = 301 + st;
                step.inner_half = 201 + st;
                step.outer_half = 301 + st;
            }
            // `st` counts numbers, two per step; halving it gives the step index that selects the
            // load cases.
            out.step_loads(step, st / 2, imposed(st / 2));
        }
    }

    write_load_cases(s, plan);
    if (shape == 0)
        return finish(s, mode, p.with_loads != 0, "Wendeltreppe", {"Stufen", "Spindel"});
    if (shape >= 3) return finish(s, mode, p.with_loads != 0, "Wendeltreppe", {"Stufen", "Wange"});
    return finish(s, mode, p.with_loads != 0, "Wendeltreppe",
                  {"Stufen", "Innenwange", "Außenwange"});
}

int build_straight_staircase(GenServices& s, const StairParams& p, const MateRecord& material,
                             const StairSections& sections) {
    const std::string refused = straight_check(p);
    if (!refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    const int shape = p.shape;
    const int n = stair_steps(p.step_count);
    const bool two = shape <= 1;
    const bool stepped = straight_stepped(shape) == 1;
    const int parts = two ? 3 : 2;
    // The same formulas as for the spiral stringer shapes, but indexed by this dialog's own shape
    // order, which has no spindle.
    const int nodes[STRAIGHT_SHAPES] = {2 * n + 4, 4 * n + 2, 3 * n + 2, 4 * n + 1};
    const int members[STRAIGHT_SHAPES] = {3 * n + 2, 5 * n, 3 * n + 1, 4 * n};
    bool with_loads = false;
    const int mode =
        ask(s, p.with_loads != 0,
            stair_need(nodes[shape], members[shape], stair_load_plan(straight_loads(p), n, 1)),
            with_loads);
    if (mode == 0) return 0;

    write_common(s, material, sections);
    StairParams used = p;
    used.with_loads = with_loads ? 1 : 0;
    const StairLoads l = straight_loads(used);
    const StairLoadPlan plan = stair_load_plan(l, n, 1);
    imp_map_number(s, CHAP_STLB, 1);

    const double a = p.going, w = p.step_width, b = w / 2;
    const double M = p.step_height * p.rise_sense;
    StairWriter out(s, parts, l, plan, w, w / 2 + p.load_offset);
    double x = 0, z = 0;
    const auto advance = [&] {
        x += a;
        z -= M;
    };
    // All steps share a single imposed case here, matching the 1 passed to stair_load_plan; the
    // moving cases still differ from step to step.
    const int A = plan.imposed_first;

    if (!stepped) {
        if (two) {
            out.node(100, 1, 0, -b, 0);
            out.node(200, 1, 0, b, 0);
        } else {
            out.node(100, 1, 0, 0, 0);
        }
        // One pass more than there are steps: 20 steps with a going of 0.25 m put the head at x =
        // 5.25 m, 21 step heights above the foot.
        for (int st = 0; st <= n; ++st) {
            advance();
            if (two) {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange links");
                out.member(201 + st, 200 + st, 201 + st, 2, "Wange rechts");
            } else {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange");
            }
            if (st == n) {
                // A single stringer runs along y = 0, a pair at half the step width to either
                // side.
                out.node(101 + n, 2, x, two ? -b : 0, z);
                if (two) out.node(201 + n, 2, x, b, z);
                break;
            }
            Step step;
            if (two) {
                out.node(101 + st, 0, x, -b, z);
                out.node(201 + st, 0, x, b, z);
                out.member(301 + st, 101 + st, 201 + st, kStepPart, "Stufe");
                step.inner = 101 + st;
                step.outer = 201 + st;
                step.member = 301 + st;
            } else {
                out.node(101 + st, 0, x, 0, z);
                out.node(201 + st, 0, x, -b, z);
                out.node(301 + st, 0, x, b, z);
                out.member(201 + st, 201 + st, 101 + st, kStepPart, "Stufe");
                out.member(301 + st, 101 + st, 301 + st, kStepPart, "Stufe");
                step.inner = 201 + st;
                step.middle = 101 + st;
                step.outer = 301 + st;
                step.inner_half = 201 + st;
                step.outer_half = 301 + st;
            }
            out.step_loads(step, st, A);
        }
    } else {
        if (two) {
            out.node(100, 1, 0, -b, 0);
            out.node(200, 1, 0, b, 0);
            out.node(101, 0, 0, -b, -M);
            out.node(201, 0, 0, b, -M);
        } else {
            out.node(100, 1, 0, 0, 0);
            out.node(101, 0, 0, 0, -M);
            out.node(201, 0, 0, -b, -M);
            out.node(301, 0, 0, b, -M);
        }
        // Here n risers and n goings make up the flight, so 20 steps of 0.25 m and 0.175 m end at
        // x = 5.0 m and a height of 3.5 m, without the extra piece of the inclined form.
        for (int st = 0; st <= 2 * n - 2; st += 2) {
            if (two) {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange links");
                out.member(201 + st, 200 + st, 201 + st, 2, "Wange rechts");
            } else {
                out.member(101 + st, 100 + st, 101 + st, 1, "Wange");
            }
            // The riser above stays at the old x; everything written from here on belongs to the
            // far edge of the step, except the step itself, which joins nodes from before the
            // move.
            advance();
            const bool top = st == 2 * n - 2;
            Step step;
            if (two) {
                out.node(102 + st, top ? 2 : 0, x, -b, z);
                if (!top) out.node(103 + st, 0, x, -b, z - M);
                out.node(202 + st, top ? 2 : 0, x, b, z);
                if (!top) out.node(203 + st, 0, x, b, z - M);
                out.member(102 + st, 101 + st, 102 + st, 1, "Wange links");
                out.member(202 + st, 201 + st, 202 + st, 2, "Wange rechts");
                out.member(301 + st, 101 + st, 201 + st, kStepPart, "Stufe");
                step.inner = 101 + st;
                step.outer = 201 + st;
                step.member = 301 + st;
            } else {
                out.node(102 + st, top ? 2 : 0, x, 0, z);
                if (!top) {
                    out.node(103 + st, 0, x, 0, z - M);
                    out.node(203 + st, 0, x, -b, z - M);
                    out.node(303 + st, 0, x, b, z - M);
                }
                out.member(102 + st, 101 + st, 102 + st, 1, "Wange");
                out.member(201 + st, 201 + st, 101 + st, kStepPart, "Stufe");
                out.member(301 + st, 101 + st, 301 + st, kStepPart, "Stufe");
                step.inner = 201 + st;
                step.middle = 101 + st;
                step.outer = 301 + st;
                step.inner_half = 201 + st;
                step.outer_half = 301 + st;
            }
            out.step_loads(step, st / 2, A);
        }
    }

    write_load_cases(s, plan);
    if (two)
        return finish(s, mode, p.with_loads != 0, "Treppenlauf",
                      {"Stufen", "Wange links", "Wange rechts"});
    return finish(s, mode, p.with_loads != 0, "Treppenlauf", {"Stufen", "Wange"});
}

}  // namespace rumo
