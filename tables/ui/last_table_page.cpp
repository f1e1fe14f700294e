// The load page of rumod's sheet and its generator dialog.
#include "tables/ui/last_table_page.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox_logic.h"
#include "platform/host/sinks.h"
#include "store/load_types.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/page_helpers.h"

namespace rumo::tables {

namespace {

// Takes a std::string so that the labels of a generator layout can go through page_text as well as
// literals.
QString text_of(const std::string& german) {
    return QString::fromStdString(page_text(german.c_str()));
}

QString named(int id) {
    return QStringLiteral("ctl%1").arg(id);
}

constexpr const char* POSITION_FORMAT = "%.3lf";

}  // namespace

// ---- generator --------------------------------------------------------------------------------

LoadGeneratorDialog::LoadGeneratorDialog(QWidget* parent)
    : PopupDialog(parent), offered_(offered_load_types(g_tabHeader.dof_active)) {
    setWindowTitle(text_of(" Generierung: Lasten"));
    types_ = new QComboBox(this);
    types_->setObjectName(named(1141));
    types_->setEditable(false);
    const std::vector<std::string> entries = LastTable::generator_entries();
    // Entry i and offered type i belong together, and the loop stops at the shorter list. The type
    // is stored as the item's data, so type_changed() reads the type itself and does not depend on
    // the position in the list.
    for (std::size_t i = 0; i < entries.size() && i < offered_.size(); ++i)
        types_->addItem(QString::fromStdString(entries[i]), offered_[i]);

    first_values_[GEN_TARGET] = 1;
    first_values_[GEN_CASE] = 1;
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(text_of("erster Wert"), this), 0, 1);
    grid->addWidget(new QLabel(text_of("Schrittweite"), this), 0, 2);
    // The three ids count up with the line. Between 1461, 1468 and 1475 there is room for seven
    // lines before the names of one column would run into those of the next.
    for (int i = 0; i < GEN_LINES; ++i) {
        const auto at = static_cast<size_t>(i);
        labels_[at] = new QLabel(this);
        labels_[at]->setObjectName(named(1475 + i));
        first_[at] = new QLineEdit(this);
        first_[at]->setObjectName(named(1461 + i));
        step_[at] = new QLineEdit(this);
        step_[at]->setObjectName(named(1468 + i));
        for (QLineEdit* e : {first_[at], step_[at]}) {
            e->setAlignment(Qt::AlignRight);
            // From GEN_A on, an edit is backed by a real in first_values_ or step_values_, which
            // eventFilter() updates when the edit loses the focus. The lines before it have no
            // such step: accept() reads their text directly.
            if (i >= GEN_A) e->installEventFilter(this);
        }
        grid->addWidget(labels_[at], i + 1, 0);
        grid->addWidget(first_[at], i + 1, 1);
        grid->addWidget(step_[at], i + 1, 2);
    }
    first_[GEN_TARGET]->setText(QStringLiteral("1"));
    step_[GEN_TARGET]->setText(QStringLiteral("0"));
    first_[GEN_CASE]->setText(QStringLiteral("1"));
    step_[GEN_CASE]->setText(QStringLiteral("0"));
    labels_[GEN_CASE]->setText(text_of(" Lastfall"));
    // The label column as wide as the widest label of any type, so the dialog keeps its shape.
    int widest = 0;
    // Each offered type is measured, not just the selected one, since type_changed() swaps the
    // target and value labels while the dialog is open.
    for (int t : offered_) {
        const LoadGeneratorLayout l = LastTable::generator_layout(t);
        widest =
            std::max(widest, labels_[0]->fontMetrics().horizontalAdvance(text_of(l.target_label)));
        for (const std::string& v : l.value_labels)
            widest = std::max(
                widest, labels_[0]->fontMetrics().horizontalAdvance(QString::fromStdString(v)));
    }
    grid->setColumnMinimumWidth(0, widest + 4);
    grid->addWidget(new QLabel(text_of("Anzahl"), this), GEN_LINES + 1, 0);
    count_ = new QLineEdit(QStringLiteral("0"), this);
    count_->setObjectName(named(1090));
    count_->setAlignment(Qt::AlignRight);
    grid->addWidget(count_, GEN_LINES + 1, 1);

    QHBoxLayout* buttons = GeneratorButtons(this, &cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(types_);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { tool_help(this, "/tab_last.htm"); });
    connect(types_, &QComboBox::currentIndexChanged, this, &LoadGeneratorDialog::type_changed);
    types_->setCurrentIndex(0);
    // Adding the first item to an empty combo box already makes it current, so setCurrentIndex(0)
    // changes nothing and sends no signal. This direct call is what fills the labels and fields
    // for the first time. With an empty list the index is -1 and type 0 is used.
    type_changed();
    types_->setFocus();
}

