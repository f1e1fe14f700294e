// Group copy, move and rotation; see copy_transform.h.
#include "edit/copy_transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "engine/matrix.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_order.h"
#include "store/record_store.h"
#include "view/member_geometry.h"

namespace rumo {
namespace {

constexpr double kCoincident = 0.001;  // a copied node this close in x, y and z is that node

template <class Record>
Record read(int ic, int nr) {
    Record r;
    dbm_get(ic, nr, &r);
    return r;
}

Vec3 position(const KnotRecord& k) {
    return {k.x, k.y, k.z};
}

// The current group as it stands before an operation changes anything.
struct GroupSnapshot {
    std::vector<int> members;
    std::vector<std::array<int, 2>> group_member_ends;  // of `members`, by index
    std::vector<int> couplings;
    std::vector<int> nodes;
    std::vector<int> loads;
    std::vector<int> all_members;
    std::vector<int> all_couplings;
    // The end nodes of all_members and all_couplings, by index, read in the same walk, so that
    // the pair indexes need not read every record of the model again.
    std::vector<std::array<int, 2>> all_member_ends;
    std::vector<std::array<int, 2>> all_coupling_ends;
};

// Whether a member or coupling lies in `group`, and its end nodes, read in place: a walk over every
// record of a large model reads the three fields of each rather than the whole record.
template <class Record>
struct EndsReader {
    explicit EndsReader(int g)
        : word(g >= 0 && g < MAX_GROUPS ? static_cast<size_t>(g / 32) : 0), group(g) {}
    // The bytes the reader takes from a record, one per cache line.
    std::array<size_t, 3> reads() const {
        return {offsetof(Record, node_a), offsetof(Record, node_b) + sizeof(int32_t) - 1,
                offsetof(Record, grp) + word * sizeof(uint32_t)};
    }
    bool in(const std::byte* rec, int& a, int& b) const {
        GroupMask grp;  // only the word of the group is read; contains() looks at no other
        std::memcpy(&grp.bits[word], rec + offsetof(Record, grp) + word * sizeof(uint32_t),
                    sizeof(uint32_t));
        std::memcpy(&a, rec + offsetof(Record, node_a), sizeof a);
        std::memcpy(&b, rec + offsetof(Record, node_b), sizeof b);
        return in_group(grp, group);
    }
    size_t word;
    int group;
};

// The position of a node record, read in place.
Vec3 position_at(const std::byte* rec) {
    Vec3 p;
    std::memcpy(&p[0], rec + offsetof(KnotRecord, x), sizeof(double));
    std::memcpy(&p[1], rec + offsetof(KnotRecord, y), sizeof(double));
    std::memcpy(&p[2], rec + offsetof(KnotRecord, z), sizeof(double));
    return p;
}

Vec3 node_position(int nr) {
    const std::byte* rec = dbm_store().record(CHAP_KNOT, nr);
    return rec ? position_at(rec) : Vec3{};
}

GroupSnapshot take_group(int group) {
    GroupSnapshot g;
    // Packed as a walk in order would leave them; the walks below go by record number, which is
    // that order.
    dbm_sort(CHAP_STAB, "pack");
    dbm_sort(CHAP_KOPP, "pack");
    dbm_sort(CHAP_KNOT, "pack");
    g.loads = dbm_pack_order(CHAP_LAST);
    std::vector<char> used(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
    auto use = [&used](int n) {
        if (n >= 1 && n < static_cast<int>(used.size())) used[static_cast<size_t>(n)] = 1;
    };
    const RecordStore& store = dbm_store();
    g.all_members.reserve(static_cast<size_t>(std::max(store.nrec(CHAP_STAB), 0)));
    g.all_member_ends.reserve(g.all_members.capacity());
    const EndsReader<StabRecord> member(group);
    store.walk(CHAP_STAB, member.reads(), [&](int m, const std::byte* rec) {
        int a = 0, b = 0;
        const bool in = member.in(rec, a, b);
        g.all_members.push_back(m);
        g.all_member_ends.push_back({a, b});
        if (!in) return;
        g.members.push_back(m);
        g.group_member_ends.push_back({a, b});
        use(a);
        use(b);
    });
    g.all_couplings.reserve(static_cast<size_t>(std::max(store.nrec(CHAP_KOPP), 0)));
    g.all_coupling_ends.reserve(g.all_couplings.capacity());
    const EndsReader<KoppRecord> coupling(group);
    store.walk(CHAP_KOPP, coupling.reads(), [&](int c, const std::byte* rec) {
        int a = 0, b = 0;
        const bool in = coupling.in(rec, a, b);
        g.all_couplings.push_back(c);
        g.all_coupling_ends.push_back({a, b});
        if (!in) return;
        g.couplings.push_back(c);
        use(a);
        use(b);
    });
    // The group's nodes in number order, the order of a packed chapter, found through the marks
    // rather than through a list of every node of the model.
    if (group < 0) {
        g.nodes = dbm_records_in_order(CHAP_KNOT);
    } else {
        for (size_t n = 1; n < used.size(); ++n)
            if (used[n] && store.record(CHAP_KNOT, static_cast<int>(n)))
                g.nodes.push_back(static_cast<int>(n));
    }
    return g;
}

// Nodes by position: the lowest-numbered node within kCoincident in x, y and z, found among the
// few cells the tolerance reaches around the position, so that a search costs the same in any
// size of model. The nodes of a cell are chained through one array, so that a node costs no
// allocation of its own.
class NodeGrid {
  public:
    void reserve(size_t nodes) {
        nodes_.reserve(nodes);
        cells_.reserve(nodes);
    }

    void add(int nr, const Vec3& p) {
        auto [it, fresh] = cells_.try_emplace({cell(p[0]), cell(p[1]), cell(p[2])}, -1);
        nodes_.push_back({nr, it->second, p});
        it->second = static_cast<int>(nodes_.size()) - 1;
    }

    int find(const Vec3& p) const {
        // A node within the tolerance lies in a cell between those of p - tol and p + tol (cells
        // grow with the coordinate), at most one cell from p's own.
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const int64_t c = cell(p[a]);
            lo[a] = std::max(c - 1, cell(p[a] - kCoincident));
            hi[a] = std::min(c + 1, cell(p[a] + kCoincident));
        }
        int best = 0;
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const auto it = cells_.find({x, y, z});
                    if (it == cells_.end()) continue;
                    for (int i = it->second; i >= 0; i = nodes_[static_cast<size_t>(i)].next) {
                        const Node& n = nodes_[static_cast<size_t>(i)];
                        if (best != 0 && n.nr >= best) continue;
                        if (std::fabs(n.at[0] - p[0]) < kCoincident &&
                            std::fabs(n.at[1] - p[1]) < kCoincident &&
                            std::fabs(n.at[2] - p[2]) < kCoincident)
                            best = n.nr;
                    }
                }
        return best;
    }

