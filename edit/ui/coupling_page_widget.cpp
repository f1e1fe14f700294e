// The coupling page's widget; see coupling_page_widget.h.
#include "edit/ui/coupling_page_widget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

// Lays out the controls for one coupling and ties each to a call on page_, which holds the values.
// A typed name, a combo choice, a mode button or a pick goes to page_ first, and show_state() then
// copies page_.state() back into the controls, so the widget keeps no second copy of the data. The
// constructor ends with page_.refill() and show_state(), the same pair on_reread() runs, and the
// destructor closes the page. While show_state() writes, updating_ is true, which lets a handler
// tell its changes from the user's.
CouplingPageWidget::CouplingPageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_kopp");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, " Kopplung", "Kopplung einfügen <Einfg>", "Kopplung löschen <Entf>");

    auto* heading = page_label(this, "Bezeichnung", "2500");
    heading->setToolTip(
        page_text("Über die Bezeichnung kann die Ausgabe alphanumerisch sortiert werden"));
    grid->addWidget(heading, 0, 2);
    name_ = page_field(this, "1400");
    grid->addWidget(name_, 0, 3, 1, 3);
    // editingFinished comes on Return and also when the field loses focus, even if nothing was
    // typed, so a read-only field has to be turned away here.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (updating_ || name_->isReadOnly()) return;
        // A name that fails the check never reaches page_; show_state() then shows the name page_
        // still holds.
        if (typed_name_fits(name_)) page_.enter_name(name_->text().toStdString());
        show_state();
    });

    const char* node_ids[2] = {"1401", "1402"};
    const char* node_labels[2] = {" Knoten 1", " Knoten 2"};
    const char* node_label_ids[2] = {"2501", "2502"};
    const char* node_tips[2] = {"Anfangsknoten", "Endknoten"};
    // Same order as warning_ and CouplingPageState::warning: 0 and 1 for the node rows, 2 for the
    // coordinate system, 3 for the hinge type.
    const char* warn_ids[4] = {"2521", "2522", "2523", "2524"};
    for (int i = 0; i < 2; ++i) {
        QLabel* l = page_label(this, node_labels[i], node_label_ids[i]);
        l->setToolTip(page_text(node_tips[i]));
        grid->addWidget(l, 1 + i, 2);
        node_[i] = page_field(this, node_ids[i]);
        node_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(node_[i], 1 + i, 3);
        warning_[i] = page_warning(this, warn_ids[i]);
        grid->addWidget(warning_[i], 1 + i, 4);
        // i is captured by value because the loop is long over when the signal arrives.
        connect(node_[i], &QLineEdit::editingFinished, this, [this, i] {
            field_done(node_[i],
                       [this, i](const std::string& t) { return page_.enter_node(i, t); });
        });
    }

    grid->addWidget(page_label(this, " lokales Koordinatensystem"), 3, 2, 1, 2);
    kosy_ = page_combo(this, "2300");
    grid->addWidget(kosy_, 4, 2, 1, 2);
    warning_[2] = page_warning(this, warn_ids[2]);
    grid->addWidget(warning_[2], 4, 4);
    grid->addWidget(page_label(this, " gekoppelt mit Gelenktyp"), 5, 2, 1, 2);
    hinge_ = page_combo(this, "2301");
    grid->addWidget(hinge_, 6, 2, 1, 2);
    warning_[3] = page_warning(this, warn_ids[3]);
    grid->addWidget(warning_[3], 6, 4);

    grid->addWidget(page_label(this, " Länge"), 1, 5);
    reference_ = page_combo(this, "2302");
    grid->addWidget(reference_, 1, 6);
    length_ = page_label(this, "", "2505");
    length_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(length_, 1, 7);
    length_unit_ = page_label(this, "", "2508");
    grid->addWidget(length_unit_, 1, 8);
    grid->addWidget(page_label(this, " Abstand von Knoten 1          d / D"), 2, 5, 1, 4);
    label_ = page_label(this, "", "2506");
    grid->addWidget(label_, 3, 5);
    distance_ = page_field(this, "1403");
    distance_->setAlignment(Qt::AlignRight);
    grid->addWidget(distance_, 3, 6, 1, 2);
    unit_ = page_label(this, "", "2507");
    grid->addWidget(unit_, 3, 8);
    connect(distance_, &QLineEdit::editingFinished, this, [this] {
        field_done(distance_, [this](const std::string& t) { return page_.enter_distance(t); });
    });
    hint_ = page_label(
        this, " für a<0 wird die Länge der Kopplung vernachlässigt (nicht empfohlen!)", "2510");
    hint_->setWordWrap(true);
    grid->addWidget(hint_, 4, 5, 2, 4);

    // One text with two lines is passed: the first for a plain click, the second for a click with
    // Ctrl.
    modes_ =
        std::make_unique<ModeButtons>(this, grid, 7, 5,
                                      page_text("Maus = Eigenschaften auf Kopplung übertragen") +
                                          "\n" + page_text("Strg+Maus = Kopplung entfernen"),
                                      [this](int mode) {
                                          page_.choose_mode(mode);
                                          show_state();
                                      });
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(6, 1);

    // activated is sent for a choice by the user, not when show_state() changes the selection, so
    // the combo handlers need no test of updating_.
    connect(kosy_, &QComboBox::activated, this, [this] {
        page_.choose_kosy(tool_combo_get_data(kosy_));
        show_state();
    });
    connect(hinge_, &QComboBox::activated, this, [this] {
        page_.choose_hinge(tool_combo_get_data(hinge_));
        show_state();
    });
    // Passes the position in the list, whereas the two combos above pass the data stored with the
    // chosen item.
    connect(reference_, &QComboBox::activated, this, [this](int index) {
        page_.choose_reference(index);
        show_state();
    });

    // Must stay last: show_state() uses modes_ and the controls created above, and it shows what
    // refill() has read.
    page_.refill();
    show_state();
}

