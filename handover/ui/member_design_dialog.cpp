// The member-design work dialog; see member_design_dialog.h.
#include "handover/ui/member_design_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/ui/display_dialog.h"
#include "frame/ui/groups_tab.h"
#include "handover/member_design.h"
#include "handover/member_design_list.h"
#include "handover/member_design_pages.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "view/scene/scene_settings.h"
#include "view/view_window.h"

namespace rumo {

namespace {

// Runs the dialog that makes member-design positions from linear or nonlinear results and manages
// the existing ones. One page exists at a time; show_tab ends the old one before it builds the
// next. The creating page works directly on one of two global settings objects, so its entries
// outlast the page; each change of an input that affects the results goes through refresh(), which
// computes a state and sets texts and enabled widgets from it. The positions page reads its list
// from the current position, and its lines and delete button follow the selection.
constexpr int kTabLb = 0, kTabNb = 1, kTabPositions = 2;

QString tr_q(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_quilx", text));
}

// The creating pages show the members' local axes while they are open (the page's bit of the
// display switch; the user's own switch is bit value 1).
constexpr int kDrawMemberAxes = 8;  // "Draw" value 9
constexpr int32_t kPageBit = 2;

// Touches only the page's bit, so the user's own switch survives: a word of 1 becomes 3 while the
// page is open and 1 again afterwards.
void set_member_axes(bool on) {
    int32_t& word = scene_draw_settings()[kDrawMemberAxes];
    word = on ? (word | kPageBit) : (word & ~kPageBit);
    view_repaint();
}

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

template <class W>
W* named(QWidget* parent, int id) {
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    return w;
}

QLabel* line(QWidget* parent, int id) {
    auto* l = named<QLabel>(parent, id);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setWordWrap(true);
    return l;
}

QLabel* heading(QWidget* parent, int id, const char* text) {
    auto* l = named<QLabel>(parent, id);
    l->setText(tr_q(text));
    l->setFont(frame_font_bold());
    return l;
}

// The page that makes a position from the linear (nb false) or nonlinear calculation.
class CreatePage final : public QWidget {
  public:
    // s_ refers to the global settings of the page's kind, not to a copy. The order in the body
    // matters: build() creates the widgets that fill_groups() and refresh() write to, and the
    // current group replaces the stored one before the group box is filled.
    CreatePage(QWidget* parent, bool nb)
        : QWidget(parent), nb_(nb), s_(nb ? g_member_design_nb : g_member_design_lb) {
        setObjectName(nb ? "232" : "231");
        build();
        s_.group = g_header.current_group;
        fill_groups();
        refresh(0);
        set_member_axes(true);
    }

    ~CreatePage() override { set_member_axes(false); }

    // Reacts to group changes made elsewhere. The tab code only locks or frees the group box, a
    // rename only reloads the entries, and any other code takes over the new current group and
    // computes the page again.
    void group_changed(int code) {
        if (code == GROUP_CHANGED_TAB) {
            group_->setEnabled(!groups_tab_open());
        } else if (code == GROUP_CHANGED_RENAMED) {
            fill_groups();
        } else {
            s_.group = g_header.current_group;
            select_group();
            refresh(nb_ ? 0 : 1);
        }
    }