  private:
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
            h ^= static_cast<uint64_t>(k.y) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(k.z) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    // Cells eight tolerances wide, centred on multiples of their width: positions on a round
    // measure lie mostly inside a cell rather than on its border, so that the tolerance around
    // them reaches one cell in an axis, not two, and a search mostly looks up one cell instead of
    // eight. Two positions closer than the tolerance lie in the same or neighbouring cells even
    // after rounding. Coordinates beyond any structure (and not-a-number) share the outermost
    // cells, where the comparison of coordinates still decides.
    static int64_t cell(double v) {
        constexpr double kOuter = 4.0e18;
        const double c = std::floor(v / (8 * kCoincident) + 0.5);
        if (!(c > -kOuter)) return static_cast<int64_t>(-kOuter);
        if (!(c < kOuter)) return static_cast<int64_t>(kOuter);
        return static_cast<int64_t>(c);
    }
    struct Node {
        int nr;
        int next;  // the cell's node added before, -1 after the first
        Vec3 at;
    };
    std::vector<Node> nodes_;
    std::unordered_map<Key, int, KeyHash> cells_;  // the cell's last node added
};

// Members or couplings by their two nodes in either order: the lowest number joining them.
class PairIndex {
  public:
    void reserve(size_t pairs) { map_.reserve(pairs); }
    void add(int a, int b, int nr) {
        auto [it, fresh] = map_.try_emplace(key(a, b), nr);
        if (!fresh && nr < it->second) it->second = nr;
    }
    int find(int a, int b) const {
        const auto it = map_.find(key(a, b));
        return it == map_.end() ? 0 : it->second;
    }

  private:
    static uint64_t key(int a, int b) {
        const auto lo = static_cast<uint32_t>(std::min(a, b));
        const auto hi = static_cast<uint32_t>(std::max(a, b));
        return (uint64_t{hi} << 32) | lo;
    }
    std::unordered_map<uint64_t, int> map_;
};

// The free numbers of a chapter from the lowest upward. Nothing is deleted while an operation
// makes its copies, so the search goes on from where it stopped and a run stays linear.
class FreeNumbers {
  public:
    FreeNumbers(int ic, int max_nr) : ic_(ic), max_(max_nr) {
        if (const DbmChapter* c = dbm_store().chapter(ic)) next_ = c->first_free + 1;
    }
    // The lowest free number, 0 when none is left up to the maximum.
    int lowest() {
        while (next_ <= max_ && dbm_get(ic_, next_, nullptr) > 0) ++next_;
        return next_ <= max_ ? next_ : 0;
    }
    // The number of a copy: `wanted` when it is in range and free, else the lowest free one.
    int copy_number(long long wanted) {
        if (wanted >= 1 && wanted <= max_ && dbm_get(ic_, static_cast<int>(wanted), nullptr) < 1)
            return static_cast<int>(wanted);
        return lowest();
    }