// The positions up to GEN_B have three decimals for every type, the values after them the format
// of the current type. That second pointer belongs to layout_ and must not be kept across
// type_changed(), which replaces the layout.
const char* LoadGeneratorDialog::format_of(int line) const {
    return line <= GEN_B ? POSITION_FORMAT : layout_.value_format.c_str();
}

void LoadGeneratorDialog::type_changed() {
    type_ = types_->currentIndex() >= 0 ? types_->currentData().toInt() : 0;
    // The layout has to be replaced before anything below runs: the label helper, the enabled
    // flags and format_of() all read it.
    layout_ = LastTable::generator_layout(type_);
    labels_[GEN_TARGET]->setText(text_of(layout_.target_label));
    const auto label = [this](int line, const QString& text) {
        const bool on = layout_.enabled[static_cast<size_t>(line)];
        labels_[static_cast<size_t>(line)]->setText(on ? text : QString());
        labels_[static_cast<size_t>(line)]->setEnabled(on);
    };
    label(GEN_A, text_of(" a/L"));
    label(GEN_B, text_of(" b/L"));
    for (int j = 0; j < 3; ++j)
        label(GEN_X + j, QString::fromStdString(layout_.value_labels[static_cast<size_t>(j)]));
    // first_values_ and step_values_ are not reset when the type changes, so a number entered
    // under one type is passed on to the next, shown in that type's format.
    for (int i = GEN_A; i < GEN_LINES; ++i) {
        const auto at = static_cast<size_t>(i);
        SetDlgItemFormat(first_[at], layout_.enabled[at], format_of(i), first_values_[at]);
        SetDlgItemFormat(step_[at], layout_.enabled[at], format_of(i), step_values_[at]);
    }
}

// Finds the real behind an edit by comparing pointers over the lines from GEN_A on. An edit of an
// earlier line matches none and is left alone, and so is a disabled one, whose stored value
// survives until a type with that line is chosen again.
void LoadGeneratorDialog::take_real(QLineEdit* edit) {
    for (int i = GEN_A; i < GEN_LINES; ++i) {
        const auto at = static_cast<size_t>(i);
        double* value = edit == first_[at]  ? &first_values_[at]
                        : edit == step_[at] ? &step_values_[at]
                                            : nullptr;
        if (!value || !edit->isEnabled()) continue;
        // A text that still shows the value keeps the value's every digit.
        const std::string text = edit->text().toStdString();
        // Typing 0.33333 as a position stores that number and rewrites the text with three
        // decimals. Without this test the next focus change, or accept(), would parse the
        // shortened text and lose the remaining digits.
        if (text == cell_number(format_of(i), *value)) continue;
        *value = c_atof(text);
        // A text that parses to infinity or to no number becomes 0, so neither reaches the fields
        // or the generator.
        if (!std::isfinite(*value)) *value = 0;
        edit->setText(QString::fromStdString(cell_number(format_of(i), *value)));
    }
}

bool LoadGeneratorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) take_real(edit);
    // The focus event is only observed; the base class still decides whether it is passed on.
    return PopupDialog::eventFilter(watched, event);
}

// Brings the reals up to date, passes every line as text to read_generator() and closes the dialog
// only if the check accepts. After a refusal the dialog stays open and generation_ keeps its
// former content.
void LoadGeneratorDialog::accept() {
    // Fields changed but not yet left count as left.
    for (int i = GEN_A; i < GEN_LINES; ++i) {
        take_real(first_[static_cast<size_t>(i)]);
        take_real(step_[static_cast<size_t>(i)]);
    }
    const GeneratorForm form = LastTable::generator_form(type_);
    std::vector<std::string> first, step;
    for (int i = 0; i < GEN_LINES; ++i) {
        const auto at = static_cast<size_t>(i);
        if (i < GEN_A) {
            first.push_back(first_[at]->text().toStdString());
            step.push_back(step_[at]->text().toStdString());
        } else {
            // A line the type does not have gives 0.
            const bool on = layout_.enabled[at];
            // Seventeen significant digits carry a double through text and back unchanged. The
            // generator thus gets the stored 0.33333, not the rounded text of the field.
            first.push_back(cell_number("%.17g", on ? first_values_[at] : 0.0));
            step.push_back(cell_number("%.17g", on ? step_values_[at] : 0.0));
        }
    }
    GeneratorValues values;
    const GeneratorCheck check =
        read_generator(form, count_->text().toStdString(), first, step, values);
    if (!check.accepted()) {
        refuse_generator_input(check, count_, first_, step_);
        return;
    }
    // Written only after the check, so that generation() never returns a half-read or refused
    // input.
    generation_.type = type_;
    generation_.count = values.count;
    for (int i = 0; i < GEN_LINES; ++i) {
        generation_.first[static_cast<size_t>(i)] = values.first[static_cast<size_t>(i)];
        generation_.step[static_cast<size_t>(i)] = values.step[static_cast<size_t>(i)];
    }
    PopupDialog::accept();
}

