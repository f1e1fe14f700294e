// The cross-section page's presenter; see section_page.h.
#include "edit/section_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/section_link.h"
#include "view/scene/scene_settings.h"

namespace rumo {

namespace {

// The unit for all angle sums here: 45 degrees. Twice this is a quarter turn, eight times a full
// turn.
constexpr double QUARTER_PI = 0.785398163397448309616;  // atan(1)
constexpr double HEIGHT_MAX = 3000;
// Upper limits for typed values, built up from the largest height: 9,000,000 for areas and its
// square, 8.1e13, for inertias.
constexpr double AREA_MAX = 3000.0 * 3000.0;
constexpr double INERTIA_MAX = AREA_MAX * AREA_MAX;
// Above these values the text switches to exponent form. section_value_text and check_precision
// both use them and must switch at the same value.
constexpr double AREA_EXPONENT_FROM = 1e5;
constexpr double INERTIA_EXPONENT_FROM = 1e9;
constexpr int HINT_FIRST_SECTION = 2;

// Start values for a section with no library objects: each entry of pro is -1, the same number
// shown_values uses when there is no object at a position.
QuerRecord fresh_section() {
    QuerRecord q;
    for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
    for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    return q;
}

// The one current section, created on first use and shared by all pages and by sections_refresh.
// References to it stay valid, but load and sections_refresh replace what they refer to.
QuerRecord& run_section() {
    static QuerRecord q = fresh_section();
    return q;
}

bool is_static(const QuerRecord& q) {
    return q.IQT == IQT_STATIC;
}

double degrees(double radians) {
    // Adding 0.0 turns a negative zero into a plain one, so an angle of exactly zero is never
    // printed as -0.0.
    return radians * 45.0 / QUARTER_PI + 0.0;
}

// Returns a reference, so enter_value changes the record through it. Any unlisted field ends at
// I2, so the caller has to check the range first.
double& record_value(QuerRecord& q, int field) {
    switch (field) {
        case FIELD_HY:
            return q.hy;
        case FIELD_HZ:
            return q.hz;
        case FIELD_AX:
            return q.Ax;
        case FIELD_A1:
            return q.A1;
        case FIELD_A2:
            return q.A2;
        case FIELD_IX:
            return q.Ix;
        case FIELD_I1:
            return q.I1;
        default:
            return q.I2;
    }
}

bool is_area(int field) {
    return field == FIELD_AX || field == FIELD_A1 || field == FIELD_A2;
}

bool is_inertia(int field) {
    // Depends on the order of the field ids: everything from FIELD_IX on counts as an inertia. A
    // new field placed after it would get inertia limits and format.
    return field >= FIELD_IX;
}

std::string material_text(int nr) {
    MateRecord m;
    if (!read_record(CHAP_MATE, nr, m)) return {};
    return format_c("%i: ", nr) + record_name_get(m.name, sizeof m.name);
}

bool material_is_concrete(int nr) {
    MateRecord m;
    return read_record(CHAP_MATE, nr, m) && m.kind % 100 == MAT_CONCRETE;
}

// The values a section shows: from the library's object at position p, or from the record.
struct ShownValues {
    double hy = 0, hz = 0, y_right = 0, z_top = 0, ax = 0, ix = 0, i1 = 0, i2 = 0, phi = 0;
    double ayz = 0;  // the dialog test mode shows it
};

// The hundreds of IQT choose the source: 1 and 2 read the library object, 3 reads the record, and
// for anything else all values stay 0. A type of 305 would give 3.
ShownValues shown_values(const QuerRecord& q, int p) {
    ShownValues s;
    const int type_class = q.IQT / 100;
    if (type_class == 1 || type_class == 2) {
        SectionValues v;
        // A position outside the array is passed on as object -1 instead of reading past pro.
        const int object = p >= 0 && p < SECTION_POSITIONS ? q.pro[p] : -1;
        const bool got = TEQEXT_GetValues(object, v) != 0;
        // Without library values the record's Ix takes the place of the open part, which goes into
        // the sum for s.ix below.
        if (!got) v.v[SV_IT_OPEN] = q.Ix;
        s.hy = v.v[SV_YMAX] - v.v[SV_YMIN];
        s.hz = v.v[SV_ZMAX] - v.v[SV_ZMIN];
        // The edges are measured from the origin of the library's coordinates, hence the sign
        // change. With YMIN -5 and YMAX 15 the width is 20 and y_right is 5.
        s.y_right = -v.v[SV_YMIN];
        s.z_top = -v.v[SV_ZMIN];
        s.ax = v.v[SV_AREA];
        s.ix = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        s.i1 = v.v[SV_I1];
        s.i2 = v.v[SV_I2];
        s.phi = degrees(v.v[SV_PHI]);
        s.ayz = v.v[SV_IYZ];
    } else if (type_class == 3) {
        s.hy = q.hy;
        s.hz = q.hz;
        // The record holds no edge distances, so the origin is taken at mid-width and mid-height:
        // hy 30 gives y_right 15.
        s.y_right = q.hy / 2;
        s.z_top = q.hz / 2;
        s.ax = q.Ax;
        s.ix = q.Ix;
        s.i1 = q.I1;
        s.i2 = q.I2;
    }
    return s;
}

// The precision tool_number_check takes for a field, chosen by the value shown so far.
int check_precision(int field, double old_value) {
    // Negative precisions go with the exponent formats of section_value_text: -1 with one decimal,
    // -4 with four. An area of exactly 100000 still uses the plain form, as the comparison is
    // strict.
    if (is_area(field)) return old_value > AREA_EXPONENT_FROM ? -1 : 1;
    if (is_inertia(field)) return old_value > INERTIA_EXPONENT_FROM || old_value < 1 ? -4 : 1;
    return 2;
}

}  // namespace

// The format follows the value itself. An area changed from 90000 to 250000 is checked with
// precision 1 but comes back as 2.5e+05. Inertias below 1 also use the exponent, so 0 reads
// 0.0000e+00.
std::string section_value_text(int field, double value) {
    if (is_area(field)) return format_c(value > AREA_EXPONENT_FROM ? "%.1le" : "%.1lf", value);
    if (is_inertia(field))
        return format_c(value > INERTIA_EXPONENT_FROM || value < 1 ? "%.4le" : "%.1lf", value);
    return format_c("%.2lf", value);
}

std::vector<ListEntry> behaviour_items(int code, bool all_limits) {
    const std::string both = edit_translate("Zug + Druck");
    std::vector<ListEntry> items{
        {both, 0}, {edit_translate("nur Zug"), 1}, {edit_translate("nur Druck"), -1}};
    auto limited = [&](int c) {
        // Limited codes are the limit in percent followed by a 1. The integer division drops that
        // digit: 251 gives 25 and then 0.25, 671 gives 0.67.
        items.push_back({format_c("%s<%.2lf Nki", both.c_str(), (c / 10) / 100.0), c});
    };
    if (all_limits) {
        for (int c : {101, 251, 501, 671}) limited(c);
        // Code 1 is the plain tension entry, so only codes above 1 can be limited ones. The four
        // standard codes are left out here because the loop has just added them.
        if (code > 1 && code % 10 == 1 && code != 101 && code != 251 && code != 501 && code != 671)
            limited(code);
    } else if (code > 1 && code % 10 == 1) {
        // A limited code is shown and kept as it is, never reduced behind the user's back.
        limited(code);
    }
    return items;
}

// With a null `like` every section that is not static is rebuilt; otherwise just those with the
// same name, the section itself included. A static `like` ends the call at once.
void sections_refresh(EditServices& services, const QuerRecord* like) {
    if (like && is_static(*like)) return;
    const std::string name = like ? record_name_get(like->name, sizeof like->name) : "";
    for (int nr = 1; nr <= dbm_mrec(CHAP_QUER); ++nr) {
        QuerRecord q;
        if (!read_record(CHAP_QUER, nr, q) || is_static(q)) continue;
        if (like && record_name_get(q.name, sizeof q.name) != name) continue;
        section_db_op(q, SECTION_OP_REBUILD);
        dbm_put(CHAP_QUER, nr, &q);
        // The current section is a copy of its record. Without this update the next store would
        // write the old state over the rebuilt one.
        if (nr == run_section().nr) run_section() = q;
        services.view().build_section(nr);
    }
}

int section_to_group(int section, EditServices& services) {
    // Taken before the first record changes, so the saved state is the one from before the
    // assignment.
    services.push_undo();
    int changed = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord s;
        if (!read_record(CHAP_STAB, nr, s) || services.is_outside(CHAP_STAB, nr)) continue;
        // Limits the stored segment count to the size of seg_quer, so a bad record cannot lead to
        // a write past the array.
        const int used = std::clamp(s.nseg, 0, MAX_SEGMENTS);
        for (int i = 0; i < used; ++i) s.seg_quer[i] = section;
        dbm_put(CHAP_STAB, nr, &s);
        services.view().build_member(nr);
        ++changed;
    }
    return changed;
}

