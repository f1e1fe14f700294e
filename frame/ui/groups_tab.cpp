// The groups tab and its sub-pages; see groups_tab.h.
#include "frame/ui/groups_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/toolbox/button_pictures.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "platform/qt/record_text.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/scene/group_marks.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// Set before the first page is built and cleared after the last one is deleted, both times ahead
// of the GROUP_CHANGED_TAB notice, so whoever asks groups_tab_open() on that notice gets the new
// state.
bool g_tab_open = false;

// The choices of the pages and the plane last for the program's run.
bool g_plane_set = false;
// Holds a usable plane once g_plane_set is true. PlanePage resets it only on its first opening, so
// a plane set earlier in the run is there again when the page comes back.
GroupSlab g_slab;
// Bit mask of what the slab takes: 1 members, 2 couplings, 3 both. The radio button at index i
// stores i + 1, and update_plane tests the two bits separately.
int g_plane_choice = 3;
int g_click_couplings = 0;
int g_pattern_couplings = 0;
int g_pattern_numbers = 0;
// Row chosen last in the property list; fill() limits it to the rows the list has now.
int g_property_index = 0;

QString tr_view(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_view", text));
}

// Returns a reference into the view's settings, so an assignment through it changes the setting
// itself and not a copy. `index` must be one of the DRAW_ constants.
int32_t& draw(int index) {
    return scene_draw_settings()[index];
}

// The object name set here is how set_group_buttons_enabled and the pages' restrict_buttons find
// their buttons later, so an id changed at a call must change there too. The text is applied
// inside `if constexpr` because combo boxes and sliders have no setText and would not compile
// otherwise.
template <class W>
W* make(QWidget* parent, int id, const QString& text = {}) {
    W* w = new W(parent);
    w->setObjectName(QString("ctl_%1").arg(id));
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        if (!text.isEmpty()) w->setText(text);
    return w;
}

// A group's entry in the combo boxes: "%.3i%c%s" with '*' for a group only partly filled.
QString group_entry(int g) {
    // Groups count from 0, their records and the shown numbers from 1: g = 4 reads record 5 and,
    // when only partly filled, starts with "005*". Without a record the result is empty, which
    // fill() takes as "no entry".
    AgrpRecord a;
    if (dbm_get(CHAP_AGRP, g + 1, &a) < 1) return {};
    return QString::fromLatin1(format_c("%.3i%c", g + 1, a.state == GROUP_SOME_IN ? '*' : ' ')) +
           record_qstring(a.name, sizeof a.name);
}

// The pick mode while no tool page is in charge: −1 when the whole system is shown along with the
// group, else 0. It depends on DRAW_SHOW_WHOLE, so it has to be set anew whenever that setting
// changes.
void pick_mode_fallback() {
    g_pick_mode = draw(DRAW_SHOW_WHOLE) ? -1 : 0;
}

// Removes the marks of members and couplings (and nodes) in the view.
void unmark(bool nodes) {
    // The marks are set and cleared through GL calls, which need the view's context to be current;
    // without it nothing is changed. Node marks stay unless asked for, so that moving the plane
    // does not wipe the nodes picked so far.
    if (!view_make_current()) return;
    gl_group_unmark(BLOCK_MEMBER_STATES_A);
    gl_group_unmark(BLOCK_MEMBER_STATES_B);
    gl_group_unmark(BLOCK_COUPLING_STATES);
    if (nodes) gl_group_unmark(BLOCK_NODE_STATES);
}

// Adds marks without clearing the old ones, so callers unmark first. A member has its state in two
// blocks and needs the mark in both; a chapter other than CHAP_STAB and CHAP_KOPP is taken as
// nodes.
void mark(int chapter, const std::vector<int>& numbers) {
    if (!view_make_current()) return;
    for (int nr : numbers) {
        if (chapter == CHAP_STAB) {
            gl_group_mark(BLOCK_MEMBER_STATES_A, nr);
            gl_group_mark(BLOCK_MEMBER_STATES_B, nr);
        } else if (chapter == CHAP_KOPP) {
            gl_group_mark(BLOCK_COUPLING_STATES, nr);
        } else {
            gl_group_mark(BLOCK_NODE_STATES, nr);
        }
    }
}

// Builds the pair of buttons that the pages with a selection share; `apply` gets GRP_ADD or
// GRP_REMOVE and decides which objects are meant. The page is the context object of both
// connections, so they end with it and `apply` may capture the page's `this`.
void add_remove_buttons(QWidget* page, QLayout* layout, std::function<void(GroupOp)> apply) {
    auto* add = make<QPushButton>(page, 2592, tr_view("zur Gruppe hinzufügen"));
    auto* remove = make<QPushButton>(page, 2360, tr_view("aus Gruppe entfernen"));
    tool_tooltip(page, add, 40084);
    tool_tooltip(page, remove, 40085);
    QObject::connect(add, &QPushButton::clicked, page, [apply] { apply(GRP_ADD); });
    QObject::connect(remove, &QPushButton::clicked, page, [apply] { apply(GRP_REMOVE); });
    layout->addWidget(add);
    layout->addWidget(remove);
}