  private:
    void build() {
        auto* grid = new QGridLayout(this);
        int row = 0;
        grid->addWidget(heading(this, 2510, " Stabzug"), row++, 0, 1, 3);
        group_ = named<QComboBox>(this, 2303);
        grid->addWidget(group_, row, 0, 1, 2);
        auto* define = named<QPushButton>(this, 1600);
        define->setText(tr_q("Gruppe definieren"));
        grid->addWidget(define, row++, 2);
        chain_ = line(this, 2501);
        grid->addWidget(chain_, row++, 0, 1, 3);
        plastic_ = named<QCheckBox>(this, 1200);
        plastic_->setText(tr_q("plastisch mit S4"));
        grid->addWidget(plastic_, row++, 0, 1, 3);
        auto* lp = new QHBoxLayout;
        lp->addWidget(new QLabel(tr_q("Lastangriff"), this));
        y_ = named<QComboBox>(this, 2301);
        z_ = named<QComboBox>(this, 2302);
        for (const char* t : {"y.S", "y.M", "y.min", "y.max"}) y_->addItem(t);
        for (const char* t : {"z.S", "z.M", "z.min", "z.max"}) z_->addItem(t);
        lp->addWidget(y_);
        lp->addWidget(z_);
        lp->addStretch();
        grid->addLayout(lp, row++, 0, 1, 3);

        grid->addWidget(heading(this, 2511, " Belastung"), row++, 0, 1, 3);
        // The letter box, the starred switch, the criteria and the collective list exist only on
        // the nonlinear page, the combinations line only on the linear one. The pointers of the
        // other kind stay null, so code that uses them has to ask nb_ first.
        if (nb_) {
            letter_ = named<QComboBox>(this, 2300);
            grid->addWidget(letter_, row++, 0, 1, 3);
            only_ = named<QCheckBox>(this, 1201);
            only_->setText(tr_q("Auswahl nur für * Kollektive mit:"));
            grid->addWidget(only_, row++, 0, 1, 3);
            auto* boxes = new QGridLayout;
            static const char* const names[MEMBER_DESIGN_CRITERIA] = {
                "max.Nx", "min.Nx", "max.Vy", "min.Vy", "max.Vz", "min.Vz", "max.Mx",
                "min.Mx", "max.My", "min.My", "max.Mz", "min.Mz", "max.S/R"};
            for (int i = 0; i < MEMBER_DESIGN_CRITERIA; ++i) {
                auto* box = named<QCheckBox>(this, 1210 + i);
                box->setText(names[i]);
                criteria_[static_cast<size_t>(i)] = box;
                // Two boxes to a row: index 5, "min.Vz", lands in row 2, column 1.
                boxes->addWidget(box, i / 2, i % 2);
                connect(box, &QCheckBox::toggled, this, [this, i] {
                    // Flips the bit instead of setting it, which is right only while box and bit
                    // agree. Box 5 flips the value 32. Anything that sets a box from the mask must
                    // therefore block its signal.
                    s_.mask ^= 1 << i;
                    refresh(2);
                });
            }
            grid->addLayout(boxes, row, 0, 1, 1);
            list_ = named<QListWidget>(this, 1620);
            list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list_->setMinimumHeight(160);
            grid->addWidget(list_, row++, 1, 1, 2);
            connect(only_, &QCheckBox::toggled, this, [this] {
                s_.mask ^= MEMBER_DESIGN_ONLY_STARRED;
                refresh(2);
            });
            connect(letter_, &QComboBox::currentIndexChanged, this, [this] {
                s_.letter = tool_combo_get_data(letter_);
                refresh(1);
            });
            connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
                // refresh() selects lines itself while it refills the list; those changes are not
                // picks by the user.
                if (filling_) return;
                std::vector<int> picked;
                for (QListWidgetItem* item : list_->selectedItems())
                    picked.push_back(item->data(Qt::UserRole).toInt());
                member_design_nb_pick(picked);
                // Mode 3 leaves the list's items alone. A lower mode would rebuild them in the
                // middle of the user's selecting.
                refresh(3);
            });
        } else {
            combos_ = line(this, 2502);
            grid->addWidget(combos_, row++, 0, 1, 3);
        }
        auto* limits = new QGridLayout;
        limits->addWidget(new QLabel(tr_q("Lasten aus Knoten ab  F [kN] ="), this), 0, 0);
        force_ = named<QLineEdit>(this, 1400);
        limits->addWidget(force_, 0, 1);
        limits->addWidget(new QLabel(tr_q("M [kNm] ="), this), 0, 2);
        moment_ = named<QLineEdit>(this, 1401);
        limits->addWidget(moment_, 0, 3);
        grid->addLayout(limits, row++, 0, 1, 3);
        hint_ = line(this, 2503);
        grid->addWidget(hint_, row++, 0, 1, 3);
        write_ = named<QPushButton>(this, 1601);
        write_->setText(tr_q("Position erstellen"));
        grid->addWidget(write_, row++, 2);
        grid->setRowStretch(row, 1);

