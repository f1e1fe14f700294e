// The presenter part that every object page shares: the object list, the current record's
// number, the in-place number edit, insert and delete, and the read-only rule while results
// exist. A page derives from it, keeps its current record and says how to read, create, delete
// and show it; its widget only forwards input and shows the state the page computes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "edit/object_list.h"

namespace rumo {

// What an edit field shows.
struct FieldState {
    std::string text;
    bool enabled = false;
    bool read_only = false;
};

// A drop-down list of referenced objects: entries with item data and the selected index.
struct ComboState {
    std::vector<ListEntry> items;
    int selected = -1;  // -1 none
    bool enabled = false;
};

// The outcome of checking what was typed into a field.
struct Entry {
    bool accepted = false;  // false: the field keeps the focus and the old value
    bool changed = false;   // something was stored
    std::string message;    // the refusal, for a box captioned "Unzulässiger Wert"
    std::string shown;      // the accepted value as the field shows it
};

class ObjectPage {
  public:
    ObjectPage(EditServices& services, int chapter, int max_nr);
    virtual ~ObjectPage() = default;
    ObjectPage(const ObjectPage&) = delete;
    ObjectPage& operator=(const ObjectPage&) = delete;

    // Fills the page from the store (creation and WM_REREAD).
    virtual void refill() = 0;
    // A pick of the view; true when the page acted on it.
    virtual bool on_pick(int number, int kind, int modifier) = 0;
    // The page goes away: its marks are removed.
    virtual void close() {}

    // The list's selection changed.
    void select(int number);
    // Insert key or button: starts the number edit with the next free number. False (nothing
    // done) while results exist or when no number is free.
    bool insert();
    // The number edit's text: refused texts leave the edit open; 0 creates nothing; an existing
    // number shows "breits vorhanden" and makes that object current; a new one is created.
    Entry accept_number(std::string_view text);
    void cancel_number_edit();
    // Delete key or button: false while results exist or with no current record.
    bool remove();

    bool read_only() const { return services_.results_exist(); }
    const ObjectList& list() const { return list_; }
    bool number_editing() const { return list_.editing(); }
    const std::string& number_proposal() const { return proposal_; }
    int chapter() const { return chapter_; }
    int max_number() const { return max_nr_; }

  protected:
    virtual int current_number() const = 0;
    // Where insert() starts its search for a free number: the first free number above this one
    // (then from 1). Pages propose the number after their current object.
    virtual int insert_after() const { return current_number(); }
    // Makes record `nr` current (cleared when there is none).
    virtual void load(int nr) = 0;
    // Stores the current record as the new record `nr` and makes it current.
    virtual void create(int nr) = 0;
    // Before record `nr` goes: what the page must know about it afterwards.
    virtual void before_delete(int /*nr*/) {}
    // After record `nr` went from the store.
    virtual void deleted(int nr) = 0;
    // Shows the current record (marks it in the view).
    virtual void show() = 0;
    // The group tools list materials, sections, load cases and hinge types and select members
    // by them: a page that changed one of those (or a member's) has the list refilled.
    void refresh_properties();

    EditServices& services_;
    ObjectList list_;

  private:
    int chapter_;
    int max_nr_;
    std::string proposal_;
};

}  // namespace rumo
