// The calculation dialog " Berechnung und Ausgabe": a modeless work dialog with five tabs, of
// which one page exists at a time; a tab change destroys the page and creates the next one. The
// chosen tab outlives the dialog. Pages of this version are plugged in per tab; a tab without a
// page shows a page that says it is not in this version yet.
#pragma once

#include <functional>
#include <string_view>

#include <QString>

class QLineEdit;
class QWidget;
class QTabBar;
class QTreeWidget;

namespace rumo {

class ModelessDialog;

// What the dialog needs of the program around it (set once by the main window).
struct CalcDialogServices {
    // Runs a calculation job with every window but `keep` disabled while the event loop keeps
    // running; returns the exit code (RUN_*).
    std::function<int(int job, QWidget* keep)> run;
    std::function<void()> update_menus;  // after a run or a deletion of results
    std::function<void()> clear_marked;  // the view's marks of an earlier input check
    std::function<void()> show_marked;   // the view's marks of the objects the check found
    std::function<void()> repaint_view;
};
void calc_dialog_set_services(CalcDialogServices services);
const CalcDialogServices& calc_dialog_services();
// Repaints the view through the services (nothing when they have none).
void calc_repaint_view();

// A text of the calculation dialog, translated.
QString calc_text(std::string_view german);

// The tabs, in their order.
enum CalcTab { TAB_LINEAR = 0, TAB_NONLINEAR, TAB_DYNAMIC, TAB_GRAPHIC, TAB_NUMERIC, CALC_TABS };

// Plugs in the page of a tab: `factory` makes it as a child of the dialog's page area. A page
// ends when it is deleted; one whose own call waits while the dialog closes (WaitingCall) is
// closed instead (its close event ends it) and deleted once that call has returned.
using CalcPageFactory = std::function<QWidget*(QWidget* parent)>;
void calc_dialog_set_page_factory(int tab, CalcPageFactory factory);

// Creates the dialog (object name "dlg_calc"). `parameter` 0 opens the remembered tab, 1..5 opens
// and remembers tab parameter - 1.
ModelessDialog* calc_dialog_create(QWidget* parent, int parameter);

// The remembered tab (0..4).
int calc_dialog_tab();

// Locks or frees the dialog's own controls during a run: the tab strip and closing. While
// locked, the page's run-time text (object name "c2511") counts the seconds of the run; the page
// shows the stored run time again when the run has ended.
void calc_dialog_lock(QWidget* page, bool locked);

// Widens each column of a page's list to its widest text (header and lines, never narrower than
// it was) and the list to hold every column beside a scroll bar, so no text needs scrolling
// sideways. Pages call it once their lists are filled, before the dialog takes its size.
void calc_fit_columns(QTreeWidget* list);

// Makes a page's number field wide enough for the widest value of its range.
void calc_fit_field(QLineEdit* field, const char* widest);

// The clock the run time is counted by: seconds on a steady clock. Tests hand in their own.
using CalcRunClock = std::function<double()>;
void calc_dialog_set_run_clock(CalcRunClock clock);

}  // namespace rumo
