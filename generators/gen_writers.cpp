// Record writers of the generators and importers.
#include "generators/gen_writers.h"

#include <algorithm>

#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// The object's own number; 0 when the map refused it (a given 0 is refused as well: every
// object of these chapters has a number).
int own_number(GenServices& s, int chapter, int nr) {
    return nr == 0 ? 0 : imp_map_number(s, chapter, nr);
}

// Works on a copy, so a caller can pass the same mask for many objects without the new-object mark
// leaking into it.
GroupMask new_mask(const GroupMask& mask) {
    GroupMask m = mask;
    m.set_new_object(true);
    return m;
}

}  // namespace

// Takes over the caller's record whole and exchanges only the number. As in each writer that goes
// through own_number, a refused number returns 0 before anything is stored.
int gen_add_material(GenServices& s, int nr, const MateRecord& material) {
    MateRecord r = material;
    r.nr = own_number(s, CHAP_MATE, nr);
    if (r.nr == 0) return 0;
    return dbm_put(CHAP_MATE, r.nr, &r);
}

int gen_add_section(GenServices& s, int nr, const std::string& name, int material) {
    QuerRecord r;
    r.nr = own_number(s, CHAP_QUER, nr);
    if (r.nr == 0) return 0;
    set_field_text(r.name, sizeof r.name, name);
    r.IQT = IQT_UNRESOLVED;
    r.npro = 1;
    std::fill(std::begin(r.pro), std::end(r.pro), -1);
    // A refused reference does not stop the record, unlike a refused own number: the section is
    // still written, with material 0.
    r.material = imp_map_number(s, CHAP_MATE, material);
    return dbm_put(CHAP_QUER, r.nr, &r);
}

int gen_add_coord_system(GenServices& s, int nr, double phi_x, double phi_y, double phi_z) {
    KosyRecord r;
    r.nr = own_number(s, CHAP_KOSY, nr);
    if (r.nr == 0) return 0;
    r.phi_x = phi_x;
    r.phi_y = phi_y;
    r.phi_z = phi_z;
    return dbm_put(CHAP_KOSY, r.nr, &r);
}

int gen_add_support(GenServices& s, int nr, double ux, double uy, double uz, double rx, double ry,
                    double rz) {
    GeleRecord r;
    r.nr = own_number(s, CHAP_GELE, nr);
    if (r.nr == 0) return 0;
    const double v[6] = {ux, uy, uz, rx, ry, rz};
    std::copy(v, v + 6, r.spring);
    return dbm_put(CHAP_GELE, r.nr, &r);
}

// Only the numbers pass through the maps; the coordinates are stored as given, so any shift of the
// structure has to be in them already.
int gen_add_node(GenServices& s, int nr, int kosy, int support, double x, double y, double z) {
    KnotRecord r;
    r.nr = own_number(s, CHAP_KNOT, nr);
    if (r.nr == 0) return 0;
    r.kosy = imp_map_number(s, CHAP_KOSY, kosy);
    r.support = imp_map_number(s, CHAP_GELE, support);
    r.x = x;
    r.y = y;
    r.z = z;
    return dbm_put(CHAP_KNOT, r.nr, &r);
}

// References must be source numbers, not targets, because each is mapped here; mapping a number
// twice during an add would point to another object.
int gen_add_coupling(GenServices& s, int nr, int node_a, int node_b, int kosy, int hinge,
                     const GroupMask& mask, const std::string& name) {
    KoppRecord r;
    r.nr = own_number(s, CHAP_KOPP, nr);
    if (r.nr == 0) return 0;
    r.node_a = imp_map_number(s, CHAP_KNOT, node_a);
    r.node_b = imp_map_number(s, CHAP_KNOT, node_b);
    r.kosy = imp_map_number(s, CHAP_KOSY, kosy);
    r.hinge = imp_map_number(s, CHAP_GELE, hinge);
    r.grp = new_mask(mask);
    // The name is cut to 15 characters including the prefix: prefix "A" and name "K1" give "A_K1".
    set_field_text(r.name, sizeof r.name, imp_prefixed_name(s.imp.prefix, name, 15));
    return dbm_put(CHAP_KOPP, r.nr, &r);
}

