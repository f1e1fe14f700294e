// Consistency rules between chapters and the collective helpers.
#include "store/model_rules.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/records.h"

using namespace rumo;

namespace {

// Keeps the chapters consistent with each other and does the arithmetic on load collectives. All
// state lies in the program's store, reached through dbm_get, dbm_put and dbm_del; nothing is kept
// here between calls. Records refer to each other by number, so the order of steps matters:
// members go before the loads on them, and lastfall_sync settles loads, load cases, collectives
// and nonlinear collectives in that order, each step using the result of the one before.
bool exists(int ic, int nr) {
    return nr >= 1 && dbm_get(ic, nr, nullptr) != 0;
}

bool valid_collective(int n) {
    return n >= 0 && n <= MAX_COLLECTIVES;
}

// Rank of a load-duration class among collectives: 0 < 1 < 2 < 3 < 5 < 4.
int kled_rank(int kled) {
    // Class 5 has rank 4 and class 4 has rank 5. A class outside 0..5 gets -1, which
    // koll_update_types uses to pass over load cases without a record.
    static constexpr int rank[6] = {0, 1, 2, 3, 5, 4};
    return kled >= 0 && kled <= 5 ? rank[kled] : -1;
}

// Deletes records of `ic` whose nodes are missing; packs the sort order when any went.
template <typename Record>
void purge_by_nodes(int ic) {
    Record r;
    bool changed = false;
    // Deleting empties a slot but moves no other record, so counting up by record number misses
    // none.
    for (int irec = 1; irec <= dbm_mrec(ic); ++irec) {
        if (!dbm_get(ic, irec, &r)) continue;
        if (!exists(CHAP_KNOT, r.node_a) || !exists(CHAP_KNOT, r.node_b)) {
            dbm_del(ic, irec);
            changed = true;
        }
    }
    // The sort order is a snapshot that would still list the deleted slots. Packing rebuilds it by
    // record number, which replaces any earlier sorting.
    if (changed) dbm_sort(ic, "pack");
}

}  // namespace

void model_purge(int mode) {
    // Couplings and members go first, so that a load on a member deleted here is removed in the
    // same call.
    if (mode == 1) {
        purge_by_nodes<KoppRecord>(CHAP_KOPP);
        purge_by_nodes<StabRecord>(CHAP_STAB);
    }
    LastRecord load;
    for (int irec = 1; irec <= dbm_mrec(CHAP_LAST); ++irec) {
        if (!dbm_get(CHAP_LAST, irec, &load)) continue;
        if ((load.target_kind == LOAD_ON_NODE && !exists(CHAP_KNOT, load.target)) ||
            (load.target_kind == LOAD_ON_MEMBER && !exists(CHAP_STAB, load.target)))
            dbm_del(CHAP_LAST, irec);
    }
}

int koll_set_factor(int n, int i, double value) {
    if (!valid_collective(n) || i < 0 || i > MAX_LOAD_CASES) return 0;
    KollRecord k;
    // The whole record is read, changed and written back, which keeps the other factors and the
    // class. The class is not derived anew until koll_update_types runs.
    if (!dbm_get(CHAP_KOLL, n + 1, &k)) {
        k = KollRecord{};
        k.nr = n + 1;
    }
    k.factor[i] = value;
    dbm_put(CHAP_KOLL, n + 1, &k);
    return 1;
}

double koll_get_factor(int n, int i, int* kled) {
    // Set before the range checks, so every early return leaves class 0.
    if (kled) *kled = 0;
    if (!valid_collective(n) || i < 0 || i > MAX_LOAD_CASES) return 0;
    KollRecord k;
    if (!dbm_get(CHAP_KOLL, n + 1, &k)) return 0;
    if (kled) *kled = k.kled;
    return k.factor[i];
}

int koll_delete(int n) {
    if (n < 0) {
        for (int c = 1; c <= MAX_COLLECTIVES; ++c) dbm_del(CHAP_KOLL, c + 1);
    } else if (valid_collective(n)) {
        dbm_del(CHAP_KOLL, n + 1);
    }
    return 1;
}

void koll_update_types() {
    // Classes of the load cases that have a record.
    std::vector<int> case_kled(MAX_LOAD_CASES + 1, -1);
    StlbRecord s;
    for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc)
        if (dbm_get(CHAP_STLB, lc, &s)) case_kled[lc] = s.kled;
    KollRecord k;
    for (int irec = 1; irec <= MAX_COLLECTIVES + 1; ++irec) {
        if (!dbm_get(CHAP_KOLL, irec, &k)) continue;
        // Class 0 is the start value and stays when no load case counts. With present factors on
        // cases of classes 5 and 4 the result is 4, since its rank 5 beats rank 4.
        int best = 0;
        for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc) {
            if (!factor_present(k.factor[lc]) || kled_rank(case_kled[lc]) < 0) continue;
            if (kled_rank(case_kled[lc]) > kled_rank(best)) best = case_kled[lc];
        }
        k.kled = best;
        dbm_put(CHAP_KOLL, irec, &k);
    }
}

