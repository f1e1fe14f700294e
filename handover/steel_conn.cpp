// Steel-connection detection and the table of positions; see steel_conn.h.
#include "handover/steel_conn.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/matrix.h"
#include "engine/plausi.h"
#include "frame/position_names.h"
#include "platform/host/host.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Turns the stored frame model into a flat list of member ends with an index per node, and tests
// those ends for column bases, hinged beam connections, splices and frame corners.
// steel_conn_build_ends must run first, because the candidate, partner and check functions read
// the ends and tolerances it leaves in the globals. A dialog goes from first candidates to
// partners by list index, while the table of positions holds signed end numbers that are looked up
// again through steel_conn_find_end. Scanning reads the stored position files and enters those
// that steel_conn_check accepts for the present ends.
std::vector<SteelConnEnd> g_steel_conn_ends;
std::vector<SteelConnNode> g_steel_conn_nodes;
std::array<double, 3> g_steel_conn_tol{};
std::array<SteelConnEntry, STEEL_CONN_MAX_POSITIONS> g_steel_conn_positions{};

namespace {

constexpr double kPi = std::numbers::pi;

std::string plox_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text);
}

// Whether a section object's design dimensions are those of two flanges and a web.
bool flanges_and_web(int object) {
    SqsRecord s;
    // A missing section object or one without design dimensions counts as no double-T;
    // section_kind then falls back to the stored kind.
    if (object < 0 || TEQ_PRO_GetResultSqs(object, s) < 0) return false;
    // All six dimensions must be positive, so a section whose lower flange has no width does not
    // qualify.
    return s.web_height > 0 && s.web_width > 0 && s.upper_width > 0 && s.upper_thickness > 0 &&
           s.lower_width > 0 && s.lower_thickness > 0;
}

// Gives 0 for a section without a usable material or with one that may not take part. That 0
// matches neither STEEL_CONN_DOUBLE_T nor the range 100..199, so such an end stays in the list but
// is never offered.
int section_kind(const QuerRecord& q, int test_flags) {
    MateRecord m;
    if (q.material < 1 || dbm_get(CHAP_MATE, q.material, &m) < 1) return 0;
    // Only the last two digits name the material kind; a kind of 301 is compared as 1.
    const int kind = m.kind % 100;
    const bool aluminium_ok = (test_flags & TEST_FLAG_ALUMINIUM_CONNECTIONS) != 0;
    if (kind != MAT_STEEL && !(kind == MAT_ALUMINIUM && aluminium_ok)) return 0;
    // Our section library gives every thin-walled profile the kind 100; the rules need to know
    // the ones whose values are two flanges and a web.
    if (q.IQT / 100 == 1 && flanges_and_web(q.pro[0])) return STEEL_CONN_DOUBLE_T;
    return q.IQT;
}

// The comparison is exact: a spring of 0 is free, and a tiny non-zero stiffness already counts as
// held.
bool is_free(const GeleRecord& g, int dof) {
    return g.spring[dof] == 0.0;
}

// Classes a hinge by its springs. No hinge number and a missing record both read as rigid, and so
// does a record that frees none of the tested directions. The rotation about x is not looked at,
// so a hinge that frees only that one is rigid too.
int hinge_class(int hinge, bool space) {
    GeleRecord g;
    if (hinge < 1 || dbm_get(CHAP_GELE, hinge, &g) < 1) return -1;
    // Pinned means UX and UZ held with RY free, and in a space frame also UY held with RZ free. A
    // hinge that frees only RY is therefore 1 in a plane system but 0 in a space frame.
    const bool pinned = !is_free(g, DOF_UX) && !is_free(g, DOF_UZ) && is_free(g, DOF_RY) &&
                        (!space || (!is_free(g, DOF_UY) && is_free(g, DOF_RZ)));
    if (pinned) return 1;
    bool any_free = is_free(g, DOF_UX) || is_free(g, DOF_UZ) || is_free(g, DOF_RY);
    // Outside space frames UY and RZ are left out, so a hinge that frees only RZ is rigid there
    // and class 0 in space.
    if (space) any_free = any_free || is_free(g, DOF_UY) || is_free(g, DOF_RZ);
    return any_free ? 0 : -1;
}

