// The member-design position writers; see member_design.h.
#include "handover/member_design.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/load_prep.h"
#include "engine/matrix.h"
#include "frame/position_file_owner.h"
#include "handover/handover_files.h"
#include "handover/material_block.h"
#include "platform/host/sinks.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

// Writes a chain of members as a position for the member-design program: an XML document filled
// from a template, with a section database beside it. The entry points for load cases and for
// collectives both lead to write_position, which checks template, path and ownership, asks before
// replacing, and then runs a PositionWriter. The writer reads the chain and the collective marks
// from these globals and writes load sources, fields and loads in that order, since loads refer to
// sources and nodes by number. Loads come from self weight, the members' load records and the
// stored member results at the joints.
MemberChain g_member_chain{};
// Entries in use in g_member_chain. build_chain also stops at CHAIN_MAX_MEMBERS, so a larger count
// does not read past that limit.
int g_member_chain_count = 0;
// Indexed by the collective's number, not by its place in the sort order, hence the extra entry.
// write_load_sources checks that the number lies in 1 to MAX_COLLECTIVES before it looks here.
std::array<int, MAX_COLLECTIVES + 1> g_collective_marks{};

namespace {

// Load components at or below this are no load.
constexpr double kLoadThreshold = 0.001;
// Load types of the exchange file.
constexpr int LTYPE_DISTRIBUTED = 1;
// The value of a temperature load goes to "val1"; "val0" is written as 0.
constexpr int LTYPE_TEMPERATURE = 4;
constexpr int LTYPE_TORSION = 7;
// "val0" carries the force and "val1" the moment, for loads on members and at joints alike.
constexpr int LTYPE_POINT = 10;
// "val0" carries the specific weight times the factor, "val1" to "val3" the unit vector of
// gravity.
constexpr int LTYPE_SELF_WEIGHT = 11;
// Names in section databases hold at most this many bytes, the leading backslash included.
constexpr size_t kProjectNameBytes = 31;

std::string quil_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_quilx", text);
}

// Record texts are cp1252 in fields of fixed size, the XML document takes UTF-8; names pass
// through here before they are formatted into a text.
std::string utf8(const char* field, size_t size) {
    return cp1252_to_utf8(field_text(field, size));
}

// Numbers of 0 or below mean "no record" and are answered without asking the store. `r` may be
// used only after true.
template <class R>
bool get_record(int chapter, int nr, R& r) {
    return nr > 0 && dbm_get(chapter, nr, &r) > 0;
}

// One load case (LB) or collective (NB) of the position.
struct Source {
    int nr = 0;        // load case or collective number
    int lf = 0;        // its "lf" number in the file
    int lc_attr = 1;   // "lc": the action's position among the "einwirkung" elements
    // Counts load cases without an action too, unlike `lf`, because the stored results are laid
    // out over all load cases.
    int position = 0;  // LB: 0-based position among all load cases (selects the results)
    bool nonlinear = false;
    char letter = 'A';
    std::string lc_name;  // LB: the load case's name
};

// What one chain member contributes: its record and where its segments begin among the fields.
struct ChainEntry {
    // A copy whose nseg is clamped to 0..MAX_SEGMENTS, so that loops over seg_len and seg_quer
    // stay inside the arrays.
    StabRecord member;
    int first_field = 0;  // node index of its start
};

// State of one position while it is written. Chain, sources and the load counter start empty and
// are not reset, so an object serves a single write(). The system record is held by reference and
// must outlive the object.
class PositionWriter {
  public:
    PositionWriter(const SystemRecord& sys, int group, int plastic, int load_point, double flim,
                   double mlim, int letter)
        : sys_(sys),
          group_(group),
          plastic_(plastic),
          load_point_(load_point),
          force_limit_(flim),
          moment_limit_(mlim),
          letter_(letter) {}

    // Fills the position from the template and writes it with its section database; `why` names
    // the file that could not be written and the reason.
    int write(const std::filesystem::path& path, const std::filesystem::path& template_file,
              const std::string& template_bytes, std::string& why);

  private:
    // A letter of 0 or more selects the nonlinear collectives of that letter, a negative one the
    // load cases.
    bool nb() const { return letter_ >= 0; }
    void build_chain();
    void write_header(KvdomElement root, const std::filesystem::path& teq);
    void write_load_sources(KvdomElement overlay);
    void write_fields(KvdomElement input, const std::filesystem::path& teq);
    KvdomElement write_section(KvdomElement field, int quer_nr, const std::string& family);
    std::string store_profile(int quer_nr, const QuerRecord& q, const char* tag, int object);
    void write_loads(KvdomElement input);
    void write_self_weight(const Source& src, double factor);
    void write_member_loads(const Source& src);
    void write_joint_loads(const Source& src);
    KvdomElement new_load(const Source& src, const std::string& desc, int ltype, int node,
                          int direction, double offset, double length);
    double nb_factor(int collective, int lc) const;
    std::string load_case_name(int lc) const;

