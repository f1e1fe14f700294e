// Walking a chapter in order; see record_order.h.
#include "store/record_order.h"

#include "store/record_store.h"

namespace rumo {

std::vector<int> dbm_records_in_order(int ic) {
    std::vector<int> out;
    const RecordStore& store = dbm_store();
    const DbmChapter* c = store.chapter(ic);
    if (c == nullptr) return out;
    if (c->nsrt > 0) {
        for (int lr = 1; lr <= c->nsrt; ++lr)
            if (const int nr = store.sorted_record(ic, lr); nr > 0) out.push_back(nr);
        return out;
    }
    for (int nr = 1; nr <= c->mrec; ++nr)
        if (store.record(ic, nr) != nullptr) out.push_back(nr);
    return out;
}

std::vector<int> dbm_pack_order(int ic) {
    dbm_store().sort(ic, "pack");
    return dbm_records_in_order(ic);
}

}  // namespace rumo
