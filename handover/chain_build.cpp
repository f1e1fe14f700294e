// The member chain; see chain_build.h.
#include "handover/chain_build.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "handover/handover_files.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

namespace {

// Looked up in the template folder. Building the chain only checks that this file is there and is
// a plain file; its contents are not read here.
constexpr const char* TEMPLATE_NAME = "KV-QUIL_S3 Vorbelegung.kvx";

std::string gen_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_gen", text);
}

// Working copy of a member for sorting and checking. `dir` runs from node_a to node_b and is not
// normalised, `length` is its norm, and `angles` are the record's own rotations, which the bend
// check compares in place of `dir`.
struct ChainMember {
    int nr = 0;
    int node_a = 0;
    int node_b = 0;
    std::array<double, 3> dir{};
    double length = 0;
    std::array<double, 3> angles{};
};

std::array<double, 3> node_position(int nr) {
    KnotRecord k;
    // A node without a record counts as the origin, so a member whose two nodes are both absent
    // gets length 0 and has no direction.
    if (dbm_get(CHAP_KNOT, nr, &k) < 1) return {0, 0, 0};
    return {k.x, k.y, k.z};
}

ChainMember chain_member(const StabRecord& s) {
    ChainMember m;
    m.nr = s.nr;
    m.node_a = s.node_a;
    m.node_b = s.node_b;
    const auto a = node_position(s.node_a);
    const auto b = node_position(s.node_b);
    for (size_t i = 0; i < 3; ++i) m.dir[i] = b[i] - a[i];
    m.length = std::sqrt(m.dir[0] * m.dir[0] + m.dir[1] * m.dir[1] + m.dir[2] * m.dir[2]);
    m.angles = {s.phi_x, s.phi_y, s.phi_z};
    return m;
}

// The cosine of the turn from `pred` into `m`; nothing when either has no direction, so that a
// member of zero length is never a predecessor.
std::optional<double> turn_cosine(const ChainMember& m, const ChainMember& pred) {
    if (m.length <= 0 || pred.length <= 0) return std::nullopt;
    double dot = 0;
    for (size_t i = 0; i < 3; ++i) dot += m.dir[i] * pred.dir[i];
    return dot / (m.length * pred.length);
}

std::string failure(std::string_view reason, int number) {
    return format_c("%s, %s %i", gen_translate(" Kein Stabzug").c_str(),
                    gen_translate(reason).c_str(), number);
}

std::string section_failure(std::string_view reason, int member, int segment) {
    return format_c("%s, %s  %i/%i", gen_translate(" Kein Stabzug").c_str(),
                    gen_translate(reason).c_str(), member, segment);
}

// Puts at position i the earliest member, in run order, of those from i on: walks backwards
// through predecessors that turn by less than 90 degrees, the one at the lowest position first.
// Returns false when the walk meets a member it already went through that is not the pass's
// first: a ring lies behind the start, the run would pass one node twice, and walking on would
// circle the ring for ever.
bool order_position(std::vector<ChainMember>& m, size_t i) {
    // The start is remembered apart from `walked`, because meeting it again means a closed ring,
    // which is allowed: it is swapped back to position i and the run begins there.
    const int first = m[i].nr;
    std::vector<int> walked;
    bool restart = true;
    while (restart) {
        restart = false;
        // A copy, because the swap below overwrites m[i] while the scan may still go on comparing
        // with this member.
        const ChainMember current = m[i];
        double best = 0;
        for (size_t j = i + 1; j < m.size(); ++j) {
            if (m[j].node_b != current.node_a) continue;
            const std::optional<double> c = turn_cosine(current, m[j]);
            // Starting from 0, this demands a positive cosine, a turn below 90 degrees. As the
            // scan stops at the first fitting predecessor, `best` only matters after the start was
            // met again: then just a straighter predecessor can still replace it.
            if (!c || *c <= best) continue;
            const int pred = m[j].nr;
            const bool is_first = pred == first;
            if (!is_first && std::find(walked.begin(), walked.end(), pred) != walked.end())
                return false;
            best = *c;
            std::swap(m[i], m[j]);
            if (!is_first) {
                // Each restart adds a number that was not in the list yet, so the walk ends after
                // at most as many restarts as there are members.
                walked.push_back(pred);
                restart = true;
                break;
            }
        }
    }
    return true;
}

bool section_ok(int quer_nr) {
    QuerRecord q;
    // Integer division drops the last two digits, so every section type in the same hundred as
    // IQT_THIN_WALLED passes.
    return dbm_get(CHAP_QUER, quer_nr, &q) > 0 && q.IQT / 100 == IQT_THIN_WALLED / 100;
}