    const SystemRecord& sys_;
    int group_, plastic_, load_point_;
    double force_limit_, moment_limit_;
    int letter_;

    std::vector<ChainEntry> chain_;
    int field_count_ = 0;  // segment fields of the whole chain
    double chain_length_ = 0;
    // Filled by write_load_sources; write_loads runs through it afterwards, and an empty list
    // yields no loads at all.
    std::vector<Source> sources_;
    std::vector<StlbRecord> einwirkungen_;  // the first load case of each action with load cases
    int teq_ = -1;
    // Set by write_header from the system's norm and repeated in each section as "iNorm", so the
    // header must be written before the fields.
    int norm_ = 8;
    KvdomElement loads_ = nullptr;
    // Runs on over all sources; it numbers the "load_" elements and ends as "numOfLoads".
    int load_count_ = 0;
};

double PositionWriter::nb_factor(int collective, int lc) const {
    return koll_get_factor(collective, lc, nullptr) * koll_get_factor(collective, 0, nullptr);
}

std::string PositionWriter::load_case_name(int lc) const {
    StlbRecord l;
    return get_record(CHAP_STLB, lc, l) ? utf8(l.name, sizeof l.name) : std::string();
}

// Reads the chain's members and numbers their segments through. Members with 2 and 3 segments get
// first_field 0 and 2, and field_count_ becomes 5, which is also the node index of the chain's
// end. A member whose record cannot be read is left out and takes no field numbers.
void PositionWriter::build_chain() {
    int field = 0;
    for (int k = 0; k < g_member_chain_count && k < CHAIN_MAX_MEMBERS; ++k) {
        ChainEntry e;
        if (!get_record(CHAP_STAB, g_member_chain[static_cast<size_t>(k)], e.member)) continue;
        e.member.nseg = std::clamp(e.member.nseg, 0, MAX_SEGMENTS);
        e.first_field = field;
        field += e.member.nseg;
        for (int s = 0; s < e.member.nseg; ++s) chain_length_ += e.member.seg_len[s];
        chain_.push_back(e);
    }
    field_count_ = field;
}

// Stores the call's settings in a new "rumo_bd" element and fills the template's "info" and
// "input" elements. The letter goes in as 1 for A, 2 for B and so on, which leaves 0 for a
// position made from load cases.
void PositionWriter::write_header(KvdomElement root, const std::filesystem::path& teq) {
    KvdomElement bd = KVDOM_AddChildElement(root, "rumo_bd");
    KVDOM_SetInt(bd, "Stabzug", group_);
    KVDOM_SetInt(bd, "Plast", plastic_ ? 1 : 0);
    KVDOM_SetInt(bd, "Lexz", load_point_);
    KVDOM_SetInt(bd, "Llnb", nb() ? letter_ + 1 : 0);
    KVDOM_SetDouble(bd, "Lggf", force_limit_);
    KVDOM_SetDouble(bd, "Lggm", moment_limit_);

    const int base = sys_.norm / 100;
    // The hundreds of the system's norm select the code: 2xx gives 7, 11xx gives 31, anything else
    // 8.
    norm_ = base == 2 ? 7 : base == 11 ? 31 : 8;
    KvdomElement info = KVDOM_FindFirstChild(root, "info");
    KVDOM_SetInt(info, "norm", norm_);
    KVDOM_SetInt(info, "laendercode", 0);
    const int rule = sys_.superposition;
    // Collectives always get 1. For load cases, superposition 0 and 1 are swapped to 1 and 0, and
    // other values become 3.
    KVDOM_SetInt(info, "lknorm", nb() ? 1 : rule == 0 ? 1 : rule == 1 ? 0 : 3);

    KvdomElement input = KVDOM_FindFirstChild(root, "input");
    KVDOM_SetString(input, "additionalTEQ", teq.string().c_str());
    std::string free_text = "Stabzug, Gruppe";
    AgrpRecord g;
    // Groups are counted from 0 in the calls and from 1 in the chapter. Without a record the text
    // names the whole system under 000.
    if (get_record(CHAP_AGRP, group_ + 1, g))
        free_text += format_c(" %.3i %s", g.nr, utf8(g.name, sizeof g.name).c_str());
    else
        free_text += quil_translate(" 000 Gesamtsystem");
    KVDOM_SetString(input, "freeText", free_text.c_str());
}