SectionPage::SectionPage(EditServices& services) : ObjectPage(services, CHAP_QUER, 1000) {}

void SectionPage::reset_current() {
    run_section() = fresh_section();
}

const QuerRecord& SectionPage::current() const {
    return run_section();
}

int SectionPage::current_number() const {
    return run_section().nr;
}

// Rebuilds the material list and the selection from the store and returns to show mode. The
// section is loaded before show(), which highlights the current number.
void SectionPage::refill() {
    slots_ = dbm_mrec(CHAP_MATE);
    material_items_ = {{edit_translate("0: nicht definiert"), 0}};
    for (int nr = 1; nr <= slots_; ++nr)
        if (dbm_get(CHAP_MATE, nr, nullptr) > 0) material_items_.push_back({material_text(nr), nr});
    load(list_.fill(CHAP_QUER, run_section().nr));
    mode_ = MODE_SHOW;
    services_.view().pick_state(mode_, 0, 0);
    services_.view().page_symbols(PageSymbols::sections, true);
    show();
}

// Counterpart of refill: it resets the mode and takes the highlight and section symbols away. The
// current section stays, so a later refill offers its number to the list again.
void SectionPage::close() {
    mode_ = MODE_SHOW;
    ViewSink& view = services_.view();
    view.pick_state(mode_, 0, 0);
    view.highlight(HighlightKind::section, 0);
    view.page_symbols(PageSymbols::sections, false);
    view.repaint();
}

