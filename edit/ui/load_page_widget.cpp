// The load page's widget; see load_page_widget.h.
#include "edit/ui/load_page_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

#include "edit/edit_texts.h"
#include "edit/ui/chain_loads_dialog.h"
#include "edit/ui/load_toolbox_dialog.h"
#include "edit/ui/page_parts.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

namespace {

// Builds the load page's controls, hands user input to LoadPage and writes the state that comes
// back into the controls. The constructor makes the controls and connections, then refills the
// page and shows it for the first time; after that most handlers call the page and end in
// show_state(). Filling a control can emit the same signals as typing or clicking, so show_state()
// raises updating_ and the handlers that could be misled return while it is up. refusing_ does the
// same for the focus changes of a message box. Toolboxes run modally from run_toolbox(), and
// on_pick() and on_reread() reach the open one through guarded pointers.
QString qs(std::string_view text) {
    return QString::fromStdString(edit_translate(text));
}

// Converts without the translation lookup of qs(): for texts that come out of the page's state.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns the pointer with its own type, so that creating, naming and storing a control fit in one
// expression.
template <class W>
W* named(W* w, const char* id) {
    w->setObjectName(id);
    return w;
}

QPushButton* icon_button(QWidget* parent, const char* id, QStyle::StandardPixmap icon,
                         std::string_view tip) {
    auto* b = named(new QPushButton(parent), id);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(qs(tip));
    // Push buttons in a dialog are auto-default, so Return in an edit field could otherwise press
    // one of these, even a delete button.
    b->setAutoDefault(false);
    return b;
}

// The ticks stand one page step apart: range 0 to 500 with step 20 gives 26 ticks, and a click
// beside the handle moves it by one of them.
QSlider* track_bar(QWidget* parent, const char* id, int min, int max, int step) {
    auto* s = named(new QSlider(Qt::Horizontal, parent), id);
    s->setRange(min, max);
    s->setPageStep(step);
    s->setTickInterval(step);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// Makes `field` wide enough for its widest value, so that every value shows whole at the page's
// first size, whatever room the lists beside it take.
void fit_field(QLineEdit* field, const char* widest) {
    // Measures with the font and style the field has now. With a text 50 pixels wide, a frame of 2
    // and no text margins the minimum is 50 + 4 + 0 + 4 + 1 = 59 pixels.
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const QMargins m = field->textMargins();
    // The edit's own margin of 2 pixels on either side and one for the cursor.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) +
                           2 * frame + m.left() + m.right() + 2 * 2 + 1);
}

// The load types' texts are long: the list takes the room of the longest it has offered.
void fit_combo(QComboBox* combo) {
    // Stays 0 for an empty list; the style then still adds the room for the frame and the arrow.
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    const int width =
        combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                               QSize(widest + 2, combo->fontMetrics().height()), combo)
            .width();
    // The minimum only grows. Switching to a load with shorter type texts keeps the width, so the
    // fields do not jump while the user goes through the loads.
    if (width > combo->minimumWidth()) combo->setMinimumWidth(width);
}

// Rebuilds the list from nothing. clear() and setCurrentRow() both can emit currentRowChanged, so
// this may only run while updating_ is set; otherwise the handlers would take the filling for a
// choice of the user. A selection of -1 leaves no current row.
void show_list(QListWidget* list, const std::vector<ListEntry>& entries, int selected) {
    list->clear();
    for (const ListEntry& e : entries) tool_list_add_item(list, e.data, q(e.text));
    list->setCurrentRow(selected);
}

}  // namespace

