// The page base of the table input and its keyboard rules.
#include "tables/ui/tabs_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace rumo::tables {

namespace {

// Marks pages and dialogs with a dynamic property and lets one application-wide event filter act
// on whatever lies inside them. For a key press the filter walks up from the receiving widget to
// find the mark, then swallows a keypad decimal or Enter and sends a substitute key to the same
// widget. Separately, the first init_page() creates the bold font that SetBoldFont() gives to
// controls of later pages too.
constexpr const char* kRulesProperty = "rumo_dialog_key_rules";

QFont* g_bold_font = nullptr;

// The controls on which Return moves on as Tab does: edits, buttons and check boxes, combo boxes,
// lists.
bool moves_on_enter(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QListView*>(w);
}

bool is_keypad_decimal(const QKeyEvent* key) {
    return (key->modifiers() & Qt::KeypadModifier) &&
           (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period);
}

}  // namespace

bool key_rules_apply(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kRulesProperty).toBool()) return true;
        // The window itself is tested before the walk stops, so a PopupDialog counts, but a
        // message box whose parent is a page does not inherit the page's rules.
        if (w->isWindow()) break;
    }
    return false;
}

bool DialogKeyRules::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || QApplication::activePopupWidget() || !key_rules_apply(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (is_keypad_decimal(key)) {
        // A sent event passes through this filter again; with the keypad flag left on, the point
        // would match once more and recurse without end.
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral("."));
        QCoreApplication::sendEvent(widget, &point);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Shift is the one modifier let through: Shift+Enter becomes Backtab, while Ctrl+Enter reaches
    // the widget unchanged.
    if ((mods & ~Qt::ShiftModifier) != Qt::NoModifier || !moves_on_enter(widget)) return false;
    QKeyEvent tab(QEvent::KeyPress, mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}

void install_dialog_key_rules() {
    static QPointer<DialogKeyRules> rules;
    // The QPointer turns null when the application deletes its filter, so a later application
    // object gets a new one.
    if (rules || !qApp) return;
    rules = new DialogKeyRules(qApp);
    qApp->installEventFilter(rules);
}

TabsPage::TabsPage(QWidget* parent) : QWidget(parent) {
    setProperty(kRulesProperty, true);
}

void TabsPage::init_page() {
    if (!g_bold_font) {
        // Every attribute set, so that a control in another page shows this very font.
        const QFont base = font();
        g_bold_font = new QFont(base.family(), base.pointSize(), QFont::ExtraBold, base.italic());
    }
    init_controls();
}

bool TabsPage::SetBoldFont(QWidget* control) {
    if (g_bold_font && control) control->setFont(*g_bold_font);
    return true;
}

const QFont* bold_font() {
    return g_bold_font;
}

PopupDialog::PopupDialog(QWidget* parent) : QDialog(parent) {
    setProperty(kRulesProperty, true);
}

}  // namespace rumo::tables
