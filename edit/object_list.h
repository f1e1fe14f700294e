// The object list of a page: one entry per record of a chapter, text "%5i", item data the record
// number, kept sorted by its text in byte order (so "100000" stands between "10000" and "10001",
// whatever the locale), with one selected entry and the blank entry of the in-place number edit.
// The page's widget shows exactly these entries.
#pragma once

#include <string>
#include <vector>

namespace rumo {

struct ListEntry {
    std::string text;
    int data = 0;  // record number; 0 for the blank entry of the number edit
};

class ObjectList {
  public:
    // Entries for every record of `chapter` (1..slot count); selects `number`, else the first
    // entry. Returns the selected number, 0 for an empty list. Ends a number edit.
    int fill(int chapter, int number);

    // Number of the selected entry, 0 when none (or the blank entry) is selected.
    int selected() const;
    int selected_index() const { return sel_; }
    // Selects the entry with that number, else the first; returns the number now selected.
    int select(int number);

    // Deletes the selected entry's record (dbm_del) and its entry, then selects the entry before
    // it (the first when it was the first). Returns the number now selected, 0 when nothing was
    // selected or the list became empty.
    int remove_selected(int chapter);

    // Inserts the blank entry just after the selected one (or the first) and selects it.
    void begin_number_edit();
    bool editing() const { return blank_ >= 0; }

    enum class Accept { nothing, exists, added };
    // Removes the blank entry. Below 1: selects the entry before it (nothing). An existing number:
    // selects its entry (exists). Otherwise adds and selects an entry for it (added).
    Accept accept_number(int number);
    // Removes the blank entry and selects the entry before it.
    void cancel_number_edit();

    const std::vector<ListEntry>& entries() const { return entries_; }
    // The first line shown, so that the selection stands five lines below it.
    int top_index() const { return sel_ > 5 ? sel_ - 5 : 0; }

  private:
    int index_of(int number) const;
    void drop_blank();

    std::vector<ListEntry> entries_;
    int sel_ = -1;
    int blank_ = -1;
};

// Index of the entry whose item data is `data`, -1 when there is none.
int index_of_data(const std::vector<ListEntry>& items, int data);

// The list text of record number `nr`: "%5i".
std::string list_text(int nr);

}  // namespace rumo
