// The page life of the table input's sheet.
#include "tables/page_cycle.h"

#include <utility>

namespace rumo::tables {

PageCycle::PageCycle(int count, Hooks hooks)
    : hooks_(std::move(hooks)), pages_(static_cast<size_t>(count > 0 ? count : 0)) {}

bool PageCycle::created(int page) const {
    return page >= 0 && page < count() && pages_[static_cast<size_t>(page)].created;
}

bool PageCycle::modified(int page) const {
    return page >= 0 && page < count() && pages_[static_cast<size_t>(page)].modified;
}

void PageCycle::mark_modified(int page) {
    if (created(page)) pages_[static_cast<size_t>(page)].modified = true;
}

bool PageCycle::save(int page) {
    if (hooks_.save && !hooks_.save(page)) return false;
    pages_[static_cast<size_t>(page)].modified = false;
    return true;
}

bool PageCycle::activate(int page) {
    if (page < 0 || page >= count()) return false;
    if (page == active_) return true;
    if (active_ >= 0 && !save(active_)) return false;
    State& s = pages_[static_cast<size_t>(page)];
    if (!s.created) {
        if (hooks_.create) hooks_.create(page);
        s.created = true;
    }
    if (hooks_.load) hooks_.load(page);
    s.modified = false;
    active_ = page;
    return true;
}

bool PageCycle::close() {
    if (active_ >= 0 && !save(active_)) return false;
    for (int page = 0; page < count(); ++page) {
        if (page == active_ || !modified(page)) continue;
        if (!save(page)) {
            // The active page saved already; the refusing one becomes active so that the sheet
            // shows it with the user's edits, which are not loaded over.
            active_ = page;
            return false;
        }
    }
    return true;
}

void PageCycle::reload_active() {
    if (active_ < 0) return;
    if (hooks_.load) hooks_.load(active_);
    pages_[static_cast<size_t>(active_)].modified = false;
}

}  // namespace rumo::tables