        plastic_->setChecked(s_.plastic != 0);
        // The load point holds both choices in one number, ten times the y index plus the z index:
        // 12 gives "y.M" and "z.min". Digits beyond the four entries are shown as the last one.
        // The handlers are connected further down, so filling the boxes does not write back to the
        // settings.
        y_->setCurrentIndex(std::clamp(s_.load_point / 10, 0, 3));
        z_->setCurrentIndex(std::clamp(s_.load_point % 10, 0, 3));
        tool_set_number(force_, 1, "%.2lf", s_.force_limit);
        tool_set_number(moment_, 1, "%.2lf", s_.moment_limit);
        if (nb_) {
            for (int i = 0; i < MEMBER_DESIGN_CRITERIA; ++i) {
                // Without the blocker, checking a box whose bit is set would run the toggle
                // handler and flip the bit off again.
                QSignalBlocker b(criteria_[static_cast<size_t>(i)]);
                criteria_[static_cast<size_t>(i)]->setChecked((s_.mask >> i) & 1);
            }
            QSignalBlocker b(only_), l(letter_);
            only_->setChecked((s_.mask & MEMBER_DESIGN_ONLY_STARRED) != 0);
            // If the stored letter is no longer offered, the first one is taken. With no letters
            // at all s_.letter becomes -1, which refresh() reads as "nothing to choose" and locks
            // the letter box, the list and the write button.
            const int kept = s_.letter;
            for (const GroupItem& item : member_design_letters())
                tool_combo_add_item(letter_, item.group, q(item.text));
            if (tool_combo_select_data(letter_, kept) < 0 && letter_->count() > 0)
                letter_->setCurrentIndex(0);
            s_.letter = letter_->count() > 0 ? tool_combo_get_data(letter_) : -1;
        }

        connect(group_, &QComboBox::currentIndexChanged, this, [this] {
            // Only a choice by the user may go on to grp_set_current; filling the box also changes
            // its index.
            if (filling_) return;
            s_.group = tool_combo_get_data(group_);
            grp_set_current(s_.group);
            refresh(nb_ ? 0 : 1);
        });
        connect(define, &QPushButton::clicked, this, [] { display_open(4); });
        connect(plastic_, &QCheckBox::toggled, this, [this](bool on) { s_.plastic = on ? 1 : 0; });
        // The reverse of the split above: y index 1 and z index 2 are stored as 12.
        auto load_point = [this] { s_.load_point = 10 * y_->currentIndex() + z_->currentIndex(); };
        connect(y_, &QComboBox::currentIndexChanged, this, load_point);
        connect(z_, &QComboBox::currentIndexChanged, this, load_point);
        // Each handler keeps a pointer into the settings object, which outlives the page. The
        // limits affect the nonlinear state, so that page is refreshed once the check accepts the
        // entry; the linear page has nothing to compute from them and reads them when writing.
        for (auto [field, value] :
             {std::pair{force_, &s_.force_limit}, {moment_, &s_.moment_limit}})
            connect(field, &QLineEdit::editingFinished, this, [this, field, value] {
                if (tool_check_double(this, field, FieldEvent::focus_out, 2, *value, 0.0, 100.0) &&
                    nb_)
                    refresh(3);
            });
        connect(write_, &QPushButton::clicked, this, [this] {
            std::string why;
            const int written =
                nb_ ? member_design_write_nb(s_.letter, s_.group, s_.plastic, s_.load_point,
                                             s_.force_limit, s_.moment_limit, &why)
                    : member_design_write_lb(s_.group, s_.plastic, s_.load_point, s_.force_limit,
                                             s_.moment_limit, &why);
            // A box appears only for a position that was not written and only when a reason was
            // given; other outcomes pass without a message here.
            if (written == MEMBER_DESIGN_NOT_WRITTEN && !why.empty())
                show_box(BoxKind::warning, "KV-RUMO", why);
        });
        group_->setEnabled(!groups_tab_open());
    }