void SectionPage::choose_mode(int mode) {
    if (mode != MODE_SHOW && mode != MODE_ASSIGN && mode != MODE_SUB_DIALOG) return;
    mode_ = mode;
    // The view is never told of the sub-dialog mode; it goes on picking as in show mode. state()
    // reports it as show mode too.
    services_.view().pick_state(mode_ == MODE_SUB_DIALOG ? MODE_SHOW : mode_, 0, 0);
}

// Returns true only when the pick was used. Show mode takes sections, assign mode takes member
// segments, and a pick with a modifier is left alone.
bool SectionPage::on_pick(int number, int kind, int modifier) {
    if (modifier != 0 || number < 1) return false;
    if (mode_ == MODE_SHOW && kind == PICK_SECTION) {
        if (dbm_get(CHAP_QUER, number, nullptr) < 1) return false;
        select(number);
        // An open library dialog follows, so that what it reports belongs to this section.
        if (sub_dialog_open_ && sub_dialog_) TEQEXT_DialogPick(sub_dialog_, dialog_block());
        return true;
    }
    if (mode_ == MODE_ASSIGN && kind >= PICK_SEGMENT_0 && kind < PICK_SEGMENT_0 + MAX_SEGMENTS) {
        StabRecord s;
        // Nothing is assigned while a library dialog is open.
        if (sub_dialog_open_ || !read_record(CHAP_STAB, number, s)) return false;
        if (services_.is_outside(CHAP_STAB, number)) return false;
        // The pick kind carries the segment: PICK_SEGMENT_0 + 2 is segment 2. The member must
        // really have it, so with nseg 2 only 0 and 1 pass.
        const int segment = kind - PICK_SEGMENT_0;
        if (segment >= s.nseg) return false;
        s.seg_quer[segment] = run_section().nr;
        dbm_put(CHAP_STAB, number, &s);
        services_.view().build_member(number);
        services_.view().repaint();
        return true;
    }
    return false;
}

