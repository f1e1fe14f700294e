// Presenters of the copy, move and rotate pages; see copy_pages.h.
#include "edit/copy_pages.h"

#include <algorithm>
#include <cmath>

#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// The values of a copying page that live for the program's run.
struct CopyStatics {
    int copies = 1;
    // Pass k asks for the number source + k * increment: with 100, the second copy of node 7
    // becomes 207. If that number is taken or out of range, the lowest free one is used.
    int increment = 0;
    bool loads = true;
    // 0 leaves copies in the groups of their source; 1 and 2 put them into group B, and 2 first
    // takes every member and coupling out of that group.
    int group_mode = 0;
};

// One set per copying page, so a count entered on 185 does not show up on 186.
CopyStatics g_shift_copy;
CopyStatics g_rotate_copy;

// Null on the two moving pages, which remember nothing; the getters then fall back to one copy,
// increment 0, mode 0 and loads on.
CopyStatics* statics_of(int page) {
    if (page == PAGE_SHIFT_COPY) return &g_shift_copy;
    if (page == PAGE_ROTATE_COPY) return &g_rotate_copy;
    return nullptr;
}

struct FieldRange {
    int decimals = 3;
    double min = 0;
    double max = 0;
};

constexpr double kMinShift = 0.01;     // OK acts from this component of the vector on
constexpr double kMinAngle = 0.01;     // and from this angle [deg]
constexpr double kPreviewAngle = 0.1;  // the rotating pages enable OK from this angle

}  // namespace

void copy_pages_reset() {
    g_shift_copy = CopyStatics{};
    g_rotate_copy = CopyStatics{};
}

CopyPage::CopyPage(EditServices& services, int page) : services_(services), page_(page) {
    open();
}

void CopyPage::reread() {
    open();
}

// Leaves the remembered copy values alone. The preview comes last because it is computed from the
// members reset here.
void CopyPage::open() {
    vector_ = {0, 0, 0};
    angle_ = 0;
    first_ = 0;
    move_kind_ = 0;
    // A plane frame has its y field switched off and turns about y (1); other systems start with z
    // (2).
    axis_ = services_.header().sys_type == SYS_PLANE_FRAME ? 1 : 2;
    rebuild_preview();
}

int CopyPage::copies() const {
    const CopyStatics* s = statics_of(page_);
    return s ? s->copies : 1;
}
int CopyPage::increment() const {
    const CopyStatics* s = statics_of(page_);
    return s ? s->increment : 0;
}
int CopyPage::group_mode() const {
    const CopyStatics* s = statics_of(page_);
    return s ? s->group_mode : 0;
}
bool CopyPage::loads() const {
    const CopyStatics* s = statics_of(page_);
    return s ? s->loads : true;
}
void CopyPage::set_loads(bool on) {
    if (CopyStatics* s = statics_of(page_)) s->loads = on;
}

int CopyPage::radio() const {
    return IDC_TBX_RADIO + (makes_copies() ? group_mode() : move_kind_);
}

// An id outside the page's own buttons is ignored, so 1302 has no effect on a moving page. The
// preview lines depend on neither choice and are not rebuilt.
void CopyPage::set_radio(int control) {
    const int k = control - IDC_TBX_RADIO;
    if (CopyStatics* s = statics_of(page_)) {
        if (k >= 0 && k <= 2) s->group_mode = k;
    } else if (k == 0 || k == 1) {
        move_kind_ = k;
    }
}

ComboState CopyPage::axis_combo() const {
    ComboState c;
    if (!rotates()) return c;
    c.items = {{"phi.x", 0}, {"phi.y", 1}, {"phi.z", 2}};
    c.selected = axis_;
    c.enabled = services_.header().sys_type == SYS_SPACE_FRAME;
    return c;
}

// Outside a space frame the axis chosen at opening stays fixed.
void CopyPage::set_axis(int axis) {
    if (axis < 0 || axis > 2 || services_.header().sys_type != SYS_SPACE_FRAME) return;
    axis_ = axis;
    rebuild_preview();
}

