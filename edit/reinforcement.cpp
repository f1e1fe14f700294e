// The reinforcement editor; see reinforcement.h.
#include "edit/reinforcement.h"

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"

namespace rumo {

namespace {

// The angle set_optimised(false) puts into the working copy. The angle held before optimising is
// not remembered, so 30 turned on and off again ends at 45.
constexpr float THETA_DEFAULT = 45.0f;

// Kept outside the class, so every editor object shares both choices and they outlast each of
// them; only reset_remembered puts the start values back.
int g_result = RESULT_LONGITUDINAL;
bool g_show_sections = true;

struct Range {
    double lo, hi;
};

// min.mü starts at 0.1: the section refresh raises anything lower to 0.1, so a lower value would
// be accepted here and changed later without a word.
Range range_of(int field) {
    switch (field) {
        case FIELD_MIN:
            return {0.1, 5};
        case FIELD_MAX:
            return {5, 20};
        case FIELD_THETA:
            return {22, 45};
        default:
            // Serves FIELD_DN and FIELD_DM, the only other ids enter lets through. The two ratio
            // ranges above meet at 5, so a minimum and a maximum typed within them cannot cross.
            return {3, 20};
    }
}

// The braces fill ReinforcementValues by position: flags, theta, minimum, maximum, d_m, d_n. The
// last four are all doubles, so a swapped pair would compile without an error.
ReinforcementValues values_of(const QuerRecord& q) {
    return {q.btyp, q.thet, q.minm, q.maxm, q.brny, q.brnz};
}

// Inverse of values_of; a value added to one must be added to the other. The flags replace btyp as
// a whole and are not merged bit by bit.
void write_values(QuerRecord& q, const ReinforcementValues& v) {
    q.btyp = v.flags;
    q.thet = v.theta;
    q.minm = v.min_ratio;
    q.maxm = v.max_ratio;
    q.brny = v.d_m;
    q.brnz = v.d_n;
}

bool concrete(int material) {
    MateRecord m;
    // Only the last two decimal digits of the kind count, so a kind of 203 would be compared as 3.
    // A material that cannot be read is not concrete.
    return read_record(CHAP_MATE, material, m) && m.kind % 100 == MAT_CONCRETE;
}

bool qualifies(const QuerRecord& q) {
    return (q.btyp & BTYP_DESIGN) != 0 && concrete(q.material);
}

// Makes enabled and read_only exact opposites, which lets enter test read_only alone.
FieldState field(double value, bool enabled) {
    return {format_c("%.2lf", value), enabled, !enabled};
}

}  // namespace

int ReinforcementEditor::result_code() {
    return g_result;
}

bool ReinforcementEditor::show_sections() {
    return g_show_sections;
}

void ReinforcementEditor::reset_remembered() {
    g_result = RESULT_LONGITUDINAL;
    g_show_sections = true;
}

ReinforcementEditor::ReinforcementEditor(EditServices& services) : services_(services) {}

void ReinforcementEditor::show_section(int nr) {
    rec_ = QuerRecord{};
    // Number 0 stands for no section. It keeps active_ false below, and that blocks every edit and
    // both apply methods.
    if (!read_record(CHAP_QUER, nr, rec_)) rec_.nr = 0;
    work_ = values_of(rec_);
    active_ = rec_.nr > 0 && qualifies(rec_);
    full_ = rec_.IQT != IQT_CIRCLE;
}

void ReinforcementEditor::set_option(int id, bool on) {
    if (!active_ || !full_) return;
    // Id 1203 falls between the accepted ids and is refused. The shift gives the flag bit: 1204
    // becomes 1 << 4 = 16, which is set or cleared without touching the others.
    if (id != 1202 && (id < 1204 || id > 1206)) return;
    const int bit = 1 << (id - 1200);
    work_.flags = on ? work_.flags | bit : work_.flags & ~bit;
}

void ReinforcementEditor::set_symmetric(bool on) {
    if (!active_ || !full_) return;
    work_.flags = on ? work_.flags | BTYP_SYMMETRIC : work_.flags & ~BTYP_SYMMETRIC;
}

void ReinforcementEditor::set_optimised(bool on) {
    if (!active_ || !full_) return;
    // An angle of 0 is itself the mark for optimised; there is no separate flag. While it is 0,
    // state() makes the angle field read-only.
    work_.theta = on ? 0.0f : THETA_DEFAULT;
}

Entry ReinforcementEditor::enter(int id, std::string_view text) {
    Entry e;
    // Whether a field may be edited is taken from state(), so typing follows the same rule as the
    // display.
    const ReinforcementState st = state();
    double* target = nullptr;
    // The angle is stored as a float while the other targets are doubles. The check works on this
    // local copy, and the result is cast back into work_.theta below.
    double theta = work_.theta;
    const FieldState* shown = nullptr;
    switch (id) {
        case FIELD_DN:
            target = &work_.d_n;
            shown = &st.d_n;
            break;
        case FIELD_DM:
            target = &work_.d_m;
            shown = &st.d_m;
            break;
        case FIELD_MIN:
            target = &work_.min_ratio;
            shown = &st.min_ratio;
            break;
        case FIELD_MAX:
            target = &work_.max_ratio;
            shown = &st.max_ratio;
            break;
        case FIELD_THETA:
            target = &theta;
            shown = &st.theta;
            break;
        default:
            return e;
    }
    if (shown->read_only) return e;
    const Range r = range_of(id);
    const NumberCheck check = tool_number_check(text, 2, *target, r.lo, r.hi);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    // Accepted but unchanged input leaves the working value as it is.
    if (!check.changed) return e;
    if (id == FIELD_THETA)
        work_.theta = static_cast<float>(check.value);
    else
        *target = check.value;
    e.changed = true;
    return e;
}

void ReinforcementEditor::choose_result(int code) {
    if (code == RESULT_LONGITUDINAL || code == RESULT_SHEAR) g_result = code;
}

void ReinforcementEditor::set_show_sections(bool on) {
    g_show_sections = on;
    services_.view().transparent_sections(on);
    services_.view().repaint();
}

void ReinforcementEditor::begin() {
    services_.view().transparent_sections(g_show_sections);
    services_.view().repaint();
}

// Turns the drawing off without touching g_show_sections, so the next begin restores the user's
// choice.
void ReinforcementEditor::end() {
    services_.view().transparent_sections(false);
    services_.view().highlight(HighlightKind::section, 0);
    services_.view().repaint();
}

bool ReinforcementEditor::apply() {
    if (!active_) return false;
    // rec_ still holds the other fields as show_section read them, and the whole record is written
    // back with them.
    write_values(rec_, work_);
    dbm_put(CHAP_QUER, rec_.nr, &rec_);
    // The utilisations of the result display are drawn again against the new reinforcement.
    services_.view().invalidate_result_scale();
    return true;
}

int ReinforcementEditor::apply_to_all() {
    if (!active_) return 0;
    int written = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_QUER); ++nr) {
        QuerRecord q;
        // Empty slots fail the read and are skipped. Each record is read afresh, so only the six
        // values change in it.
        if (!read_record(CHAP_QUER, nr, q) || !qualifies(q)) continue;
        write_values(q, work_);
        dbm_put(CHAP_QUER, nr, &q);
        // Keeps the editor's own record equal to the stored one, so record() does not return old
        // values.
        if (nr == rec_.nr) rec_ = q;
        ++written;
    }
    if (written > 0) services_.view().invalidate_result_scale();
    return written;
}