// Replaces the template's load cases and actions by those of the model and fills sources_ in the
// same pass, so that the "lf" numbers in the file and in the loads agree.
void PositionWriter::write_load_sources(KvdomElement overlay) {
    KVDOM_SetInt(overlay, "nachweisMitGammaInf", sys_.kled_lin != 0 ? 1 : 0);
    // Expressed relative to 1.35: a gamma_g of 1.0 gives 0.741, one of 1.35 gives 1. Without a
    // positive value the template's factor stays.
    if (sys_.gamma_g > 0) KVDOM_SetDouble(overlay, "GInfFactor", sys_.gamma_g / 1.35);

    KVDOM_DeleteElement(KVDOM_FindFirstChild(overlay, "lastfaelle"));
    KvdomElement cases = KVDOM_AddChildElement(overlay, "lastfaelle");
    KVDOM_DeleteElement(KVDOM_FindFirstChild(overlay, "einwirkungen"));
    KvdomElement actions = KVDOM_AddChildElement(overlay, "einwirkungen");

    if (!nb()) {
        // dbm_sget reads by place in the sort order, so the sort must come first. Source::position
        // is taken from this order and later selects the result records.
        dbm_sort(CHAP_STLB, "pack");
        const int n = dbm_nrec(CHAP_STLB);
        std::vector<StlbRecord> cases_in_order;
        for (int p = 1; p <= n; ++p) {
            StlbRecord l;
            if (dbm_sget(CHAP_STLB, p, &l) < 1) continue;
            cases_in_order.push_back(l);
        }
        // Collects one representative per action, in ascending order of action; the first load
        // case in sort order supplies the group, category and KLED indices for the whole action.
        for (int action = 1; action <= 15; ++action)
            for (const StlbRecord& l : cases_in_order)
                if (l.action == action) {
                    einwirkungen_.push_back(l);
                    break;
                }
        for (size_t p = 0; p < cases_in_order.size(); ++p) {
            const StlbRecord& l = cases_in_order[p];
            // Load cases without an action are not handed over but still use up a position. If the
            // second of three has none, the third gets lf 2 and position 2.
            if (l.action <= 0) continue;
            Source s;
            s.nr = l.nr;
            s.lf = static_cast<int>(sources_.size()) + 1;
            s.position = static_cast<int>(p);
            s.lc_name = utf8(l.name, sizeof l.name);
            // "lc" counts the actions in use, not their numbers: with actions 1, 3 and 9 present,
            // a load case of action 3 gets 2, while its "einw" stays 3.
            for (size_t a = 0; a < einwirkungen_.size(); ++a)
                if (einwirkungen_[a].action == l.action) s.lc_attr = static_cast<int>(a) + 1;
            sources_.push_back(s);
            KvdomElement e = KVDOM_AddChildElement(cases, "lastfall");
            KVDOM_SetInt(e, "lf", s.lf);
            KVDOM_SetInt(e, "einw", l.action);
        }
        for (const StlbRecord& l : einwirkungen_) {
            KvdomElement e = KVDOM_AddChildElement(actions, "einwirkung");
            KVDOM_SetInt(e, "einw", l.action);
            KVDOM_SetInt(e, "indexGruppe", l.load_group);
            KVDOM_SetInt(e, "indexKategorie", l.load_cat);
            KVDOM_SetInt(e, "indexKLED", l.kled);
        }
        return;
    }

    dbm_sort(CHAP_STNB, "pack");
    const int n = dbm_nrec(CHAP_STNB);
    for (int p = 1; p <= n; ++p) {
        StnbRecord c;
        const int nr = dbm_sget(CHAP_STNB, p, &c);
        // The range test on nr stands before the look into g_collective_marks, which is indexed by
        // it; the order of the conditions matters.
        if (nr < 1 || nr > MAX_COLLECTIVES || c.nl_code != 1 || c.letter != letter_ ||
            g_collective_marks[static_cast<size_t>(nr)] != COLLECTIVE_TAKEN)
            continue;
        Source s;
        s.nr = nr;
        s.lf = static_cast<int>(sources_.size()) + 1;
        s.nonlinear = true;
        s.letter = static_cast<char>('A' + letter_);
        sources_.push_back(s);
        KvdomElement e = KVDOM_AddChildElement(cases, "lastfall");
        KVDOM_SetInt(e, "lf", s.lf);
        KVDOM_SetInt(e, "einw", 1);
    }
    // All collectives share this one action, which is why new_load writes "lc" 1 for each of their
    // loads.
    KvdomElement e = KVDOM_AddChildElement(actions, "einwirkung");
    KVDOM_SetInt(e, "einw", 1);
    KVDOM_SetInt(e, "indexGruppe", 2);
    KVDOM_SetInt(e, "indexKategorie", 1);
    KVDOM_SetInt(e, "indexKLED", 0);
}

