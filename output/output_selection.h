// The output selection of the document page: a check-box tree of output codes (chapters, result
// sets, result items) and a tree of load cases, collectives and modes. The trees are plain models
// here; the page's widgets show them and pass the user's clicks in.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rumo {

// Check states.
constexpr int CHECK_OFF = 0;
constexpr int CHECK_ON = 1;
constexpr int CHECK_PART = 2;

// A tree of items, each with its data (an output code, or a case-tree datum), a text, an image
// and a check state. Items are owned by their tree; pointers stay valid until it is destroyed.
class OutputTree {
  public:
    struct Item {
        int data = 0;
        std::string text;
        int image = 0;
        int check = CHECK_OFF;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    // Appends an item as the last child of `parent` (nullptr: a root).
    Item* add(Item* parent, int image, int check, int data, std::string text);
    // Depth-first: the first root, then each item's children before its next sibling; nullptr
    // after the last item.
    Item* first() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    Item* next(const Item* item) const;
    // Sets the item and everything below it to `state`.
    static void set_check_all(Item* item, int state);
    // Every parent takes the common state of its children, or CHECK_PART when they differ; leaves
    // keep theirs.
    void sync_check();
    // The first item with this data, nullptr when none.
    Item* find(int data) const;

  private:
    std::vector<std::unique_ptr<Item>> roots_;
};

// Case-tree data: n × 10 + kind for load case, collective or mode n; the headings are the kinds
// alone.
constexpr int CASE_LOAD_CASE = 1;
constexpr int CASE_COLLECTIVE = 2;
constexpr int CASE_MODE = 3;

// Rewrites chapter DOKU from the chapter tree, in its depth-first order: a checked item stores
// its code, a partly checked one the negated code. Then sets the output flag of every load case,
// collective and mode of the case tree to its check state; a case whose record cannot be read is
// left alone (no record is made up for it).
void output_selection_store(const OutputTree& chapter_tree, const OutputTree& case_tree);

// Appends an item for output code `key` under `parent`, checked when the key is stored in DOKU as
// fully checked; a partly checked code comes back unchecked, and OutputTree::sync_check derives
// its state again from its children.
OutputTree::Item* output_tree_add(OutputTree& tree, OutputTree::Item* parent, int image, int key,
                                  std::string text);

}  // namespace rumo