void SectionPage::load(int nr) {
    QuerRecord& q = run_section();
    // A failed read leaves number 0, which the rest of the page takes as no current section.
    if (!read_record(CHAP_QUER, nr, q)) q.nr = 0;
    position_ = 0;
}

// Writes the current section as it stands, without rebuilding its library objects. Callers that
// change the shape use rebuild_store or rebuild it themselves.
void SectionPage::store() {
    QuerRecord& q = run_section();
    dbm_put(CHAP_QUER, q.nr, &q);
    refresh_properties();
}

void SectionPage::rebuild_store() {
    QuerRecord& q = run_section();
    // The rebuild works on the record in place, so it has to come before store(); the view then
    // follows the stored result.
    section_db_op(q, SECTION_OP_REBUILD);
    store();
    services_.view().build_section(q.nr);
}

void SectionPage::profile_changed() {
    // sections_refresh reads the sections back from the store, this one included, so the change
    // must be stored first. Every member is then built again, whichever section it carries.
    store();
    const QuerRecord like = run_section();
    sections_refresh(services_, &like);
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr)
        if (dbm_get(CHAP_STAB, nr, nullptr) > 0) services_.view().build_member(nr);
}

void SectionPage::create(int nr) {
    QuerRecord& q = run_section();
    if (q.nr <= 0) services_.show_hint(HINT_FIRST_SECTION);
    // A copy of the section shown before, with its own objects and fresh haunch parameters.
    const QuerRecord fresh = fresh_section();
    std::copy(std::begin(fresh.fv), std::end(fresh.fv), q.fv);
    // The copied object numbers still belong to the source section. They are cleared before the
    // rebuild so that the new record does not share them.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.nr = nr;
    section_db_op(q, SECTION_OP_REBUILD);
    dbm_put(CHAP_QUER, nr, &q);
    dbm_sort(CHAP_QUER, "pack");
    services_.view().build_section(nr);
    position_ = 0;
}

// Releases what the record holds while it can still be read; deleted() runs on the number
// afterwards.
void SectionPage::before_delete(int nr) {
    QuerRecord q;
    if (read_record(CHAP_QUER, nr, q)) section_record_release(q);
}

void SectionPage::deleted(int nr) {
    dbm_sort(CHAP_QUER, "pack");
    services_.view().build_section(nr);
}

void SectionPage::show() {
    // The members that carry the current section are drawn highlighted.
    services_.view().highlight(HighlightKind::section, run_section().nr);
    services_.view().repaint();
}

// Takes what the library dialog reports. A new name changes the profile and so reaches all
// sections of that name and the members; new values concern this section alone.
void SectionPage::section_edited(int what, const SectionDialogBlock& block) {
    QuerRecord& q = run_section();
    if (q.nr <= 0) return;
    if (what == SECTION_EDITED_NAME) {
        // The block's name is Windows-1252 bytes; at most 31 of them and the terminator fit.
        std::memset(q.name, 0, sizeof q.name);
        const size_t n = strnlen(block.name, kSectionNameBytes);
        std::memcpy(q.name, block.name, std::min(n, sizeof q.name - 1));
        // The old type belonged to the old name, so it is marked unresolved before the rebuild.
        q.IQT = IQT_UNRESOLVED;
        section_db_op(q, SECTION_OP_REBUILD);
        profile_changed();
    } else if (what == SECTION_EDITED_VALUES) {
        std::copy(std::begin(block.values), std::end(block.values), q.fv);
        rebuild_store();
    }
    position_ = 0;
}

void SectionPage::choose_position(int index) {
    // A section with no stored positions counts as having one, so index 0 is valid for it.
    const int positions = std::max(run_section().npro, 1);
    if (index >= 0 && index < positions) position_ = index;
}