bool rigid_double_t(const SteelConnEnd& e) {
    return e.hinge_class == -1 && e.section_kind == STEEL_CONN_DOUBLE_T;
}
bool pinned_double_t(const SteelConnEnd& e) {
    return e.hinge_class == 1 && e.section_kind == STEEL_CONN_DOUBLE_T;
}

// Angle of `other` to `ref` (0..pi, negative towards the reference's z side) and whether their
// frames are parallel.
struct Relation {
    double angle = 0;
    bool parallel = false;
};
// The second call gets no reference of its own and relies on the one handed over by the first, so
// the two must stay together and in this order. sign() makes both axes point away from the node,
// which is why a straight continuation comes out near pi and not near 0.
Relation relation(const SteelConnEnd& ref, const SteelConnEnd& other) {
    double a = 0;
    mat_frame_angle(0, ref.sign(), ref.angle_x, ref.angle_y, ref.angle_z, &a);
    const int p = mat_frame_angle(1, other.sign(), other.angle_x, other.angle_y, other.angle_z, &a);
    return {a, p != 0};
}

// Works in the same two steps as relation, with the beam tolerance in both. steel_conn_partners
// puts a positive result in the left slot and a negative one in the right; 0 means the end fits
// neither side.
int side(const SteelConnEnd& ref, const SteelConnEnd& other) {
    mat_frame_side(0, ref.sign(), ref.angle_x, ref.angle_y, ref.angle_z, g_steel_conn_tol[0]);
    return mat_frame_side(1, other.sign(), other.angle_x, other.angle_y, other.angle_z,
                          g_steel_conn_tol[0]);
}

// Both profiles must have the same name. The sign of the angle is dropped because +179 and -179
// degrees are equally near to straight; with a tolerance of 2 degrees both pass.
bool splice_partner(const SteelConnEnd& left, const SteelConnEnd& other) {
    if (!rigid_double_t(other) || other.section_name != left.section_name) return false;
    const Relation r = relation(left, other);
    return r.parallel && std::fabs(std::fabs(r.angle) - kPi) <= g_steel_conn_tol[1];
}

// Accepts girders on either side, since it only decides whether a column is offered at all;
// corner_slot later tells left from right.
bool corner_girder(const SteelConnEnd& column, const SteelConnEnd& other) {
    if (!rigid_double_t(other)) return false;
    const Relation r = relation(column, other);
    return r.parallel && std::fabs(std::fabs(r.angle) - kPi / 2) <= g_steel_conn_tol[2];
}

// The slot a rigid end takes beside the chosen column of a frame corner, -1 none.
int corner_slot(const SteelConnEnd& column, const SteelConnEnd& other) {
    if (!rigid_double_t(other)) return -1;
    const Relation r = relation(column, other);
    if (!r.parallel) return -1;
    const double a = std::fabs(r.angle);
    // The top slot needs the column's own section name and at most about one degree of deviation.
    // A straight continuation with another section goes on to the right-angle test, which refuses
    // it for any corner tolerance below 90 degrees.
    if (other.section_name == column.section_name && std::fabs(a - kPi) < STEEL_CONN_TOP_TOLERANCE)
        return SLOT_TOP;
    if (std::fabs(a - kPi / 2) > g_steel_conn_tol[2]) return -1;
    // The sign chooses the slot: -90 degrees is left, +90 degrees is right.
    if (r.angle < 0) return SLOT_LEFT;
    if (r.angle > 0) return SLOT_RIGHT;
    return -1;
}

// Whether the member runs between two existing nodes at least the calculation's shortest member
// length apart. Before a calculation the stored angles of a member without length read as a
// member along +x; the calculation's check removes such members, and so does the detection.
bool has_length(const StabRecord& s) {
    KnotRecord a, b;
    // Node numbers are tested before the records are read, and one node used twice is refused at
    // once.
    if (s.node_a == s.node_b || s.node_a < 1 || s.node_b < 1 ||
        dbm_get(CHAP_KNOT, s.node_a, &a) < 1 || dbm_get(CHAP_KNOT, s.node_b, &b) < 1)
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // The length comes from the node coordinates, not from stored member values, and a member of
    // exactly the minimum length is kept.
    return std::sqrt(dx * dx + dy * dy + dz * dz) >= PLAUSI_MIN_MEMBER_LENGTH;
}

