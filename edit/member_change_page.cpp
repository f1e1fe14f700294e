// Presenter of the member change page; see member_change_page.h.
#include "edit/member_change_page.h"

#include <algorithm>
#include <cmath>

#include "edit/copy_transform.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_order.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// The selection belongs to the file and not to the page, so a page opened later finds it again.
int g_selected = 1;  // lives for the program's run

constexpr int kPickMember = 6;

}  // namespace

void member_change_page_reset() {
    g_selected = 1;
}

MemberChangePage::MemberChangePage(EditServices& services) : services_(services) {
    open();
}

void MemberChangePage::reread() {
    open();
}

// Rebuilds the list from the store and then makes sure that the selection points at something: a
// number that has gone is replaced by the first entry.
void MemberChangePage::open() {
    list_.clear();
    for (const int nr : dbm_pack_order(CHAP_STAB)) list_.push_back({format_c("%6i", nr), nr});
    // With no members the selection is 0, which selected_exists() refuses without asking the
    // store.
    if (!selected_exists()) g_selected = list_.empty() ? 0 : list_.front().data;
    show_selected();
}

bool MemberChangePage::selected_exists() const {
    return g_selected >= 1 && dbm_get(CHAP_STAB, g_selected, nullptr) > 0;
}

int MemberChangePage::selected() const {
    return g_selected;
}

int MemberChangePage::selected_index() const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].data == g_selected) return static_cast<int>(i);
    return -1;
}

void MemberChangePage::show_selected() {
    ViewSink& view = services_.view();
    view.unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    // Without a selected member the lengths are all 0, including the last one, which is otherwise
    // 1.
    ref_ = {};
    if (selected_exists()) {
        ref_ = member_load_lengths(g_selected);
        view.mark(MarkBlock::members, g_selected);
    }
    view.repaint();
}

bool MemberChangePage::select(int member) {
    // A number without a record leaves the old selection and its highlight as they are.
    if (member < 1 || dbm_get(CHAP_STAB, member, nullptr) < 1) return false;
    g_selected = member;
    show_selected();
    return true;
}

bool MemberChangePage::on_pick(int number, int kind, int /*modifier*/) {
    return kind == kPickMember && select(number);
}

FieldState MemberChangePage::number_field() const {
    FieldState f;
    f.text = tool_format_number(g_selected, 0);
    f.enabled = selected_exists();
    return f;
}

// Checks the text, then renumbers. The entry stays accepted when the renumbering is refused;
// `changed` is set only after it has succeeded, and `shown` otherwise goes back to a number that
// is in use.
Entry MemberChangePage::commit_number(std::string_view text) {
    Entry e;
    const NumberCheck check = tool_number_check(text, 0, g_selected, 1, MAX_OBJECT_NR);
    e.accepted = check.accepted;
    e.message = check.message;
    if (!check.accepted) return e;
    e.shown = check.shown;
    const int to = static_cast<int>(std::lround(check.value));
    if (!check.changed || to == g_selected) return e;
    // The member can vanish while the page is open, for example by an undo. The typed number is
    // then dropped and the field shows the newly selected member.
    if (!selected_exists()) {
        open();
        e.shown = number_field().text;
        return e;
    }
    const Renumbered r = tbx_member_renumber(g_selected, to, services_);
    if (r == Renumbered::taken)
        services_.message(tbx_translate("Die neue Stabnummer ist schon vergeben"));
    if (r != Renumbered::done) {
        e.shown = number_field().text;
        return e;
    }
    // The selection has to follow before open(), which would otherwise miss the old number and
    // jump to the first member.
    g_selected = to;
    e.changed = true;
    open();
    return e;
}

bool MemberChangePage::swap() {
    if (!selected_exists()) {
        open();
        return false;
    }
    if (!tbx_member_reverse(g_selected, services_, &signs_)) return false;
    // The member was built anew, so the highlight is set again and the lengths are read again.
    show_selected();
    return true;
}

// The selected number is kept for the next page.
void MemberChangePage::close() {
    services_.view().unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    services_.view().repaint();
}

}  // namespace rumo