  private:
    int ic_;
    int max_;
    int next_ = 1;
};

constexpr double kPi = 3.14159265358979323846;

double deg_to_rad(double deg) {
    return deg * (4 * std::atan(1.0)) / 180;
}

// A coordinate system turned with the structure: K := K P.
KosyRecord turned_kosy(const KosyRecord& src, const std::array<double, 9>& p) {
    double k[9];
    mat_rotation(deg_to_rad(src.phi_x), deg_to_rad(src.phi_y), deg_to_rad(src.phi_z), k);
    mat_mul_inplace(k, p.data(), 3);
    double angles[3];
    mat_to_angles(angles, k);
    KosyRecord out = src;
    out.phi_x = angles[0] * 180 / kPi;
    out.phi_y = angles[1] * 180 / kPi;
    out.phi_z = angles[2] * 180 / kPi;
    return out;
}

// Per pass (or per in-place rotation): one turned copy of each coordinate system.
class KosyCopies {
  public:
    KosyCopies(const std::array<double, 9>& p, FreeNumbers& numbers) : p_(p), numbers_(numbers) {}
    // The copy of system `nr` (made on first use), `nr` itself when it does not exist, 0 when no
    // number is free.
    int copy_of(int nr, int& made) {
        if (nr < 1 || dbm_get(CHAP_KOSY, nr, nullptr) < 1) return nr;
        if (const auto it = map_.find(nr); it != map_.end()) return it->second;
        const int slot = numbers_.lowest();
        if (slot == 0) return 0;
        KosyRecord k = turned_kosy(read<KosyRecord>(CHAP_KOSY, nr), p_);
        k.nr = slot;
        dbm_put(CHAP_KOSY, slot, &k);
        ++made;
        map_[nr] = slot;
        return slot;
    }

  private:
    std::array<double, 9> p_;
    FreeNumbers& numbers_;
    std::unordered_map<int, int> map_;
};

// The geometry of `copy` at its new ends and, after a turn, the roll that keeps its sections
// upright; `source` is the member before the turn with its geometry fresh.
void place_member(StabRecord& copy, const StabRecord& source, const std::array<double, 9>* turn,
                  int sys_type) {
    member_geometry_from_store(copy, sys_type);
    if (turn && copy.length >= MEMBER_MIN_LENGTH) copy.phi_x = tbx_turned_roll(source, copy, *turn);
}

void set_copy_groups(GroupMask& m, int group_b, const std::vector<int>& states) {
    m.set_member(group_b, true);
    for (int g = 0; g < MAX_GROUPS; ++g)
        if (g != group_b && states[static_cast<size_t>(g)] == GROUP_SOME_IN) m.set_member(g, false);
}

void pass_status(int pass, const char* kind) {
    status_out(STATUS_TEXT, 0, 0, format_c("%i.%s", pass, tbx_translate(kind).c_str()).c_str());
}

// One run of the engine: what belongs to the group, the searches over positions and node pairs,
// the free numbers, and per pass the map from each source node and member to its copy.
class CopyRun {
  public:
    // `moved` receives the source nodes whose copy is another node (move mode).
    CopyRun(const CopyTransform& t, EditServices& services, std::vector<int>* moved)
        : t_(t),
          services_(services),
          view_(services.view()),
          moved_(moved),
          move_(t.copies < 0),
          rotate_(t.axis >= 0 && t.axis <= 2),
          sys_(services.header()),
          group_b_(services.group_b()),
          has_b_(group_b_ >= 0 && group_b_ < MAX_GROUPS) {}

    CopyOutcome run() {
        if (t_.copies == 0) return out_;
        dbm_sort(CHAP_KOSY, "pack");
        src_ = take_group(sys_.current_group);
        const auto packed = packed_stamps();
        read_group_states();
        if (!move_ && t_.group_mode == 2 && has_b_) only_copies_in_group_b();
        const int passes = move_ ? 1 : std::min(t_.copies, 100);
        index_model(passes);
        for (int pass = 1; pass <= passes; ++pass) {
            start_pass(pass);
            copy_nodes(pass);
            copy_members(pass);
            copy_couplings(pass);
            if (t_.loads) copy_loads(pass);
        }
        for (size_t i = 0; i < kPacked.size(); ++i)
            if (!still_packed(kPacked[i], packed[i])) dbm_sort(kPacked[i], "pack");
        view_.fit_view();
        services_.update_group_states();
        view_.repaint();
        if (out_.refused > 0)
            services_.message(
                format_c(tbx_translate("%i Objekte nicht kopiert: keine freie Nummer").c_str(),
                         out_.refused));
        return out_;
    }

