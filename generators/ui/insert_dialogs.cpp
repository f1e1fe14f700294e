// Dialogs 170 and 171.
#include "generators/ui/insert_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox_logic.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_number_field.h"
#include "platform/qt/record_text.h"
#include "store/chapters.h"

namespace rumo {

namespace {

QString tr_gen(const char* german) {
    return QString::fromStdString(gen_translate(german));
}

// Bitmap 484: a curved arrow pointing back, the sign of a step that can be undone.
QIcon undo_icon() {
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0, 90, 170), 2.2);
    p.setPen(pen);
    QPainterPath arc;
    arc.moveTo(5, 8);
    arc.cubicTo(12, 2, 19, 8, 16, 14);
    arc.cubicTo(14, 17, 10, 17, 8, 16);
    p.drawPath(arc);
    p.setBrush(QColor(0, 90, 170));
    // The arrow head is filled without an outline, since the wide pen of the curve would thicken
    // it.
    p.setPen(Qt::NoPen);
    const QPointF head[] = {{1, 8}, {8, 3}, {8, 12}};
    p.drawPolygon(head, 3);
    return QIcon(pixmap);
}

// The shortcut belongs to the dialog and goes with it. `topic` is kept as a bare pointer, so it
// must outlive the dialog; the callers here pass string literals.
void help_on_f1(QDialog* dialog, const char* topic) {
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    QObject::connect(f1, &QShortcut::activated, dialog,
                     [dialog, topic] { tool_help(dialog, topic); });
}

struct OffsetRow {
    int chapter;
    const char* label;
};

// The chapters that get an offset, in display order. The chapter number, not the row, is the index
// into `present`, `offset` and values_ and is added to 2500 and 1400 for the control names, so
// rows can be reordered freely.
constexpr OffsetRow kOffsetRows[] = {
    {CHAP_KOSY, " Koordinatensysteme"},
    {CHAP_GELE, " Lager und Gelenke"},
    {CHAP_MATE, " Materialien"},
    {CHAP_QUER, " Querschnitte"},
    {CHAP_KNOT, " Knoten"},
    {CHAP_KOPP, " Kopplungen"},
    {CHAP_STAB, " Stäbe"},
    {CHAP_STLB, " Lastfälle"},
};

}  // namespace

// Builds the dialog so that one number carries both answers: the button pressed gives replace or
// add, and the sign tells whether only the system data are wanted. Each way out ends in done()
// with that number, 0 for cancel.
GenerateModeDialog::GenerateModeDialog(QWidget* owner, int flags) : QDialog(owner) {
    setObjectName("dlg_171");
    setWindowTitle(tr_gen(" Generieren und Importieren"));
    auto* layout = new QVBoxLayout(this);
    auto* what = new QLabel(tr_gen("WAS soll generiert oder importiert werden?"), this);
    QFont bold = what->font();
    bold.setBold(true);
    what->setFont(bold);
    layout->addWidget(what);
    auto* all = new QRadioButton(tr_gen("die Systemdaten, Lasten und Lastfälle"), this);
    all->setObjectName("ctl_1310");
    auto* system = new QRadioButton(tr_gen("nur die Systemdaten"), this);
    system->setObjectName("ctl_1311");
    layout->addWidget(all);
    layout->addWidget(system);
    // With the position flag both radio buttons can be chosen and the system-only flag just sets
    // the preselection. Without it the choice is fixed: system-only leaves only "nur die
    // Systemdaten" enabled, otherwise only the button with loads is enabled.
    const bool system_only = flags & IMPORT_FLAG_SYSTEM_ONLY;
    const bool position = flags & IMPORT_FLAG_POSITION;
    (system_only ? system : all)->setChecked(true);
    all->setEnabled(position || !system_only);
    system->setEnabled(position || system_only);

    auto* how = new QLabel(tr_gen("Das generierte oder importierte System kann das bereits "
                                  "vorhandene ersetzen oder zu diesem hinzugefügt werden"),
                           this);
    how->setWordWrap(true);
    layout->addWidget(how);
    auto* choices = new QHBoxLayout;
    const QIcon icon = undo_icon();
    const auto choice = [&](const char* label, const char* name, int result) {
        auto* box = new QGroupBox(tr_gen(label), this);
        auto* inner = new QVBoxLayout(box);
        auto* button = new QPushButton(icon, tr_gen("OK (undo)"), box);
        button->setObjectName(name);
        // Keeps Enter from pressing this button by default, so that replacing or adding takes a
        // deliberate click.
        button->setAutoDefault(false);
        tool_tooltip(this, button, 40027);
        inner->addWidget(button);
        choices->addWidget(box);
        // The radio button is read at the click, not now: IMPORT_ADD_ALL with "nur die
        // Systemdaten" checked ends the dialog with -IMPORT_ADD_ALL. The handler captures copies
        // because it runs after this constructor and its locals are gone.
        connect(button, &QPushButton::clicked, this,
                [this, system, result] { done(system->isChecked() ? -result : result); });
        return button;
    };
    choice(" Ersetzen", "ctl_1600", IMPORT_REPLACE_ALL);
    QPushButton* add = choice("Hinzufügen", "ctl_1601", IMPORT_ADD_ALL);
    // Adding is offered only when the flags carry IMPORT_FLAG_MODEL; otherwise replacing is the
    // one choice left.
    add->setEnabled(flags & IMPORT_FLAG_MODEL);
    layout->addLayout(choices);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(tr_gen("Abbrechen"), this);
    cancel->setObjectName("ctl_2");
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    help_on_f1(this, "/gen_imp.htm");
}

