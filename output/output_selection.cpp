// Storing the output selection into DOKU and the case flags, and restoring a tree from DOKU.
#include "output/output_selection.h"

#include "output/output_codes.h"
#include "store/chapters.h"

namespace rumo {

OutputTree::Item* OutputTree::add(Item* parent, int image, int check, int data, std::string text) {
    auto item = std::make_unique<Item>();
    item->data = data;
    item->text = std::move(text);
    item->image = image;
    item->check = check;
    item->parent = parent;
    auto& siblings = parent ? parent->children : roots_;
    siblings.push_back(std::move(item));
    return siblings.back().get();
}

OutputTree::Item* OutputTree::next(const Item* item) const {
    if (!item) return nullptr;
    if (!item->children.empty()) return item->children.front().get();
    for (const Item* at = item; at; at = at->parent) {
        const auto& siblings = at->parent ? at->parent->children : roots_;
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == at) return siblings[i + 1].get();
    }
    return nullptr;
}

void OutputTree::set_check_all(Item* item, int state) {
    if (!item) return;
    item->check = state;
    for (auto& child : item->children) set_check_all(child.get(), state);
}

namespace {

int sync_item(OutputTree::Item& item) {
    if (item.children.empty()) return item.check;
    int common = -1;
    for (auto& child : item.children) {
        const int s = sync_item(*child);
        common = common < 0 || common == s ? s : CHECK_PART;
    }
    item.check = common;
    return common;
}

// Sets the output flag of record `nr` of a case chapter, only when the record was read.
template <class Record>
void store_case_flag(int chapter, int nr, int check) {
    Record rec;
    if (!dbm_get(chapter, nr, &rec)) return;
    rec.output = check;
    dbm_put(chapter, nr, &rec);
}

}  // namespace

void OutputTree::sync_check() {
    for (auto& root : roots_) sync_item(*root);
}

OutputTree::Item* OutputTree::find(int data) const {
    for (Item* item = first(); item; item = next(item))
        if (item->data == data) return item;
    return nullptr;
}

void output_selection_store(const OutputTree& chapter_tree, const OutputTree& case_tree) {
    dbm_clear(CHAP_DOKU);
    std::vector<int32_t> codes;
    for (const OutputTree::Item* item = chapter_tree.first(); item;
         item = chapter_tree.next(item)) {
        if (item->check == CHECK_ON) codes.push_back(item->data);
        if (item->check == CHECK_PART) codes.push_back(-item->data);
    }
    int r = 0;
    for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);

    for (const OutputTree::Item* item = case_tree.first(); item; item = case_tree.next(item)) {
        const int n = item->data / 10;
        if (n <= 0) continue;
        const int check = item->check;
        switch (item->data % 10) {
            case CASE_LOAD_CASE:
                store_case_flag<StlbRecord>(CHAP_STLB, n, check);
                break;
            case CASE_COLLECTIVE:
                store_case_flag<StnbRecord>(CHAP_STNB, n, check);
                break;
            case CASE_MODE:
                store_case_flag<DynaRecord>(CHAP_DYNA, n, check);
                break;
            default:
                break;
        }
    }
}

OutputTree::Item* output_tree_add(OutputTree& tree, OutputTree::Item* parent, int image, int key,
                                  std::string text) {
    return tree.add(parent, image, output_code_stored(key) ? CHECK_ON : CHECK_OFF, key,
                    std::move(text));
}

}  // namespace rumo