// Turns the -1 of steel_conn_find_end into null, so callers need only one test for an end that is
// not there.
const SteelConnEnd* end_at(int index) {
    if (index < 0 || index >= static_cast<int>(g_steel_conn_ends.size())) return nullptr;
    return &g_steel_conn_ends[static_cast<size_t>(index)];
}

}  // namespace

std::vector<int> steel_conn_build_ends(const ListRecord& list, int test_flags) {
    const double tol_deg[3] = {list.tol_hinged, list.tol_splice, list.tol_corner};
    // atan(1) / 45 is pi / 180, so a tolerance of 3 degrees is kept as 0.05236.
    for (size_t i = 0; i < 3; ++i) g_steel_conn_tol[i] = std::atan(1.0) * tol_deg[i] / 45;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    const bool space = sys.sys_type == SYS_SPACE_FRAME;

    g_steel_conn_ends.clear();
    StabRecord s;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        // A skipped member leaves out both its ends. The list therefore stays in pairs with starts
        // at even indices, which steel_conn_find_end depends on.
        if (dbm_get(CHAP_STAB, nr, &s) < 1 || !has_length(s)) continue;
        // Keeps the segment index within seg_quer: a count of 0 is read as 1 and a count above
        // MAX_SEGMENTS as MAX_SEGMENTS.
        const int nseg = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        for (int at_end = 0; at_end < 2; ++at_end) {
            SteelConnEnd e;
            e.member = at_end ? nr : -nr;
            e.node = at_end ? s.node_b : s.node_a;
            // In a member of several segments the start has the section of the first segment and
            // the end that of the last, so the two ends can differ in kind and name.
            e.section = at_end ? s.seg_quer[nseg - 1] : s.seg_quer[0];
            QuerRecord q;
            // An end without a section record is still listed, with kind 0, no name and no section
            // angle, to keep the pairs complete.
            if (e.section > 0 && dbm_get(CHAP_QUER, e.section, &q) > 0) {
                e.section_kind = section_kind(q, test_flags);
                e.section_angle = q.phi_s;
                e.section_name = std::string(field_text(q.name, sizeof q.name));
            }
            e.hinge_class = hinge_class(at_end ? s.hinge_b : s.hinge_a, space);
            // The section angle is added to the member's rotation, so the angle and side tests
            // compare the turned sections. It must have been set above before this sum is made.
            e.angle_x = s.phi_x + e.section_angle;
            e.angle_y = s.phi_y;
            e.angle_z = s.phi_z;
            g_steel_conn_ends.push_back(e);
        }
    }

    // Groups the end indices by node number in one pass. The ends are in member order, so each
    // node's list is as well, and that order decides which ends survive the limit.
    std::unordered_map<int, std::vector<int>> at_node;
    for (size_t i = 0; i < g_steel_conn_ends.size(); ++i)
        at_node[g_steel_conn_ends[i].node].push_back(static_cast<int>(i));
    g_steel_conn_nodes.clear();
    std::vector<int> overfull;
    KnotRecord k;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
        if (dbm_get(CHAP_KNOT, nr, &k) < 1) continue;
        SteelConnNode n;
        n.node = nr;
        n.support = k.support;
        // For a node without members this makes an empty list; the node is still entered, with
        // count 0.
        const std::vector<int>& ends = at_node[nr];
        if (ends.size() > STEEL_CONN_MAX_ENDS) overfull.push_back(nr);
        for (const int e : ends) {
            // Stops before the fixed array overflows. With 23 ends the node keeps the first 20 and
            // its number is in the returned list; the other three remain in g_steel_conn_ends and
            // can still be found by number.
            if (n.count == STEEL_CONN_MAX_ENDS) break;
            n.ends[static_cast<size_t>(n.count++)] = e;
        }
        g_steel_conn_nodes.push_back(n);
    }
    return overfull;
}

