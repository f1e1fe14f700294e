// The life of the pages of a property sheet, without windows: a page is made and loaded when it is
// first shown, loaded again on each later activation, and saved into the store when it is left. At
// close the active page saves, and so does every other page changed since its last save; a page
// that was left and not touched again keeps the store as it is, so a stale page never writes old
// references back over ones another page has rewritten since.
#pragma once

#include <functional>
#include <vector>

namespace rumo::tables {

class PageCycle {
  public:
    struct Hooks {
        std::function<void(int page)> create;  // builds the page, once, before its first load
        std::function<void(int page)> load;    // chapter into the page
        std::function<bool(int page)> save;    // page into the chapter; false keeps the page
    };

    PageCycle(int count, Hooks hooks);

    // Leaves the active page (it saves) and shows `page` (made on first showing, loaded on
    // every showing). Returns false, with the active page kept, when that page refuses to save
    // or `page` is out of range.
    bool activate(int page);
    // The page's contents differ from what it last loaded or saved.
    void mark_modified(int page);
    // Saves what the store must hold before the sheet closes; false when a page refused: that
    // page is then the active one (the sheet shows it, with its edits). Pages stay made and may
    // be activated again.
    bool close();
    // Loads the active page again (after the store changed under it).
    void reload_active();

    int active() const { return active_; }
    bool created(int page) const;
    bool modified(int page) const;
    int count() const { return static_cast<int>(pages_.size()); }

  private:
    struct State {
        bool created = false;
        bool modified = false;
    };
    bool save(int page);

    Hooks hooks_;
    std::vector<State> pages_;
    int active_ = -1;
};

}  // namespace rumo::tables
