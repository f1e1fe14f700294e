// The material page's widget; see material_page_widget.h.
#include "edit/ui/material_page_widget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "edit/ui/process_launcher.h"

namespace rumo {

namespace {

// Builds the material page's controls and keeps them in step with page_, which holds the state. A
// user action calls a page_ method, and show_state() then redraws everything from one
// page_.state() snapshot. Controls that replace one another share grid cells, and show_state()
// decides by source and kind of material which of them is visible. While it fills the controls,
// updating_ is set so that handlers testing it ignore the signals this causes. The constructor
// ends with refill() and show_state(); the destructor closes the page.
ProcessLauncher& default_launcher() {
    // Constructed on first use and then shared by all material pages without a launcher of their
    // own.
    static ProcessLauncher launcher;
    return launcher;
}

}  // namespace

MaterialPageWidget::MaterialPageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_mate");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, "", "Material einfügen <Einfg>", "Material löschen <Entf>");

    kinds_ = page_combo(this, "2300");
    grid->addWidget(kinds_, 0, 2, 1, 7);
    // activated reports only a choice made by the user, so refilling the combo in show_state()
    // does not come back here.
    connect(kinds_, &QComboBox::activated, this, [this](int index) {
        page_.choose_kind(index);
        show_state();
    });

    database_ = new QRadioButton(page_text("Auswahl"), this);
    database_->setObjectName("1300");
    entered_ = new QRadioButton(page_text("Eingabe"), this);
    entered_->setObjectName("1301");
    grid->addWidget(database_, 1, 2);
    grid->addWidget(entered_, 2, 2);
    // clicked, unlike toggled, stays silent when show_state() calls setChecked(), so no updating_
    // test is needed here.
    connect(database_, &QRadioButton::clicked, this, [this] {
        page_.choose_source(true);
        show_state();
    });
    connect(entered_, &QRadioButton::clicked, this, [this] {
        page_.choose_source(false);
        show_state();
    });

    // names_ and name_ lie in the same grid cells; show_state() shows the combo for a database
    // material and the field for an entered one.
    names_ = page_combo(this, "2301");
    name_ = page_field(this, "1421");
    grid->addWidget(names_, 1, 3, 1, 2);
    grid->addWidget(name_, 1, 3, 1, 2);
    connect(names_, &QComboBox::activated, this, [this](int index) {
        page_.choose_database(index);
        show_state();
    });
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        // Hiding or disabling the focused field in show_state() can end its editing; without this
        // test the handler would start a second redraw inside the first.
        if (updating_) return;
        // A name that does not fit is not passed on, but show_state() still runs and redraws from
        // the state the page kept.
        if (typed_name_fits(name_)) page_.enter_name(name_->text().toStdString());
        show_state();
    });

    rebars_ = page_combo(this, "2302");
    rebar_name_ = page_field(this, "1422");
    rebar_label_ = page_label(this, " Betonstahl", "2522");
    grid->addWidget(rebars_, 2, 3, 1, 2);
    grid->addWidget(rebar_name_, 2, 3, 1, 2);
    grid->addWidget(rebar_label_, 2, 5);
    connect(rebars_, &QComboBox::activated, this, [this](int index) {
        page_.choose_rebar(index);
        show_state();
    });
    connect(rebar_name_, &QLineEdit::editingFinished, this, [this] {
        if (updating_) return;
        if (typed_name_fits(rebar_name_)) page_.enter_rebar_name(rebar_name_->text().toStdString());
        show_state();
    });

    // These share the cells of the reinforcement controls: row 2, columns 3 and 5. The layout
    // relies on the state not reporting concrete and timber together, otherwise they would
    // overlap.
    service_class_ = page_combo(this, "2303");
    product_ = page_label(this, "", "2523");
    grid->addWidget(service_class_, 2, 3, 1, 2);
    grid->addWidget(product_, 2, 5);
    connect(service_class_, &QComboBox::activated, this, [this](int index) {
        page_.choose_service_class(index);
        show_state();
    });

    editor_ = new QPushButton(page_text("Daten-\nbank"), this);
    editor_->setObjectName("1600");
    editor_->setToolTip(page_text("Material aus Datenbank wählen"));
    grid->addWidget(editor_, 1, 7, 2, 2);
    connect(editor_, &QPushButton::clicked, this, [this] { run_editor(); });

    const char* basic_labels[5] = {"E", "G", "alpha.t", "gamma", "gamma.M"};
    const char* basic_units[5] = {" N/mm²", " N/mm²", " 1/°C", " kN/m³", " "};
    const char* basic_tips[5] = {"Elastizitätsmodul", "Schubmodul",
                                 "Temperaturausdehnungskoeffizient", "spezifisches Gewicht",
                                 "Teilsicherheitsbeiwert"};
    // The index f ties a row together: f = 4 gives "gamma.M" with label id 2504, field id 1404 and
    // grid row 7.
    for (int f = 0; f < 5; ++f) {
        QLabel* label = page_label(this, basic_labels[f], QByteArray::number(2500 + f).constData());
        label->setToolTip(page_text(basic_tips[f]));
        grid->addWidget(label, 3 + f, 2);
        basic_[f] = page_field(this, QByteArray::number(1400 + f).constData());
        basic_[f]->setAlignment(Qt::AlignRight);
        grid->addWidget(basic_[f], 3 + f, 3);
        grid->addWidget(page_label(this, basic_units[f]), 3 + f, 4);
        // f is captured by value because the handler runs long after the loop variable is gone.
        connect(basic_[f], &QLineEdit::editingFinished, this, [this, f] {
            field_done(basic_[f],
                       [this, f](const std::string& t) { return page_.enter_basic(f, t); });
        });
    }
    // Texts and units stay empty here because they depend on the material and are set in
    // show_state(). Row 2, for example, gets label id 2512, field id 1412, unit id 2552 and grid
    // row 5.
    for (int row = 0; row < MATERIAL_VALUE_COUNT; ++row) {
        labels_[row] = page_label(this, "", QByteArray::number(2510 + row).constData());
        labels_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(labels_[row], 3 + row, 5);
        values_[row] = page_field(this, QByteArray::number(1410 + row).constData());
        values_[row]->setAlignment(Qt::AlignRight);
        grid->addWidget(values_[row], 3 + row, 6);
        units_[row] = page_label(this, "", QByteArray::number(2550 + row).constData());
        grid->addWidget(units_[row], 3 + row, 7, 1, 2);
        connect(values_[row], &QLineEdit::editingFinished, this, [this, row] {
            field_done(values_[row],
                       [this, row](const std::string& t) { return page_.enter_value(row, t); });
        });
    }

    modes_ = std::make_unique<ModeButtons>(
        this, grid, 8, 2,
        std::vector<QString>{page_text("Maus = Objekt anzeigen"),
                             page_text("Maus = einem Querschnittstyp zuordnen")},
        [this](int mode) {
            page_.choose_mode(mode);
            show_state();
        });
    // Each text spans two columns: i = 2 gets id 2539 and starts at column 6.
    for (int i = 0; i < 3; ++i) {
        test_texts_[i] = page_label(this, "", QByteArray::number(2537 + i).constData());
        grid->addWidget(test_texts_[i], 10, 2 + 2 * i, 1, 2);
    }
    // Row 11 and column 9 take up the spare space, which keeps the controls together at the top
    // left.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(9, 1);

    // This must stay last: show_state() dereferences the controls and modes_, so all of them have
    // to exist, and the page has to be filled before it is drawn.
    page_.refill();
    show_state();
}