// ---- page -------------------------------------------------------------------------------------

LastTablePage::LastTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<LastTable>(), 1059, parent) {}

LastTable& LastTablePage::table() {
    // The constructor gave the base class a LastTable as controller, which makes this cast valid.
    return static_cast<LastTable&>(controller());
}

void LastTablePage::add_controls(QVBoxLayout* side) {
    connect(add_button(side, 1143, "generieren"), &QPushButton::clicked, this,
            &LastTablePage::generate);
    side->addSpacing(12);
    // Offered only where a target can be chosen, by the row's kind.
    select_button_ = add_button(side, 1249, "wählen");
    // The button's state is worked out anew after the selection, since select() may have changed
    // the row it depends on.
    connect(select_button_, &QPushButton::clicked, this, [this] {
        select();
        update_target_select();
    });
    // The target can depend on the row's kind, so the button follows each move of the current
    // cell.
    connect(grid_widget(), &GridWidget::notified, this, [this](int code) {
        if (code == GN_CELLMOVED) update_target_select();
    });
    side->addSpacing(24);
    auto* label = new QLabel(text_of("Lastfall für Eigengewicht"), this);
    label->setObjectName(named(1375));
    label->setWordWrap(true);
    SetBoldFont(label);
    side->addWidget(label);
    self_weight_ = new QLineEdit(this);
    self_weight_->setObjectName(named(1374));
    self_weight_->setAlignment(Qt::AlignRight);
    self_weight_->setMaximumWidth(80);
    // The filter leads to eventFilter() below, which starts the check of the load case when the
    // field is left.
    self_weight_->installEventFilter(this);
    side->addWidget(self_weight_);
    update_target_select();
}

void LastTablePage::update_target_select() {
    // The pointer is null until add_controls() has made the button and becomes null again when the
    // button is destroyed.
    if (select_button_) select_button_->setEnabled(table().target_select_enabled());
}

std::optional<SelectorForm> LastTablePage::selector_for(int col, int preset) {
    return table().selector_for(col, preset);
}

void LastTablePage::show_self_weight() {
    if (!self_weight_) return;
    self_weight_->setText(QString::number(table().self_weight_case()));
    // An unmodified field counts as accepted in check_self_weight(), so a value that was merely
    // displayed is neither checked nor written back.
    self_weight_->setModified(false);
}

// The base class loads first; the field and the button are then set from the table's new state.
void LastTablePage::load() {
    TablePageWidget::load();
    show_self_weight();
    update_target_select();
}

bool LastTablePage::save() {
    // The load case may still be unchecked when saving starts with the cursor in the field. A
    // refused value ends the save here, before the base class is called.
    if (!check_self_weight()) return false;
    return TablePageWidget::save();
}

// Returns true at once for an untouched field and while a check is already running. The second
// case matters because the box of a refused value moves the focus, which could otherwise start
// another check inside this one.
bool LastTablePage::check_self_weight() {
    if (!self_weight_ || checking_ || !self_weight_->isModified()) return true;
    checking_ = true;
    // The text is copied before tool_check_double() runs, because that call receives the edit
    // itself. The former value is kept in `old` for the same reason: v is handed over to be
    // changed.
    const std::string typed = self_weight_->text().toStdString();
    const double old = table().self_weight_case();
    double v = old;
    const bool accepted = tool_number_check(typed, 0, old, 0, MAX_LOAD_CASES).accepted;
    if (tool_check_double(this, self_weight_, FieldEvent::focus_out, 0, v, 0, MAX_LOAD_CASES)) {
        // Rounding instead of cutting off keeps a real such as 2.9999999 from becoming load case
        // 2.
        table().set_self_weight_case(static_cast<int>(std::lround(v)));
        Q_EMIT modified();
    }
    // A refused text is checked again when the field is left the next time.
    self_weight_->setModified(!accepted);
    checking_ = false;
    return accepted;
}

bool LastTablePage::eventFilter(QObject* watched, QEvent* event) {
    // The modified flag is tested here and again in check_self_weight(), since a save() may have
    // dealt with the field before the timer fires. The timer is bound to this page and does not
    // fire once the page is destroyed.
    if (watched == self_weight_ && event->type() == QEvent::FocusOut && !checking_ &&
        self_weight_->isModified()) {
        // Checked from the event loop, so that a box of a refused value takes the focus only
        // after this focus change has ended.
        QTimer::singleShot(0, this, [this] { check_self_weight(); });
    }
    return TablePageWidget::eventFilter(watched, event);
}

void LastTablePage::generate() {
    LoadGeneratorDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog owns the generation, so the table has to take it before the dialog goes out of
    // scope.
    table().generate(dialog.generation());
    Q_EMIT modified();
}

}  // namespace rumo::tables