bool CopyPage::has_field(int control) const {
    if (control >= IDC_TBX_X && control <= IDC_TBX_1404) return true;
    if (control == IDC_TBX_COPIES_186) return page_ == PAGE_ROTATE_COPY;
    if (control == IDC_TBX_INCREMENT) return makes_copies();
    return false;
}

namespace {

// Relies on the caller having checked has_field(): an id not matched here gets the range of the
// increment. Zero decimals mark the whole-number fields.
FieldRange range_of(int page, int control) {
    const bool rotating = page == PAGE_ROTATE_COPY || page == PAGE_ROTATE;
    if (control >= IDC_TBX_X && control < IDC_TBX_1404)
        return rotating ? FieldRange{3, -9999, 9999} : FieldRange{3, -100, 100};
    if (control == IDC_TBX_1404) return rotating ? FieldRange{3, -360, 360} : FieldRange{0, 1, 100};
    if (control == IDC_TBX_COPIES_186) return {0, 1, 100};
    return {0, 0, 10000};
}

}  // namespace

FieldState CopyPage::field(int control) const {
    FieldState f;
    if (!has_field(control)) return f;
    const FieldRange range = range_of(page_, control);
    double value = 0;
    if (control >= IDC_TBX_X && control < IDC_TBX_1404)
        value = vector_[static_cast<size_t>(control - IDC_TBX_X)];
    else if (control == IDC_TBX_1404)
        value = rotates() ? angle_ : copies();
    else if (control == IDC_TBX_COPIES_186)
        value = copies();
    else
        value = increment();
    f.text = tool_format_number(value, range.decimals);
    const int type = services_.header().sys_type;
    f.enabled = !(control == IDC_TBX_X + 1 && type == SYS_PLANE_FRAME) &&
                !(control == IDC_TBX_X + 2 && type == SYS_GRILLAGE);
    return f;
}

// An absent or disabled field returns the default Entry, and a refused text returns before
// anything is stored.
Entry CopyPage::commit(int control, std::string_view text) {
    Entry e;
    if (!has_field(control) || !field(control).enabled) return e;
    const FieldRange range = range_of(page_, control);
    double old = 0;
    if (control >= IDC_TBX_X && control < IDC_TBX_1404)
        old = vector_[static_cast<size_t>(control - IDC_TBX_X)];
    else if (control == IDC_TBX_1404)
        old = rotates() ? angle_ : copies();
    else if (control == IDC_TBX_COPIES_186)
        old = copies();
    else
        old = increment();
    const NumberCheck check = tool_number_check(text, range.decimals, old, range.min, range.max);
    e.accepted = check.accepted;
    e.message = check.message;
    if (!check.accepted) return e;
    e.shown = check.shown;
    e.changed = check.changed;
    // Null only on the moving pages, whose fields 1401..1404 are served by the first two branches.
    // On 185, 1404 is no angle and falls through to the copies, as does 1405 on 186.
    CopyStatics* s = statics_of(page_);
    if (control >= IDC_TBX_X && control < IDC_TBX_1404)
        vector_[static_cast<size_t>(control - IDC_TBX_X)] = check.value;
    else if (control == IDC_TBX_1404 && rotates())
        angle_ = check.value;
    else if (s && control == IDC_TBX_INCREMENT)
        s->increment = static_cast<int>(std::lround(check.value));
    else if (s)
        s->copies = static_cast<int>(std::lround(check.value));
    if (e.changed) rebuild_preview();
    return e;
}

std::string CopyPage::status_line() const {
    const char* verb = makes_copies() ? "kopiert" : page_ == PAGE_SHIFT ? "verschoben" : "gedreht";
    return format_c(" %s %.3i %s",
                    tbx_translate("Es werden alle Objekte der aktuellen Gruppe").c_str(),
                    current_group() + 1, tbx_translate(verb).c_str());
}