int dlg_generate_mode(QWidget* owner, int flags) {
    GenerateModeDialog dialog(owner, flags);
    const int result = dialog.exec();
    // Closing the window or pressing Escape gives QDialog::Rejected, the same 0 as the cancel
    // button, so every kind of cancelling comes back as IMPORT_CANCELLED.
    return result == QDialog::Rejected ? IMPORT_CANCELLED : result;
}

// Works on copies: edited_ starts as the caller's choice, and the number fields write to values_
// and group_. The caller's object behind choice_ is written only at the end of accept(), so
// cancelling leaves it unchanged. The reference must stay valid as long as the dialog.
InsertSystemDialog::InsertSystemDialog(QWidget* owner, InsertChoice& choice)
    : QDialog(owner), choice_(choice), edited_(choice) {
    setObjectName("dlg_170");
    setWindowTitle(tr_gen(" System einfügen"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr_gen("vorhanden bis"), this), 0, 1);
    grid->addWidget(new QLabel(tr_gen("erhöhen um"), this), 0, 2);
    int row = 1;
    for (const OffsetRow& r : kOffsetRows) {
        grid->addWidget(new QLabel(tr_gen(r.label), this), row, 0);
        auto* present = new QLabel(
            QString::fromStdString(tool_format_number(choice.present[r.chapter], 0) + " "), this);
        present->setObjectName(QString("ctl_%1").arg(2500 + r.chapter));
        present->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(present, row, 1);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString("ctl_%1").arg(1400 + r.chapter));
        edit->setAlignment(Qt::AlignRight);
        // The offsets are held as doubles because the field watcher keeps its value through a
        // double pointer; accept() turns them back into whole numbers.
        values_[r.chapter] = choice.offset[r.chapter];
        tool_set_number(edit, 1, "%.0lf", values_[r.chapter]);
        // The watcher stores into this member, so the address must stay fixed while the field
        // lives. Offsets from 0 up to the chapter's limit are accepted.
        gen_watch_number(edit, 0, &values_[r.chapter], 0, imp_chapter_limit(r.chapter));
        // The label beside the field shows the highest number present; the row's name is its name.
        gen_set_field_name(edit, tr_gen(r.label).trimmed());
        grid->addWidget(edit, row, 2);
        ++row;
    }
    layout->addLayout(grid);

    auto* names = new QGridLayout;
    names->addWidget(new QLabel(tr_gen(" Präfix für Bezeichnungen"), this), 0, 0);
    auto* prefix = new QLineEdit(record_qstring(choice.prefix), this);
    prefix->setObjectName("ctl_1420");
    // The same length of 5 is given to typed_record_text in accept(); the two must be changed
    // together.
    prefix->setMaxLength(5);
    names->addWidget(prefix, 0, 1);
    names->addWidget(new QLabel(tr_gen("Gruppe für das einzufügende System "), this), 1, 0);
    auto* group = new QLineEdit(this);
    group->setObjectName("ctl_1421");
    // Groups count from 0 in the choice and from 1 on the screen: main group 0 is shown as 1, and
    // accept() subtracts 1 again. The field's range 1 to MAX_GROUPS thus gives 0 to MAX_GROUPS -
    // 1.
    group_ = choice.group + 1;
    tool_set_number(group, 1, "%.0lf", group_);
    gen_watch_number(group, 0, &group_, 1, MAX_GROUPS);
    names->addWidget(group, 1, 1);
    layout->addLayout(names);
    auto* keep = new QCheckBox(tr_gen("Gruppen, die im einzufügenden System definiert sind, werden "
                                      "in das Gesamtsystem übernommen."),
                               this);
    keep->setObjectName("ctl_1200");
    keep->setChecked(choice.keep_groups != 0);
    layout->addWidget(keep);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr_gen("OK"), this);
    ok->setObjectName("ctl_1");
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(tr_gen("Abbrechen"), this);
    cancel->setObjectName("ctl_2");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // QDialog::accept is virtual, so this connection runs the override below with its checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check box has nothing to refuse and goes into edited_ at once; the numbers and the
    // prefix follow in accept().
    connect(keep, &QCheckBox::toggled, this, [this](bool on) { edited_.keep_groups = on ? 1 : 0; });
    help_on_f1(this, "/gen_imp_add.htm");
}

// Every check that can refuse comes before the first write to the caller's choice, so a refusal
// never leaves it half changed.
void InsertSystemDialog::accept() {
    // A value typed but not yet left is checked like one left: a refused one keeps the dialog.
    if (!gen_fields_accept(this)) return;
    // The prefix goes into every inserted name: a character a name cannot hold keeps the dialog.
    auto* prefix = findChild<QLineEdit*>("ctl_1420");
    const std::optional<std::string> bytes = typed_record_text(prefix->text(), 5);
    if (!bytes) {
        // A refused prefix is put back to the one the dialog was opened with, and the field gets
        // the focus for another try.
        prefix->setText(record_qstring(choice_.prefix));
        prefix->setFocus();
        return;
    }
    edited_.prefix = *bytes;
    // Only the chapters with a row are taken from the fields; offsets of other chapters keep the
    // values copied in the constructor.
    for (const OffsetRow& r : kOffsetRows)
        edited_.offset[r.chapter] = gen_whole_count(values_[r.chapter]);
    edited_.group = gen_whole_count(group_) - 1;
    choice_ = edited_;
    QDialog::accept();
}

// When this returns false, `choice` is as the caller passed it.
bool dlg_insert_system(QWidget* owner, InsertChoice& choice) {
    InsertSystemDialog dialog(owner, choice);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace rumo