// Base of the five sub-pages. The tab holds the shown one as a plain widget and hands picks and
// group changes to it through these methods, whose defaults do nothing. The class has no Q_OBJECT,
// which is why the tab finds it with dynamic_cast and not with qobject_cast.
class GroupPage : public QWidget {
  public:
    using QWidget::QWidget;
    virtual void pick(int /*number*/, int /*kind*/, int /*modifier*/) {}
    virtual void group_changed() {}
    // Disables what the page's own state rules out, after the tab enabled its group buttons.
    virtual void restrict_buttons() {}
};

// 157: group A and group B, the ghosts of the objects outside A, renaming.
class CurrentPage final : public GroupPage {
  public:
    explicit CurrentPage(QWidget* parent) : GroupPage(parent) {
        pick_mode_fallback();
        auto* grid = new QGridLayout(this);
        combo_a_ = make<QComboBox>(this, 2416);
        combo_b_ = make<QComboBox>(this, 2417);
        name_ = make<QLineEdit>(this, 2480);
        name_->setMaxLength(GROUP_NAME_LENGTH);
        name_->hide();
        number_ = make<QLabel>(this, 2481);
        number_->hide();
        rename_ = make<QCheckBox>(this, 2482);
        tool_tooltip(this, rename_, 40287);
        whole_ = make<QCheckBox>(this, 2422, tr_view("Gesamtsystem einblenden"));
        labels_ = make<QCheckBox>(this, 2423, tr_view("mit Beschriftung"));
        alpha_ = make<QSlider>(this, 1939);
        alpha_->setOrientation(Qt::Horizontal);
        alpha_text_ = make<QLabel>(this, 1946);
        tool_tooltip(this, alpha_, 40144);
        tool_trackbar_init(alpha_, 5, 50, 5, 5);
        // The number label shares its cell with combo A, and renaming() shows only one of the two
        // at a time.
        grid->addWidget(combo_a_, 0, 0);
        grid->addWidget(number_, 0, 0);
        grid->addWidget(name_, 0, 1);
        grid->addWidget(rename_, 0, 2);
        grid->addWidget(combo_b_, 1, 0);
        grid->addWidget(whole_, 2, 0);
        grid->addWidget(labels_, 2, 1);
        grid->addWidget(alpha_, 3, 0);
        grid->addWidget(alpha_text_, 3, 1);
        auto* buttons = new QHBoxLayout;
        grid->addLayout(buttons, 4, 0, 1, 3);
        // Applies group B to the current group. The states are brought up to date before
        // group_changed(), because the entry it rebuilds shows '*' according to the state in the
        // group's record.
        add_remove_buttons(this, buttons, [this](GroupOp op) {
            grp_change_by_group(draw(DRAW_GROUP_B), op);
            grp_update_states();
            group_changed();
        });
        // The controls get their values before the connections are made; otherwise restoring them
        // would write the settings back and repaint the view while the page is still being built.
        fill();
        whole_->setChecked(draw(DRAW_SHOW_WHOLE) != 0);
        labels_->setChecked(draw(DRAW_OUTSIDE_LABELS) != 0);
        tool_trackbar_set_pos(alpha_, alpha_text_, draw(DRAW_OUTSIDE_ALPHA));

        // Row r is read as group r − 1, so row 0 gives −1, the whole system. The index −1 of a box
        // without a selection is dropped, as it would otherwise become −2. The tab's buttons
        // follow because they need a current group.
        connect(combo_a_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0) return;
            grp_set_current(index - 1);
            if (auto* tab = qobject_cast<GroupsTab*>(parentWidget()))
                tab->set_group_buttons_enabled();
        });
        connect(combo_b_, &QComboBox::currentIndexChanged, this, [](int index) {
            if (index >= 0) draw(DRAW_GROUP_B) = index - 1;
        });
        // The pick mode is derived from this setting and is therefore renewed before the repaint.
        connect(whole_, &QCheckBox::toggled, this, [](bool on) {
            draw(DRAW_SHOW_WHOLE) = on ? 1 : 0;
            pick_mode_fallback();
            grp_repaint();
        });
        connect(labels_, &QCheckBox::toggled, this, [](bool on) {
            draw(DRAW_OUTSIDE_LABELS) = on ? 1 : 0;
            grp_repaint();
        });
        connect(alpha_, &QSlider::valueChanged, this, [this](int) {
            draw(DRAW_OUTSIDE_ALPHA) = tool_trackbar_get_pos(alpha_, alpha_text_);
            grp_repaint();
        });
        connect(rename_, &QCheckBox::toggled, this, [this](bool on) { renaming(on); });
        connect(name_, &QLineEdit::editingFinished, this, [this] { rename(); });
    }
    // Rewrites the current group's entry in both boxes, since its name or its '*' may have
    // changed, and selects it in combo A. The signals are blocked because selecting the row would
    // otherwise call grp_set_current again from within the notice of a change.
    void group_changed() override {
        const int g = g_header.current_group;
        if (g < 0) return;
        const QString entry = group_entry(g);
        QSignalBlocker a(combo_a_), b(combo_b_);
        combo_a_->setItemText(g + 1, entry);
        combo_b_->setItemText(g + 1, entry);
        combo_a_->setCurrentIndex(g + 1);
    }

  private:
    // Row 0 of each box stands for the value −1: the whole system in A, all groups in B. The
    // stored choice is raised by one and limited to the rows present, so that a stored group
    // beyond the last row selects the last one.
    void fill() {
        QSignalBlocker a(combo_a_), b(combo_b_);
        combo_a_->addItem(tr_view("000 Gesamtsystem"));
        combo_b_->addItem(tr_view("alle Gruppen"));
        for (int g = 0; g < MAX_GROUPS; ++g) {
            const QString entry = group_entry(g);
            if (entry.isEmpty()) continue;
            combo_a_->addItem(entry);
            combo_b_->addItem(entry);
        }
        combo_a_->setCurrentIndex(std::clamp(g_header.current_group + 1, 0, combo_a_->count() - 1));
        combo_b_->setCurrentIndex(std::clamp(draw(DRAW_GROUP_B) + 1, 0, combo_b_->count() - 1));
    }
    // Swaps combo A for the number label and the name field, or back. Ticking the box without a
    // current group takes the second branch, since there is no record whose name could be edited.
    void renaming(bool on) {
        const int g = g_header.current_group;
        if (on && g >= 0) {
            AgrpRecord a;
            dbm_get(CHAP_AGRP, g + 1, &a);
            name_->setText(record_qstring(a.name, sizeof a.name));
            number_->setText(QString::fromLatin1(format_c(" %.3i", g + 1)));
            combo_a_->hide();
            name_->show();
            number_->show();
            name_->selectAll();
            name_->setFocus();
        } else {
            name_->hide();
            number_->hide();
            combo_a_->show();
            grp_notify_work(GROUP_CHANGED_RENAMED);
        }
    }
    // Qt sends editingFinished on Return and also when the field loses the focus, so it can arrive
    // again while the field is being hidden; the visibility test drops that one.
    void rename() {
        const int g = g_header.current_group;
        if (g < 0 || !name_->isVisible()) return;
        // A character the record cannot hold keeps the old name (the box names it).
        if (const std::optional<std::string> name =
                typed_record_text(name_->text(), GROUP_NAME_LENGTH)) {
            grp_set_name(g, *name);
        } else {
            AgrpRecord a;
            dbm_get(CHAP_AGRP, g + 1, &a);
            name_->setText(record_qstring(a.name, sizeof a.name));
        }
        group_changed();
        grp_set_title();
        // If the focus has just gone to the check box, the user is clicking it and that click will
        // clear the tick itself. Clearing it here as well would let the click set it again and
        // reopen the field.
        if (focusWidget() != rename_) rename_->setChecked(false);
    }

    QComboBox* combo_a_;
    QComboBox* combo_b_;
    QLineEdit* name_;
    QLabel* number_;
    QCheckBox* rename_;
    QCheckBox* whole_;
    QCheckBox* labels_;
    QSlider* alpha_;
    QLabel* alpha_text_;
};