bool CopyPage::on_pick(int number, int kind, int /*modifier*/) {
    if (kind == 0) return true;
    if (kind != 4) return false;
    KnotRecord k;
    // Also loads the picked node into k, which the branches below read.
    if (number < 1 || dbm_get(CHAP_KNOT, number, &k) < 1) return false;
    if (rotates()) {
        vector_ = {k.x, k.y, k.z};
    } else if (first_ == 0) {
        // The first of two nodes is only remembered; vector and preview wait for the second.
        first_ = number;
        return true;
    } else if (number == first_) {
        // Picking the same node twice cancels the pick and clears the vector, which empties the
        // preview and disables OK.
        first_ = 0;
        vector_ = {0, 0, 0};
    } else {
        KnotRecord a;
        dbm_get(CHAP_KNOT, first_, &a);
        // From the first node to the second: (1, 0, 2) and then (4, 0, 2) give (3, 0, 0).
        vector_ = {k.x - a.x, k.y - a.y, k.z - a.z};
        first_ = 0;
    }
    rebuild_preview();
    return true;
}

// The one place that sets ok_enabled_, so each change of vector, angle, axis or copies has to end
// here.
void CopyPage::rebuild_preview() {
    preview_.clear();
    const int n = makes_copies() ? copies() : 1;
    if (rotates()) {
        ok_enabled_ = std::fabs(angle_) >= kPreviewAngle;
        preview_.points.push_back(vector_);
        if (ok_enabled_)
            tbx_preview_lines_rotate(n, axis_, angle_, vector_, current_group(), preview_);
    } else {
        // One component must reach the limit by itself: (0.008, 0.008, 0) is too small although
        // its length is about 0.011.
        ok_enabled_ = std::any_of(vector_.begin(), vector_.end(),
                                  [](double v) { return std::fabs(v) >= kMinShift; });
        if (ok_enabled_) tbx_preview_lines_shift(n, vector_, current_group(), preview_);
    }
    services_.view().repaint();
}

// A shift adds the full path of the last copy: radius 10 with three copies by (3, 4, 0) gives 10 +
// 3 * 5 = 25. A rotation only makes sure that the centre is within the radius.
double CopyPage::view_radius(double saved, const Vec3& model_centre) const {
    if (rotates()) {
        const double d = std::hypot(vector_[0] - model_centre[0], vector_[1] - model_centre[1],
                                    vector_[2] - model_centre[2]);
        return std::max(saved, d);
    }
    const int n = makes_copies() ? copies() : 1;
    return saved + n * std::hypot(vector_[0], vector_[1], vector_[2]);
}

bool CopyPage::ok() {
    if (rotates()) {
        if (std::fabs(angle_) < kMinAngle) return false;
    } else if (std::none_of(vector_.begin(), vector_.end(),
                            [](double v) { return std::fabs(v) >= kMinShift; })) {
        return false;
    }
    // After the size checks, so a refused OK leaves no undo copy, and before the first change to
    // the model.
    services_.push_undo();
    // -1 makes the operations shift; they turn only for axes 0 to 2.
    const int axis = rotates() ? axis_ : -1;
    if (makes_copies()) {
        CopyTransform t;
        t.copies = copies();
        t.group_mode = group_mode();
        t.loads = loads();
        t.axis = axis;
        t.angle = angle_;
        t.vector = vector_;
        t.increment = increment();
        tbx_copy_transform(t, services_);
    } else if (move_kind_ == 0) {
        // Runs as a single copy pass that reconnects the group's members to the new nodes, then
        // deletes the old nodes nothing uses any more. A node already at the target position is
        // reused.
        tbx_move_renumbering(axis, angle_, vector_, services_);
    } else {
        // Nodes keep their numbers, and members outside the group that end at a moved node get
        // their geometry recomputed.
        tbx_transform_in_place(axis, angle_, vector_, services_);
    }
    // Clearing the amount keeps a second OK from repeating the operation. A rotation keeps its
    // centre, which is held in vector_, ready for the next angle.
    if (rotates())
        angle_ = 0;
    else
        vector_ = {0, 0, 0};
    first_ = 0;
    rebuild_preview();
    return true;
}

}  // namespace rumo