// Stores the section object under "\" + `name` in the position's section database and returns
// the name without the backslash, as the file names it.
std::string PositionWriter::store_profile(int quer_nr, const QuerRecord& q, const char* tag,
                                          int object) {
    // The number and tag stand in front, so cutting a long name keeps the entries of different
    // sections, and of the two ends of a haunch, apart. Section 12 with tag A and name "HEA 200"
    // is stored as "\(12A)HEA 200".
    std::string path = format_c("\\(%i%s)", quer_nr, tag);
    path += std::string(field_text(q.name, sizeof q.name));
    // Cut while the text is still cp1252, one byte per character; after the conversion a cut could
    // split a UTF-8 sequence.
    if (path.size() > kProjectNameBytes) path.resize(kProjectNameBytes);
    // A negative object number means there is no section object to store; the name is still
    // returned for the file.
    if (object >= 0) TEQ_DB_AddProject(teq_, path, object);
    return cp1252_to_utf8(std::string_view(path).substr(1));
}

// Describes one segment's cross-section and material. A section with several positions along its
// length is a haunch: its first profile is stored with tag A and its last with tag E, and those in
// between are not handed over. If the section record is missing, the profile names are left out
// and the material name is empty.
KvdomElement PositionWriter::write_section(KvdomElement field, int quer_nr,
                                           const std::string& family) {
    KvdomElement section = KVDOM_AddChildElement(field, "section");
    QuerRecord q;
    MateRecord m;
    const bool have_q = get_record(CHAP_QUER, quer_nr, q);
    const bool have_m = have_q && get_record(CHAP_MATE, q.material, m);
    const bool haunch = have_q && q.npro > 1;
    KVDOM_SetString(section, "profFamily", family.c_str());
    KVDOM_SetInt(section, "bVoute", haunch ? 1 : 0);
    if (have_q) {
        // npro is clamped before it serves as an index into q.pro, so a count above
        // SECTION_POSITIONS leads to the last entry.
        const int last = std::clamp(q.npro, 1, SECTION_POSITIONS) - 1;
        if (haunch) {
            KVDOM_SetString(section, "profName", store_profile(quer_nr, q, "A", q.pro[0]).c_str());
            KVDOM_SetString(section, "profName2",
                            store_profile(quer_nr, q, "E", q.pro[last]).c_str());
        } else {
            KVDOM_SetString(section, "profName", store_profile(quer_nr, q, "", q.pro[0]).c_str());
        }
    }
    KVDOM_SetInt(section, "iNorm", norm_);
    std::string name;
    if (have_m) {
        const int base = m.kind / 100;
        name = utf8(m.name, sizeof m.name);
        // For kinds below 100 and from 300 to 399 the record number is put in front, so two
        // materials of the same name stay distinguishable: number 4 named "S235" becomes
        // "(4)S235".
        if (base == 0 || base == 3) name = format_c("(%i)", m.nr) + name;
    }
    KVDOM_SetString(section, "strMaterial", name.c_str());
    KvdomElement object = KVDOM_AddChildElement(KVDOM_AddChildElement(section, "mate"), "Objekt");
    KVDOM_SetString(object, "Name", name.c_str());
    // The "Objekt" element was created just above and is empty, as position_write_material appends
    // without removing anything.
    if (have_m) position_write_material(object, m);
    return section;
}

// Builds "system" anew: field_0 has no length and carries just the support at the start, then one
// field follows per segment. A chain of 5 segments therefore gives 6 fields, and the node index
// counts the segments that lie before a point.
void PositionWriter::write_fields(KvdomElement input, const std::filesystem::path& teq) {
    KVDOM_DeleteElement(KVDOM_FindFirstChild(input, "system"));
    KvdomElement system = KVDOM_AddChildElement(input, "system");
    // The profile family is the path of the section database without its extension; it must name
    // the same file as "additionalTEQ" for the profile names to be found.
    std::filesystem::path family = teq;
    family.replace_extension();
    const std::string family_text = family.string();

    int n = 0;
    // The two supports differ in cx alone: -1 at the start of the chain, 0 at its end.
    auto support = [](KvdomElement field, double cx) {
        KvdomElement s = KVDOM_AddChildElement(field, "support");
        KVDOM_SetDouble(s, "cx", cx);
        KVDOM_SetDouble(s, "cy", -1);
        KVDOM_SetDouble(s, "cz", -1);
        KVDOM_SetDouble(s, "cmx", -1);
    };
    support(KVDOM_AddChildElement(system, format_c("field_%i", n++).c_str()), -1);
    for (size_t k = 0; k < chain_.size(); ++k) {
        const StabRecord& s = chain_[k].member;
        for (int seg = 0; seg < s.nseg; ++seg) {
            KvdomElement field = KVDOM_AddChildElement(system, format_c("field_%i", n++).c_str());
            KVDOM_SetDouble(field, "length", s.seg_len[seg]);
            write_section(field, s.seg_quer[seg], family_text);
            if (k + 1 == chain_.size() && seg + 1 == s.nseg) support(field, 0);
        }
    }
    KVDOM_SetInt(system, "numOfFields", n);
}