// 160: a click inverts the membership of a member or a coupling.
class ClickPage final : public GroupPage {
  public:
    // Pick mode 3 lasts as long as this page; show_page and the tab's destructor put the fallback
    // mode back.
    explicit ClickPage(QWidget* parent) : GroupPage(parent) {
        g_pick_mode = 3;
        auto* box = new QVBoxLayout(this);
        auto* members = make<QRadioButton>(this, 1300, tr_view("Stäbe"));
        auto* couplings = make<QRadioButton>(this, 1301, tr_view("Kopplungen"));
        (g_click_couplings ? couplings : members)->setChecked(true);
        // The two radio buttons exclude each other, so the change of one tells both choices: on
        // means couplings, off means members.
        connect(couplings, &QRadioButton::toggled, this,
                [](bool on) { g_click_couplings = on ? 1 : 0; });
        box->addWidget(members);
        box->addWidget(couplings);
    }
    void pick(int number, int kind, int modifier) override {
        grp_click(number, kind, modifier, g_click_couplings != 0);
    }
};

// 161: the slab between two clip planes, set by the axes, by three nodes and by sliders.
class PlanePage final : public GroupPage {
  public:
    // Builds the controls, then loads the slab kept in g_slab into them. Pick mode 1 is the plain
    // state of this page, mode 2 the picking of three nodes, and update_plane(2) switches between
    // them.
    explicit PlanePage(QWidget* parent) : GroupPage(parent) {
        g_pick_mode = 1;
        if (!g_plane_set) {
            g_slab = GroupSlab{};
            g_plane_set = true;
        }
        auto* grid = new QGridLayout(this);
        const int axis_ids[3] = {2401, 2402, 2403};
        const char* axis_texts[3] = {"yz", "zx", "xy"};
        for (int i = 0; i < 3; ++i) {
            auto* b = make<QPushButton>(this, axis_ids[i], QString(axis_texts[i]));
            tool_tooltip(this, b, 40086 + i);
            axis_[i] = b;
            grid->addWidget(b, 0, i);
            // The index gives the unit normal: "yz" (i = 0) sets (1, 0, 0), "zx" (0, 1, 0) and
            // "xy" (0, 0, 1). Position and distance are kept. Mode 1 then moves the clip planes
            // and mode 2 renames the plane.
            connect(b, &QPushButton::clicked, this, [this, i] {
                g_slab.n[0] = i == 0;
                g_slab.n[1] = i == 1;
                g_slab.n[2] = i == 2;
                update_plane(1);
                update_plane(2);
            });
        }
        three_ = make<QPushButton>(this, 2156, "3K");
        three_->setCheckable(true);
        tool_tooltip(this, three_, 40089);
        grid->addWidget(three_, 0, 3);
        kind_ = make<QLabel>(this, 2502);
        grid->addWidget(kind_, 1, 0, 1, 4);
        position_ = make<QSlider>(this, 2011);
        distance_ = make<QSlider>(this, 2012);
        position_text_ = make<QLabel>(this, 2017);
        distance_text_ = make<QLabel>(this, 2018);
        tool_tooltip(this, position_, 40090);
        tool_tooltip(this, distance_, 40091);
        // The sliders count hundredths of a model length. A radius of 12.5 gives a = 1251, so the
        // position runs from −1251 to 1251 and the distance from 1 to 1251. The added 1 keeps the
        // range from collapsing at radius 0, and std::max keeps the last argument at 1 or more for
        // small models.
        const int a = static_cast<int>(100 * g_camera.model_radius) + 1;
        for (QSlider* s : {position_, distance_}) s->setOrientation(Qt::Horizontal);
        tool_trackbar_init(position_, -a, a, 100, std::max(a / 20, 1));
        tool_trackbar_init(distance_, 1, a, 100, std::max(a / 10, 1));
        grid->addWidget(position_, 2, 0, 1, 3);
        grid->addWidget(position_text_, 2, 3);
        grid->addWidget(distance_, 3, 0, 1, 3);
        grid->addWidget(distance_text_, 3, 3);
        const char* choice_texts[3] = {"nur Stäbe", "nur Kopplungen", "Stäbe+Koppl."};
        for (int i = 0; i < 3; ++i) {
            choice_[i] = make<QRadioButton>(this, 1300 + i, tr_view(choice_texts[i]));
            grid->addWidget(choice_[i], 4, i);
            // A change of choice fires for the button going off and for the one going on; only the
            // latter counts, so the objects are marked once.
            connect(choice_[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (!on) return;
                g_plane_choice = i + 1;
                update_plane(0);
            });
        }
        auto* buttons = new QHBoxLayout;
        grid->addLayout(buttons, 5, 0, 1, 4);
        // The slab is applied with the same normal, position, distance and choice that the marks
        // show; update_plane(0) then sets the marks anew and repaints.
        add_remove_buttons(this, buttons, [this](GroupOp op) {
            grp_apply_slab(g_slab, g_camera.model_centre, g_plane_choice, op);
            update_plane(0);
        });
        {
            // The button is already connected, and its signal would run update_plane(0), which
            // reads the sliders. They do not hold the kept slab yet, so its position and distance
            // would be overwritten.
            QSignalBlocker block(choice_[g_plane_choice - 1]);
            choice_[g_plane_choice - 1]->setChecked(true);
        }
        for (QSlider* s : {position_, distance_}) {
            // While a slider is dragged only the planes move; marking reads the member and
            // coupling records with their nodes, which is too much work for each step. Releasing
            // the slider runs update_plane once more with marks. Changes by keyboard mark at once.
            connect(s, &QSlider::valueChanged, this, [this] {
                if (!adjusting_)
                    update_plane(0, !position_->isSliderDown() && !distance_->isSliderDown());
            });
            connect(s, &QSlider::sliderReleased, this, [this] { update_plane(0); });
        }
        // Runs when picking starts, when the user breaks it off and when pick() ends it. Each time
        // the count starts at 0 and the node marks go, so no node of an unfinished pick enters the
        // next plane.
        connect(three_, &QPushButton::toggled, this, [this](bool) {
            picked_ = 0;
            unmark_nodes();
            update_plane(2);
        });
        // Mode 1 has to come first in effect on the sliders: it loads g_slab into them, sets the
        // clip planes and marks the objects. Mode 2 then sets the plane's name, the pick mode and
        // which controls are enabled.
        update_plane(1);
        update_plane(2);
    }
    ~PlanePage() override {
        unmark(true);
        grp_repaint();
    }
    // Collects three nodes, showing on the button which one is next: after the first pick it reads
    // "2". The test on pick mode 2 keeps picked_ below 3 on entry, so nodes_ is never overrun.
    void pick(int number, int kind, int /*modifier*/) override {
        if (kind != 4 || g_pick_mode != 2) return;
        nodes_[picked_++] = number;
        mark(CHAP_KNOT, {number});
        if (picked_ < 3) {
            three_->setText(QString::number(picked_ + 1));
            grp_repaint();
            return;
        }
        // A false result, when no plane comes of the three nodes, skips only the update of sliders
        // and planes. Picking ends either way: the count returns to 0 and the button is released.
        if (grp_plane_from_nodes(nodes_, g_camera.model_centre, g_slab)) update_plane(1);
        picked_ = 0;
        unmark_nodes();
        three_->setChecked(false);
        update_plane(2);
    }