// page_ is still alive in this body; the members go afterwards, and the child widgets only in the
// QWidget destructor.
CouplingPageWidget::~CouplingPageWidget() {
    page_.close();
}

void CouplingPageWidget::on_pick(int number, int kind, int modifier) {
    if (!page_.on_pick(number, kind, modifier)) return;
    show_state();
    // Asked only after show_state(), because setting the text later would drop the selection made
    // here.
    if (page_.take_name_focus()) {
        name_->setFocus();
        name_->selectAll();
    }
}

void CouplingPageWidget::on_reread() {
    page_.refill();
    show_state();
}

// Takes one snapshot of the state, so that the controls agree with each other. There must be no
// early return between the two writes to updating_, or the name handler would ignore the user from
// then on.
void CouplingPageWidget::show_state() {
    updating_ = true;
    const CouplingPageState s = page_.state();
    show_list(s.number_read_only);
    show_field(name_, s.name);
    // Qt cuts a text longer than the limit, so a name of 20 characters shows its first 15.
    name_->setMaxLength(15);
    for (int i = 0; i < 2; ++i) show_field(node_[i], s.node[i]);
    show_combo(kosy_, s.kosy);
    show_combo(hinge_, s.hinge);
    show_combo(reference_, s.reference);
    show_field(distance_, s.distance);
    length_->setText(QString::fromStdString(s.length));
    length_unit_->setText(QString::fromStdString(s.unit));
    label_->setText(QString::fromStdString(s.label));
    // The length and the distance share s.unit, so the two unit labels cannot differ.
    unit_->setText(QString::fromStdString(s.unit));
    hint_->setVisible(s.neglect_hint);
    for (int i = 0; i < 4; ++i) warning_[i]->setVisible(s.warning[i]);
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    updating_ = false;
}

}  // namespace rumo