// The page object exists before the first control, because the handlers connected below call it.
// Controls take their texts and ids here, but what is visible, enabled or selected is left to
// show_state().
LoadPageWidget::LoadPageWidget(QWidget* parent, EditServices& services)
    : ObjectPageWidget(parent), services_(services), page_(services) {
    setObjectName("dlg_obj_last");
    auto* grid = new QGridLayout(this);

    // Load cases.
    cases_ = named(new QListWidget(this), "1991");
    cases_->setFont(QFont("monospace"));
    // Insert and Delete pressed in this list are handled in eventFilter(), with the same effect as
    // the two buttons below it.
    cases_->installEventFilter(this);
    grid->addWidget(cases_, 0, 0, 5, 2);
    case_insert_ =
        icon_button(this, "2199", QStyle::SP_FileDialogNewFolder, "Lastfall einfügen <Einfg>");
    case_delete_ = icon_button(this, "2198", QStyle::SP_TrashIcon, "Lastfall löschen <Entf>");
    grid->addWidget(case_insert_, 5, 0);
    grid->addWidget(case_delete_, 5, 1);
    // A child of the viewport, not of the page: visualItemRect() answers in viewport coordinates,
    // so show_state() can lay the edit over a row without converting them.
    number_ = named(new QLineEdit(cases_->viewport()), "1888");
    number_->hide();
    // Return, Escape and the loss of focus end the number entry in eventFilter(); no
    // editingFinished handler is connected for this edit.
    number_->installEventFilter(this);

    name_ = named(new QLineEdit(this), "2219");
    // The limit counts characters of the QString; the handler below still asks typed_name_fits()
    // before the page gets the name.
    name_->setMaxLength(23);
    grid->addWidget(name_, 0, 2, 1, 4);
    self_weight_ = named(new QCheckBox(qs("Konstruktionsgewicht zuordnen"), this), "2212");
    self_weight_->setToolTip(qs("Lastfall beinhaltet das Stabeigengewicht"));
    grid->addWidget(self_weight_, 1, 2, 1, 4);
    weight_text_ = named(new QLabel(this), "2507");
    // Shares its grid cell with the check box. show_state() makes exactly one of the two visible,
    // depending on self_weight_entry.
    grid->addWidget(weight_text_, 1, 2, 1, 4);
    explanation_ =
        named(new QLabel(qs("- Das Konstruktionsgewicht wird angesetzt,\n  wenn es einem Lastfall "
                            "zugeordnet wird.\n- Es wirkt in Richtung des auf 1 normierten\n  "
                            "Richtungsvektors.\n- Die Anzeige erfolgt immer getrennt vom\n  "
                            "zugeordneten  Lastfall."),
                         this),
              "2222");
    grid->addWidget(explanation_, 2, 2, 3, 4);

    // Loads of the current load case.
    loads_ = named(new QListWidget(this), "1076");
    loads_->setFont(QFont("monospace"));
    loads_->installEventFilter(this);
    grid->addWidget(loads_, 0, 6, 5, 2);
    load_insert_ =
        icon_button(this, "1885", QStyle::SP_FileDialogNewFolder, "Last einfügen <Einfg>");
    load_delete_ = icon_button(this, "1884", QStyle::SP_TrashIcon, "Last löschen <Entf>");
    grid->addWidget(load_insert_, 5, 6);
    grid->addWidget(load_delete_, 5, 7);

    auto* fields = new QGridLayout;
    types_ = named(new QComboBox(this), "2195");
    fields->addWidget(types_, 0, 0, 1, 4);
    target_label_ = named(new QLabel(this), "2500");
    target_ = named(new QLineEdit(this), "1400");
    fields->addWidget(target_label_, 1, 0);
    fields->addWidget(target_, 1, 1);
    refs_ = named(new QComboBox(this), "2164");
    refs_->setToolTip(qs("Bezugsrichtung und zug. Stablänge"));
    ref_length_ = named(new QLineEdit(this), "1401");
    fields->addWidget(refs_, 2, 0);
    fields->addWidget(ref_length_, 2, 1);
    const char* pos_label_ids[2] = {"2502", "2503"};
    const char* pos_ids[2] = {"1402", "1403"};
    const char* pos_tips[2] = {"Lastanfang in Bezugsrichtung", "Lastlänge in Bezugsrichtung"};
    const char* unit_ids[3] = {"2511", "2512", "2513"};
    for (int i = 0; i < 3; ++i) {
        units_m_[i] = named(new QLabel(qs("m"), this), unit_ids[i]);
        fields->addWidget(units_m_[i], 2 + i, 2);
    }
    for (int i = 0; i < 2; ++i) {
        pos_labels_[i] = named(new QLabel(this), pos_label_ids[i]);
        pos_[i] = named(new QLineEdit(this), pos_ids[i]);
        pos_[i]->setToolTip(qs(pos_tips[i]));
        fields->addWidget(pos_labels_[i], 3 + i, 0);
        fields->addWidget(pos_[i], 3 + i, 1);
        // The index travels with the call: 0 is the start of the load and 1 its length, as in the
        // tooltips. It is captured by value since the loop variable is gone when the signal comes.
        connect(pos_[i], &QLineEdit::editingFinished, this,
                [this, i] { field_done(pos_[i], &LoadPage::enter_position, i); });
    }
    heading_ = named(new QLabel(this), "2223");
    fields->addWidget(heading_, 5, 0, 1, 3);
    const char* value_label_ids[3] = {"2504", "2505", "2506"};
    const char* value_ids[3] = {"1404", "1405", "1406"};
    const char* value_unit_ids[3] = {"2514", "2515", "2516"};
    for (int i = 0; i < 3; ++i) {
        value_labels_[i] = named(new QLabel(this), value_label_ids[i]);
        values_[i] = named(new QLineEdit(this), value_ids[i]);
        values_[i]->setAlignment(Qt::AlignRight);
        value_units_[i] = named(new QLabel(this), value_unit_ids[i]);
        fields->addWidget(value_labels_[i], 6 + i, 0);
        fields->addWidget(values_[i], 6 + i, 1);
        fields->addWidget(value_units_[i], 6 + i, 2);
        // Positions and values share field_done(); only the page method and the index differ.
        connect(values_[i], &QLineEdit::editingFinished, this,
                [this, i] { field_done(values_[i], &LoadPage::enter_value, i); });
    }
    // The widest values of each field's range.
    fit_field(target_, "100000");
    fit_field(ref_length_, "9999.999");
    for (QLineEdit* f : pos_) fit_field(f, "9999.999");
    for (QLineEdit* f : values_) fit_field(f, "-9999.999");
    warning_ = named(new QLabel(this), "2521");
    warning_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    fields->addWidget(warning_, 1, 2);
    grid->addLayout(fields, 0, 8, 6, 1);

    // Pick modes, toolboxes and the display settings.
    auto* tools = new QGridLayout;
    // Both radio buttons have the page as parent, so Qt keeps them exclusive without a button
    // group: checking one clears the other.
    mode_show_ = named(new QRadioButton(qs("A"), this), "2333");
    mode_show_->setToolTip(qs("Maus = Objekt anzeigen"));
    mode_assign_ = named(new QRadioButton(qs("Z"), this), "2334");
    mode_assign_->setToolTip(
        qs("Maus = Last auf Knoten oder Stab aufbringen\nStrg+Maus = Last entfernen"));
    toolbox_ = icon_button(this, "1631", QStyle::SP_FileDialogDetailedView, "Toolbox Belastung");
    chain_toolbox_ = icon_button(this, "1632", QStyle::SP_ArrowRight, "Stabzug belasten");
    category_ = named(new QLabel(this), "2520");
    category_->setToolTip(qs("Lasttypen die\nskaliert werden"));
    scale_ = track_bar(this, "1947", 0, 500, 20);
    scale_->setToolTip(qs("Größe einstellen"));
    scale_text_ = named(new QLabel(this), "1948");
    scale_reset_ = icon_button(this, "2168", QStyle::SP_BrowserReload, "");
    equal_ = named(new QCheckBox(qs("="), this), "2163");
    equal_->setToolTip(qs("Lasten in gleicher Größe darstellen"));
    label_values_ = named(new QCheckBox(qs("Werte"), this), "2738");
    label_size_ = track_bar(this, "2736", 1, 50, 5);
    label_size_->setToolTip(qs("Schriftgröße einstellen"));
    label_size_text_ = named(new QLabel(this), "2737");
    tools->addWidget(mode_show_, 0, 0);
    tools->addWidget(mode_assign_, 0, 1);
    tools->addWidget(toolbox_, 0, 2);
    tools->addWidget(chain_toolbox_, 0, 3);
    tools->addWidget(category_, 1, 0);
    tools->addWidget(scale_, 1, 1, 1, 3);
    tools->addWidget(scale_text_, 1, 4);
    tools->addWidget(scale_reset_, 1, 5);
    tools->addWidget(equal_, 1, 6);
    tools->addWidget(label_values_, 2, 0);
    tools->addWidget(label_size_, 2, 1, 1, 3);
    tools->addWidget(label_size_text_, 2, 4);
    grid->addLayout(tools, 6, 0, 1, 9);
    // Only the column with the fields stretches, so it takes the extra width when the dialog is
    // enlarged.
    grid->setColumnStretch(8, 1);

    // The controls that show_state() switches together by load_controls. The value rows and the
    // unit labels are left out because they follow flags of their own. A new control of the load
    // part belongs in here unless it has such a flag.
    load_controls_ = {loads_,        load_insert_, load_delete_, types_,
                      target_label_, target_,      refs_,        ref_length_,
                      mode_show_,    mode_assign_, toolbox_,     chain_toolbox_};
    // The casts give the braced list a single element type; labels and edits mixed would not let
    // the compiler deduce one.
    for (QWidget* w : {static_cast<QWidget*>(pos_labels_[0]), static_cast<QWidget*>(pos_labels_[1]),
                       static_cast<QWidget*>(pos_[0]), static_cast<QWidget*>(pos_[1])})
        load_controls_.push_back(w);

    connect(cases_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current, as after clear(). During number entry a change of
        // row is ignored too, so that the edit does not lose the row it lies over.
        if (updating_ || row < 0 || page_.number_editing()) return;
        // The page is given the value stored with the item, not the row, so the two need not
        // agree.
        page_.choose_load_case(cases_->item(row)->data(Qt::UserRole).toInt());
        show_state();
    });
    connect(case_insert_, &QPushButton::clicked, this, [this] { start_insert(); });
    connect(case_delete_, &QPushButton::clicked, this, [this] { delete_case(); });
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (updating_ || name_->isReadOnly()) return;
        // A name that does not fit is not passed on. show_state() runs in both cases and writes
        // the page's own name back into the field.
        if (typed_name_fits(name_)) page_.enter_name(name_->text().toStdString());
        show_state();
    });
    // clicked comes from the user alone; setChecked() in show_state() does not emit it, so no test
    // of updating_ is needed. The same holds for activated of the combo boxes.
    connect(self_weight_, &QCheckBox::clicked, this, [this](bool on) {
        page_.assign_self_weight(on);
        show_state();
    });
    connect(loads_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_ || row < 0) return;
        page_.choose_load(loads_->item(row)->data(Qt::UserRole).toInt());
        show_state();
    });
    connect(load_insert_, &QPushButton::clicked, this, [this] {
        page_.insert_load();
        show_state();
    });
    connect(load_delete_, &QPushButton::clicked, this, [this] {
        page_.delete_load();
        show_state();
    });
    connect(types_, &QComboBox::activated, this, [this] {
        page_.choose_type(tool_combo_get_data(types_));
        show_state();
    });
    connect(refs_, &QComboBox::activated, this, [this] {
        page_.choose_reference(tool_combo_get_data(refs_));
        show_state();
    });
    connect(target_, &QLineEdit::editingFinished, this, [this] {
        if (updating_ || refusing_ || target_->isReadOnly()) return;
        const Entry e = page_.enter_target(target_->text().toStdString());
        // A refusal with a message opens the box and keeps the user in the field. A refusal
        // without one is passed over silently, and the page is rebuilt only if the entry changed
        // something.
        if (!e.accepted && !e.message.empty()) return refuse(target_, e);
        if (e.changed) show_state();
    });
    connect(toolbox_, &QPushButton::clicked, this, [this] { run_toolbox(false); });
    connect(chain_toolbox_, &QPushButton::clicked, this, [this] { run_toolbox(true); });
    // No show_state() here: the click has already set the radio buttons as the page will report
    // them.
    connect(mode_show_, &QRadioButton::clicked, this, [this] { page_.set_assign_mode(0); });
    connect(mode_assign_, &QRadioButton::clicked, this, [this] { page_.set_assign_mode(1); });
    // Unlike clicked, valueChanged is also emitted by setValue() in show_state(), hence the guard.
    // While the handle is dragged only the number beside it is rewritten, not the whole page.
    connect(scale_, &QSlider::valueChanged, this, [this](int v) {
        if (updating_) return;
        page_.set_scale(v);
        scale_text_->setText(QString::number(v));
    });
    connect(scale_reset_, &QPushButton::clicked, this, [this] {
        page_.reset_scales();
        show_state();
    });
    connect(equal_, &QCheckBox::clicked, this, [this](bool on) { page_.set_equal_size(on); });
    // Needs show_state(), other than the check box for equal size, because the label size slider
    // and its number are enabled only while values are shown.
    connect(label_values_, &QCheckBox::clicked, this, [this](bool on) {
        page_.set_values_shown(on);
        show_state();
    });
    connect(label_size_, &QSlider::valueChanged, this, [this](int v) {
        if (updating_) return;
        page_.set_label_size(v);
        label_size_text_->setText(QString::number(v));
    });

    // Runs last, when all controls and connections exist; show_state() touches nearly all of them
    // and would meet null pointers earlier.
    page_.refill();
    show_state();
}

