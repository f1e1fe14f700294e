// The generator and selector dialogs of the table pages.
#include "tables/ui/page_dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "frame/toolbox/dialog_toolbox.h"
#include "platform/host/sinks.h"
#include "tables/table_page.h"
#include "tables/ui/page_helpers.h"

namespace rumo::tables {

namespace {

QString text_of(const std::string& german) {
    return QString::fromStdString(page_text(german.c_str()));
}

QString named(int id) {
    // For example, 1090 becomes "ctl1090", the object name under which the count field can be
    // found.
    return QStringLiteral("ctl%1").arg(id);
}

QString int_text(double v) {
    // The cast cuts towards zero and does not round: 2.9 gives "2" and -2.9 gives "-2". The value
    // must lie within the range of long long.
    return QString::number(static_cast<long long>(v));
}

}  // namespace

// The form is moved into spec_, so the body must read spec_ and not setup. The grid is filled from
// top to bottom: headings in row 0, one row for each line, the optional extra fields with their
// heading, then the count.
GeneratorDialog::GeneratorDialog(GeneratorForm setup, QWidget* parent)
    : PopupDialog(parent), spec_(std::move(setup)) {
    setWindowTitle(text_of(spec_.caption));
    auto* grid = new QGridLayout;
    auto* head_first = new QLabel(text_of("erster Wert"), this);
    auto* head_step = new QLabel(text_of("Schrittweite"), this);
    grid->addWidget(head_first, 0, 1);
    grid->addWidget(head_step, 0, 2);
    // Hidden lines get their widgets too, so that first_ and step_ keep the same index as
    // spec_.lines; accept() and refuse_generator_input() count on that.
    for (std::size_t i = 0; i < spec_.lines.size(); ++i) {
        const GeneratorLine& line = spec_.lines[i];
        const int id = static_cast<int>(i);
        auto* label = new QLabel(text_of(line.label), this);
        label->setObjectName(named(1475 + id));
        auto* first = new QLineEdit(this);
        first->setObjectName(named(1461 + id));
        auto* step = new QLineEdit(this);
        step->setObjectName(named(1468 + id));
        first->setText(line.real ? QString::fromStdString(real_field_text(line.first))
                                 : int_text(line.first));
        // A line without a step keeps an empty, disabled field, so step_ has no gap and accept()
        // reads an empty text for it.
        if (line.has_step)
            step->setText(line.real ? QString::fromStdString(real_field_text(line.step))
                                    : int_text(line.step));
        else
            step->setEnabled(false);
        for (QLineEdit* e : {first, step}) {
            e->setAlignment(Qt::AlignRight);
            // Only real fields get the filter. eventFilter() formats whatever line edit it is
            // given as a real number, so a whole number must not be hooked up.
            if (line.real && spec_.reformat) e->installEventFilter(this);
        }
        grid->addWidget(label, id + 1, 0);
        grid->addWidget(first, id + 1, 1);
        grid->addWidget(step, id + 1, 2);
        label->setVisible(line.shown);
        first->setVisible(line.shown);
        step->setVisible(line.shown);
        first_.push_back(first);
        step_.push_back(step);
    }
    // Row 0 holds the headings and rows 1 to n the lines. With three lines the first free row is
    // 4; a heading and two extra fields then take 4, 5 and 6, and the count lands in 7.
    int below = static_cast<int>(spec_.lines.size()) + 1;
    if (!spec_.fields.empty()) {
        auto* heading = new QLabel(text_of(spec_.fields_heading), this);
        heading->setObjectName(named(spec_.fields_heading_id));
        grid->addWidget(heading, below++, 0);
    }
    for (const GeneratorField& f : spec_.fields) {
        auto* label = new QLabel(text_of(f.label), this);
        label->setObjectName(named(f.label_id));
        auto* edit = new QLineEdit(QString::fromStdString(real_field_text(f.value)), this);
        edit->setObjectName(named(f.edit_id));
        edit->setAlignment(Qt::AlignRight);
        if (spec_.reformat) edit->installEventFilter(this);
        label->setVisible(f.shown);
        edit->setVisible(f.shown);
        grid->addWidget(label, below, 0);
        // The row is advanced only here, after the label has used it, so that label and field
        // share one row.
        grid->addWidget(edit, below++, 1);
        fields_.push_back(edit);
    }
    grid->addWidget(new QLabel(text_of("Anzahl"), this), below, 0);
    count_ = new QLineEdit(QString::number(spec_.count), this);
    count_->setObjectName(named(1090));
    count_->setAlignment(Qt::AlignRight);
    grid->addWidget(count_, below, 1);

    // The OK button made there is connected to QDialog::accept. As that slot is virtual, a click
    // still runs the check in GeneratorDialog::accept.
    QHBoxLayout* buttons = GeneratorButtons(this, &cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    if (!first_.empty()) first_.front()->setFocus();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { tool_help(this, spec_.help_topic.c_str()); });
}

bool GeneratorDialog::eventFilter(QObject* watched, QEvent* event) {
    // The text is rewritten before the line edit handles the focus loss itself. The event is not
    // swallowed here; it goes on to the base class.
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            edit->setText(QString::fromStdString(real_field_text(edit->text().toStdString())));
    }
    return PopupDialog::eventFilter(watched, event);
}

