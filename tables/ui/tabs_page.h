// The base of the table input's pages and of its modal dialogs: the keyboard rules of the
// program's dialogs, the extra-bold font that every page shares for emphasised labels, and the
// hooks through which the sheet makes, loads and saves a page (tables/page_cycle.h).
//
// Keyboard rules, for every control inside a page or a PopupDialog: the numeric keypad's decimal
// key types a point whatever the keyboard layout gives; Enter moves the focus like Tab (with Shift
// backwards) in line edits (the grid's cell editors among them), buttons, check boxes, combo
// boxes and lists. Any other target keeps Enter, the grid window itself among them; so do open
// pop-up lists and message boxes.
#pragma once

#include <QDialog>
#include <QObject>
#include <QWidget>

class QFont;

namespace rumo::tables {

class DialogKeyRules final : public QObject {
    Q_OBJECT
  public:
    explicit DialogKeyRules(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the rules on the application once (idempotent); removed with the application.
void install_dialog_key_rules();

// Whether the rules act on `widget`: it lies inside a TabsPage or PopupDialog of its window.
bool key_rules_apply(const QWidget* widget);

class TabsPage : public QWidget {
    Q_OBJECT
  public:
    explicit TabsPage(QWidget* parent = nullptr);

    // Made once, before the first load: creates the shared bold font from this page's font when
    // no page made it yet, then lets the page build its controls (init_controls).
    void init_page();
    // The chapter into the page, and back; save returns false to keep the page (and the sheet)
    // open, after telling the user why.
    virtual void load() {}
    virtual bool save() { return true; }

    // Gives the control the shared bold font when it exists; always true.
    bool SetBoldFont(QWidget* control);

  Q_SIGNALS:
    // The page's contents changed since it last loaded or saved.
    void modified();

  protected:
    virtual void init_controls() {}
};

// The shared extra-bold font (weight 800); nullptr before the first page was made. It lives until
// the process ends.
const QFont* bold_font();

// A modal dialog of the table input with the same keyboard rules.
class PopupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PopupDialog(QWidget* parent = nullptr);
};

}  // namespace rumo::tables