std::string steel_conn_overfull_text(const std::vector<int>& nodes) {
    std::string text;
    // The translated text is itself the format string, so a translation has to keep the single %i
    // for the node number.
    const std::string format =
        plox_translate("Knoten %i: mehr als 20 Stabenden, nur die ersten 20 werden berücksichtigt");
    for (const int nr : nodes) {
        if (!text.empty()) text += "\n";
        text += format_c(format.c_str(), nr);
    }
    return text;
}

int steel_conn_find_end(int signed_end) {
    if (signed_end == 0) return -1;
    // Starts sit at even indices, ends at odd ones.
    const size_t first = signed_end < 0 ? 0 : 1;
    // Steps by two from the matching parity, so only starts or only ends are compared. This holds
    // because steel_conn_build_ends adds the two ends of a member together, start first.
    for (size_t i = first; i < g_steel_conn_ends.size(); i += 2)
        if (g_steel_conn_ends[i].member == signed_end) return static_cast<int>(i);
    return -1;
}

const SteelConnNode* steel_conn_node(int node) {
    for (const SteelConnNode& n : g_steel_conn_nodes)
        if (n.node == node) return &n;
    return nullptr;
}

std::vector<int> steel_conn_first_candidates(const SteelConnNode& node, int type) {
    std::vector<int> out;
    for (int i = 0; i < node.count; ++i) {
        const int index = node.ends[static_cast<size_t>(i)];
        const SteelConnEnd& e = g_steel_conn_ends[static_cast<size_t>(index)];
        bool offered = false;
        if (type == CONN_COLUMN_BASE) {
            // A column base takes any rigid profile of kinds 100 to 199, not just double-T
            // sections, but only at a supported node.
            offered = node.support != 0 && e.hinge_class == -1 && e.section_kind >= 100 &&
                      e.section_kind <= 199;
        } else if (rigid_double_t(e)) {
            // One fitting partner is enough, so the loop ends at the first. A node with a column
            // and no matching girder is thus not listed for corners.
            for (int j = 0; j < node.count && !offered; ++j) {
                if (j == i) continue;
                const SteelConnEnd& o = g_steel_conn_ends[static_cast<size_t>(node.ends[j])];
                if (type == CONN_BEAM)
                    offered = pinned_double_t(o) && side(e, o) != 0;
                else if (type == CONN_SPLICE)
                    offered = splice_partner(e, o);
                else if (type == CONN_CORNER)
                    offered = corner_girder(e, o);
            }
        }
        if (offered) out.push_back(index);
    }
    return out;
}

std::vector<int> steel_conn_partners(const SteelConnNode& node, int type, int first, int slot) {
    std::vector<int> out;
    const SteelConnEnd* f = end_at(first);
    // An index outside the list gives no partners. A column base matches none of the branches
    // below and has none either.
    if (!f) return out;
    for (int i = 0; i < node.count; ++i) {
        const int index = node.ends[static_cast<size_t>(i)];
        if (index == first) continue;
        const SteelConnEnd& o = g_steel_conn_ends[static_cast<size_t>(index)];
        bool offered = false;
        if (type == CONN_BEAM && pinned_double_t(o)) {
            const int v = side(*f, o);
            offered = (slot == SLOT_LEFT && v > 0) || (slot == SLOT_RIGHT && v < 0);
        } else if (type == CONN_SPLICE) {
            // The first end of a splice is its left one, so only the right slot can still be
            // filled.
            offered = slot == SLOT_RIGHT && splice_partner(*f, o);
        } else if (type == CONN_CORNER) {
            // corner_slot returns -1 for an end that does not fit, which equals no slot, so such
            // ends drop out here.
            offered = corner_slot(*f, o) == slot;
        }
        if (offered) out.push_back(index);
    }
    return out;
}