  private:
    void unmark_nodes() {
        if (view_make_current()) gl_group_unmark(BLOCK_NODE_STATES);
    }
    // Modes of view_clip_planes: 0 sliders moved, 1 plane set from outside, 2 pick state.
    void update_plane(int mode, bool mark_objects = true) {
        if (mode == 2) {
            g_pick_mode = three_->isChecked() ? 2 : 1;
            three_->setText(three_->isChecked() ? QString::number(picked_ + 1) : QString("3K"));
            // Comparing with exactly 1 works because the axis buttons store plain 0 and 1. The
            // absolute value also covers a normal that points against its axis; any other normal
            // is called a free plane.
            const char* name = std::fabs(g_slab.n[0]) == 1   ? "YZ- Ebene"
                               : std::fabs(g_slab.n[1]) == 1 ? "ZX- Ebene"
                               : std::fabs(g_slab.n[2]) == 1 ? "XY- Ebene"
                                                             : "freie Ebene";
            kind_->setText(tr_view(name));
            // During the pick the plane must not be changed by other means, so the axis buttons
            // and sliders are locked until three nodes are in or the button is released.
            const bool free = g_pick_mode != 2;
            for (QWidget* w :
                 {static_cast<QWidget*>(axis_[0]), static_cast<QWidget*>(axis_[1]),
                  static_cast<QWidget*>(axis_[2]), static_cast<QWidget*>(kind_),
                  static_cast<QWidget*>(position_), static_cast<QWidget*>(distance_),
                  static_cast<QWidget*>(position_text_), static_cast<QWidget*>(distance_text_)})
                w->setEnabled(free);
            restrict_buttons();
            grp_repaint();
            return;
        }
        if (mode == 0) {
            g_slab.p = position_->value() / 100.0;
            g_slab.d = distance_->value() / 100.0;
        } else {
            g_slab.p = std::min(g_slab.p, g_camera.model_radius);
            g_slab.d = std::min(g_slab.d, g_camera.model_radius);
            // setValue emits valueChanged, which without this flag would run update_plane(0) in
            // the middle of the update. Moving the position slider would then replace g_slab.d by
            // the old distance, and p would lose its finer digits: 1.239 goes to slider value 123
            // and would come back as 1.23.
            adjusting_ = true;
            position_->setValue(static_cast<int>(100 * g_slab.p));
            distance_->setValue(static_cast<int>(100 * g_slab.d));
            adjusting_ = false;
        }
        const double* c = g_camera.model_centre;
        // p is measured along the normal from the model's centre, while the clip planes and the
        // shown number need the distance from the origin. With normal (1, 0, 0), centre x = 2.5
        // and p = 0.75, c0 is 3.25.
        const double c0 = g_slab.p + g_slab.n[0] * c[0] + g_slab.n[1] * c[1] + g_slab.n[2] * c[2];
        position_text_->setText(QString::fromLatin1(format_c("%.2f", c0)));
        distance_text_->setText(QString::fromLatin1(format_c("%.2f", g_slab.d)));
        if (view_make_current()) gl_group_clip_planes(g_slab.n, c0, g_slab.d);
        unmark(false);
        if (mark_objects) {
            // An object counts as inside only when both its end nodes lie in the slab; one whose
            // node record cannot be read is left out.
            const auto inside = [](int a, int b) {
                KnotRecord ka, kb;
                if (dbm_get(CHAP_KNOT, a, &ka) < 1 || dbm_get(CHAP_KNOT, b, &kb) < 1) return false;
                const double xa[3] = {ka.x, ka.y, ka.z}, xb[3] = {kb.x, kb.y, kb.z};
                return slab_contains(g_slab, g_camera.model_centre, xa) &&
                       slab_contains(g_slab, g_camera.model_centre, xb);
            };
            std::vector<int> members, couplings;
            const int ms = dbm_mrec(CHAP_STAB), cs = dbm_mrec(CHAP_KOPP);
            for (int nr = 1; (g_plane_choice & 1) && nr <= ms; ++nr) {
                StabRecord s;
                if (dbm_get(CHAP_STAB, nr, &s) > 0 && inside(s.node_a, s.node_b))
                    members.push_back(nr);
            }
            for (int nr = 1; (g_plane_choice & 2) && nr <= cs; ++nr) {
                KoppRecord k;
                if (dbm_get(CHAP_KOPP, nr, &k) > 0 && inside(k.node_a, k.node_b))
                    couplings.push_back(nr);
            }
            mark(CHAP_STAB, members);
            mark(CHAP_KOPP, couplings);
        }
        grp_repaint();
    }