// Writes what all load types have in common; the callers add "val0" and the further values.
// "LCGen" repeats the "lf" number of the source and ties the load to its "lastfall" element.
// `offset` is measured from `node`.
KvdomElement PositionWriter::new_load(const Source& src, const std::string& desc, int ltype,
                                      int node, int direction, double offset, double length) {
    KvdomElement e = KVDOM_AddChildElement(loads_, format_c("load_%i", load_count_++).c_str());
    KVDOM_SetInt(e, "lc", src.nonlinear ? 1 : src.lc_attr);
    KVDOM_SetInt(e, "LCGen", src.lf);
    KVDOM_SetString(e, "desc", desc.c_str());
    KVDOM_SetInt(e, "ltype", ltype);
    KVDOM_SetInt(e, "node", node);
    KVDOM_SetInt(e, "direction", direction);
    KVDOM_SetInt(e, "bHasDirection", 1);
    KVDOM_SetDouble(e, "offset", offset);
    KVDOM_SetDouble(e, "length", length);
    return e;
}

// One load covers the whole chain. Direction and specific weight are taken from its first member,
// whose angles turn the unit vector of gravity and whose first segment supplies the material.
void PositionWriter::write_self_weight(const Source& src, double factor) {
    if (chain_.empty()) return;
    double g[3] = {sys_.gravity[0], sys_.gravity[1], sys_.gravity[2]};
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    // Without a direction of gravity there is no self weight to hand over.
    if (!(len > 0) || !std::isfinite(len)) return;
    for (double& c : g) c /= len;
    const StabRecord& first = chain_.front().member;
    double r[9];
    mat_rotation(first.phi_x, first.phi_y, first.phi_z, r);
    mat_transform_vec3(g, r, 3, +1);

    // The specific weight of the chain's own material (steel 78.5, aluminium about 27).
    double gamma = 78.5;
    QuerRecord q;
    MateRecord m;
    if (first.nseg > 0 && get_record(CHAP_QUER, first.seg_quer[0], q) &&
        get_record(CHAP_MATE, q.material, m) && m.gamma > 0)
        gamma = m.gamma;

    std::string desc;
    if (src.nonlinear)
        desc = format_c("%c%i: %.3lf x (%i) %s", src.letter, src.nr, factor, sys_.self_weight_lc,
                        load_case_name(sys_.self_weight_lc).c_str());
    else
        desc = format_c("%i: %s", src.nr, src.lc_name.c_str());
    KvdomElement e = new_load(src, desc, LTYPE_SELF_WEIGHT, 0, 0, 0, chain_length_);
    KVDOM_SetDouble(e, "val0", gamma * factor);
    KVDOM_SetDouble(e, "val1", g[0]);
    KVDOM_SetDouble(e, "val2", g[1]);
    KVDOM_SetDouble(e, "val3", g[2]);
}