// Built from the working copy, so changes not yet applied show at once.
ReinforcementState ReinforcementEditor::state() const {
    ReinforcementState st;
    st.active = active_;
    st.full = full_;
    const int flags = work_.flags;
    const bool symmetric = (flags & BTYP_SYMMETRIC) != 0;
    // At most one of the three is set: the first two split the full case by symmetry, the third
    // belongs to circular sections with the design bit.
    st.arrangement = {full_ && !symmetric, full_ && symmetric,
                      !full_ && (flags & BTYP_DESIGN) != 0};
    st.n_mm_only = full_ && (flags & BTYP_N_MM_ONLY) != 0;
    st.stirrups_vm = full_ && (flags & BTYP_MIN_STIRRUPS_VM) != 0;
    st.stirrups_vn = full_ && (flags & BTYP_MIN_STIRRUPS_VN) != 0;
    st.stirrups_mx = full_ && (flags & BTYP_MIN_STIRRUPS_MX) != 0;
    st.optimised = full_ && work_.theta == 0.0f;
    const bool options = active_ && full_;
    st.arrangement_enabled = {options, options, active_ && !full_};
    st.options_enabled = options;
    st.caption = format_c("%s ( %i: %s )", edit_translate(" Bewehrungsangaben").c_str(), rec_.nr,
                          record_name_get(rec_.name, sizeof rec_.name).c_str());
    st.d_n = field(work_.d_n, active_);
    st.d_m = field(work_.d_m, options);
    // An optimised angle shows as 0.00 and cannot be typed over; set_optimised(false) has to bring
    // back 45 first.
    st.theta = field(work_.theta, options && work_.theta > 0);
    st.min_ratio = field(work_.min_ratio, active_);
    st.max_ratio = field(work_.max_ratio, active_);
    if (!full_)
        st.shear_heading = edit_translate(" Schubbewehrung (wird nicht ermitelt):");
    else if (rec_.IQT == IQT_DOUBLE_T || rec_.IQT == IQT_T_BEAM)
        st.shear_heading = edit_translate(" Schubbewehrung (nur Steg):");
    else
        st.shear_heading = edit_translate(" Schubbewehrung:");
    st.apply_enabled = active_;
    st.results_enabled = services_.results_exist();
    st.result = g_result;
    st.show_sections = g_show_sections;
    return st;
}

}  // namespace rumo
