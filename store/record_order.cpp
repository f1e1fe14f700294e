// Walking a chapter in order; see record_order.h.
#include "store/record_order.h"

#include <algorithm>

#include "store/record_store.h"

namespace rumo {

std::vector<int> dbm_records_in_order(int ic) {
    std::vector<int> out;
    const RecordStore& store = dbm_store();
    const DbmChapter* c = store.chapter(ic);
    if (c == nullptr) return out;
    // Read from the chapter directly: a walk over a large chapter calls nothing per record.
    if (c->nsrt > 0) {
        const size_t n = std::min(c->isrt.size(), static_cast<size_t>(c->nsrt));
        out.reserve(n);
        for (size_t lr = 0; lr < n; ++lr)
            if (const int nr = c->isrt[lr] + 1; nr > 0) out.push_back(nr);
        return out;
    }
    out.reserve(static_cast<size_t>(std::max(c->nrec, 0)));
    store.walk(ic, std::array<size_t, 0>{},
               [&out](int nr, const std::byte*) { out.push_back(nr); });
    return out;
}

std::vector<int> dbm_pack_order(int ic) {
    dbm_store().sort(ic, "pack");
    return dbm_records_in_order(ic);
}

}  // namespace rumo