bool steel_conn_check(int type, const std::array<int, SLOT_COUNT>& slots) {
    std::array<const SteelConnEnd*, SLOT_COUNT> e{};
    // An empty slot and an end that is not in the list both become null; the cases below then
    // decide which slots must be filled.
    for (size_t k = 0; k < SLOT_COUNT; ++k) e[k] = end_at(steel_conn_find_end(slots[k]));
    const SteelConnEnd* left = e[SLOT_LEFT];
    const SteelConnEnd* right = e[SLOT_RIGHT];
    const SteelConnEnd* bottom = e[SLOT_BOTTOM];
    const SteelConnEnd* top = e[SLOT_TOP];
    switch (type) {
        case CONN_COLUMN_BASE: {
            if (!bottom) return false;
            KnotRecord k;
            // The support is read from the store at the time of the check, while the hinge class
            // and section kind are those of the last build.
            return dbm_get(CHAP_KNOT, bottom->node, &k) > 0 && k.support != 0 &&
                   bottom->hinge_class == -1 && bottom->section_kind >= 100 &&
                   bottom->section_kind <= 199;
        }
        case CONN_BEAM: {
            if (!bottom || (!left && !right) || !rigid_double_t(*bottom)) return false;
            // Uses the same signs as steel_conn_partners: the left beam on the positive side of
            // the main beam, the right one on the negative.
            if (left && !(pinned_double_t(*left) && left->node == bottom->node &&
                          side(*bottom, *left) >= 1))
                return false;
            if (right && !(pinned_double_t(*right) && right->node == bottom->node &&
                           side(*bottom, *right) < 0))
                return false;
            return true;
        }
        case CONN_SPLICE: {
            if (!left || !right || !rigid_double_t(*left) || !rigid_double_t(*right) ||
                left->node != right->node || left->section_name != right->section_name)
                return false;
            const Relation r = relation(*left, *right);
            // The absolute angle goes up to pi, so the difference is the deviation from a straight
            // line, the same limit that splice_partner applies.
            return r.parallel && kPi - std::fabs(r.angle) <= g_steel_conn_tol[1];
        }
        case CONN_CORNER: {
            if (!bottom || (!left && !right) || !rigid_double_t(*bottom)) return false;
            // The column above is optional; when present it must meet the same conditions as in
            // corner_slot.
            if (top) {
                if (!rigid_double_t(*top) || top->node != bottom->node ||
                    top->section_name != bottom->section_name)
                    return false;
                const Relation r = relation(*bottom, *top);
                if (!r.parallel ||
                    !(std::fabs(std::fabs(r.angle) - kPi) < STEEL_CONN_TOP_TOLERANCE))
                    return false;
            }
            for (const SteelConnEnd* g : {left, right}) {
                if (!g) continue;
                if (!rigid_double_t(*g) || g->node != bottom->node) return false;
                const Relation r = relation(*bottom, *g);
                if (!r.parallel) return false;
                const bool tested = g == left ? r.angle < 0 : r.angle > 0;
                if (tested && std::fabs(std::fabs(r.angle) - kPi / 2) > g_steel_conn_tol[2])
                    return false;
            }
            return true;
        }
        default:
            return false;
    }
}

std::vector<std::filesystem::path> steel_conn_position_files() {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path position = host_current_position();
    if (position.empty()) return out;
    const std::string prefix = position_base(position).filename().string() + "~S";
    // The position's own files only: "<base>~S1.kvx" beside a position "<base>~S1" is that
    // position's.
    for (const std::filesystem::path& file : position_companions(position_base(position))) {
        const std::string name = file.filename().string();
        // Asks for at least one character between "~S" and ".kvx": "P~S1.kvx" passes for position
        // P, "P~S.kvx" does not. The comparison is case-sensitive.
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".kvx") == 0)
            out.push_back(file);
    }
    return out;
}