// page_ and services_ are still alive in this body, so the page can finish its work here; page_
// itself is destroyed right after it.
LoadPageWidget::~LoadPageWidget() {
    page_.close();
}

void LoadPageWidget::on_pick(int number, int kind, int modifier) {
    // Kind 0 without a modifier is the refresh notification, whatever the number. It goes to the
    // page first and then to the open toolbox. A pick such as on_pick(12, 1, 0) with no toolbox
    // open goes to the page alone, whose result says whether the display must be rebuilt.
    const bool refresh = kind == 0 && modifier == 0;
    // While a toolbox is open it takes the refresh notification; other picks are ignored.
    if ((load_toolbox_ || chain_loads_) && !refresh) return;
    if (page_.on_pick(number, kind, modifier)) show_state();
    if (!refresh) return;
    if (load_toolbox_) load_toolbox_->refresh();
    if (chain_loads_) chain_loads_->refresh();
}

// Works with and without an open toolbox, since the guarded pointers are null when none runs. The
// page is refilled even while its dialog is hidden, so it is current when it returns.
void LoadPageWidget::on_reread() {
    if (load_toolbox_) load_toolbox_->reread();
    if (chain_loads_) chain_loads_->reread();
    page_.refill();
    show_state();
}

void LoadPageWidget::run_toolbox(bool chain) {
    // begin_toolbox() and end_toolbox() enclose the run. The value returned here has to be kept
    // and given back unchanged at the end, together with the dialog's result.
    const int former = page_.begin_toolbox();
    QWidget* dialog = window();
    dialog->hide();
    int result = 0;
    if (chain) {
        auto* box = new ChainLoadsDialog(dialog, services_, page_.load_case());
        // Must be set before exec(): its event loop is where on_pick() and on_reread() arrive and
        // look for the open toolbox.
        chain_loads_ = box;
        // A box that reports itself invalid is not run at all; the page then receives 2 as the
        // result.
        result = box->valid() ? box->exec() : 2;
        // Deletion sets the guarded pointer to null by itself. From then on on_pick() lets
        // ordinary picks through to the page again.
        delete box;
    } else {
        auto* box =
            new LoadToolboxDialog(dialog, services_, LoadPage::record(), page_.load_number());
        load_toolbox_ = box;
        result = box->exec();
        delete box;
    }
    dialog->show();
    page_.end_toolbox(result, former);
    show_state();
}