// Goes through the load run of each chain member. A collective gathers the loads of all load cases
// it has a factor for, each multiplied by that factor; a load case takes its own loads unchanged.
// One record can give up to three loads, one per component.
void PositionWriter::write_member_loads(const Source& src) {
    for (const ChainEntry& entry : chain_) {
        const StabRecord& s = entry.member;
        const LoadRun run = load_run(s.load_first, s.load_count);
        for (int nr = run.begin; nr < run.end; ++nr) {
            LastRecord l;
            // The run is only a range of record numbers, so each record is checked to lie on this
            // member before it counts.
            if (!get_record(CHAP_LAST, nr, l) || l.target_kind != LOAD_ON_MEMBER ||
                l.target != s.nr)
                continue;
            double factor = 1.0;
            if (src.nonlinear) {
                // The load case's own factor is tested, not the product, to decide whether it
                // belongs to the collective.
                if (!factor_present(koll_get_factor(src.nr, l.lc, nullptr))) continue;
                factor = nb_factor(src.nr, l.lc);
            } else if (l.lc != src.nr) {
                continue;
            }
            const int t = l.type;
            const double a = l.pos_start, b = l.pos_end;
            for (int q = 0; q < 3; ++q) {
                const double c0 = l.comp[q], c1 = l.comp[q + 3];
                const bool c0_zero = std::fabs(c0) <= kLoadThreshold;
                const bool c1_zero = std::fabs(c1) <= kLoadThreshold;
                int ltype = 0, direction = q;
                // `at` is the place where the section is looked up for the load point: the middle
                // of the loaded length, or the load's own position for point loads. a and b count
                // from the member's start, as "offset" does from first_field.
                double offset = a, length = b - a, at = (a + b) / 2, v0 = 0, v1 = 0;
                bool eccentric = true;
                if (t == LOAD_FLS || t == LOAD_FGS) {
                    if (c0_zero) continue;
                    ltype = LTYPE_POINT;
                    length = 0;
                    at = a;
                    v0 = c0;
                } else if (t == LOAD_MLS || t == LOAD_MGS) {
                    if (c1_zero) continue;
                    ltype = LTYPE_POINT;
                    length = 0;
                    at = a;
                    v1 = c1;
                } else if ((t >= LOAD_SLX && t <= LOAD_SPZ) || t == LOAD_MLX) {
                    if (c0_zero && c1_zero) continue;
                    ltype = t == LOAD_MLX ? LTYPE_TORSION : LTYPE_DISTRIBUTED;
                    if (t == LOAD_MLX) direction = 0;
                    // The load is stored as a line c0 + c1 * x over the member, while the file
                    // wants its values at both ends. With c0 = 5, c1 = 2 and a load from 1 to 3
                    // they become 7 and 11.
                    v0 = c0 + c1 * a;
                    v1 = c0 + c1 * b;
                } else if (t == LOAD_TMP) {
                    if (c0_zero) continue;
                    ltype = LTYPE_TEMPERATURE;
                    // Temperature acts on the section as a whole, so the load point is not looked
                    // up and ey and ez stay 0.
                    eccentric = false;
                    v1 = c0;
                } else if (t >= LOAD_TMX && t <= LOAD_TMZ) {
                    if (c0_zero && c1_zero) continue;
                    ltype = LTYPE_TEMPERATURE;
                    eccentric = false;
                    // A varying temperature difference is handed over as its mean, the value at
                    // the middle: c0 = 10, c1 = 2 from 0 to 4 gives 14.
                    v1 = c0 + c1 * (a + b) / 2;
                } else {
                    continue;  // imposed deformations, moments MLY/MLZ, imperfections, QEG
                }
                double ey = 0, ez = 0;
                if (eccentric) member_design_section_values(load_point_, at, s, ey, ez);
                std::string desc;
                if (src.nonlinear)
                    desc = format_c("%c%i: %.3lf x (%i) %s", src.letter, src.nr, factor, l.lc,
                                    load_case_name(l.lc).c_str());
                else
                    desc = format_c("%i: %s", src.nr, src.lc_name.c_str());
                KvdomElement e =
                    new_load(src, desc, ltype, entry.first_field, direction, offset, length);
                KVDOM_SetDouble(e, "ey", ey);
                KVDOM_SetDouble(e, "ez", ez);
                KVDOM_SetDouble(e, "val0", v0 * factor);
                KVDOM_SetDouble(e, "val1", v1 * factor);
            }
        }
    }
}

// Derives the loads that enter the chain at its joints from the jump in the member end forces. `f`
// carries the negated end values of the member before; subtracting the start values of the next
// leaves the load at the joint. An end value of 10 followed by a start value of -10 gives 0,
// followed by -7 it gives -3. The extra pass s == n writes the end of the chain, where no member
// follows.
void PositionWriter::write_joint_loads(const Source& src) {
    double f[6] = {};
    const int n = static_cast<int>(chain_.size());
    const int slot = src.nonlinear ? RES_EVNB : RES_EVLB;
    const int chapter = src.nonlinear ? CHAP_EVNB : CHAP_EVLB;
    for (int s = 0; s <= n; ++s) {
        double j[6];
        int node_index = field_count_;
        int node_nr = 0;
        if (s < n) {
            const StabRecord& m = chain_[static_cast<size_t>(s)].member;
            ResultRecord r;
            bool found = false;
            if (src.nonlinear) {
                // The place of a collective among the member's records is not known here, so they
                // are searched; for load cases the position leads straight to the record. Either
                // way kind, member and case number must agree before the values are used.
                for (int i = 0; i < std::max(sys_.n_evnb_coll, 0) && !found; ++i)
                    found = get_record(chapter, m.res_first[slot] + i, r) &&
                            r.kind == RESULT_MEMBER && r.obj == m.nr && r.case_nr == src.nr;
            } else {
                found = get_record(chapter, m.res_first[slot] + src.position, r) &&
                        r.kind == RESULT_MEMBER && r.obj == m.nr && r.case_nr == src.nr;
            }
            if (!found) continue;
            for (int i = 0; i < 6; ++i) {
                // The start values lie at 6 to 11, the end values at 18 to 23. j must be formed
                // before f is overwritten, as it needs the previous member's end.
                j[i] = f[i] - r.val[6 + i];
                f[i] = -r.val[18 + i];
            }
            node_index = chain_[static_cast<size_t>(s)].first_field;
            node_nr = m.node_a;
        } else {
            for (int i = 0; i < 6; ++i) j[i] = f[i];
            if (n > 0) node_nr = chain_.back().member.node_b;
        }
        // Direction 0 pairs N with Mx, 1 Vy with Mz, 2 Vz with My.
        constexpr int kForce[3] = {0, 1, 2};
        constexpr int kMoment[3] = {3, 5, 4};
        for (int d = 0; d < 3; ++d) {
            const double force = j[kForce[d]], moment = j[kMoment[d]];
            // Force and moment are judged separately: a load is written when one reaches its
            // limit, and the smaller one is then left out. With both limits at 0 each direction
            // gives a load, even with zero values.
            const bool write_force = std::fabs(force) >= force_limit_;
            const bool write_moment = std::fabs(moment) >= moment_limit_;
            if (!write_force && !write_moment) continue;
            std::string desc;
            if (src.nonlinear)
                desc = format_c("%c%i: %s %i", src.letter, src.nr,
                                quil_translate("aus Knoten").c_str(), node_nr);
            else
                desc = format_c("%i: %s (%s %i)", src.nr, src.lc_name.c_str(),
                                quil_translate("Knoten").c_str(), node_nr);
            KvdomElement e = new_load(src, desc, LTYPE_POINT, node_index, d, 0, 0);
            if (write_force) KVDOM_SetDouble(e, "val0", force);
            if (write_moment) KVDOM_SetDouble(e, "val1", moment);
        }
    }
}

