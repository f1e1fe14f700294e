// The run protocol of the analysis pages of the calculation dialog, without any window: what a
// click on a page's run button resets, clears, calls and which state follows. The window side
// hands in its reactions (locking the windows, the run itself, the marked objects) as hooks.
#pragma once

#include <functional>
#include <vector>

#include "store/records.h"

namespace rumo {

enum CalcPageState { CALC_IDLE = 0, CALC_RESULTS = 1, CALC_RUNNING = 2 };

enum class CalcPage { linear, nonlinear, dynamic };

// The calculation job of a page (RUN_LINEAR, RUN_NONLINEAR, RUN_DYNAMIC).
int calc_page_job(CalcPage page);

// Whether the page's results exist: when the page opens, or after a click (the nonlinear page
// also counts first-iteration results then).
bool calc_page_results_at_open(CalcPage page);
bool calc_page_results_after_click(CalcPage page);

// The state a page starts in when it is created.
CalcPageState calc_page_open_state(CalcPage page);

// Resets the page's status fields of `header` and clears its result chapters; the nonlinear page
// also the outcome each collective's record holds of the run, so none counts as calculated.
void calc_page_reset(CalcPage page, SystemRecord& header);

// "Ergebnisse löschen" of the menu: the result chapters of every analysis cleared, and with them
// the status each analysis page reports of its last run (the fields its run button resets), so
// that no page shows the outcome of a run whose results are gone. `header` is stored as record 1.
void calc_results_delete(SystemRecord& header);

// The window side of a click. Every hook may be empty.
struct CalcRunHooks {
    // true before a run: the main window, the other dialogs, the tab strip, the dialog's cancel
    // and every page control that could change a chapter or record 1 are disabled (the run button
    // stays, it cancels); false after it.
    std::function<void(bool locked)> lock;
    std::function<void()> refresh;         // the page's run button and status texts
    std::function<void()> clear_marked;    // no mark of an earlier run stays visible
    std::function<void()> show_marked;     // the objects the input check marked
    std::function<int(int job)> run;       // the calculation; its exit code (RUN_*)
    std::function<void()> request_cancel;  // asks the running worker to stop
    std::function<void()> after_click;     // menus, result display scale, view repaint
};

// A click on the run button of `page` in `state` (the page's state, kept by the page and changed
// here). In CALC_IDLE the click resets, runs and waits; in CALC_RESULTS it resets only; in
// CALC_RUNNING (a click arriving while the starting click still waits) it only requests the cancel
// and leaves the rest to the starting click. Record 1 of chapter 1 is written from `header` before
// the run and read back after it. A cancelled run's partial results are deleted, so the chapters
// and the status fields agree. Returns the run's exit code, or RUN_OK when nothing ran.
int calc_page_click(CalcPage page, CalcPageState& state, SystemRecord& header,
                    const CalcRunHooks& hooks);

// The nodes and members that the input check marked (KnotRecord::mark and the member's linear
// result pointer negative), in number order.
struct MarkedObjects {
    std::vector<int> nodes;
    std::vector<int> members;
};
MarkedObjects calc_marked_objects();

// The remembered tab of the calculation dialog: a creation parameter above 0 chooses tab
// parameter - 1; 0 keeps `remembered`. The result is limited to 0..4.
int calc_dialog_tab(int parameter, int remembered);

}  // namespace rumo