void LoadPageWidget::show_state() {
    // A plain flag, not a counter: a nested show_state() would clear it too early, so nothing
    // called from here may lead to another one.
    updating_ = true;
    const LoadPageState s = page_.state();
    show_list(cases_, s.cases, s.case_selected);
    const ObjectList& list = page_.list();
    if (page_.number_editing()) {
        // The list has to be filled before this, because the rectangle is taken from one of its
        // rows.
        const QRect r = cases_->visualItemRect(cases_->item(list.selected_index()));
        // For a row at (0, 36) of 120 by 17 pixels the edit lies at (10, 38) and measures 113 by
        // 18, which leaves the first 10 pixels of the row uncovered.
        number_->setGeometry(r.left() + 10, r.top() + 2, r.width() - 7, r.height() + 1);
        number_->setText(q(page_.number_proposal()));
        number_->show();
        // The field that loses the focus may emit editingFinished now; its handler returns because
        // updating_ is still set.
        number_->setFocus();
        number_->selectAll();
    } else {
        // Hiding a focused edit sends it a FocusOut. eventFilter() then finds no number entry in
        // progress and does not accept the number a second time.
        number_->hide();
    }
    case_insert_->setEnabled(s.case_insert_enabled);
    case_delete_->setEnabled(s.case_delete_enabled);
    show_field(name_, s.name);
    // For the self-weight entry the check box gives way to the weight text and the explanation.
    self_weight_->setVisible(!s.self_weight_entry);
    self_weight_->setChecked(s.self_weight_checked);
    self_weight_->setEnabled(s.self_weight_enabled);
    weight_text_->setVisible(s.self_weight_entry);
    weight_text_->setText(q(s.weight_text));
    explanation_->setVisible(s.self_weight_entry);
    // This common switch must come before the single ones below. Run after them, it would show the
    // reference length and position fields again although their own state hides them.
    for (QWidget* w : load_controls_) w->setVisible(s.load_controls);

    show_list(loads_, s.loads, s.load_selected);
    loads_->setEnabled(s.load_list_enabled);
    load_insert_->setEnabled(s.load_insert_enabled);
    load_delete_->setEnabled(s.load_delete_enabled);
    show_combo(types_, s.types);
    // Only after the filling, since the width is measured from the items now in the list.
    fit_combo(types_);
    show_combo(refs_, s.references);
    target_label_->setText(q(s.target_label));
    show_field(target_, s.target);
    show_field(ref_length_, s.ref_length);
    ref_length_->setVisible(s.load_controls && s.ref_length.enabled);
    for (size_t i = 0; i < 2; ++i) {
        show_field(pos_[i], s.pos[i]);
        pos_labels_[i]->setText(q(s.pos_labels[i]));
        pos_[i]->setVisible(s.load_controls && s.pos[i].enabled);
        pos_labels_[i]->setVisible(s.load_controls && s.pos[i].enabled);
    }
    // The unit labels start one row above the positions: index 0 belongs to the reference length,
    // so position i has the unit label i + 1.
    units_m_[0]->setVisible(s.units_m && s.ref_length.enabled);
    units_m_[1]->setVisible(s.units_m && s.pos[0].enabled);
    units_m_[2]->setVisible(s.units_m && s.pos[1].enabled);
    heading_->setText(q(s.heading));
    for (size_t i = 0; i < 3; ++i) {
        show_field(values_[i], s.values[i]);
        value_labels_[i]->setText(q(s.value_labels[i]));
        value_units_[i]->setText(q(s.value_units[i]));
        for (QWidget* w :
             {static_cast<QWidget*>(values_[i]), static_cast<QWidget*>(value_labels_[i]),
              static_cast<QWidget*>(value_units_[i])})
            w->setVisible(s.value_shown[i]);
    }
    warning_->setVisible(s.target_warning);
    mode_show_->setEnabled(s.mode_show_enabled);
    mode_assign_->setEnabled(s.mode_assign_enabled);
    (s.assign_mode == 1 ? mode_assign_ : mode_show_)->setChecked(true);
    toolbox_->setEnabled(s.toolboxes_enabled);
    chain_toolbox_->setEnabled(s.toolboxes_enabled);
    category_->setText(q(s.category_text));
    // These settings are read directly and are not part of the state taken above. The state only
    // names the category, which must be a valid index into the scales.
    const LoadDisplaySettings& d = load_display_settings();
    const int scale = d.scales[static_cast<size_t>(s.category)];
    scale_->setValue(scale);
    scale_text_->setText(QString::number(scale));
    equal_->setChecked(d.equal_size);
    const bool values = page_.values_shown();
    const int label_size = page_.label_size();
    label_values_->setChecked(values);
    label_size_->setValue(label_size);
    label_size_text_->setText(QString::number(label_size));
    label_size_->setEnabled(values);
    label_size_text_->setEnabled(values);
    updating_ = false;
}

