// The member page's widget; see member_page_widget.h.
#include "edit/ui/member_page_widget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

// Lays out the member page's controls, passes their input to page_ and redraws them from
// page_.state(). Most handlers make one page call followed by show_state(). Segments can be
// inserted and deleted by button or, through eventFilter(), by key in the segment list; both ways
// end in the same page methods. show_state() sets updating_ because rebuilding that list moves its
// current row, which would otherwise count as a selection by the user. The constructor finishes
// with refill() and show_state(), and the destructor closes the page.
MemberPageWidget::MemberPageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_stab");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, " Stab", "Stab einfügen <Einfg>", "Stab löschen <Entf>");

    auto* heading = page_label(this, "Bezeichnung", "2500");
    heading->setToolTip(
        page_text("Über die Bezeichnung kann die Ausgabe alphanumerisch sortiert werden"));
    grid->addWidget(heading, 0, 2);
    name_ = page_field(this, "1400");
    grid->addWidget(name_, 0, 3, 1, 3);
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        // A read-only field still emits editingFinished on Return, so it is tested here and its
        // text is not sent to the page as a new name.
        if (updating_ || name_->isReadOnly()) return;
        // A name that does not fit never reaches the page; the redraw below then works from the
        // unchanged state.
        if (typed_name_fits(name_)) page_.enter_name(name_->text().toStdString());
        show_state();
    });

    const char* node_ids[2] = {"1401", "1402"};
    const char* node_labels[2] = {" Knoten 1", " Knoten 2"};
    const char* node_label_ids[2] = {"2501", "2502"};
    const char* node_tips[2] = {"Anfangsknoten", "Endknoten"};
    const char* hinge_ids[2] = {"2301", "2302"};
    const char* hinge_labels[2] = {" Gelenk 1", " Gelenk 2"};
    const char* hinge_label_ids[2] = {"2503", "2504"};
    const char* hinge_tips[2] = {"Gelenk am Stabanfang", "Gelenk am Stabende"};
    // The first two ids belong to the node warnings, the last two to the hinge warnings, matching
    // the order of s.warning in show_state().
    const char* warn_ids[4] = {"2521", "2522", "2523", "2524"};
    // One pass builds everything for one member end. For i = 1 the node sits in row 2, the hinge
    // label in row 5, the hinge combo in row 6, and the hinge warning is warning_[3] with id 2524.
    for (int i = 0; i < 2; ++i) {
        QLabel* l = page_label(this, node_labels[i], node_label_ids[i]);
        l->setToolTip(page_text(node_tips[i]));
        grid->addWidget(l, 1 + i, 2);
        node_[i] = page_field(this, node_ids[i]);
        node_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(node_[i], 1 + i, 3);
        warning_[i] = page_warning(this, warn_ids[i]);
        grid->addWidget(warning_[i], 1 + i, 4);
        // i is captured by value, as the handler outlives the loop.
        connect(node_[i], &QLineEdit::editingFinished, this, [this, i] {
            field_done(node_[i],
                       [this, i](const std::string& t) { return page_.enter_node(i, t); });
        });
        QLabel* h = page_label(this, hinge_labels[i], hinge_label_ids[i]);
        h->setToolTip(page_text(hinge_tips[i]));
        grid->addWidget(h, 3 + 2 * i, 2, 1, 2);
        hinge_[i] = page_combo(this, hinge_ids[i]);
        grid->addWidget(hinge_[i], 4 + 2 * i, 2, 1, 2);
        warning_[2 + i] = page_warning(this, warn_ids[2 + i]);
        grid->addWidget(warning_[2 + i], 4 + 2 * i, 4);
        connect(hinge_[i], &QComboBox::activated, this, [this, i] {
            // The page gets the result of tool_combo_get_data() rather than the row index, unlike
            // the reference combo below, which passes its index.
            page_.choose_hinge(i, tool_combo_get_data(hinge_[i]));
            show_state();
        });
    }

    grid->addWidget(page_label(this, " Länge"), 0, 6);
    reference_ = page_combo(this, "2303");
    grid->addWidget(reference_, 0, 7);
    length_ = page_label(this, "", "2505");
    length_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(length_, 0, 8);
    unit_ = page_label(this, "", "2511");
    grid->addWidget(unit_, 0, 9);
    connect(reference_, &QComboBox::activated, this, [this](int index) {
        page_.choose_reference(index);
        show_state();
    });

    QLabel* li = page_label(this, " Li [m]", "2509");
    li->setToolTip(page_text("Abschnittslänge"));
    grid->addWidget(li, 1, 6);
    QLabel* qu = page_label(this, " Querschnitt", "2510");
    qu->setToolTip(page_text("Querschnitt"));
    grid->addWidget(qu, 1, 7, 1, 3);
    segments_ = new QListWidget(this);
    segments_->setObjectName("1079");
    // Lets eventFilter() see Insert and Delete before the list handles them.
    segments_->installEventFilter(this);
    grid->addWidget(segments_, 2, 6, 3, 4);
    connect(segments_, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged also fires when the program changes the row, and clear() reports row
        // -1. Both tests are needed so that only a real row chosen by the user reaches
        // select_segment().
        if (updating_ || row < 0) return;
        page_.select_segment(row);
        show_state();
    });
    section_ = page_combo(this, "2300");
    grid->addWidget(section_, 5, 6, 1, 2);
    connect(section_, &QComboBox::activated, this, [this] {
        page_.choose_section(tool_combo_get_data(section_));
        show_state();
    });
    segment_length_ = page_field(this, "1409");
    segment_length_->setAlignment(Qt::AlignRight);
    grid->addWidget(segment_length_, 5, 8, 1, 2);
    connect(segment_length_, &QLineEdit::editingFinished, this, [this] {
        field_done(segment_length_,
                   [this](const std::string& t) { return page_.enter_segment_length(t); });
    });
    segment_delete_ = new QPushButton(this);
    segment_delete_->setObjectName("1886");
    segment_delete_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    segment_delete_->setToolTip(page_text("Stababschnitt löschen <Entf>"));
    segment_insert_ = new QPushButton(this);
    segment_insert_->setObjectName("1887");
    segment_insert_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    segment_insert_->setToolTip(page_text("Stababschnitt einfügen <Einfg>"));
    // Push buttons in a dialog are auto-default; without these two lines, Return in a field could
    // click one of them and change the segments.
    segment_delete_->setAutoDefault(false);
    segment_insert_->setAutoDefault(false);
    grid->addWidget(segment_insert_, 6, 6);
    grid->addWidget(segment_delete_, 6, 7);
    // A false result from the page leaves the display as it is; the Insert key in eventFilter()
    // behaves the same.
    connect(segment_insert_, &QPushButton::clicked, this, [this] {
        if (page_.insert_segment()) show_state();
    });
    connect(segment_delete_, &QPushButton::clicked, this, [this] {
        if (page_.delete_segment()) show_state();
    });

    // The three angles: rotation (entered), inclination and plan angle (computed).
    grid->addWidget(page_label(this, "φx", "2506"), 7, 2);
    rotation_ = page_field(this, "1406");
    rotation_->setAlignment(Qt::AlignRight);
    grid->addWidget(rotation_, 7, 3);
    grid->addWidget(page_label(this, " °"), 7, 4);
    connect(rotation_, &QLineEdit::editingFinished, this, [this] {
        field_done(rotation_, [this](const std::string& t) { return page_.enter_rotation(t); });
    });
    grid->addWidget(page_label(this, "φy", "2507"), 8, 2);
    inclination_ = page_label(this, "", "2517");
    grid->addWidget(inclination_, 8, 3);
    grid->addWidget(page_label(this, "φz", "2508"), 9, 2);
    plan_angle_ = page_label(this, "", "2518");
    grid->addWidget(plan_angle_, 9, 3);

    modes_ = std::make_unique<ModeButtons>(this, grid, 7, 6,
                                           page_text("Maus = Eigenschaften auf Stab übertragen") +
                                               "\n" + page_text("Strg+Maus = Stab entfernen"),
                                           [this](int mode) {
                                               // The page records the mode first, and the buttons
                                               // then follow its state through modes_->show().
                                               page_.choose_mode(mode);
                                               show_state();
                                           });
    // Columns 3 and 7 have equal stretch, so the node fields on the left and the length and
    // section area on the right share the spare width.
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(7, 1);

    // show_state() uses every control and modes_, so it may only run once all of them are built
    // and the page is filled.
    page_.refill();
    show_state();
}