void SectionPage::choose_material(int data) {
    QuerRecord& q = run_section();
    // 0 is allowed and means no material. Choosing the same material again stops here, which
    // avoids building all members anew.
    if (q.nr <= 0 || read_only() || data < 0 || q.material == data) return;
    q.material = data;
    store();
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr)
        if (dbm_get(CHAP_STAB, nr, nullptr) > 0) services_.view().build_member(nr);
}

void SectionPage::choose_behaviour(int data) {
    QuerRecord& q = run_section();
    if (q.nr <= 0 || read_only()) return;
    // The code is taken without a check, so it has to come from the entries of behaviour_items.
    q.DBZ = data;
    store();
}

Entry SectionPage::enter_value(int field, std::string_view text) {
    Entry e;
    QuerRecord& q = run_section();
    if (field < 0 || field >= FIELD_COUNT || q.nr <= 0) return e;
    // Copied out because state() returns a temporary. The read-only rules are thus the same for
    // typing and display.
    const FieldState shown = state().value[field];
    if (shown.read_only) return e;
    double& target = record_value(q, field);
    // Heights and the two shear areas may be 0, the area Ax starts at 0.1, and the inertias at
    // 0.001. is_area is reached for Ax alone here, as A1 and A2 are caught before it.
    const double lo =
        field == FIELD_HY || field == FIELD_HZ || field == FIELD_A1 || field == FIELD_A2 ? 0.0
        : is_area(field)                                                                 ? 0.1
                                                                                         : 0.001;
    const double hi = is_area(field) ? AREA_MAX : is_inertia(field) ? INERTIA_MAX : HEIGHT_MAX;
    const NumberCheck check =
        tool_number_check(text, check_precision(field, target), target, lo, hi);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    // Formatted from the new value, whereas the precision of the check came from the old one.
    e.shown = section_value_text(field, check.value);
    if (!check.changed) return e;
    target = check.value;
    // Stored without a rebuild, so the typed value stays as entered.
    store();
    e.changed = true;
    return e;
}

Entry SectionPage::enter_dphi(std::string_view text) {
    Entry e;
    QuerRecord& q = run_section();
    if (q.nr <= 0 || state().dphi.read_only) return e;
    const NumberCheck check = tool_number_check(text, 1, degrees(q.dphi), -180, 180);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    // The field shows degrees, the record holds radians: 90 becomes 90 * QUARTER_PI / 45, about
    // 1.571. The turned shape needs a rebuild.
    q.dphi = check.value * QUARTER_PI / 45;
    rebuild_store();
    e.changed = true;
    return e;
}

void SectionPage::rotate() {
    QuerRecord& q = run_section();
    if (!state().rotate) return;
    q.dphi += 2 * QUARTER_PI;
    // Keeps the angle at no more than 180 degrees by taking off a full turn: 135 + 90 = 225
    // becomes -135. Exactly 180 stays.
    if (q.dphi > 4 * QUARTER_PI) q.dphi -= 8 * QUARTER_PI;
    rebuild_store();
}

void SectionPage::mirror(bool at_y, bool at_z) {
    QuerRecord& q = run_section();
    if (!state().mirror_enabled) return;
    // Two bits in one number: 1 for y, 2 for z, 3 for both. state() takes them apart again with %
    // 2 and / 2.
    q.mirr = (at_y ? 1 : 0) + (at_z ? 2 : 0);
    rebuild_store();
}

bool SectionPage::pick_global() {
    if (!state().pick_global) return false;
    // A result of 0 means that nothing was chosen or done, so nothing is stored and the position
    // stays. Otherwise the operation has worked on the current section directly.
    if (section_db_op(run_section(), SECTION_OP_PICK_GLOBAL) == 0) return false;
    profile_changed();
    position_ = 0;
    return true;
}

bool SectionPage::pick_project() {
    if (!state().pick_project) return false;
    if (section_db_op(run_section(), SECTION_OP_PICK_PROJECT) == 0) return false;
    profile_changed();
    position_ = 0;
    return true;
}