bool material_ok(int quer_nr) {
    QuerRecord q;
    MateRecord mat;
    if (dbm_get(CHAP_QUER, quer_nr, &q) < 1 || dbm_get(CHAP_MATE, q.material, &mat) < 1)
        return false;
    // Only the last two digits tell the kind of material, so 203 is judged as 3. An absent section
    // or material record has already been refused above.
    const int kind = mat.kind % 100;
    return kind == MAT_STEEL || kind == MAT_ALUMINIUM;
}

}  // namespace

// Works in stages that each end with a message and 0: template (design mode only), collecting the
// members, ordering, then checking neighbours and sections. `chain` is filled only after every
// check has passed.
int chain_build(int group, int mode, MemberChain& chain, std::string& message) {
    message.clear();
    if (mode == CHAIN_DESIGN) {
        const std::filesystem::path path = handover_template(TEMPLATE_NAME);
        std::error_code ec;
        if (std::string why; !is_plain_file(path, why)) {
            message = path.string() + ": " + why;
            return 0;
        }
        if (!std::filesystem::is_regular_file(path, ec)) {
            message = path.string() + gen_translate(" fehlt!");
            return 0;
        }
    }

    std::vector<ChainMember> members;
    StabRecord s;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        // Record numbers may have gaps, which are skipped. A negative group takes every member.
        if (dbm_get(CHAP_STAB, nr, &s) < 1 || (group >= 0 && !s.grp.contains(group))) continue;
        // Tested before adding, so exactly 100 members are accepted and the 101st fails. This also
        // keeps the final copy inside the fixed size of `chain`.
        if (members.size() == CHAIN_MAX_MEMBERS) {
            message = failure("mehr als 100 Stäbe in Gruppe", group + 1);
            return 0;
        }
        s.nr = nr;
        members.push_back(chain_member(s));
    }
    if (members.empty()) {
        message = failure("keine Stäbe in Gruppe", group + 1);
        return 0;
    }

    // Each pass settles one position. With A from node 3 to 4, B from 1 to 2 and C from 2 to 3,
    // all in line, the first pass turns A B C into C B A and then B C A, and later passes change
    // nothing. Gaps are not noticed here but in the loop below.
    for (size_t i = 0; i < members.size(); ++i) {
        if (!order_position(members, i)) {
            message = failure("nicht fortlaufend am Stab", members[i].nr);
            return 0;
        }
    }

    const double limit_deg = mode == CHAIN_DESIGN ? 0.5 : 60.0;
    // Converts to radians, since atan(1) is 45 degrees: 60 gives about 1.047 and 0.5 about 0.0087.
    const double limit = limit_deg / 45 * std::atan(1.0);
    for (size_t k = 0; k < members.size(); ++k) {
        const ChainMember& m = members[k];
        if (k > 0) {
            const ChainMember& prev = members[k - 1];
            if (m.node_a != prev.node_b) {
                message = failure("nicht fortlaufend am Stab", m.nr);
                return 0;
            }
            for (size_t a = 0; a < 3; ++a) {
                double delta = std::abs(prev.angles[a] - m.angles[a]);
                // Angles just either side of a full turn are close together: a difference of 6.2
                // becomes about 0.083.
                if (delta > std::numbers::pi) delta = 2 * std::numbers::pi - delta;
                if (delta > limit) {
                    message =
                        format_c("%s, %s %i-%i >%.1lf°", gen_translate(" Kein Stabzug").c_str(),
                                 gen_translate("abweichende Richtung bei Stab").c_str(), prev.nr,
                                 m.nr, limit_deg);
                    return 0;
                }
            }
        }
        if (mode != CHAIN_DESIGN) continue;
        // The record is read again because ChainMember does not carry the segments. The cap at
        // MAX_SEGMENTS keeps the index within the record's list.
        dbm_get(CHAP_STAB, m.nr, &s);
        for (int seg = 1; seg <= std::min(s.nseg, MAX_SEGMENTS); ++seg) {
            const int quer = s.seg_quer[seg - 1];
            if (!section_ok(quer)) {
                message = section_failure("kein dünnwandiger Querschnitt, Stab", m.nr, seg);
                return 0;
            }
            if (!material_ok(quer)) {
                message = section_failure("unzulässiges Material, Stab", m.nr, seg);
                return 0;
            }
        }
    }

    // Only the first entries, up to the returned count, are written; the rest of `chain` keeps its
    // old contents.
    for (size_t k = 0; k < members.size(); ++k) chain[k] = members[k].nr;
    if (mode == CHAIN_DESIGN)
        message = gen_translate(" möglicher Nachweis: elastisch mit S3 oder plastisch mit S4");
    return static_cast<int>(members.size());
}

}  // namespace rumo