  public:
    // Adding and removing need a current group and are blocked while nodes are being picked,
    // because the plane is not settled then.
    void restrict_buttons() override {
        const bool on = g_pick_mode != 2 && g_header.current_group >= 0;
        for (auto* b : findChildren<QPushButton*>())
            if (b->objectName() == "ctl_2592" || b->objectName() == "ctl_2360") b->setEnabled(on);
    }

  private:
    QPushButton* axis_[3] = {};
    QPushButton* three_;
    QLabel* kind_;
    QSlider* position_;
    QSlider* distance_;
    QLabel* position_text_;
    QLabel* distance_text_;
    QRadioButton* choice_[3] = {};
    int nodes_[3] = {};
    int picked_ = 0;
    bool adjusting_ = false;
};

class PropertyPage;
// The shown property page, or nullptr. Its constructor and destructor keep it, so that
// groups_tab_refill_properties can reach the page from outside the tab.
PropertyPage* g_property_page = nullptr;

// 158: members by material, section, load case or hinge type.
class PropertyPage final : public GroupPage {
  public:
    explicit PropertyPage(QWidget* parent) : GroupPage(parent) {
        g_property_page = this;
        g_pick_mode = 4;
        auto* box = new QVBoxLayout(this);
        list_ = make<QListWidget>(this, 2409);
        box->addWidget(list_);
        auto* buttons = new QHBoxLayout;
        box->addLayout(buttons);
        // The text of the row, not its index, tells grp_property_members which members are meant,
        // so the lines must stay as grp_property_lines wrote them.
        add_remove_buttons(this, buttons, [this](GroupOp op) {
            if (auto* item = list_->currentItem())
                grp_apply_objects(CHAP_STAB, grp_property_members(item->text().toStdString()), op);
        });
        fill();
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) g_property_index = row;
            mark_entry();
        });
        mark_entry();
    }
    ~PropertyPage() override {
        if (g_property_page == this) g_property_page = nullptr;
        unmark(false);
        grp_repaint();
    }
    void fill() {
        // Blocked signals keep setCurrentRow from marking and from storing the limited row: with a
        // remembered row 7 and three entries, row 2 is selected but 7 stays remembered. The
        // constructor therefore marks the entry by its own call.
        QSignalBlocker block(list_);
        list_->clear();
        for (const std::string& line : grp_property_lines())
            list_->addItem(QString::fromStdString(line));
        if (list_->count() > 0)
            list_->setCurrentRow(std::min(g_property_index, list_->count() - 1));
        restrict_buttons();
    }
    // Blocks both buttons when there is nothing to choose or no current group to change; the page
    // has no other push buttons, so their ids need not be tested.
    void restrict_buttons() override {
        const bool any = list_->count() > 0 && g_header.current_group >= 0;
        for (auto* b : findChildren<QPushButton*>()) b->setEnabled(any);
    }

  private:
    void mark_entry() {
        unmark(false);
        if (auto* item = list_->currentItem())
            mark(CHAP_STAB, grp_property_members(item->text().toStdString()));
        grp_repaint();
    }
    QListWidget* list_;
};