// page_ and the controls still exist while this body runs; the members and the base class go
// afterwards.
MemberPageWidget::~MemberPageWidget() {
    page_.close();
}

// A pick the page does not take changes nothing. The focus is set after the redraw because filling
// the name field again would drop the selection made by selectAll().
void MemberPageWidget::on_pick(int number, int kind, int modifier) {
    if (!page_.on_pick(number, kind, modifier)) return;
    show_state();
    if (page_.take_name_focus()) {
        name_->setFocus();
        name_->selectAll();
    }
}

// The page reloads first, so that the snapshot taken by show_state() is already the new one.
void MemberPageWidget::on_reread() {
    page_.refill();
    show_state();
}

// Fills the controls from one snapshot while updating_ is set. Leaving early would keep the flag
// set, and the name and segment handlers would then ignore the user.
void MemberPageWidget::show_state() {
    updating_ = true;
    const MemberPageState s = page_.state();
    show_list(s.number_read_only);
    objects_->list->setEnabled(s.list_enabled);
    show_field(name_, s.name);
    name_->setMaxLength(15);
    for (int i = 0; i < 2; ++i) {
        show_field(node_[i], s.node[i]);
        show_combo(hinge_[i], s.hinge[i]);
    }
    show_combo(reference_, s.reference);
    length_->setText(QString::fromStdString(s.length));
    unit_->setText(QString::fromStdString(s.unit));
    // The list is rebuilt from scratch, so its own selection is lost and has to be set again from
    // s.segment. The row changes this emits are dropped by the updating_ test.
    segments_->clear();
    for (const ListEntry& e : s.segments)
        tool_list_add_item(segments_, e.data, QString::fromStdString(e.text));
    segments_->setCurrentRow(s.segment);
    segments_->setEnabled(s.segments_enabled);
    show_combo(section_, s.section);
    show_field(segment_length_, s.segment_length);
    segment_insert_->setEnabled(s.segment_insert_enabled);
    segment_delete_->setEnabled(s.segment_delete_enabled);
    show_field(rotation_, s.rotation);
    inclination_->setText(QString::fromStdString(s.inclination));
    plan_angle_->setText(QString::fromStdString(s.plan_angle));
    // Entries 0 and 1 mark the nodes, 2 and 3 the hinges: s.warning[3] shows the sign beside the
    // combo for "Gelenk 2".
    for (int i = 0; i < 4; ++i) warning_[i]->setVisible(s.warning[i]);
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    updating_ = false;
}

// Handles Insert and Delete in the segment list and leaves other events to the base class, which
// must still be called for them.
bool MemberPageWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == segments_ && event->type() == QEvent::KeyPress) {
        // The cast is valid only because the event type was tested first.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            if (page_.insert_segment()) show_state();
            // The key is consumed even if the page inserted nothing, so the list does not process
            // it as well.
            return true;
        }
        if (key == Qt::Key_Delete) {
            if (page_.delete_segment()) show_state();
            return true;
        }
    }
    return PickPageWidget::eventFilter(watched, event);
}

}  // namespace rumo
