// The option tool bar over the spacing and group rules of drawing/option_bar.h.
#include "drawing/ui/option_tool_bar.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "drawing/dwo_doc.h"
#include "drawing/option_bar.h"
#include "drawing/ui/command_icons.h"
#include "drawing/ui/dwo_views.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/view_dialog.h"
#include "drawing/view_dialog_logic.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

constexpr int kListWidth = 150;
constexpr int kEditWidth = 60;
constexpr int kSpinWidth = 20;
constexpr int kIdleMs = 250;

QString ids(int id) {
    return QString::number(id);
}

// "prompt\ntip" of a control: the tip after the line break, the prompt before it.
void set_texts(QWidget* w, const char* text) {
    const QString t = QString::fromUtf8(text);
    // Without a line break `cut` is -1: left(-1) and mid(0) both give the whole text, so it serves
    // as prompt and tip alike.
    const auto cut = t.indexOf(QLatin1Char(0x0a));
    w->setStatusTip(t.left(cut));
    w->setToolTip(t.mid(cut + 1));
}

// Takes the id of an edit or of its spin control; SpacingEdit maps both to the edit, so the pair
// shares one text.
const char* spacing_text(int id) {
    switch (SpacingEdit(id)) {
        case OPT_GRID_SPACING:
            return "Rasterteilung für den Zeichenbereich setzen\nRasterteilung";
        case OPT_SNAP_SPACING:
            return "Rasterschnappgröße für den Zeichenbereich setzen\nRasterschnappgröße";
        default:
            return "Punktschnappradius für den Zeichenbereich setzen\nPunktschnappradius";
    }
}

// The status prompt and tool tip of a switch (the frame's command strings) or of button 3109.
std::string command_text(int id) {
    if (id == OPT_GROUP_BUTTON) return "Stäbe mittels Auswahlgruppen selektieren.\nAuswahlgruppen";
    return ViewDialogCommandText(id);
}

void set_texts(QAction* a, const std::string& text) {
    const QString t = QString::fromStdString(text);
    a->setStatusTip(t.section('\n', 0, 0));
    a->setToolTip(QString::fromStdString(CommandToolTip(text)));
}

// A plain up-down control: two arrow buttons one above the other, up steps +1.
class SpinButtons : public QWidget {
  public:
    SpinButtons(int id, int height, std::function<void(int)> step, QWidget* parent)
        : QWidget(parent) {
        setObjectName(ids(id));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const auto& [arrow, name, d] :
             {std::tuple{Qt::UpArrow, "up", 1}, std::tuple{Qt::DownArrow, "down", -1}}) {
            auto* b = new QToolButton(this);
            b->setArrowType(arrow);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoRepeat(true);
            // Clicking an arrow leaves the focus in the edit, so a step does not set off the
            // edit's focus-loss handling.
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(kSpinWidth, height / 2);
            // A lambda cannot capture a structured binding before C++20, hence the plain copy.
            const int delta = d;
            connect(b, &QToolButton::clicked, this, [step, delta] { step(delta); });
            layout->addWidget(b);
        }
        setFixedSize(kSpinWidth, height);
    }
};

}  // namespace