// A snapshot for the library dialog, not a link to the record: changes come back through
// section_edited.
SectionDialogBlock SectionPage::dialog_block() const {
    const QuerRecord& q = current();
    SectionDialogBlock block;
    block.number = q.nr;
    section_block_set_name(block, field_text(q.name, sizeof q.name));  // Windows-1252 bytes
    std::copy(std::begin(q.fv), std::end(q.fv), block.values);
    block.type = q.IQT;
    return block;
}

bool SectionPage::parametric(void* sub_dialog, SectionDialogOwner* owner) {
    if (!state().parametric) return false;
    // Kept before the operation starts, because on_pick sends later picks to this dialog. With a
    // null owner the page itself receives the reports.
    sub_dialog_ = sub_dialog;
    if (section_db_op(run_section(), SECTION_OP_EDIT, sub_dialog,
                      owner ? owner : static_cast<SectionDialogOwner*>(this)) == 0)
        return false;
    profile_changed();
    position_ = 0;
    return true;
}

bool SectionPage::to_static() {
    if (!state().to_static) return false;
    if (section_db_op(run_section(), SECTION_OP_TO_STATIC) == 0) return false;
    // Only this section turns static. Others of the same name keep their profile, so
    // profile_changed is not used.
    store();
    services_.view().build_section(run_section().nr);
    position_ = 0;
    return true;
}

bool SectionPage::haunch(void* sub_dialog, SectionDialogOwner* owner) {
    if (!state().haunch) return false;
    sub_dialog_ = sub_dialog;
    if (section_db_op(run_section(), SECTION_OP_EDIT_VALUES, sub_dialog,
                      owner ? owner : static_cast<SectionDialogOwner*>(this)) == 0)
        return false;
    // The values belong to this section alone, so store and one build are enough and sections of
    // the same name are left as they are.
    store();
    services_.view().build_section(run_section().nr);
    position_ = 0;
    return true;
}

void SectionPage::choose_global_database() {
    if (!state().choose_global_db) return;
    // The operation gets a copy, so whatever it writes there does not reach the current section.
    QuerRecord unused = run_section();
    section_db_op(unused, SECTION_OP_CHOOSE_GLOBAL);
}

void SectionPage::section_program() {
    if (!state().section_program) return;
    // The outside program is not part of this suite: the operation says so and changes nothing,
    // so the sections are not refreshed either.
    QuerRecord unused = run_section();
    if (section_db_op(unused, SECTION_OP_SECTION_PROGRAM) == 0) return;
    sections_refresh(services_, nullptr);
    // The refresh may have rewritten the records, so the current section is read again and the
    // position goes back to 0.
    load(run_section().nr);
}