// 159: members or couplings by the beginning of their names or the digits of their numbers.
class PatternPage final : public GroupPage {
  public:
    explicit PatternPage(QWidget* parent) : GroupPage(parent) {
        g_pick_mode = 4;
        auto* grid = new QGridLayout(this);
        auto* members = make<QRadioButton>(this, 1300, tr_view("Stäbe"));
        auto* couplings = make<QRadioButton>(this, 1301, tr_view("Kopplungen"));
        auto* names = make<QRadioButton>(
            this, 1310, tr_view("deren Bezeichnung mit folgender Zeichenfolge beginnt:"));
        auto* numbers = make<QRadioButton>(
            this, 1311, tr_view("deren Nummerierung aus folgenden Ziffern besteht:"));
        // Radio buttons with the same parent form a single exclusive set by default. The two
        // button groups split them, so that the kind of object and the way of matching can be
        // chosen independently.
        auto* kinds = new QButtonGroup(this);
        kinds->addButton(members);
        kinds->addButton(couplings);
        auto* modes = new QButtonGroup(this);
        modes->addButton(names);
        modes->addButton(numbers);
        name_ = make<QLineEdit>(this, 1400);
        digits_ = make<QLineEdit>(this, 1401);
        name_->setMaxLength(GROUP_NAME_LENGTH);
        digits_->setMaxLength(GROUP_NAME_LENGTH);
        grid->addWidget(members, 0, 0);
        grid->addWidget(couplings, 0, 1);
        grid->addWidget(names, 1, 0, 1, 2);
        grid->addWidget(name_, 2, 0, 1, 2);
        grid->addWidget(numbers, 3, 0, 1, 2);
        grid->addWidget(digits_, 4, 0, 1, 2);
        auto* buttons = new QHBoxLayout;
        grid->addLayout(buttons, 5, 0, 1, 2);
        // An empty pattern leaves the group untouched, and so does one with a character that no
        // name can hold, as pattern() returns it empty.
        add_remove_buttons(this, buttons, [this](GroupOp op) {
            const std::vector<int> found = matches();
            if (pattern().empty()) return;
            grp_apply_objects(g_pattern_couplings ? CHAP_KOPP : CHAP_STAB, found, op);
        });
        (g_pattern_couplings ? couplings : members)->setChecked(true);
        (g_pattern_numbers ? numbers : names)->setChecked(true);
        // Called by hand because the choices were restored before the connections were made;
        // remark() is thus not run during construction.
        enable();
        connect(couplings, &QRadioButton::toggled, this, [this](bool on) {
            g_pattern_couplings = on ? 1 : 0;
            remark();
        });
        connect(numbers, &QRadioButton::toggled, this, [this](bool on) {
            g_pattern_numbers = on ? 1 : 0;
            enable();
            remark();
        });
        connect(name_, &QLineEdit::textChanged, this, [this] { remark(); });
        connect(digits_, &QLineEdit::textChanged, this, [this] { remark(); });
    }
    ~PatternPage() override {
        unmark(false);
        grp_repaint();
    }