// If the page refuses, nothing is redrawn. Otherwise show_state() opens the number edit when the
// page has gone into number entry.
void LoadPageWidget::start_insert() {
    if (page_.insert()) show_state();
}

void LoadPageWidget::accept_number() {
    // Return and the loss of focus can both lead here for one entry; the second call finds the
    // entry finished and does nothing.
    if (!page_.number_editing()) return;
    const Entry e = page_.accept_number(number_->text().toStdString());
    // A refused number leaves the entry open: the edit stays where it is, with its text selected
    // for typing over.
    if (!e.accepted) return refuse(number_, e);
    show_state();
    // Puts the keyboard back on the list, so that Insert and Delete work there at once.
    cases_->setFocus();
}

void LoadPageWidget::delete_case() {
    if (page_.delete_load_case()) show_state();
}

void LoadPageWidget::field_done(QLineEdit* field, Entry (LoadPage::*enter)(int, std::string_view),
                                int which) {
    // editingFinished comes on Return and on loss of focus, also when this widget moves the focus
    // itself. Fields the user cannot edit have nothing to report.
    if (updating_ || refusing_ || field->isReadOnly() || !field->isEnabled()) return;
    const Entry e = (page_.*enter)(which, field->text().toStdString());
    if (!e.accepted && !e.message.empty()) return refuse(field, e);
    // Writes the value in the page's own form, even when it is unchanged and no redraw follows.
    if (e.accepted) field->setText(q(e.shown));
    if (e.changed) show_state();
}