// Replaces the template's loads. For each source the self weight comes first, then member loads,
// then joint loads; the self weight belongs to the one load case named in the system record, or to
// the collectives that have a factor for it.
void PositionWriter::write_loads(KvdomElement input) {
    KVDOM_DeleteElement(KVDOM_FindFirstChild(input, "loads"));
    loads_ = KVDOM_AddChildElement(input, "loads");
    const int sw = sys_.self_weight_lc;
    for (const Source& src : sources_) {
        if (src.nonlinear) {
            if (sw > 0 && factor_present(koll_get_factor(src.nr, sw, nullptr)))
                write_self_weight(src, nb_factor(src.nr, sw));
        } else if (sw > 0 && src.nr == sw) {
            write_self_weight(src, 1.0);
        }
        write_member_loads(src);
        write_joint_loads(src);
    }
    KVDOM_SetInt(loads_, "numOfLoads", load_count_);
}

// Fills the document and the section database together. The calls build on each other: the chain
// is needed by fields and loads, the open database by store_profile, the sources by write_loads.
// `why` is set on each failure.
int PositionWriter::write(const std::filesystem::path& path,
                          const std::filesystem::path& template_file,
                          const std::string& template_bytes, std::string& why) {
    build_chain();
    // The position is filled from the template in memory and written at the end, so that a
    // failure leaves the former position as it was.
    const int doc = kvdom_open_buffer(template_bytes.data(), template_bytes.size(), path.c_str());
    if (doc <= 0) {
        why = template_file.string() + ": " + kvdom_last_error();
        return MEMBER_DESIGN_NOT_WRITTEN;
    }
    KvdomElement root = KVDOM_GetRootElement(doc);
    std::filesystem::path teq = path;
    teq.replace_extension(".teq");
    teq_ = TEQ_DB_Open(teq.string(), TEQ_DB_CREATE);

    write_header(root, teq);
    KvdomElement input = KVDOM_FindFirstChild(root, "input");
    KvdomElement calc = KVDOM_FindFirstChild(input, "calcSettings");
    // The factors of a collective are already multiplied into the load values, so the design
    // program must not apply its own again.
    if (nb()) KVDOM_SetInt(calc, "bNoGammaPsi", 1);
    write_load_sources(KVDOM_FindFirstChild(input, "lastUeberlagerung"));
    KVDOM_SetInt(calc, "profOrientation", 1);
    write_fields(input, teq);
    write_loads(input);
    KVDOM_SetString(root, "modulename", plastic_ ? "S4" : "S3");

    // The section database is saved first, and the document, which refers to its profiles, only
    // once that has succeeded.
    const bool teq_saved = teq_ >= 0 && TEQ_DB_Save(teq_) == 0;
    TEQ_DB_Close(teq_);
    if (!teq_saved) {
        KVDOM_CloseDoc(doc);
        why = handover_write_failure(teq, TEQ_DB_LastReason());
        return MEMBER_DESIGN_NOT_WRITTEN;
    }
    const bool saved = KVDOM_SaveDoc(doc) == 1;
    KVDOM_CloseDoc(doc);
    if (!saved) {
        why = handover_write_failure(path, kvdom_save_reason());
        return MEMBER_DESIGN_NOT_WRITTEN;
    }
    return MEMBER_DESIGN_WRITTEN;
}