  private:
    // The pattern in the names' bytes; a character no name can hold matches nothing.
    std::string pattern() const {
        // Records hold the names in the field's own encoding, so the UTF-8 text from Qt is
        // converted before it is compared. Only the field of the chosen way of matching is read;
        // the other keeps its text.
        const FieldText typed = utf8_to_field(
            (g_pattern_numbers ? digits_ : name_)->text().toStdString(), GROUP_NAME_LENGTH);
        return typed.refused.empty() ? typed.bytes : std::string();
    }
    std::vector<int> matches() const {
        return grp_pattern_objects(pattern(), g_pattern_couplings != 0, g_pattern_numbers != 0);
    }
    void enable() {
        name_->setEnabled(!g_pattern_numbers);
        digits_->setEnabled(g_pattern_numbers != 0);
    }
    // Runs on each keystroke and change of choice. The old marks are cleared for members and
    // couplings alike, because the kind may just have been switched.
    void remark() {
        unmark(false);
        mark(g_pattern_couplings ? CHAP_KOPP : CHAP_STAB, matches());
        grp_repaint();
    }
    QLineEdit* name_;
    QLineEdit* digits_;
};

// In the order of the radio buttons: button i has the id 2404 + i and opens kPages[i]. show_page
// searches the table the other way round.
constexpr int kPages[5] = {157, 160, 161, 158, 159};

}  // namespace

bool groups_tab_open() {
    return g_tab_open;
}

// Does nothing while another page is shown; the property page reads its lines afresh when it is
// created.
void groups_tab_refill_properties() {
    if (g_property_page) g_property_page->fill();
}