    void fill_groups() {
        // A combo box makes its first entry current when it is filled from empty. Without the flag
        // the handler would take that for a choice and replace s_.group with the first group
        // before select_group() could look for it.
        filling_ = true;
        group_->clear();
        for (const GroupItem& item : member_design_groups())
            tool_combo_add_item(group_, item.group, q(item.text));
        filling_ = false;
        select_group();
    }

    // Shows s_.group in the box, or the first entry when the group is not listed. The flag keeps
    // the handler from answering a group change with another call of grp_set_current.
    void select_group() {
        filling_ = true;
        if (tool_combo_select_data(group_, s_.group) < 0) group_->setCurrentIndex(0);
        filling_ = false;
    }

    // Computes the state for the page's kind and sets the widgets from it. The mode goes on to the
    // fill function; on the nonlinear page modes 0 to 2 also rebuild the collective list, while 3
    // updates only the texts and enabled states around it.
    void refresh(int mode) {
        if (nb_) {
            member_design_fill_nb(mode, s_, nb_state_);
            chain_->setText(q(nb_state_.chain));
            if (mode <= 2) {
                // Clearing the list and selecting lines would otherwise reach the selection
                // handler, which would pass a half-filled selection to member_design_nb_pick.
                filling_ = true;
                list_->clear();
                for (const CollectiveLine& l : nb_state_.lines) {
                    auto* item = new QListWidgetItem(q(l.text), list_);
                    item->setData(Qt::UserRole, l.collective);
                    item->setSelected(l.selected);
                }
                filling_ = false;
            }
            const bool letter = s_.letter >= 0;
            for (int i = 0; i < MEMBER_DESIGN_CRITERIA; ++i)
                criteria_[static_cast<size_t>(i)]->setEnabled(
                    member_design_nb_criterion_enabled(i, s_.letter, nb_state_));
            only_->setEnabled(letter && nb_state_.chain_valid);
            letter_->setEnabled(letter && nb_state_.chain_valid);
            list_->setEnabled(letter && nb_state_.chain_valid);
            show_hint(nb_state_.hint, nb_state_.chain_valid);
            // Writing needs all three: a letter, a valid chain and an accepted count of
            // collectives.
            write_->setEnabled(letter && nb_state_.chain_valid && nb_state_.count_ok);
        } else {
            member_design_fill_lb(mode, s_.group, lb_state_, combinations_ok_);
            chain_->setText(q(lb_state_.chain));
            combos_->setText(q(lb_state_.combinations));
            // Here the hint itself decides whether its line is enabled, while on the nonlinear
            // page the validity of the chain does.
            show_hint(lb_state_.hint, !lb_state_.hint.empty());
            write_->setEnabled(lb_state_.can_write);
        }
    }

    // An invalid hint is blanked as well as disabled, so no text from an earlier state stays
    // behind.
    void show_hint(const std::string& hint, bool valid) {
        hint_->setText(valid ? q(hint) : QString());
        hint_->setEnabled(valid);
    }

