// The common part of the object pages; see object_page.h.
#include "edit/object_page.h"

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"

namespace rumo {

// Runs the steps common to the pages: selecting, numbering, creating and deleting records of one
// chapter. The list decides which number is selected, and the derived page's hooks then load,
// create or clean up after the matching record and show the result. A new number passes through
// insert(), which opens the edit, and accept_number(), which ends it unless the text is refused.
ObjectPage::ObjectPage(EditServices& services, int chapter, int max_nr)
    : services_(services), chapter_(chapter), max_nr_(max_nr) {}

void ObjectPage::select(int number) {
    if (list_.editing()) list_.cancel_number_edit();
    load(list_.select(number));
    show();
}

bool ObjectPage::insert() {
    if (read_only()) return false;
    const int nr = next_free_number(chapter_, insert_after(), max_nr_);
    // Leaves before the edit begins, so a full number range puts no blank entry into the list.
    if (nr == 0) return false;
    list_.begin_number_edit();
    proposal_ = format_c("%i", nr);
    return true;
}

Entry ObjectPage::accept_number(std::string_view text) {
    Entry e;
    if (!list_.editing()) return e;
    // Started from -1, so every accepted number counts as a change.
    const NumberCheck check = tool_number_check(text, 0, -1, 0, max_nr_);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    const int nr = static_cast<int>(check.value);
    // Checked again because results may have come into existence since insert() opened the edit;
    // then nothing is created.
    if (read_only()) {
        list_.cancel_number_edit();
        return e;
    }
    switch (list_.accept_number(nr)) {
        case ObjectList::Accept::nothing:
            break;
        case ObjectList::Accept::exists:
            services_.message(edit_translate("breits vorhanden"));
            load(nr);
            show();
            break;
        case ObjectList::Accept::added:
            create(nr);
            show();
            refresh_properties();
            e.changed = true;
            break;
    }
    return e;
}

void ObjectPage::cancel_number_edit() {
    list_.cancel_number_edit();
}

// While a number edit has the blank entry selected, the list reports 0, which differs from the
// current number, and nothing is deleted.
bool ObjectPage::remove() {
    const int nr = current_number();
    if (read_only() || nr <= 0 || list_.selected() != nr) return false;
    before_delete(nr);
    const int now = list_.remove_selected(chapter_);
    deleted(nr);
    load(now);
    show();
    refresh_properties();
    return true;
}

void ObjectPage::refresh_properties() {
    switch (chapter_) {
        case CHAP_MATE:
        case CHAP_QUER:
        case CHAP_STLB:
        case CHAP_GELE:
        case CHAP_STAB:
            services_.refresh_property_list();
            break;
        default:
            break;
    }
}

}  // namespace rumo
