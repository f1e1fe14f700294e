// The delete and clean-up pages of the toolbox; see toolbox_group_pages.h.
#include "edit/ui/toolbox_group_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "edit/toolbox_pages.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

namespace {

// Two pages that remove objects from the model by calling the tbx_ functions with the position
// scope and showing any failure text from their report. The delete page has one option, which
// lives in its check box and is cleared on a re-read. The clean-up page keeps its choices in the
// object returned by tbx_cleanup_page_values, so its controls are just a view of it: a click
// changes the object, and show_values normalises it and sets the boxes, the number field and the
// OK button from it.
QString qs(const char* text) {
    return QString::fromStdString(tbx_translate(text));
}

// Borrows the check box without owning it; label and box are children of the same page and go with
// it.
class ClickLabel final : public QLabel {
  public:
    ClickLabel(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), box_(box) {
        setWordWrap(true);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // click() acts like a user's click and raises the box's signals, which setChecked would do
        // only in part.
        if (box_->isEnabled()) box_->click();
        QLabel::mouseReleaseEvent(event);
    }

  private:
    QCheckBox* box_;
};

// `bit` is the position in the mask of the clean-up values and also gives the box its object name,
// 1200 plus bit.
struct BoxDef {
    int bit;
    const char* text;
};

// The order is that of the rows on the page, not of the bits. Two places rely on it: show_values
// reaches the box of bit 13 as boxes_[4], and the a/L field sits in the row of the last entry. The
// number of entries has to match BOXES.
constexpr BoxDef CLEANUP_BOXES[] = {
    {0, "Stäbe an nicht definierten Knoten"},
    {1, "Kopplungen an nicht definierten Knoten"},
    {2, "nicht verwendete Knoten"},
    {3, "nicht verwendete Querschnitte"},
    {13, "auch in lokaler Datenbank"},
    {4, "nicht verwendete Materialien"},
    {5, "nicht verwendete Lager+Gelenke"},
    {6, "nicht verwendete Koordinatensysteme"},
    {7, "Lasten auf nicht definierten Stäben oder Knoten"},
    {8, "setze alle Abstände der Koppelgelenke auf  a/L ="},
};

}  // namespace

DeletePage::DeletePage(QWidget* parent, EditServices& services) : ToolboxPage(parent, services) {
    setObjectName("page_181");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(qs("Alle Stäbe, Kopplungen, Knoten und Lasten entfernen"), this);
    layout->addWidget(text);
    // The box's text is longer than the page is wide: it wraps in a label beside the box, and a
    // click on the label toggles the box as a click on its text would.
    auto* row = new QHBoxLayout;
    full_ = new QCheckBox(this);
    full_->setObjectName("1200");
    auto* label = new ClickLabel(
        qs("zusätzlich das System bereinigen, d.h. alle nicht mehr verwendeten Objekte entfernen"),
        full_, this);
    full_->setAccessibleName(label->text());
    row->addWidget(full_, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addWidget(status_line("gelöscht"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group_button());
    buttons->addStretch(1);
    // The local variable hides the method of the same name even in its own initializer, so the
    // call needs `this->`.
    QPushButton* ok_button = this->ok_button();
    buttons->addWidget(ok_button);
    layout->addLayout(buttons);
    connect(ok_button, &QPushButton::clicked, this, [this] { ok(); });
}

void DeletePage::reread() {
    // The additional clean-up has to be chosen anew after a re-read of the view.
    full_->setChecked(false);
}

void DeletePage::ok() {
    CleanupReport report;
    // If the run reports false, neither a message nor a new status line follows. Otherwise the
    // report is filled, and its text is empty when nothing failed.
    if (!tbx_delete_page_run(services(), full_->isChecked(), tbx_position_scope(), &report)) return;
    const std::string failures = tbx_cleanup_failure_text(report);
    if (!failures.empty()) services().message(failures);
    refresh_status_line();
}

CleanupPage::CleanupPage(QWidget* parent, EditServices& services) : ToolboxPage(parent, services) {
    setObjectName("page_187");
    // Taken by reference, because the address of a_over_l is handed to the number watch below; a
    // local copy would be gone after the constructor.
    CleanupPageValues& values = tbx_cleanup_page_values();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    for (int i = 0; i < BOXES; ++i) {
        const BoxDef& def = CLEANUP_BOXES[i];
        auto* box = new QCheckBox(qs(def.text), this);
        box->setObjectName(QString::number(1200 + def.bit));
        boxes_[i] = box;
        // The project database belongs to the sections above it.
        grid->addWidget(box, i, def.bit == 13 ? 1 : 0, 1, def.bit == 13 ? 1 : 2);
        // The bit is captured by value, as `def` ends with the loop pass. All boxes are refreshed
        // after a click, since one bit can decide whether another control is enabled.
        connect(box, &QCheckBox::clicked, this, [this, bit = def.bit](bool on) {
            tbx_cleanup_page_values().set_bit(bit, on);
            show_values();
        });
    }
    // This width shows as the indent of the box of bit 13, which starts in column 1; the other
    // boxes span columns 0 and 1.
    grid->setColumnMinimumWidth(0, 24);
    grid->setColumnStretch(1, 1);
    a_over_l_ = new QLineEdit(this);
    a_over_l_->setObjectName("1400");
    a_over_l_->setFixedWidth(60);
    grid->addWidget(a_over_l_, BOXES - 1, 2);
    tool_watch_number(this, a_over_l_, 3, &values.a_over_l, -1.0, 1.0);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* none = new QPushButton(qs("nichts"), this);
    none->setObjectName("1600");
    auto* all = new QPushButton(qs("alles"), this);
    all->setObjectName("1601");
    ok_ = ok_button();
    buttons->addWidget(none);
    buttons->addWidget(all);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(none, &QPushButton::clicked, this, [this] {
        tbx_cleanup_page_values().set_all(false);
        show_values();
    });
    connect(all, &QPushButton::clicked, this, [this] {
        tbx_cleanup_page_values().set_all(true);
        show_values();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    show_values();
}

void CleanupPage::reread() {
    show_values();
}

void CleanupPage::show_values() {
    CleanupPageValues& values = tbx_cleanup_page_values();
    // Normalising may alter the mask, so it comes before anything is read from it.
    values.normalise();
    // Row and bit differ from the fifth box on: a mask of 8200, which is 8192 + 8, has bits 13 and
    // 3 set and ticks rows 4 and 3.
    for (int i = 0; i < BOXES; ++i)
        boxes_[i]->setChecked((values.mask >> CLEANUP_BOXES[i].bit) & 1);
    boxes_[4]->setEnabled(values.database_box_enabled());
    tool_set_number(a_over_l_, values.a_over_l_enabled() ? 1 : -1, "%.3lf", values.a_over_l);
    ok_->setEnabled(values.ok_enabled());
}

void CleanupPage::ok() {
    const CleanupReport report =
        tbx_cleanup_page_run(services(), tbx_cleanup_page_values(), tbx_position_scope());
    const std::string failures = tbx_cleanup_failure_text(report);
    if (!failures.empty()) services().message(failures);
    // Shows the values again after the run, so the controls follow whatever it left in them.
    show_values();
}

}  // namespace rumo