int gen_add_member(GenServices& s, int nr, int node_a, int node_b, int hinge_a, int hinge_b,
                   const GroupMask& mask, int section, double segment_length, double rotation,
                   const std::string& name) {
    StabRecord r;
    r.nr = own_number(s, CHAP_STAB, nr);
    if (r.nr == 0) return 0;
    r.node_a = imp_map_number(s, CHAP_KNOT, node_a);
    r.node_b = imp_map_number(s, CHAP_KNOT, node_b);
    r.hinge_a = imp_map_number(s, CHAP_GELE, hinge_a);
    r.hinge_b = imp_map_number(s, CHAP_GELE, hinge_b);
    r.nseg = 1;
    // The member gets a single segment, so this one section applies to it; its length is narrowed
    // to float.
    r.seg_quer[0] = imp_map_number(s, CHAP_QUER, section);
    r.seg_len[0] = static_cast<float>(segment_length);
    r.phi_x = rotation;
    r.grp = new_mask(mask);
    set_field_text(r.name, sizeof r.name, imp_prefixed_name(s.imp.prefix, name, 15));
    return dbm_put(CHAP_STAB, r.nr, &r);
}

int gen_add_load(GenServices& s, int load_case, int type, int target_kind, int ref, int target,
                 double a, double b, double v1, double v2, double v3) {
    LastRecord r;
    r.target_kind = target_kind;
    // Every kind other than LOAD_ON_NODE is looked up among the members, so the kind must be right
    // or the load lands on an unrelated object.
    r.target = imp_map_number(s, target_kind == LOAD_ON_NODE ? CHAP_KNOT : CHAP_STAB, target);
    // Both references are mapped before either is tested, so when both are out of range the end
    // report names both.
    r.lc = imp_map_number(s, CHAP_STLB, load_case);
    // A load without its load case or target would be no load of this structure.
    if (r.lc == 0 || r.target == 0) return 0;
    r.type = type;
    r.ref = ref;
    r.a = a;
    r.b = b;
    r.x = v1;
    r.y = v2;
    r.z = v3;
    // Loads have no source number to map, hence the 0 here in place of an own number.
    return dbm_put(CHAP_LAST, 0, &r);
}

int gen_add_load_case(GenServices& s, int nr, int action, int load_group, int category,
                      int duration, int output, const std::string& name) {
    StlbRecord r;
    r.nr = own_number(s, CHAP_STLB, nr);
    if (r.nr == 0) return 0;
    r.output = output;
    set_field_text(r.name, sizeof r.name, imp_prefixed_name(s.imp.prefix, name, 23));
    r.action = action;
    r.load_group = load_group;
    r.load_cat = category;
    r.kled = duration;
    return dbm_put(CHAP_STLB, r.nr, &r);
}

// Factors are written only after a full replace; any other mode returns 0 and leaves the
// collectives alone. Both numbers are used unmapped, which fits because a replace has no maps.
int gen_set_factor(GenServices& s, int collective, int load_case, double factor) {
    if (s.imp.mode != IMPORT_REPLACE_ALL) return 0;
    return koll_set_factor(collective, load_case, factor) ? 1 : 0;
}

int gen_letter_index(char letter) {
    // The signed cast gives bytes from 0x80 up the same negative value whether or not plain char
    // is signed, so they end at 0 rather than 25.
    const int c = static_cast<signed char>(letter);
    // 'C' gives 67 - 65 = 2, while lower-case 'a' gives 32 and is held to 25, the same index as
    // 'Z'.
    return std::clamp(c - 'A', 0, 25);
}

// Follows the same mode condition as gen_set_factor and stores the number as given, without
// own_number's refusal of 0.
int gen_add_collective(GenServices& s, int nr, char letter) {
    if (s.imp.mode != IMPORT_REPLACE_ALL) return 0;
    StnbRecord r;
    r.nr = nr;
    r.letter = gen_letter_index(letter);
    return dbm_put(CHAP_STNB, nr, &r);
}

}  // namespace rumo