// The body runs before page_ and the child controls are destroyed, so close() still works on a
// complete page.
MaterialPageWidget::~MaterialPageWidget() {
    page_.close();
}

// Redraws only if the page reports that the pick concerned it.
void MaterialPageWidget::on_pick(int number, int kind, int modifier) {
    if (page_.on_pick(number, kind, modifier)) show_state();
}

void MaterialPageWidget::on_reread() {
    page_.refill();
    show_state();
}

// A launcher given to set_launcher() takes precedence; with null the shared default is used. The
// redraw follows whatever the outcome of the run.
void MaterialPageWidget::run_editor() {
    page_.run_editor(launcher_ ? *launcher_ : default_launcher());
    show_state();
}

// Draws from a single snapshot. The function must reach its end, because an early return would
// leave updating_ set and the guarded handlers dead.
void MaterialPageWidget::show_state() {
    updating_ = true;
    const MaterialPageState s = page_.state();
    show_list(s.number_read_only);
    show_combo(kinds_, s.kinds);
    database_->setChecked(s.from_database);
    // Both calls are needed: Qt ignores unchecking the active button of an exclusive pair, so
    // switching to entered values only happens when entered_ is checked, which then clears
    // database_.
    entered_->setChecked(!s.from_database);
    database_->setEnabled(s.source_enabled);
    entered_->setEnabled(s.source_enabled);

    show_combo(names_, s.database);
    show_field(name_, s.name);
    name_->setMaxLength(s.name_max);
    names_->setVisible(s.from_database);
    name_->setVisible(!s.from_database);

    show_combo(rebars_, s.rebars);
    show_field(rebar_name_, s.rebar_name);
    rebar_name_->setMaxLength(15);
    // Two conditions combine: concrete from the database shows the combo, entered concrete shows
    // the name field, and other materials show neither.
    rebars_->setVisible(s.concrete && s.from_database);
    rebar_name_->setVisible(s.concrete && !s.from_database);
    rebar_label_->setVisible(s.concrete);

    show_combo(service_class_, s.service_class);
    service_class_->setVisible(s.timber);
    product_->setText(QString::fromStdString(s.product));
    product_->setVisible(s.timber);

    for (int f = 0; f < 5; ++f) show_field(basic_[f], s.basic[f]);
    for (int row = 0; row < MATERIAL_VALUE_COUNT; ++row) {
        const MaterialValueState& v = s.values[row];
        labels_[row]->setText(page_text(v.label));
        units_[row]->setText(page_text(v.unit));
        // An empty tooltip is set as well, so that the tip of the previously shown material does
        // not remain.
        const QString tip = v.tooltip.empty() ? QString() : page_text(v.tooltip);
        labels_[row]->setToolTip(tip);
        values_[row]->setToolTip(tip);
        show_field(values_[row], v.field);
    }
    for (int i = 0; i < 3; ++i) {
        test_texts_[i]->setText(QString::fromStdString(s.test_texts[i]));
        test_texts_[i]->setVisible(!s.test_texts[i].empty());
    }
    editor_->setEnabled(s.editor_enabled);
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    // Cleared only after the last control is set, since any of the calls above may emit a signal.
    updating_ = false;
}

}  // namespace rumo