  private:
    // The chapters a run packs before and after its work. A chapter that nothing changed since
    // the first packing is still packed: sorting it again would give the same order.
    static constexpr std::array<int, 5> kPacked = {CHAP_KNOT, CHAP_STAB, CHAP_KOPP, CHAP_LAST,
                                                   CHAP_KOSY};
    static std::array<int64_t, 5> packed_stamps() {
        std::array<int64_t, 5> stamps{};
        for (size_t i = 0; i < kPacked.size(); ++i)
            if (const DbmChapter* c = dbm_store().chapter(kPacked[i])) stamps[i] = c->stamp;
        return stamps;
    }
    static bool still_packed(int ic, int64_t stamp) {
        const DbmChapter* c = dbm_store().chapter(ic);
        return c != nullptr && c->stamp == stamp && c->nsrt == c->nrec;
    }

    void read_group_states() {
        states_.assign(MAX_GROUPS, GROUP_ALL_IN);
        for (int g = 0; g < MAX_GROUPS; ++g) {
            AgrpRecord a;
            if (dbm_get(CHAP_AGRP, g + 1, &a) > 0) states_[static_cast<size_t>(g)] = a.state;
        }
    }

    // Group B is renamed and every member and coupling leaves it. Membership of the current group
    // was decided before, so a group B that is also the current group still gives its members to
    // the copy.
    void only_copies_in_group_b() {
        AgrpRecord a;
        dbm_get(CHAP_AGRP, group_b_ + 1, &a);
        a.nr = group_b_ + 1;
        record_name_set(a.name, sizeof a.name, tbx_translate("Kopie"), sizeof a.name - 1);
        dbm_put(CHAP_AGRP, group_b_ + 1, &a);
        for (int m : src_.all_members) {
            auto s = read<StabRecord>(CHAP_STAB, m);
            s.grp.set_member(group_b_, false);
            dbm_put(CHAP_STAB, m, &s);
        }
        for (int c : src_.all_couplings) {
            auto k = read<KoppRecord>(CHAP_KOPP, c);
            k.grp.set_member(group_b_, false);
            dbm_put(CHAP_KOPP, c, &k);
        }
    }

    // Where the copies of the group's nodes fall in every pass: the box around them, widened so
    // that every node within the tolerance of a copy lies inside.
    struct Reach {
        Vec3 lo{}, hi{};
        bool any = false;
        bool holds(const Vec3& p) const {
            return any && p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1] &&
                   p[2] >= lo[2] && p[2] <= hi[2];
        }
    };
    // Also keeps the positions of the group's nodes for the passes: no copy changes them.
    Reach copies_reach(int passes) {
        Reach r;
        r.lo = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        r.hi = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        from_.reserve(src_.nodes.size());
        for (int n : src_.nodes) from_.push_back(node_position(n));
        for (int pass = 1; pass <= passes; ++pass) {
            const auto p = tbx_rotation(rotate_ ? t_.axis : 0, rotate_ ? pass * t_.angle : 0);
            for (const Vec3& f : from_) {
                const Vec3 at = rotate_
                                    ? tbx_turn_point(p, t_.vector, f)
                                    : Vec3{f[0] + pass * t_.vector[0], f[1] + pass * t_.vector[1],
                                           f[2] + pass * t_.vector[2]};
                for (size_t a = 0; a < 3; ++a) {
                    r.lo[a] = std::min(r.lo[a], at[a]);
                    r.hi[a] = std::max(r.hi[a], at[a]);
                }
            }
        }
        for (size_t a = 0; a < 3; ++a) {
            r.lo[a] -= 2 * kCoincident;
            r.hi[a] += 2 * kCoincident;
            r.any = r.lo[a] <= r.hi[a];
            if (!r.any) break;
        }
        return r;
    }