void LoadPageWidget::refuse(QLineEdit* field, const Entry& entry) {
    // The box takes the focus from the field, which would report its bad text again and open a
    // second box on top of the first.
    refusing_ = true;
    QMessageBox::warning(this, qs("Unzulässiger Wert"), q(entry.message));
    // Lowered before the focus returns, so that the next attempt to leave the field is checked
    // again.
    refusing_ = false;
    field->setFocus();
    field->selectAll();
}

bool LoadPageWidget::eventFilter(QObject* watched, QEvent* event) {
    // Clicking elsewhere accepts the typed number like Return does. The test of refusing_ leaves
    // out the focus loss caused by the message box itself.
    if (watched == number_ && event->type() == QEvent::FocusOut && !refusing_ &&
        page_.number_editing()) {
        accept_number();
        // The edit must still see its own FocusOut, so the event is not consumed.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // While results exist Insert and Delete do nothing (the page refuses them).
        if (watched == cases_ && key == Qt::Key_Insert) {
            // Returning true consumes the key, so neither the list nor the dialog acts on it as
            // well.
            start_insert();
            return true;
        }
        if (watched == cases_ && key == Qt::Key_Delete) {
            delete_case();
            return true;
        }
        if (watched == loads_ && key == Qt::Key_Insert) {
            page_.insert_load();
            show_state();
            return true;
        }
        if (watched == loads_ && key == Qt::Key_Delete) {
            page_.delete_load();
            show_state();
            return true;
        }
        // Consumed here, so that Return ends only the number entry and does not reach a default
        // button of the dialog.
        if (watched == number_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept_number();
            return true;
        }
        if (watched == number_ && key == Qt::Key_Escape) {
            // Cancel before the redraw: hiding the edit causes a FocusOut, which would accept the
            // number if the page were still in number entry.
            page_.cancel_number_edit();
            show_state();
            return true;
        }
    }
    return ObjectPageWidget::eventFilter(watched, event);
}

}  // namespace rumo