// Works everything out afresh on each call. The page's actions ask it before they act, so a rule
// changed here changes both what is shown and what is allowed.
SectionPageState SectionPage::state() const {
    SectionPageState st;
    const QuerRecord& q = run_section();
    const bool current = q.nr > 0;
    const bool results = read_only();
    const bool ro = results || !current;
    const bool stat = is_static(q);
    const int positions = std::max(q.npro, 1);
    // The number of positions can shrink after position_ was chosen, so it is limited here before
    // use.
    const int p = std::clamp(position_, 0, positions - 1);

    if (current) TEQEXT_GetTypeName(q.IQT, st.type_text);
    st.name.text = current ? record_name_get(q.name, sizeof q.name) : std::string();
    st.name.enabled = current;
    st.name.read_only = true;

    if (positions >= 2 && current) {
        // Positions are spread evenly from 0 to 1: three give 0.000, 0.500 and 1.000. At least two
        // are needed, or the division would be by zero.
        for (int i = 0; i < positions; ++i)
            st.position.items.push_back({format_c(edit_translate("Voute x/l=%.3lf").c_str(),
                                                  static_cast<double>(i) / (positions - 1)),
                                         i});
        st.position.enabled = true;
    } else {
        st.position.items.push_back({edit_translate("konstant"), 0});
    }
    st.position.selected = st.position.items.size() > 1 ? p : 0;

    const ShownValues v = current ? shown_values(q, p) : ShownValues{};
    // The order must match the field ids, as the loop uses them as index. A1 and A2 come from the
    // record for every type, which is why they can be edited even on library sections.
    const double values[FIELD_COUNT] = {v.hy, v.hz, v.ax, q.A1, q.A2, v.ix, v.i1, v.i2};
    for (int f = 0; f < FIELD_COUNT; ++f) {
        st.value[f].enabled = current;
        st.value[f].text = current ? section_value_text(f, values[f]) : std::string();
    }
    const bool static_edit = !ro && stat;
    for (int f : {FIELD_HY, FIELD_HZ, FIELD_AX, FIELD_I1, FIELD_I2})
        st.value[f].read_only = !static_edit;
    st.value[FIELD_A1].read_only = ro;
    st.value[FIELD_A2].read_only = ro;
    // Ix can also be typed for solid sections, but only at the first position; static sections
    // have the same limit.
    st.value[FIELD_IX].read_only = !(!ro && (q.IQT == IQT_STATIC || q.IQT == IQT_SOLID) && p == 0);
    st.values_caption =
        (*scene_test_flags() & TEST_DIALOG_MODE) && current
            ? format_c(" iqt=%i, Ayz=%.3lf, phi.s=%.3lf", q.IQT, v.ayz, degrees(q.phi_s))
            : edit_translate(" Querschnittswerte");
    st.y_right = current ? format_c("%.2lf", v.y_right) : std::string();
    st.z_top = current ? format_c("%.2lf", v.z_top) : std::string();
    st.dphi.enabled = current;
    st.dphi.text = current ? format_c("%.1lf", degrees(q.dphi)) : std::string();
    st.dphi.read_only = !(!ro && !stat);
    st.phi = current ? format_c("%.1lf", v.phi) : std::string();
    st.mirror_y = current && q.mirr % 2 != 0;
    st.mirror_z = current && q.mirr / 2 != 0;

    st.material.items = material_items_;
    st.material.selected = index_of_data(material_items_, q.material);
    // The section names a material that is not in the list. The first entry is replaced in this
    // state's copy, so a missing material 7 reads as 7 and keeps its number. The list needs at
    // least one entry, which refill provides.
    if (st.material.selected < 0) {
        std::string text = edit_translate("%i: nicht definiert");
        const size_t at = text.find("%i");
        if (at != std::string::npos) text.replace(at, 2, format_c("%i", q.material));
        st.material.items.front() = {text, q.material};
        st.material.selected = 0;
    }
    st.material.enabled = !ro;
    st.material_warning = current && dbm_get(CHAP_MATE, q.material, nullptr) < 1;
    st.behaviour.items =
        behaviour_items(q.DBZ, (*scene_test_flags() & TEST_LIMITED_BEHAVIOUR) != 0);
    st.behaviour.selected = index_of_data(st.behaviour.items, q.DBZ);
    st.behaviour.enabled = !ro;

    st.modes_enabled = !ro;
    st.mode = mode_ == MODE_ASSIGN ? MODE_ASSIGN : MODE_SHOW;
    st.delete_enabled = !ro;
    st.pick_global = !ro;
    st.pick_project = !ro;
    st.section_program = !ro;
    st.insert_enabled = !results;
    st.choose_global_db = !results;
    st.number_read_only = results;
    // Less strict than its neighbours: with results present it stays available unless the section
    // is static.
    st.parametric = current && !(stat && results);
    st.to_static = !ro && !stat;
    st.rotate = !ro && !stat;
    st.mirror_enabled = !ro && !stat;
    st.haunch = current && !stat;
    // The same two conditions as in the reinforcement editor, so the button is offered just where
    // that editor is active.
    st.reinforcement = current && (q.btyp & BTYP_DESIGN) != 0 && material_is_concrete(q.material);
    st.toolbox = !ro && dbm_nrec(CHAP_STAB) > 0;
    return st;
}

}  // namespace rumo