// The common path of both entry points; `letter` is -1 for load cases. Template, path and
// ownership are checked before the question, so the user is not asked about a position that would
// be refused anyway. `why` may be null; it stays untouched when the template is missing, no path
// is available or the user declines.
int write_position(int letter, int group, int plastic, int load_point, double force_limit,
                   double moment_limit, std::string* why) {
    std::string reason;
    const std::filesystem::path template_file = handover_template(MEMBER_DESIGN_TEMPLATE);
    // A missing template has been named when the chain was built; anything else there that is
    // no template is named here, before the question.
    std::string template_bytes;
    switch (handover_read_template(template_file, template_bytes, reason)) {
        case PlainRead::ok:
            break;
        case PlainRead::missing:
            return MEMBER_DESIGN_NOT_WRITTEN;
        default:
            if (why) *why = reason;
            return MEMBER_DESIGN_NOT_WRITTEN;
    }
    const std::filesystem::path path = member_design_path(group, letter);
    if (path.empty()) return MEMBER_DESIGN_NOT_WRITTEN;
    // The position file and its section database may belong to another position ("<P>~BD-001"
    // beside P): refused before the question, nothing written.
    std::filesystem::path teq = path;
    teq.replace_extension(".teq");
    for (const std::filesystem::path& file : {path, teq}) {
        if (std::string other = other_position_file(file); !other.empty()) {
            if (why) *why = std::move(other);
            return MEMBER_DESIGN_NOT_WRITTEN;
        }
    }
    std::error_code ec;
    // The engineer's settings in an existing position would be lost: ask first. A folder of that
    // name is no position; writing reports it.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
        const std::string question = format_c(
            quil_translate("Position %s ist vorhanden und wird ersetzt. Fortsetzen?").c_str(),
            path.filename().string().c_str());
        // Any answer but 1 ends here, before the writer exists, so nothing has been changed.
        if (show_box(BoxKind::question, "KV-RUMO", question) != 1) return MEMBER_DESIGN_DECLINED;
    }
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    // The writer keeps a reference to `sys`, which therefore has to live until write() has
    // returned.
    PositionWriter writer(sys, group, plastic, load_point, force_limit, moment_limit, letter);
    const int result = writer.write(path, template_file, template_bytes, reason);
    if (why) *why = reason;
    return result;
}

}  // namespace

// The number in the name is one above the group: group 0 gives "~BD-001.kvx", with letter 1
// "~BD-001B.kvx". Thus the load-case position and those of the letters stand side by side without
// replacing each other.
std::filesystem::path member_design_path(int group, int letter) {
    if (letter >= 0)
        return handover_file(
            format_c("~BD-%.3i%c.kvx", group + 1, 'A' + std::clamp(letter, 0, 25)));
    return handover_file(format_c("~BD-%.3i.kvx", group + 1));
}

int member_design_write_lb(int group, int plastic, int load_point, double force_limit,
                           double moment_limit, std::string* why) {
    return write_position(-1, group, plastic, load_point, force_limit, moment_limit, why);
}

int member_design_write_nb(int letter, int group, int plastic, int load_point, double force_limit,
                           double moment_limit, std::string* why) {
    // Refused here because -1 would otherwise be taken for load cases and member_design_path would
    // fold a letter above 25 onto Z.
    if (letter < 0 || letter > 25) return MEMBER_DESIGN_NOT_WRITTEN;
    return write_position(letter, group, plastic, load_point, force_limit, moment_limit, why);
}

// Finds the load point's offsets in the section at `x` from the member's start. The tens digit of
// `code` picks the y value and the ones digit the z value: 13 gives YS and ZMAX. A digit outside 1
// to 3, a missing section or an x beyond the last segment leaves 0.
void member_design_section_values(int code, double x, const StabRecord& member, double& ey,
                                  double& ez) {
    ey = 0;
    ez = 0;
    if (code == 0) return;
    double end = 0;
    for (int s = 0; s < std::clamp(member.nseg, 0, MAX_SEGMENTS); ++s) {
        end += member.seg_len[s];
        // The first segment whose end reaches x is taken, so a point exactly on a boundary belongs
        // to the segment before it.
        if (end < x) continue;
        QuerRecord q;
        if (!get_record(CHAP_QUER, member.seg_quer[s], q)) return;
        const int count = std::clamp(q.npro, 1, SECTION_POSITIONS);
        // A haunch is represented by a profile from its middle: index 1 of 3, index 2 of 5; with 2
        // profiles it is the second.
        const int object = q.pro[count > 1 ? count / 2 : 0];
        SectionValues v;
        if (object < 0 || TEQEXT_GetValues(object, v) != 1) return;
        constexpr int kY[4] = {-1, SV_YS, SV_YMIN, SV_YMAX};
        constexpr int kZ[4] = {-1, SV_ZS, SV_ZMIN, SV_ZMAX};
        const int cy = code / 10, cz = code % 10;
        if (cy >= 1 && cy <= 3) ey = v.v[kY[cy]];
        if (cz >= 1 && cz <= 3) ez = v.v[kZ[cz]];
        return;
    }
}

}  // namespace rumo