GroupsTab::GroupsTab(QWidget* parent) : QWidget(parent) {
    setObjectName("groups_tab");
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    const int radio_ids[5] = {2404, 2405, 2406, 2407, 2408};
    const int tips[5] = {40077, 40194, 40143, 40195, 40137};
    auto* pages = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* b = make<QRadioButton>(this, radio_ids[i], i == 4 ? QString("ab...") : QString());
        tool_set_picture(b, radio_ids[i]);
        tool_tooltip(this, b, tips[i]);
        pages->addButton(b, i);
        row->addWidget(b);
    }
    const int action_ids[3] = {1567, 1568, 2154};
    const int action_tips[3] = {40081, 40082, 40083};
    const GroupOp ops[3] = {GRP_ADD, GRP_REMOVE, GRP_INVERT};
    for (int i = 0; i < 3; ++i) {
        auto* b = make<QPushButton>(this, action_ids[i]);
        tool_set_picture(b, action_ids[i]);
        tool_tooltip(this, b, action_tips[i]);
        row->addWidget(b);
        const GroupOp op = ops[i];
        // Passes −1 in place of a group, the value that combo B uses for all groups. Only the
        // first page shows the group's state in its entries, so only that one is refreshed
        // afterwards.
        connect(b, &QPushButton::clicked, this, [this, op] {
            grp_change_by_group(-1, op);
            grp_update_states();
            if (auto* page = dynamic_cast<GroupPage*>(sub_); page && page_ == 157)
                page->group_changed();
        });
    }
    connect(pages, &QButtonGroup::idClicked, this, [this](int i) { show_page(kPages[i]); });
    g_tab_open = true;
    show_page(157);
    grp_notify_work(GROUP_CHANGED_TAB);
}

// The page is deleted by hand, not left to the QWidget destructor, so that it removes its marks
// before the pick mode is reset and the view repainted. Whether it was a tool page is noted first.
GroupsTab::~GroupsTab() {
    const bool was_tool = page_ != 157;
    delete sub_;
    sub_ = nullptr;
    pick_mode_fallback();
    grp_repaint();
    g_tab_open = false;
    if (was_tool) grp_refresh_work();
    grp_notify_work(GROUP_CHANGED_TAB);
}

// The old page goes before the new one is built: its destructor clears its marks, then the
// fallback pick mode is set, and the new constructor may replace that with its own. In another
// order the old page would wipe the new marks or the fallback would undo the new mode.
void GroupsTab::show_page(int page) {
    if (page == page_) return;
    const bool leaving_tool = sub_ && page_ != 157;
    delete sub_;
    sub_ = nullptr;
    pick_mode_fallback();
    grp_repaint();
    switch (page) {
        case 160:
            sub_ = new ClickPage(this);
            break;
        case 161:
            sub_ = new PlanePage(this);
            break;
        case 158:
            sub_ = new PropertyPage(this);
            break;
        case 159:
            sub_ = new PatternPage(this);
            break;
        // An unknown number becomes 157, so the search in kPages below finds an entry in each
        // case.
        default:
            page = 157;
            sub_ = new CurrentPage(this);
            break;
    }
    page_ = page;
    sub_->setObjectName(QString("page_%1").arg(page));
    layout()->addWidget(sub_);
    // Page 161, for instance, stands at index 2 and checks button ctl_2406.
    const int index = static_cast<int>(std::find(std::begin(kPages), std::end(kPages), page) -
                                       std::begin(kPages));
    if (auto* b = findChild<QRadioButton*>(QString("ctl_%1").arg(2404 + index))) {
        QSignalBlocker block(b);
        b->setChecked(true);
    }
    set_group_buttons_enabled();
    // Going from one tool page to another skips this; the work is refreshed on the return to the
    // first page, or by the destructor when the tab closes on a tool page.
    if (leaving_tool && page == 157) grp_refresh_work();
}

// Enables by id in the tab and, as findChildren searches downwards, in the shown page.
// restrict_buttons must come last, since it takes back what the page's own state forbids, such as
// adding while three nodes are being picked.
void GroupsTab::set_group_buttons_enabled() {
    const bool group = g_header.current_group >= 0;
    for (int id : {2404, 2405, 2406, 2407, 2408, 1567, 1568, 2154, 2592, 2360, 2482})
        for (auto* w : findChildren<QWidget*>(QString("ctl_%1").arg(id))) w->setEnabled(group);
    if (auto* page = dynamic_cast<GroupPage*>(sub_)) page->restrict_buttons();
}

// Kind 0 stands for no single object: the group states are brought up to date and the page is not
// told.
void GroupsTab::on_pick(int number, int kind, int modifier) {
    if (kind == 0) {
        grp_update_states();
        return;
    }
    if (auto* page = dynamic_cast<GroupPage*>(sub_)) page->pick(number, kind, modifier);
}

void GroupsTab::on_refresh() {
    grp_update_states();
}

// The buttons come first, as the change may have left no current group; the page then renews what
// it shows of the group.
void GroupsTab::on_group_changed(int /*code*/) {
    set_group_buttons_enabled();
    if (auto* page = dynamic_cast<GroupPage*>(sub_)) page->group_changed();
}

}  // namespace rumo