int steel_conn_scan_positions() {
    g_steel_conn_positions.fill({});
    int entered = 0;
    for (const std::filesystem::path& file : steel_conn_position_files()) {
        if (entered == STEEL_CONN_MAX_POSITIONS) break;
        const int doc = KVDOM_OpenDoc(file.c_str());
        // A file that cannot be opened is passed over, and the scan goes on with the next one.
        if (doc <= 0) continue;
        KvdomElement rumo =
            KVDOM_FindFirstChild(KVDOM_FindFirstChild(KVDOM_GetRootElement(doc), "input"), "rumo");
        SteelConnEntry e;
        // Stays -1 when the element or a numeric "typ" is missing, so the range test below drops
        // the file.
        int typ = -1;
        if (rumo && kvdom_read_int(rumo, "typ", typ) == KvdomValue::number) {
            e.slots = {KVDOM_GetInt(rumo, "links"), KVDOM_GetInt(rumo, "rechts"),
                       KVDOM_GetInt(rumo, "unten"), KVDOM_GetInt(rumo, "oben")};
        }
        KVDOM_CloseDoc(doc);
        // The file counts types from 0: a stored 2 is checked and entered as 3, a splice. The
        // slots were copied before the document was closed, so the check needs nothing from it.
        if (typ < 0 || typ > 3 || !steel_conn_check(typ + 1, e.slots)) continue;
        e.type = typ + 1;
        g_steel_conn_positions[static_cast<size_t>(entered++)] = e;
    }
    return entered;
}

int steel_conn_add_position(const SteelConnEntry& entry) {
    // The whole table is searched for an equal entry before a free place is used, because a
    // deleted entry can lie in front of the equal one.
    for (size_t i = 0; i < g_steel_conn_positions.size(); ++i)
        if (g_steel_conn_positions[i] == entry) return static_cast<int>(i);
    for (size_t i = 0; i < g_steel_conn_positions.size(); ++i)
        if (g_steel_conn_positions[i].type == CONN_NONE) {
            g_steel_conn_positions[i] = entry;
            return static_cast<int>(i);
        }
    return -1;
}

void steel_conn_delete_position(int index) {
    // Only this entry is cleared and nothing moves up, so the indices of the others stay valid and
    // the gap is filled by a later add.
    if (index >= 0 && index < STEEL_CONN_MAX_POSITIONS)
        g_steel_conn_positions[static_cast<size_t>(index)] = {};
}

std::string steel_conn_end_text(int signed_end) {
    if (signed_end == 0) return {};
    // Member end -12 becomes "   12a" and 7 becomes "    7e".
    return format_c("%5i%c", signed_end < 0 ? -signed_end : signed_end, signed_end < 0 ? 'a' : 'e');
}

std::string steel_conn_position_line(const SteelConnEntry& entry) {
    std::string line;
    for (const int s : entry.slots)
        line += (s == 0 ? std::string(6, ' ') : steel_conn_end_text(s)) + "\t";
    return line;
}

std::array<float, 3> steel_conn_slot_colour(int slot) {
    constexpr std::array<std::array<float, 3>, SLOT_COUNT> kColour = {{
        {0.7f, 0.7f, 0.0f},  // left: yellow
        {0.0f, 0.7f, 0.0f},  // right: green
        {0.8f, 0.0f, 0.0f},  // bottom: red
        {0.8f, 0.0f, 0.0f},  // top: red
    }};
    // A slot number out of range gives black, as the array is then all zero.
    return slot >= 0 && slot < SLOT_COUNT ? kColour[static_cast<size_t>(slot)]
                                          : std::array<float, 3>{};
}

std::vector<SteelConnHighlight> steel_conn_highlights(const std::vector<int>& entries) {
    std::vector<SteelConnHighlight> out;
    for (const int index : entries) {
        // Indices out of range and free entries are skipped, so a selection may still name a
        // deleted position. An end used by two chosen entries appears twice, in entry order.
        if (index < 0 || index >= STEEL_CONN_MAX_POSITIONS) continue;
        const SteelConnEntry& e = g_steel_conn_positions[static_cast<size_t>(index)];
        if (e.type == CONN_NONE) continue;
        for (size_t k = 0; k < SLOT_COUNT; ++k)
            if (e.slots[k] != 0)
                out.push_back({e.slots[k], steel_conn_slot_colour(static_cast<int>(k))});
    }
    return out;
}

}  // namespace rumo
