// The object list of the pages; see object_list.h.
#include "edit/object_list.h"

#include <algorithm>

#include "platform/text/c_format.h"
#include "store/record_store.h"

namespace rumo {

// Holds the ordered entries of a chapter's records together with two indexes, the selection and
// the temporary blank entry of a number edit. fill() rebuilds all three from the store;
// begin_number_edit() inserts the blank, and accept_number() or cancel_number_edit() takes it out
// again. Insertion and erasure must keep both indexes matched to the entries, since callers work
// with the record number that selected() derives from them.
int index_of_data(const std::vector<ListEntry>& items, int data) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<int>(i);
    return -1;
}

std::string list_text(int nr) {
    return format_c("%5i", nr);
}

int ObjectList::fill(int chapter, int number) {
    entries_.clear();
    blank_ = -1;
    sel_ = -1;
    const int mrec = dbm_mrec(chapter);
    for (int nr = 1; nr <= mrec; ++nr)
        if (dbm_get(chapter, nr, nullptr) > 0) entries_.push_back({list_text(nr), nr});
    // accept_number() finds its insertion point by binary search with this same comparison, so the
    // order must be established here.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.text < b.text; });
    return select(number);
}

int ObjectList::selected() const {
    return sel_ >= 0 && sel_ < static_cast<int>(entries_.size()) ? entries_[sel_].data : 0;
}

int ObjectList::index_of(int number) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (static_cast<int>(i) != blank_ && entries_[i].data == number) return static_cast<int>(i);
    return -1;
}

int ObjectList::select(int number) {
    const int i = index_of(number);
    sel_ = i >= 0 ? i : (entries_.empty() ? -1 : 0);
    return selected();
}

int ObjectList::remove_selected(int chapter) {
    const int nr = selected();
    if (nr == 0) return 0;
    dbm_del(chapter, nr);
    entries_.erase(entries_.begin() + sel_);
    if (entries_.empty()) {
        sel_ = -1;
        return 0;
    }
    // With entries 1, 2, 3 and 2 selected, index 1 is erased and index 0 selects 1; removing the
    // first entry leaves index 0 on its successor.
    sel_ = sel_ > 0 ? sel_ - 1 : 0;
    return selected();
}

void ObjectList::begin_number_edit() {
    drop_blank();
    int at = 0;
    if (!entries_.empty()) {
        const int base = sel_ >= 0 ? sel_ : 0;
        at = entries_[base].data > 0 ? base + 1 : base;
    }
    entries_.insert(entries_.begin() + at, ListEntry{});
    blank_ = at;
    sel_ = at;
}

void ObjectList::drop_blank() {
    if (blank_ < 0) return;
    entries_.erase(entries_.begin() + blank_);
    sel_ = blank_ > 0 ? blank_ - 1 : (entries_.empty() ? -1 : 0);
    blank_ = -1;
}

void ObjectList::cancel_number_edit() {
    drop_blank();
}

ObjectList::Accept ObjectList::accept_number(int number) {
    // The blank's empty text would break the sorted order upper_bound needs below, so it goes
    // before any lookup.
    drop_blank();
    if (number < 1) return Accept::nothing;
    if (index_of(number) >= 0) {
        select(number);
        return Accept::exists;
    }
    ListEntry e{list_text(number), number};
    const auto it =
        std::upper_bound(entries_.begin(), entries_.end(), e,
                         [](const ListEntry& a, const ListEntry& b) { return a.text < b.text; });
    sel_ = static_cast<int>(entries_.insert(it, e) - entries_.begin());
    return Accept::added;
}

}  // namespace rumo