OptionToolBar::OptionToolBar(CDwoDoc& doc, QWidget* parent) : QToolBar(parent), doc_(doc) {
    setObjectName(ids(OPT_BAR));
    setWindowTitle(QStringLiteral("Optionsleiste"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setIconSize(QSize(16, 16));

    // Slot 0: the group list, or the group button when docked vertically.
    groups_ = new QComboBox(this);
    groups_->setObjectName(ids(OPT_GROUP_LIST));
    groups_->setEditable(false);
    groups_->setFixedWidth(kListWidth);
    groups_->view()->setMinimumWidth(kListWidth);
    set_texts(groups_, "Stabauswahlgruppe aus Liste wählen.\nStabauswahlgruppe wählen");
    // A widget in a QToolBar is shown and hidden through the action addWidget returns, so the two
    // layouts switch this action and not the combo box itself.
    groupsAction_ = addWidget(groups_);
    groupButton_ = addAction(CommandIcon(3101), QString());
    groupButton_->setObjectName(ids(OPT_GROUP_BUTTON));
    set_texts(groupButton_, command_text(OPT_GROUP_BUTTON));
    groupButton_->setEnabled(false);
    groupButton_->setVisible(false);
    addSeparator();

    const int switches[4] = {3100, 3101, 3102, 3108};
    int buttonHeight = 0;
    // The first three switches are each followed by an edit and a spin control: k = 1 makes 3101,
    // 2101 and 2104. The fourth, 3108, ends the loop before an edit is made.
    for (int k = 0; k < 4; ++k) {
        const int id = switches[k];
        QAction* a = addAction(CommandIcon(id), QString());
        a->setObjectName(ids(id));
        a->setCheckable(true);
        set_texts(a, command_text(id));
        // In the main window the switch is the frame's command and runs there once; a bar
        // without a frame switches the first pane itself.
        connect(a, &QAction::triggered, this, [this, id] {
            // Asked at each click, not at construction, so a receiver connected later still
            // counts. Exactly one side acts; with both, a toggle would run twice and cancel
            // itself.
            if (isSignalConnected(QMetaMethod::fromSignal(&OptionToolBar::commandTriggered)))
                Q_EMIT commandTriggered(id);
            else if (CDwoView1* first = First())
                first->OnCommand(id);
            // The click has already flipped the action's check mark; this sets it to the drawing's
            // flag, whatever the command did.
            UpdateCmdUI();
        });
        if (k == 0) buttonHeight = widgetForAction(a)->sizeHint().height();
        if (k == 3) break;
        const int editId = OPT_GRID_SPACING + k;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ids(editId));
        edit->setFixedSize(kEditWidth, buttonHeight);
        set_texts(edit, spacing_text(editId));
        edit->installEventFilter(this);
        edits_[k] = edit;
        addWidget(edit);
        const int spinId = OPT_GRID_SPIN + k;
        auto* spin = new SpinButtons(
            spinId, buttonHeight, [this, spinId](int d) { StepSpin(spinId, d); }, this);
        set_texts(spin, spacing_text(spinId));
        spins_[k] = spin;
        addWidget(spin);
        addSeparator();
    }
    groups_->setFixedHeight(buttonHeight);

    // activated comes only from a choice by the user, so filling the list and setting its index in
    // UpdateCmdUI marks no group. Choosing the entry already shown emits it again.
    connect(groups_, &QComboBox::activated, this, &OptionToolBar::OnGroupSelected);
    connect(this, &QToolBar::orientationChanged, this, [this](Qt::Orientation o) {
        if (o == Qt::Vertical)
            LayoutVertical();
        else
            LayoutHorizontal();
    });
    idle_ = new QTimer(this);
    idle_->setInterval(kIdleMs);
    connect(idle_, &QTimer::timeout, this, &OptionToolBar::UpdateCmdUI);
    idle_->start();

    // Registered once the controls exist, because a caller reaching the bar through the document's
    // panes may use its edits at once.
    RegisterPane(doc_, [this](DocumentPanes& p) { p.optionBar = this; });
    LayoutHorizontal();
    UpdateCmdUI();
}

OptionToolBar::~OptionToolBar() {
    RegisterPane(doc_, [this](DocumentPanes& p) {
        // Another bar may have registered since; its entry must survive the end of this one.
        if (p.optionBar == this) p.optionBar = nullptr;
    });
}

// The pane is looked up on each call and not kept; the result is null while there is no first
// pane, which every use in the bar checks.
CDwoView1* OptionToolBar::First() const {
    return PanesOf(doc_).first;
}

CDrawing* OptionToolBar::Drawing() const {
    CDwoView1* first = First();
    return first ? &first->Drawing() : nullptr;
}

void OptionToolBar::Redraw() {
    if (CDwoView1* first = First()) first->Redraw();
}

// Accepts a spin id as well, which StepSpin relies on: 2104 maps to edit 2101, so k is 1. An id
// outside the three pairs gives null.
QLineEdit* OptionToolBar::Edit(int editId) const {
    const int k = SpacingEdit(editId) - OPT_GRID_SPACING;
    return k >= 0 && k < 3 ? edits_[k] : nullptr;
}

QWidget* OptionToolBar::Spin(int spinId) const {
    const int k = SpacingEdit(spinId) - OPT_GRID_SPACING;
    return k >= 0 && k < 3 ? spins_[k] : nullptr;
}

// Searches by object name, so it finds only actions the constructor named, and gives null for
// other ids. UpdateCmdUI uses the result unchecked for the four switches, whose names must
// therefore stay.
QAction* OptionToolBar::Command(int id) const {
    for (QAction* a : actions())
        if (a->objectName() == ids(id)) return a;
    return nullptr;
}

void OptionToolBar::LayoutHorizontal() {
    vertical_ = false;
    groupButton_->setVisible(false);
    groupsAction_->setVisible(true);
}

void OptionToolBar::LayoutVertical() {
    vertical_ = true;
    groupsAction_->setVisible(false);
    groupButton_->setVisible(true);
    groupButton_->setEnabled(false);
}

void OptionToolBar::ShowSpacings() {
    CDrawing* d = Drawing();
    if (d == nullptr) return;
    for (int k = 0; k < 3; ++k)
        edits_[k]->setText(QString::fromStdString(SpacingText(*SpacingValue(*d, 2100 + k))));
}

void OptionToolBar::UpdateCmdUI() {
    // Filled only while empty, so the timer's next runs neither rebuild the list nor lose the
    // user's choice. Each entry carries its group number as data, which OnGroupSelected reads back
    // instead of relying on the index.
    if (groups_->count() == 0) {
        const std::vector<GroupListItem> items = GroupListItems(doc_.project);
        const QSignalBlocker block(groups_);
        for (const GroupListItem& item : items)
            groups_->addItem(QString::fromStdString(cp1252_to_utf8(item.text)), item.group);
        if (!items.empty()) groups_->setCurrentIndex(0);
    }
    groups_->setEnabled(doc_.project.usedGroups > 0);

    CDrawing* d = Drawing();
    for (int k = 0; k < 3; ++k) {
        const bool on = d != nullptr && SpacingEnabled(*d, OPT_GRID_SPACING + k);
        edits_[k]->setEnabled(on);
        spins_[k]->setEnabled(on);
    }
    // A null pointer stands for no drawing; the switch is then disabled and unchecked.
    const std::pair<int, const int16_t*> switches[4] = {{3100, d ? &d->gridOn : nullptr},
                                                        {3101, d ? &d->gridSnapOn : nullptr},
                                                        {3102, d ? &d->pointSnapOn : nullptr},
                                                        {3108, d ? &d->screenLabels : nullptr}};
    for (const auto& [id, flag] : switches) {
        QAction* a = Command(id);
        a->setEnabled(flag != nullptr);
        // setChecked emits toggled but not triggered, so following the drawing here does not run
        // the command again.
        a->setChecked(flag != nullptr && *flag != 0);
    }
}

void OptionToolBar::ApplyField(int editId) {
    CDrawing* d = Drawing();
    QLineEdit* edit = Edit(editId);
    if (d == nullptr || edit == nullptr) return;
    // The field is rewritten from the result whether or not the value changed, so it ends up
    // showing the text the spacing rules returned, not necessarily the one typed.
    const SpacingChange c = ApplySpacingText(*d, SpacingEdit(editId), edit->text().toStdString());
    edit->setText(QString::fromStdString(c.text));
    if (c.redraw) Redraw();
}

void OptionToolBar::StepSpin(int spinId, int steps) {
    CDrawing* d = Drawing();
    QLineEdit* edit = Edit(spinId);
    if (d == nullptr || edit == nullptr) return;
    // Steps the drawing's value, not the text in the edit. With no change the text is left as it
    // is, unlike in ApplyField.
    const SpacingChange c = SpinSpacing(*d, spinId, steps);
    if (!c.changed) return;
    edit->setText(QString::fromStdString(c.text));
    if (c.redraw) Redraw();
}

void OptionToolBar::OnGroupSelected(int index) {
    CDwoView1* first = First();
    if (first == nullptr || index < 0 || index >= groups_->count()) return;
    bool ok = false;
    const int group = groups_->itemData(index).toInt(&ok);
    if (ok) first->SelectGroup(doc_.project, group);
}

bool OptionToolBar::eventFilter(QObject* watched, QEvent* event) {
    for (int k = 0; k < 3; ++k) {
        if (watched != edits_[k]) continue;
        if (event->type() == QEvent::FocusOut) {
            ApplyField(OPT_GRID_SPACING + k);
        } else if (event->type() == QEvent::KeyPress) {
            // Return applies the field without leaving it, so the later focus loss applies it once
            // more, then from the text ApplyField has put there.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ApplyField(OPT_GRID_SPACING + k);
                edits_[k]->selectAll();
            }
        }
    }
    // Focus and key events are only watched: passing them on lets the edit handle them too.
    return QToolBar::eventFilter(watched, event);
}

}  // namespace rumo