    bool nb_;
    // A reference to one of the two global objects: writing to it changes the settings beyond this
    // page's life.
    MemberDesignPageSettings& s_;
    // True while code, not the user, changes the group box or the collective list.
    bool filling_ = false;
    bool combinations_ok_ = false;
    LbState lb_state_;
    NbState nb_state_;
    QComboBox* group_ = nullptr;
    QComboBox* y_ = nullptr;
    QComboBox* z_ = nullptr;
    QComboBox* letter_ = nullptr;
    QCheckBox* plastic_ = nullptr;
    QCheckBox* only_ = nullptr;
    std::array<QCheckBox*, MEMBER_DESIGN_CRITERIA> criteria_{};
    QListWidget* list_ = nullptr;
    QLabel* chain_ = nullptr;
    QLabel* combos_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* force_ = nullptr;
    QLineEdit* moment_ = nullptr;
    QPushButton* write_ = nullptr;
};

// The list of the positions beside the model.
class PositionsPage final : public QWidget {
  public:
    explicit PositionsPage(QWidget* parent) : QWidget(parent) {
        setObjectName("233");
        auto* grid = new QGridLayout(this);
        grid->addWidget(heading(this, 2510, " KV-QUIL Positionen zur Bearbeitung im Projektcenter"),
                        0, 0, 1, 2);
        list_ = named<QListWidget>(this, 1620);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setMinimumSize(420, 160);
        grid->addWidget(list_, 1, 0, 1, 2);
        static const char* const labels[6] = {"Gruppe",    "Nachweis",   "Lastangriff",
                                              "F [kN] ab", "M [kNm] ab", "Lasten"};
        // The labels, the lines and the texts in show_selection() share this order; a new line has
        // to be added at the same place in all three.
        for (int i = 0; i < 6; ++i) {
            grid->addWidget(new QLabel(tr_q(labels[i]), this), 2 + i, 0);
            lines_[static_cast<size_t>(i)] = line(this, 2500 + i);
            grid->addWidget(lines_[static_cast<size_t>(i)], 2 + i, 1);
        }
        delete_ = named<QPushButton>(this, 1600);
        delete_->setText(tr_q("Positionen löschen"));
        grid->addWidget(delete_, 8, 1, Qt::AlignRight);
        grid->setRowStretch(9, 1);
        connect(list_, &QListWidget::itemSelectionChanged, this, [this] { show_selection(); });
        connect(delete_, &QPushButton::clicked, this, [this] {
            member_design_delete(selected());
            // Reads the list anew after deleting, so it shows what is there now and the selection
            // starts empty.
            fill();
        });
        fill();
    }

  protected:
    // Shown again after a save that named another position ("Speichern unter"): the list
    // follows it, so that "Positionen löschen" never reaches the old position's files.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (host_current_position() != listed_) fill();
    }

  private:
    // Collects the paths by walking the rows, so they come in list order and not in the order of
    // clicking.
    std::vector<std::filesystem::path> selected() const {
        std::vector<std::filesystem::path> out;
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->isSelected())
                out.emplace_back(list_->item(i)->data(Qt::UserRole).toString().toStdString());
        return out;
    }

    void fill() {
        // Noted together with the reading of the list, since showEvent() compares it with the
        // current position to tell whether the lines are still the right ones.
        listed_ = host_current_position();
        list_->clear();
        for (const MemberDesignListLine& l : member_design_list(listed_)) {
            auto* item = new QListWidgetItem(q(l.text), list_);
            item->setData(Qt::UserRole, QString::fromStdString(l.path.string()));
        }
        // Called directly because the new lines start unselected: the six lines are brought up to
        // date and the delete button is locked even if no selection signal arrives.
        show_selection();
    }

    // Shows the settings that member_design_common returns for the selected files. A line without
    // text is disabled, and the delete button needs at least one file.
    void show_selection() {
        const std::vector<std::filesystem::path> files = selected();
        const MemberDesignSettings s = member_design_common(files);
        std::string name;
        // The group counts from 0 but its record from 1: group 4 is looked up in record 5, which
        // must also carry the number 5. If the group is negative, beyond the last record or fails
        // that test, the name stays empty.
        AgrpRecord g;
        if (s.group >= 0 && s.group + 1 <= dbm_mrec(CHAP_AGRP) &&
            dbm_get(CHAP_AGRP, s.group + 1, &g) > 0 && g.nr == s.group + 1)
            name = cp1252_to_utf8(field_text(g.name, sizeof g.name));
        const MemberDesignSettingsText t = member_design_settings_text(s, name);
        // 2500 group, 2501 check, 2502 load point, 2503 force, 2504 moment, 2505 loads.
        const std::string* texts[6] = {&t.group, &t.check,  &t.load_point,
                                       &t.force, &t.moment, &t.loads};
        for (size_t i = 0; i < 6; ++i) {
            lines_[i]->setText(q(*texts[i]));
            lines_[i]->setEnabled(!texts[i]->empty());
        }
        delete_->setEnabled(!files.empty());
    }

    QListWidget* list_ = nullptr;
    std::array<QLabel*, 6> lines_{};
    QPushButton* delete_ = nullptr;
    std::filesystem::path listed_;  // the position whose files are listed
};

}  // namespace