void refuse_generator_input(const GeneratorCheck& check, QLineEdit* count,
                            std::span<QLineEdit* const> first, std::span<QLineEdit* const> step) {
    show_box(BoxKind::warning, "", check.message);
    // Odd numbers name a first value, even ones a step: 3 gives first[1] and 4 gives step[1]. The
    // number must belong to an existing line, as the spans are indexed without a check.
    QLineEdit* back = check.field == 0 ? count
                      : (check.field - 1) % 2 == 0
                          ? first[static_cast<size_t>((check.field - 1) / 2)]
                          : step[static_cast<size_t>((check.field - 2) / 2)];
    back->setFocus();
    back->selectAll();
}

void GeneratorDialog::accept() {
    std::vector<std::string> first, step;
    for (std::size_t i = 0; i < first_.size(); ++i) {
        first.push_back(first_[i]->text().toStdString());
        step.push_back(step_[i]->text().toStdString());
    }
    // The result is read into a local object and moved to values_ only once accepted. A refused OK
    // thus leaves values() as it was, and the early return keeps the dialog open.
    GeneratorValues read;
    const GeneratorCheck check =
        read_generator(spec_, count_->text().toStdString(), first, step, read);
    if (!check.accepted()) {
        refuse_generator_input(check, count_, first_, step_);
        return;
    }
    values_ = std::move(read);
    PopupDialog::accept();
}

// result_ is initialised from spec_, not from the moved setup. This needs spec_ to be declared
// before result_ in the class.
SelectorDialog::SelectorDialog(SelectorForm setup, QWidget* parent)
    : PopupDialog(parent), spec_(std::move(setup)), result_(spec_.preset) {
    setWindowTitle(text_of(spec_.caption));
    list_ = new QComboBox(this);
    list_->setObjectName(named(spec_.list_id));
    list_->setEditable(false);
    // The number is stored as item data as well, so later reads do not depend on the position in
    // the list.
    for (int nr : spec_.numbers) list_->addItem(QString::number(nr), nr);
    list_->setCurrentIndex(selector_index(spec_.numbers, spec_.preset));
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < spec_.statics.size(); ++i) {
        const SelectorStatic& s = spec_.statics[i];
        auto* label = new QLabel(text_of(s.label), this);
        auto* value = new QLabel(this);
        value->setObjectName(named(s.id));
        value->setAlignment((s.text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // The sample text sets a minimum width, so the column does not shrink and grow as short
        // and long values alternate.
        value->setMinimumWidth(
            value->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000  °")));
        label->setEnabled(s.enabled);
        value->setEnabled(s.enabled);
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(value, static_cast<int>(i), 1);
        values_.push_back(value);
    }
    // Connected only after the list is filled and preset, since both steps can change the index.
    // The first display is therefore called for explicitly.
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { show_values(); });
    show_values();

    auto* ok = new QPushButton(text_of("OK"), this);
    ok->setObjectName(named(1));
    auto* cancel = new QPushButton(text_of("Abbrechen"), this);
    cancel->setObjectName(named(2));
    // Without auto-default, OK does not take over the default role when it gets the focus;
    // "Abbrechen" keeps it.
    ok->setAutoDefault(false);
    cancel->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SelectorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectorDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void SelectorDialog::show_values() {
    // With nothing selected the data is invalid and toInt() gives 0, so the texts for number 0 are
    // asked for.
    const int nr = list_->currentData().toInt();
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i]->setText(
            QString::fromStdString(selector_shown_text(spec_, static_cast<int>(i), nr)));
}

void SelectorDialog::accept() {
    // Without a selection the preset is kept, where toInt() alone would give 0. The result is set
    // before the base class ends the dialog.
    result_ = list_->currentIndex() >= 0 ? list_->currentData().toInt() : spec_.preset;
    PopupDialog::accept();
}

void SelectorDialog::reject() {
    // Restores the preset, so that a number from an earlier OK does not survive a later cancel.
    result_ = spec_.preset;
    PopupDialog::reject();
}

}  // namespace rumo::tables
