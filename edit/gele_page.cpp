// The support and hinge type page's presenter; see gele_page.h.
#include "edit/gele_page.h"

#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "store/chapters.h"

namespace rumo {

namespace {

// Edits the current GeleRecord, a static record shared by the page objects, and writes its number
// into nodes, members and couplings picked in the view. refill loads the type the list returns;
// changes to springs and signs then go through store, which writes the record before it refreshes
// the display. In mode 0 a pick selects a type, in modes 1 to 3 it assigns the current one. state
// derives the dialog's fields from the record, the system header and the mode, and changes
// nothing.
constexpr int PICK_NODE = 4;
constexpr int PICK_COUPLING = 5;
constexpr int MODIFIER_CTRL = 1;
constexpr int SPRING_DIGITS = -6;  // exponent form with 6 decimals
// Also the threshold in choose_holding: a value up to this limit, such as 0 for free or -1 for
// rigid, is replaced by NEW_SPRING.
constexpr double SPRING_MIN = 1e-4;
constexpr double SPRING_MAX = 1e15;

// The current type outlives the page, so it reopens on the type last shown.
GeleRecord& run_gele() {
    static GeleRecord g;
    return g;
}

// Keeps the index within the six components of one_sided and spring: 0 and 5 pass, -1 and 6 do
// not.
bool valid_dof(int dof) {
    return dof >= 0 && dof < 6;
}

}  // namespace

GelePage::GelePage(EditServices& services) : ObjectPage(services, CHAP_GELE, MAX_GELE_NR) {}

void GelePage::reset_current() {
    run_gele() = GeleRecord{};
}

const GeleRecord& GelePage::current() const {
    return run_gele();
}

int GelePage::current_number() const {
    return run_gele().nr;
}

void GelePage::refill() {
    load(list_.fill(CHAP_GELE, run_gele().nr));
    // Starting in mode 0 keeps the first pick after opening from changing the model; it can just
    // select a type.
    choose_mode(0);
    for (const PageSymbols p :
         {PageSymbols::supports, PageSymbols::member_hinges, PageSymbols::coupling_hinges})
        services_.view().page_symbols(p, true);
    show();
}

// The current record is left alone, so the next refill can offer its number to the list again.
void GelePage::close() {
    mode_ = 0;
    ViewSink& view = services_.view();
    view.pick_state(0, 0, 0);
    view.highlight(HighlightKind::hinge_type, 0);
    for (const PageSymbols p :
         {PageSymbols::supports, PageSymbols::member_hinges, PageSymbols::coupling_hinges})
        view.page_symbols(p, false);
    view.repaint();
}

void GelePage::choose_mode(int mode) {
    if (mode < 0 || mode > MODE_COUPLING_HINGES) return;
    mode_ = mode;
    services_.view().pick_state(mode_, 0, 0);
}

// Returns true when the pick was used. In mode 0 a picked member half leads to the type at that
// end: with hinge_b = 3, a pick of the second half selects type 3.
bool GelePage::on_pick(int number, int kind, int modifier) {
    if (number < 1) return false;
    if (mode_ != 0) return assign(number, kind, modifier);
    if (modifier != 0) return false;
    int type = 0;
    if (kind == PICK_TYPE) {
        type = number;
    } else if (kind == PICK_FIRST_HALF || kind == PICK_SECOND_HALF) {
        StabRecord s;
        if (!read_record(CHAP_STAB, number, s)) return false;
        type = kind == PICK_FIRST_HALF ? s.hinge_a : s.hinge_b;
    }
    // Catches member ends without a hinge and also pick kinds that matched no branch, as type is
    // then still 0.
    if (type < 1) return false;
    select(type);
    return true;
}

// Reads the picked record whole, changes one number and puts it back, so its other fields survive.
// A kind that does not fit the mode returns false with nothing written.
bool GelePage::assign(int number, int kind, int modifier) {
    const bool ctrl = modifier == MODIFIER_CTRL;
    const int type = ctrl ? 0 : run_gele().nr;
    // Number 0 means no type and may be written with Ctrl alone. Without this test a plain pick
    // with no current type would clear the assignment.
    if (read_only() || (type == 0 && !ctrl)) return false;
    ViewSink& view = services_.view();
    if (mode_ == MODE_SUPPORTS && kind == PICK_NODE) {
        KnotRecord k;
        if (services_.is_outside(CHAP_KNOT, number) || !read_record(CHAP_KNOT, number, k))
            return false;
        k.support = type;
        dbm_put(CHAP_KNOT, number, &k);
        view.build_node(number);
    } else if (mode_ == MODE_MEMBER_HINGES &&
               (kind == PICK_FIRST_HALF || kind == PICK_SECOND_HALF)) {
        StabRecord s;
        if (services_.is_outside(CHAP_STAB, number) || !read_record(CHAP_STAB, number, s))
            return false;
        (kind == PICK_FIRST_HALF ? s.hinge_a : s.hinge_b) = type;
        dbm_put(CHAP_STAB, number, &s);
        view.build_all(MarkBlock::members);
    } else if (mode_ == MODE_COUPLING_HINGES && kind == PICK_COUPLING) {
        KoppRecord c;
        if (services_.is_outside(CHAP_KOPP, number) || !read_record(CHAP_KOPP, number, c))
            return false;
        c.hinge = type;
        dbm_put(CHAP_KOPP, number, &c);
        view.build_coupling(number);
    } else {
        return false;
    }
    view.repaint();
    return true;
}

void GelePage::load(int nr) {
    GeleRecord& g = run_gele();
    // A number without a record resets the current type, so the values of the type shown before do
    // not linger.
    if (!read_record(CHAP_GELE, nr, g)) g = GeleRecord{};
}

void GelePage::create(int nr) {
    GeleRecord& g = run_gele();
    // Just the number changes here, so the new type starts with the springs and signs that the
    // current record holds.
    g.nr = nr;
    dbm_put(CHAP_GELE, nr, &g);
    dbm_sort(CHAP_GELE, "pack");
    services_.view().build_hinge_type(nr);
    rebuild_users();
}

void GelePage::deleted(int nr) {
    // Supports and hinges keep the number; the input check removes it from them.
    dbm_sort(CHAP_GELE, "pack");
    services_.view().build_hinge_type(nr);
    rebuild_users();
}

// Nodes, members and couplings refer to a type by number, so a type that appears or vanishes can
// change the drawing of those that carry it.
void GelePage::rebuild_users() {
    ViewSink& view = services_.view();
    view.build_all(MarkBlock::nodes);
    view.build_all(MarkBlock::members);
    view.build_all(MarkBlock::couplings);
}

void GelePage::show() {
    services_.view().highlight(HighlightKind::hinge_type, run_gele().nr);
    services_.view().repaint();
}

bool GelePage::editable() const {
    return run_gele().nr > 0 && !read_only();
}

// The put comes first, so that whatever reads the record afterwards finds the new values.
// symbol_changed is true for spring changes and false for signs, which leave the type's symbol as
// it is.
void GelePage::store(bool symbol_changed) {
    dbm_put(CHAP_GELE, run_gele().nr, &run_gele());
    refresh_properties();
    if (symbol_changed) services_.view().build_hinge_type(run_gele().nr);
    show();
}

// Stores 1 for "+" alone, -1 for "-" alone and 0 otherwise. state shows 0 as both boxes checked,
// so clearing the last checked box brings both back.
void GelePage::set_sides(int dof, bool plus, bool minus) {
    if (!valid_dof(dof) || !editable()) return;
    // Both boxes or none: the component acts for both signs.
    run_gele().one_sided[dof] = static_cast<int16_t>((plus ? 1 : 0) - (minus ? 1 : 0));
    store(false);
}

void GelePage::choose_holding(int dof, Holding holding) {
    if (!valid_dof(dof) || !editable()) return;
    // One number holds the kind and the stiffness: negative is rigid, 0 is free, positive is a
    // spring. Choosing spring on a rigid row turns -1 into 1000, while an existing 250 stays.
    double& v = run_gele().spring[dof];
    if (holding == Holding::free) v = 0;
    if (holding == Holding::rigid) v = -1;
    if (holding == Holding::spring && v <= SPRING_MIN) v = NEW_SPRING;
    store(true);
}

Entry GelePage::enter_spring(int dof, std::string_view text) {
    Entry e;
    if (!valid_dof(dof) || !editable()) return e;
    // A reference into the current record: the assignment further down changes the record itself,
    // which store then writes.
    double& v = run_gele().spring[dof];
    if (v <= 0) return e;  // the field shows only for springs
    const NumberCheck check = tool_number_check(text, SPRING_DIGITS, v, SPRING_MIN, SPRING_MAX);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    // An unchanged value counts as accepted and returns its formatted text, but causes no write
    // and no redraw.
    if (!check.changed) return e;
    v = check.value;
    store(true);
    e.changed = true;
    return e;
}

GelePageState GelePage::state() const {
    GelePageState s;
    const GeleRecord& g = run_gele();
    const bool current = g.nr > 0;
    const bool open = editable();
    const SystemRecord& sys = services_.header();
    for (int i = 0; i < 6; ++i) {
        GeleRow& r = s.row[i];
        const int16_t side = g.one_sided[i];
        const double v = g.spring[i];
        r.visible = sys.dof_active[i] != 0;
        r.plus = side >= 0;
        r.minus = side <= 0;
        r.holding = v < 0 ? Holding::rigid : v > 0 ? Holding::spring : Holding::free;
        r.enabled = open;
        r.spring_visible = r.visible && v > 0;
        // With a current type in the read-only state the field stays enabled but read-only, so its
        // value can still be seen.
        r.spring.enabled = current;
        r.spring.read_only = !open;
        r.spring.text = r.spring_visible ? tool_format_number(v, SPRING_DIGITS) : std::string();
    }
    s.mode = mode_;
    s.modes_enabled = open;
    // Needs no current type, unlike deleting; otherwise the first type could not be created.
    s.insert_enabled = !read_only();
    s.delete_enabled = open;
    s.number_read_only = read_only();
    return s;
}

}  // namespace rumo