void koll_format(int n, int capacity, char* text) {
    if (!text || capacity <= 0) return;
    text[0] = '\0';
    if (!valid_collective(n)) return;
    KollRecord k;
    if (!dbm_get(CHAP_KOLL, n + 1, &k)) return;
    size_t used = 0;
    const auto cap = static_cast<size_t>(capacity);
    auto append_ellipsis = [&] {
        // The four characters and their NUL need five bytes; with less room the text just ends
        // after the last whole term.
        if (used + 4 < cap) std::memcpy(text + used, " ...", 5);
    };
    for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc) {
        // The collective's own factor multiplies each term except in collective 0. Presence is
        // tested on the product: 0.05 * 0.1 = 0.005 is left out.
        const double value = n > 0 ? k.factor[lc] * k.factor[0] : k.factor[lc];
        if (!factor_present(value)) continue;
        const size_t left = cap - used;  // including the NUL
        char term[64];
        const int len = snprintf_c(
            term, sizeof term, used == 0 || value < 0 ? "%.2lf*(%i)" : "+%.2lf*(%i)", value, lc);
        // A term that does not fit whole is not cut; a huge factor cannot overrun the buffer.
        if (left < 15 || len < 0 || static_cast<size_t>(len) >= left ||
            static_cast<size_t>(len) >= sizeof term) {
            // Also reached when fewer than 15 bytes are left, even if this term is shorter.
            append_ellipsis();
            return;
        }
        std::memcpy(text + used, term, static_cast<size_t>(len) + 1);
        used += static_cast<size_t>(len);
    }
}

void lastfall_sync(int lc) {
    std::vector<bool> used(MAX_LOAD_CASES + 1, false);
    if (lc > 0 && lc <= MAX_LOAD_CASES) used[lc] = true;

    LastRecord load;
    for (int irec = 1; irec <= dbm_mrec(CHAP_LAST); ++irec) {
        if (!dbm_get(CHAP_LAST, irec, &load)) continue;
        if (load.lc > MAX_LOAD_CASES)
            dbm_del(CHAP_LAST, irec);
        else if (load.lc >= 1)
            used[load.lc] = true;
    }

    // Load cases above the range cannot be marked in `used`, so they are removed here.
    for (int irec = MAX_LOAD_CASES + 1; irec <= dbm_mrec(CHAP_STLB); ++irec)
        dbm_del(CHAP_STLB, irec);
    for (int c = 1; c <= MAX_LOAD_CASES; ++c) {
        if (used[c] && !dbm_get(CHAP_STLB, c, nullptr)) {
            StlbRecord s;
            s.nr = c;
            dbm_put(CHAP_STLB, c, &s);
        } else if (!used[c]) {
            dbm_del(CHAP_STLB, c);
        }
    }

    // A collective stays only while a used load case has a present factor in it; its own factor at
    // index 0 does not count.
    KollRecord k;
    for (int irec = 1; irec <= MAX_COLLECTIVES + 1; ++irec) {
        if (!dbm_get(CHAP_KOLL, irec, &k)) continue;
        bool alive = false;
        for (int c = 1; c <= MAX_LOAD_CASES && !alive; ++c)
            alive = used[c] && factor_present(k.factor[c]);
        if (!alive) dbm_del(CHAP_KOLL, irec);
    }

    // Runs after the collectives were thinned out. Collective n is KOLL record n + 1 but STNB
    // record n, so collective 0 has no STNB record.
    for (int n = 1; n <= MAX_COLLECTIVES; ++n) {
        if (dbm_get(CHAP_KOLL, n + 1, nullptr)) {
            if (!dbm_get(CHAP_STNB, n, nullptr)) {
                StnbRecord s;
                s.nr = n;
                s.letter = STNB_LETTER_T;
                dbm_put(CHAP_STNB, n, &s);
            }
        } else {
            dbm_del(CHAP_STNB, n);
        }
    }
}

bool rumo::load_value_hidden(int type, int slot, const std::uint8_t* dof_active) {
    return loadtype_value(type, LTV_COMPONENT0 + slot) > 0 &&
           loadtype_value(type, LTV_COMPONENT0 + slot, dof_active) == 0;
}

void rumo::load_clear_hidden_values(LastRecord& load, const std::uint8_t* dof_active) {
    double* values[3] = {&load.x, &load.y, &load.z};
    for (int i = 0; i < 3; ++i)
        if (load_value_hidden(load.type, i, dof_active)) *values[i] = 0;
}