    // Only the nodes the copies can fall on are indexed, and only the members and couplings
    // between two of them: a copy joins existing nodes only there, so the search finds the same
    // node and the same member as over the whole model.
    void index_model(int passes) {
        const Reach reach = copies_reach(passes);
        std::vector<char> indexed(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
        std::vector<std::pair<int, Vec3>> near;
        if (reach.any)
            dbm_store().walk(CHAP_KNOT,
                             std::array<size_t, 2>{offsetof(KnotRecord, x),
                                                   offsetof(KnotRecord, z) + sizeof(double) - 1},
                             [&](int n, const std::byte* rec) {
                                 if (const Vec3 p = position_at(rec); reach.holds(p))
                                     near.emplace_back(n, p);
                             });
        grid_.reserve(near.size() + src_.nodes.size());
        for (const auto& [n, p] : near) {
            grid_.add(n, p);
            indexed[static_cast<size_t>(n)] = 1;
        }
        const auto both = [&indexed](int a, int b) {
            const auto at = [&indexed](int n) {
                return n >= 1 && n < static_cast<int>(indexed.size()) &&
                       indexed[static_cast<size_t>(n)];
            };
            return at(a) && at(b);
        };
        if (!move_) {
            for (size_t i = 0; i < src_.all_members.size(); ++i)
                if (const auto [a, b] = src_.all_member_ends[i]; both(a, b))
                    member_pairs_.add(a, b, src_.all_members[i]);
            for (size_t i = 0; i < src_.all_couplings.size(); ++i)
                if (const auto [a, b] = src_.all_coupling_ends[i]; both(a, b))
                    coupling_pairs_.add(a, b, src_.all_couplings[i]);
        }
        // The angles of the sources as their nodes give them now, for the turn of their axes: a
        // shift keeps them, so only a turn reads the records.
        if (rotate_) {
            source_angles_.reserve(src_.members.size());
            for (int m : src_.members) {
                auto s = read<StabRecord>(CHAP_STAB, m);
                member_geometry_from_store(s, sys_.sys_type);
                source_angles_.push_back({s.phi_x, s.phi_y, s.phi_z});
            }
        }
        node_copy_.assign(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
        node_new_.assign(node_copy_.size(), 0);
        member_copy_.assign(src_.members.size(), 0);
        member_new_.assign(src_.members.size(), 0);
    }

    // A pass sets the entries of the group's nodes and members only, so only those go back.
    void start_pass(int pass) {
        if (pass > 1) {
            for (int n : src_.nodes) {
                node_copy_[static_cast<size_t>(n)] = 0;
                node_new_[static_cast<size_t>(n)] = 0;
            }
            std::fill(member_copy_.begin(), member_copy_.end(), 0);
            std::fill(member_new_.begin(), member_new_.end(), 0);
        }
        p_ = tbx_rotation(rotate_ ? t_.axis : 0, rotate_ ? pass * t_.angle : 0);
        shift_ = {pass * t_.vector[0], pass * t_.vector[1], pass * t_.vector[2]};
        kosys_ = std::make_unique<KosyCopies>(p_, free_kosy_);
    }

    // The geometry of the copy of the group's i-th member at its new ends and, after a turn, the
    // roll that keeps its sections upright.
    void place_member(StabRecord& copy, int i) const {
        if (!rotate_) {
            member_geometry_from_store(copy, sys_.sys_type);
            return;
        }
        StabRecord source;
        const auto& angles = source_angles_[static_cast<size_t>(i)];
        source.phi_x = angles[0];
        source.phi_y = angles[1];
        source.phi_z = angles[2];
        rumo::place_member(copy, source, &p_, sys_.sys_type);
    }

    int node_copy(int n) const {
        return n >= 1 && n < static_cast<int>(node_copy_.size())
                   ? node_copy_[static_cast<size_t>(n)]
                   : 0;
    }
    long long wanted(int pass, int nr) const {
        return static_cast<long long>(pass) * t_.increment + nr;
    }

    void copy_nodes(int pass) {
        pass_status(pass, "Kopie, Knoten");
        const int count = static_cast<int>(src_.nodes.size());
        for (int i = 0; i < count; ++i) {
            status_out(STATUS_PROGRESS, i + 1, count);
            const int n = src_.nodes[static_cast<size_t>(i)];
            const Vec3& from = from_[static_cast<size_t>(i)];
            const Vec3 at =
                rotate_ ? tbx_turn_point(p_, t_.vector, from)
                        : Vec3{from[0] + shift_[0], from[1] + shift_[1], from[2] + shift_[2]};
            if (const int existing = grid_.find(at)) {
                node_copy_[static_cast<size_t>(n)] = existing;
                if (moved_ && existing != n) moved_->push_back(n);
                continue;
            }
            // The whole record only for a node that is made.
            KnotRecord k = read<KnotRecord>(CHAP_KNOT, n);
            if (rotate_ && k.kosy > 0) {
                k.kosy = kosys_->copy_of(k.kosy, out_.kosys);
                if (k.kosy == 0) {
                    ++out_.refused;
                    continue;
                }
            }
            const int nr = free_nodes_.copy_number(wanted(pass, n));
            if (nr == 0) {
                ++out_.refused;
                continue;
            }
            k.nr = nr;
            k.x = at[0];
            k.y = at[1];
            k.z = at[2];
            dbm_put(CHAP_KNOT, nr, &k);
            grid_.add(nr, at);
            node_copy_[static_cast<size_t>(n)] = nr;
            node_new_[static_cast<size_t>(n)] = 1;
            if (moved_) moved_->push_back(n);
            ++out_.nodes;
            view_.build_node(nr);
        }
    }

    void copy_members(int pass) {
        pass_status(pass, "Kopie, Stäbe");
        const int count = static_cast<int>(src_.members.size());
        for (int i = 0; i < count; ++i) {
            status_out(STATUS_PROGRESS, i + 1, count);
            const int m = src_.members[static_cast<size_t>(i)];
            const auto [a, b] = src_.group_member_ends[static_cast<size_t>(i)];
            const int copy_a = node_copy(a), copy_b = node_copy(b);
            if (copy_a == 0 || copy_b == 0) continue;
            if (!move_) {
                if (const int dup = member_pairs_.find(copy_a, copy_b)) {
                    member_copy_[static_cast<size_t>(i)] = dup;
                    continue;
                }
            }
            // The whole record only for a member that is written.
            StabRecord c = read<StabRecord>(CHAP_STAB, m);
            c.node_a = copy_a;
            c.node_b = copy_b;
            if (move_) {
                place_member(c, i);
                dbm_put(CHAP_STAB, m, &c);
                view_.build_member(m);
                continue;
            }
            if (t_.group_mode != 0 && has_b_) set_copy_groups(c.grp, group_b_, states_);
            const int nr = free_members_.copy_number(wanted(pass, m));
            if (nr == 0) {
                ++out_.refused;
                continue;
            }
            c.nr = nr;
            place_member(c, i);
            dbm_put(CHAP_STAB, nr, &c);
            member_pairs_.add(c.node_a, c.node_b, nr);
            member_copy_[static_cast<size_t>(i)] = nr;
            member_new_[static_cast<size_t>(i)] = 1;
            ++out_.members;
            view_.build_member(nr);
        }
    }

    // A coupling keeps its coordinate system and hinge type.
    void copy_couplings(int pass) {
        pass_status(pass, "Kopie, Kopplungen");
        for (int cnr : src_.couplings) {
            KoppRecord c = read<KoppRecord>(CHAP_KOPP, cnr);
            c.node_a = node_copy(c.node_a);
            c.node_b = node_copy(c.node_b);
            if (c.node_a == 0 || c.node_b == 0) continue;
            if (move_) {
                dbm_put(CHAP_KOPP, cnr, &c);
                view_.build_coupling(cnr);
                continue;
            }
            if (coupling_pairs_.find(c.node_a, c.node_b)) continue;
            if (t_.group_mode != 0 && has_b_) set_copy_groups(c.grp, group_b_, states_);
            const int nr = free_couplings_.copy_number(wanted(pass, cnr));
            if (nr == 0) {
                ++out_.refused;
                continue;
            }
            c.nr = nr;
            dbm_put(CHAP_KOPP, nr, &c);
            coupling_pairs_.add(c.node_a, c.node_b, nr);
            ++out_.couplings;
            view_.build_coupling(nr);
        }
    }

    // Copies follow new nodes and members only; a move takes the node loads along.
    void copy_loads(int pass) {
        pass_status(pass, "Kopie, Lasten");
        const int count = static_cast<int>(src_.loads.size());
        for (int i = 0; i < count; ++i) {
            status_out(STATUS_PROGRESS, i + 1, count);
            const int lnr = src_.loads[static_cast<size_t>(i)];
            LastRecord l = read<LastRecord>(CHAP_LAST, lnr);
            if (l.target_kind == LOAD_ON_NODE) {
                const int c = node_copy(l.target);
                if (c == 0) continue;
                if (move_) {
                    l.target = c;
                    dbm_put(CHAP_LAST, lnr, &l);
                    continue;
                }
                if (!node_new_[static_cast<size_t>(l.target)]) continue;
                l.target = c;
            } else if (l.target_kind == LOAD_ON_MEMBER && !move_) {
                // The group's members are in number order.
                const auto it =
                    std::lower_bound(src_.members.begin(), src_.members.end(), l.target);
                if (it == src_.members.end() || *it != l.target) continue;
                const auto at = static_cast<size_t>(it - src_.members.begin());
                if (!member_new_[at]) continue;
                l.target = member_copy_[at];
            } else {
                continue;
            }
            dbm_put(CHAP_LAST, 0, &l);
            ++out_.loads;
        }
    }

    const CopyTransform& t_;
    EditServices& services_;
    ViewSink& view_;
    std::vector<int>* moved_;
    const bool move_;
    const bool rotate_;
    const SystemRecord sys_;
    const int group_b_;
    const bool has_b_;
    CopyOutcome out_;
    GroupSnapshot src_;
    std::vector<int> states_;
    NodeGrid grid_;
    PairIndex member_pairs_, coupling_pairs_;
    std::vector<std::array<double, 3>> source_angles_;  // of src_.members when turning
    FreeNumbers free_nodes_{CHAP_KNOT, MAX_OBJECT_NR};
    FreeNumbers free_members_{CHAP_STAB, MAX_OBJECT_NR};
    FreeNumbers free_couplings_{CHAP_KOPP, MAX_OBJECT_NR};
    FreeNumbers free_kosy_{CHAP_KOSY, MAX_KOSY_NR};
    std::vector<Vec3> from_;      // positions of src_.nodes, by index
    std::vector<int> node_copy_;  // by source node number; 0 none
    std::vector<char> node_new_;
    std::vector<int> member_copy_;  // of src_.members, by index
    std::vector<char> member_new_;
    std::array<double, 9> p_{};
    Vec3 shift_{};
    std::unique_ptr<KosyCopies> kosys_;
};

CopyOutcome run_copy(const CopyTransform& t, EditServices& services, std::vector<int>* moved) {
    return CopyRun(t, services, moved).run();
}

}  // namespace

std::array<double, 9> tbx_rotation(int axis, double degrees) {
    const double a = deg_to_rad(degrees);
    std::array<double, 9> p{};
    mat_rotation(axis == 0 ? a : 0, axis == 1 ? a : 0, axis == 2 ? a : 0, p.data());
    return p;
}

Vec3 tbx_turn_point(const std::array<double, 9>& p, const Vec3& c, const Vec3& point) {
    const double d[3] = {point[0] - c[0], point[1] - c[1], point[2] - c[2]};
    Vec3 out;
    for (int j = 0; j < 3; ++j)
        out[static_cast<size_t>(j)] = c[static_cast<size_t>(j)] + p[static_cast<size_t>(j)] * d[0] +
                                      p[static_cast<size_t>(3 + j)] * d[1] +
                                      p[static_cast<size_t>(6 + j)] * d[2];
    return out;
}

double tbx_turned_roll(const StabRecord& source, const StabRecord& turned,
                       const std::array<double, 9>& p) {
    double k[9];
    mat_rotation(source.phi_x, source.phi_y, source.phi_z, k);
    double y[3];  // second row of K P: the source's local y axis, turned
    for (int j = 0; j < 3; ++j)
        y[j] = k[3] * p[static_cast<size_t>(j)] + k[4] * p[static_cast<size_t>(3 + j)] +
               k[5] * p[static_cast<size_t>(6 + j)];
    double f[9];
    mat_rotation(0, turned.phi_y, turned.phi_z, f);
    const double along_y0 = y[0] * f[3] + y[1] * f[4] + y[2] * f[5];
    const double along_z0 = y[0] * f[6] + y[1] * f[7] + y[2] * f[8];
    return std::atan2(along_z0, along_y0);
}

CopyOutcome tbx_copy_transform(const CopyTransform& t, EditServices& services) {
    return run_copy(t, services, nullptr);
}

int tbx_move_renumbering(int axis, double angle, const Vec3& vector, EditServices& services) {
    CopyTransform t;
    t.copies = -1;
    t.axis = axis;
    t.angle = angle;
    t.vector = vector;
    t.loads = true;
    std::vector<int> moved;
    run_copy(t, services, &moved);
    std::vector<char> used(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
    auto use = [&used](int n) {
        if (n >= 1 && n < static_cast<int>(used.size())) used[static_cast<size_t>(n)] = 1;
    };
    for (int m : dbm_pack_order(CHAP_STAB)) {
        const auto s = read<StabRecord>(CHAP_STAB, m);
        use(s.node_a);
        use(s.node_b);
    }
    for (int c : dbm_pack_order(CHAP_KOPP)) {
        const auto k = read<KoppRecord>(CHAP_KOPP, c);
        use(k.node_a);
        use(k.node_b);
    }
    for (int l : dbm_pack_order(CHAP_LAST)) {
        const auto r = read<LastRecord>(CHAP_LAST, l);
        if (r.target_kind == LOAD_ON_NODE) use(r.target);
    }
    int deleted = 0;
    for (int n : moved) {
        if (used[static_cast<size_t>(n)] || dbm_get(CHAP_KNOT, n, nullptr) < 1) continue;
        dbm_del(CHAP_KNOT, n);
        services.view().build_node(n);
        ++deleted;
    }
    dbm_sort(CHAP_KNOT, "pack");
    if (deleted > 0) {
        services.view().fit_view();
        services.update_group_states();
        services.view().repaint();
    }
    return deleted;
}

void tbx_transform_in_place(int axis, double angle, const Vec3& vector, EditServices& services) {
    const bool rotate = axis >= 0 && axis <= 2;
    const SystemRecord sys = services.header();
    const GroupSnapshot src = take_group(sys.current_group);
    const std::array<double, 9> p = tbx_rotation(rotate ? axis : 0, rotate ? angle : 0);
    std::vector<StabRecord> before;
    for (int m : src.members) {
        auto s = read<StabRecord>(CHAP_STAB, m);
        member_geometry_from_store(s, sys.sys_type);
        before.push_back(s);
    }
    FreeNumbers free_kosy(CHAP_KOSY, MAX_KOSY_NR);
    KosyCopies kosys(p, free_kosy);
    int kosys_made = 0;
    std::vector<char> moved(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
    for (int n : src.nodes) {
        KnotRecord k = read<KnotRecord>(CHAP_KNOT, n);
        const Vec3 at = rotate ? tbx_turn_point(p, vector, position(k))
                               : Vec3{k.x + vector[0], k.y + vector[1], k.z + vector[2]};
        k.x = at[0];
        k.y = at[1];
        k.z = at[2];
        // Without a free number the node keeps its system rather than lose it.
        if (rotate && k.kosy > 0)
            if (const int turned = kosys.copy_of(k.kosy, kosys_made)) k.kosy = turned;
        dbm_put(CHAP_KNOT, n, &k);
        moved[static_cast<size_t>(n)] = 1;
    }
    auto touches = [&moved](int a, int b) {
        auto at = [&moved](int n) {
            return n >= 1 && n < static_cast<int>(moved.size()) && moved[static_cast<size_t>(n)];
        };
        return at(a) || at(b);
    };
    std::unordered_map<int, const StabRecord*> turned_members;
    for (const StabRecord& s : before) turned_members[s.nr] = &s;
    ViewSink& view = services.view();
    for (int m : src.all_members) {
        StabRecord s = read<StabRecord>(CHAP_STAB, m);
        if (!touches(s.node_a, s.node_b)) continue;
        const auto it = turned_members.find(m);
        place_member(s, it != turned_members.end() ? *it->second : s,
                     rotate && it != turned_members.end() ? &p : nullptr, sys.sys_type);
        dbm_put(CHAP_STAB, m, &s);
    }
    dbm_sort(CHAP_KNOT, "pack");
    dbm_sort(CHAP_KOSY, "pack");
    for (int n : src.nodes) view.build_node(n);
    for (int m : src.all_members) {
        const auto s = read<StabRecord>(CHAP_STAB, m);
        if (touches(s.node_a, s.node_b)) view.build_member(m);
    }
    for (int c : src.all_couplings) {
        const auto k = read<KoppRecord>(CHAP_KOPP, c);
        if (touches(k.node_a, k.node_b)) view.build_coupling(c);
    }
    view.fit_view();
    view.repaint();
}

void tbx_preview_lines_shift(int copies, const Vec3& vector, int current_group,
                             ToolboxPreview& out) {
    for (int m : dbm_pack_order(CHAP_STAB)) {
        const auto s = read<StabRecord>(CHAP_STAB, m);
        KnotRecord a, b;
        if (!in_group(s.grp, current_group) || dbm_get(CHAP_KNOT, s.node_a, &a) < 1 ||
            dbm_get(CHAP_KNOT, s.node_b, &b) < 1)
            continue;
        for (int i = 1; i <= copies; ++i) {
            const double dx = i * vector[0], dy = i * vector[1], dz = i * vector[2];
            out.lines.push_back({{a.x + dx, a.y + dy, a.z + dz}, {b.x + dx, b.y + dy, b.z + dz}});
        }
    }
}

void tbx_preview_lines_rotate(int copies, int axis, double angle, const Vec3& centre,
                              int current_group, ToolboxPreview& out) {
    for (int m : dbm_pack_order(CHAP_STAB)) {
        const auto s = read<StabRecord>(CHAP_STAB, m);
        KnotRecord a, b;
        if (!in_group(s.grp, current_group) || dbm_get(CHAP_KNOT, s.node_a, &a) < 1 ||
            dbm_get(CHAP_KNOT, s.node_b, &b) < 1)
            continue;
        for (int i = 1; i <= copies; ++i) {
            const auto p = tbx_rotation(axis, i * angle);
            out.lines.push_back(
                {tbx_turn_point(p, centre, position(a)), tbx_turn_point(p, centre, position(b))});
        }
    }
}

}  // namespace rumo
