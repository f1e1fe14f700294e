// The coordinate-system page's presenter; see kosy_page.h.
#include "edit/kosy_page.h"

#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"

namespace rumo {

namespace {

// Edits the angles of the current KosyRecord, a static record shared by the page objects, and
// writes its number into picked nodes or couplings. refill loads the system the list returns and
// resets the mode to 0, where a pick selects a system; in modes 1 and 2 a pick goes to assign. A
// changed angle is stored at once, then nodes and couplings are rebuilt, as they draw the systems
// they use. state reports to the dialog the same restrictions that the entry methods apply.
constexpr double ANGLE_LIMIT = 360;
constexpr int PICK_NODE = 4;
constexpr int PICK_COUPLING = 5;
constexpr int MODIFIER_CTRL = 1;

// The current coordinate system outlives the page, so it reopens on the one last shown.
KosyRecord& run_kosy() {
    static KosyRecord k;
    return k;
}

// Returns a reference, so that enter_angle writes straight into the record. Any field other than
// ANGLE_Z and ANGLE_Y yields phi_x, so the caller must check the range first.
double& angle_of(KosyRecord& k, int field) {
    return field == ANGLE_Z ? k.phi_z : field == ANGLE_Y ? k.phi_y : k.phi_x;
}

}  // namespace

KosyPage::KosyPage(EditServices& services) : ObjectPage(services, CHAP_KOSY, MAX_KOSY_NR) {}

void KosyPage::reset_current() {
    run_kosy() = KosyRecord{};
}

const KosyRecord& KosyPage::current() const {
    return run_kosy();
}

int KosyPage::current_number() const {
    return run_kosy().nr;
}

void KosyPage::refill() {
    load(list_.fill(CHAP_KOSY, run_kosy().nr));
    // A mode left over from before would make the next pick change a node or coupling instead of
    // selecting.
    choose_mode(0);
    services_.view().page_symbols(PageSymbols::node_axes, true);
    services_.view().page_symbols(PageSymbols::coupling_axes, true);
    show();
}

void KosyPage::close() {
    mode_ = 0;
    ViewSink& view = services_.view();
    view.pick_state(0, 0, 0);
    view.highlight(HighlightKind::kosy, 0);
    view.page_symbols(PageSymbols::node_axes, false);
    view.page_symbols(PageSymbols::coupling_axes, false);
    view.repaint();
}

void KosyPage::choose_mode(int mode) {
    if (mode < 0 || mode > MODE_COUPLINGS) return;
    mode_ = mode;
    services_.view().pick_state(mode_, 0, 0);
}

bool KosyPage::on_pick(int number, int kind, int modifier) {
    if (number < 1) return false;
    // Selecting requires a pick without modifier; Ctrl has a meaning just in the assigning modes,
    // where it clears the number.
    if (mode_ == 0 && kind == PICK_KOSY && modifier == 0) {
        select(number);
        return true;
    }
    if (mode_ == MODE_NODES && kind == PICK_NODE) return assign(CHAP_KNOT, number, modifier);
    if (mode_ == MODE_COUPLINGS && kind == PICK_COUPLING)
        return assign(CHAP_KOPP, number, modifier);
    return false;
}

bool KosyPage::assign(int chapter, int number, int modifier) {
    // With system 3 current, a plain pick writes 3 and a Ctrl pick writes 0, which removes the
    // assignment. The next line refuses a plain pick when there is no current system, as that
    // would also write 0.
    const int kosy = modifier == MODIFIER_CTRL ? 0 : run_kosy().nr;
    if (read_only() || (kosy == 0 && modifier != MODIFIER_CTRL)) return false;
    if (services_.is_outside(chapter, number)) return false;
    ViewSink& view = services_.view();
    if (chapter == CHAP_KNOT) {
        KnotRecord k;
        // The whole record is read before one number changes, because the put writes it back
        // complete.
        if (!read_record(CHAP_KNOT, number, k)) return false;
        k.kosy = kosy;
        dbm_put(CHAP_KNOT, number, &k);
        view.build_node(number);
    } else {
        // on_pick passes no chapters but CHAP_KNOT and CHAP_KOPP, so this branch handles
        // couplings.
        KoppRecord c;
        if (!read_record(CHAP_KOPP, number, c)) return false;
        c.kosy = kosy;
        dbm_put(CHAP_KOPP, number, &c);
        view.build_coupling(number);
    }
    view.repaint();
    return true;
}

void KosyPage::load(int nr) {
    KosyRecord& k = run_kosy();
    // If the record is missing, the angles of the system shown before are dropped as well.
    if (!read_record(CHAP_KOSY, nr, k)) k = KosyRecord{};
}

void KosyPage::create(int nr) {
    KosyRecord& k = run_kosy();
    // The angles are not touched here, so the new system begins with those of the current record.
    k.nr = nr;
    dbm_put(CHAP_KOSY, nr, &k);
    dbm_sort(CHAP_KOSY, "pack");
    rebuild_users();
}

void KosyPage::deleted(int /*nr*/) {
    // Nodes and couplings keep the number; the input check removes it from them.
    dbm_sort(CHAP_KOSY, "pack");
    rebuild_users();
}

void KosyPage::rebuild_users() {
    services_.view().build_all(MarkBlock::nodes);
    services_.view().build_all(MarkBlock::couplings);
}

void KosyPage::show() {
    services_.view().highlight(HighlightKind::kosy, run_kosy().nr);
    services_.view().repaint();
}

// A plane frame leaves just phi_y open and a grillage just phi_z; other system types allow all
// three rotations. Without a current system no angle can be edited.
bool KosyPage::angle_read_only(int field) const {
    if (read_only() || run_kosy().nr <= 0) return true;
    const int type = services_.header().sys_type;
    if (type == SYS_PLANE_FRAME) return field != ANGLE_Y;
    if (type == SYS_GRILLAGE) return field != ANGLE_Z;
    return false;
}

Entry KosyPage::enter_angle(int field, std::string_view text) {
    Entry e;
    // The range test stands first because the field number selects the angle. A refused field
    // returns an entry that is not accepted and has no message.
    if (field < ANGLE_Z || field > ANGLE_X || angle_read_only(field)) return e;
    double& angle = angle_of(run_kosy(), field);
    const NumberCheck check = tool_number_check(text, 3, angle, -ANGLE_LIMIT, ANGLE_LIMIT);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    // Changes the static record through the reference; the put that follows saves that same
    // record.
    angle = check.value;
    dbm_put(CHAP_KOSY, run_kosy().nr, &run_kosy());
    rebuild_users();
    services_.view().repaint();
    e.changed = true;
    return e;
}

KosyPageState KosyPage::state() const {
    KosyPageState s;
    // A copy, because angle_of needs a record it may modify, while state must leave the current
    // one unchanged.
    KosyRecord k = run_kosy();
    const bool current = k.nr > 0;
    const bool ro = read_only();
    for (int f = ANGLE_Z; f <= ANGLE_X; ++f) {
        // The enum values 0 to 2 serve directly as array positions, so their order must match the
        // fields from left to right.
        FieldState& a = s.angle[f];
        a.enabled = current;
        a.text = current ? format_c("%.3lf", angle_of(k, f)) : std::string();
        a.read_only = angle_read_only(f);
    }
    s.mode = mode_;
    s.modes_enabled = current && !ro;
    s.insert_enabled = !ro;
    s.delete_enabled = current && !ro;
    s.number_read_only = ro;
    return s;
}

}  // namespace rumo