MemberDesignDialog::MemberDesignDialog(QWidget* parent, int placement_x)
    : ModelessDialog(parent, placement_x) {
    setObjectName("230");
    setWindowTitle(tr_q(" Biegedrillknicken mit KV-QUIL"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("1073");
    // The order must match kTabLb, kTabNb and kTabPositions, since show_tab picks the page by
    // index.
    for (const char* t : {"Neue Position aus LB", "Neue Position aus NB", "Vorhandene Positionen"})
        tabs_->addTab(tr_q(t));
    layout->addWidget(tabs_);
    host_ = new QVBoxLayout;
    layout->addLayout(host_);
    // Collectives and load cases are walked in record order by every page.
    dbm_sort(CHAP_STLB, "pack");
    dbm_sort(CHAP_STNB, "pack");
    // The stored page is limited to the three tabs. As the signal is connected last, setting the
    // index builds nothing and show_tab(kept) creates the first page.
    const int kept = std::clamp(g_member_design_page, 0, 2);
    tabs_->setCurrentIndex(kept);
    show_tab(kept);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { show_tab(tab); });
}

void MemberDesignDialog::show_tab(int tab) {
    if (tab == shown_) return;
    if (page_) {
        // Has to run while the page and its fields still exist.
        tool_finish_typing(page_);
        host_->removeWidget(page_);
        // The old page must be gone before the next is built. Going from one creating page to the
        // other, its destructor would otherwise switch off the member axes that the new page has
        // just switched on.
        delete page_.data();
    }
    shown_ = tab;
    g_member_design_page = tab;
    QWidget* page = tab == kTabPositions ? static_cast<QWidget*>(new PositionsPage(this))
                                         : new CreatePage(this, tab == kTabNb);
    page_ = page;
    host_->addWidget(page);
    page->show();
    adjustSize();
}

void MemberDesignDialog::reject() {
    // The page ends with the dialog's closing, not when the dialog is deleted later: what it
    // changed in the view is undone before the program may store its settings and end.
    tool_finish_typing(page_);
    delete page_.data();
    // Names no tab, so a later show_tab builds a page even for the tab that was open last, instead
    // of returning early.
    shown_ = -1;
    ModelessDialog::reject();
}

// F1 opens the help topic of the shown page, one for the positions list and one shared by both
// creating pages. The key is consumed even when there is no page; other keys go to the base class.
void MemberDesignDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (page_)
            tool_help(this, shown_ == kTabPositions ? "/post_quil_posi.htm" : "/post_quil_neu.htm");
        return;
    }
    ModelessDialog::keyPressEvent(event);
}

void MemberDesignDialog::on_group_changed(int code) {
    // Only a creating page depends on the group. With the positions page open the cast gives null
    // and the change is passed over; a creating page built later reads the current group itself.
    if (auto* page = dynamic_cast<CreatePage*>(page_.data())) page->group_changed(code);
}

}  // namespace rumo
