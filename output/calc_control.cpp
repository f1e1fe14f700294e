// The run protocol of the analysis pages.
#include "output/calc_control.h"

#include <algorithm>
#include <iterator>

#include "engine/calc_run.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Drives the run button of the analysis pages: depending on the page state, a click starts a run,
// asks a running one to stop, or deletes the existing results. Whether results exist is read from
// record counts in the store, not from the run's return code. The header is passed by reference,
// stored before a run and read back after it. Empty hooks are skipped, except that a missing run
// hook counts as a fatal run.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}

bool has_records(int ic) {
    return dbm_nrec(ic) > 0;
}

// The outcome a run wrote into each collective belongs to its results: without them a collective
// is again one that was not calculated, as the run itself marks it before it starts.
void collectives_not_calculated() {
    for (int nr = 1, n = dbm_mrec(CHAP_STNB); nr <= n; ++nr) {
        StnbRecord s;
        if (dbm_get(CHAP_STNB, nr, &s) <= 0) continue;
        // The record was read first, so the put below replaces the outcome fields and keeps the
        // rest.
        std::fill(std::begin(s.sums), std::end(s.sums), 0.0);
        s.nl_code = 0;
        s.nl_pos = 0;
        s.nl_value = 0.0;
        s.factor_reached = -1.0;
        s.first_code = 0;
        dbm_put(CHAP_STNB, nr, &s);
    }
}

}  // namespace

int calc_page_job(CalcPage page) {
    switch (page) {
        case CalcPage::linear:
            return RUN_LINEAR;
        case CalcPage::nonlinear:
            return RUN_NONLINEAR;
        case CalcPage::dynamic:
            return RUN_DYNAMIC;
    }
    return RUN_LINEAR;
}

bool calc_page_results_at_open(CalcPage page) {
    switch (page) {
        case CalcPage::linear:
            return has_records(CHAP_EVLB);
        case CalcPage::nonlinear:
            return has_records(CHAP_EVNB);
        case CalcPage::dynamic:
            return has_records(CHAP_EVDB);
    }
    return false;
}

bool calc_page_results_after_click(CalcPage page) {
    // Either chapter counts here, but at opening EVNB alone decides: with 3 EVN1 records and no
    // EVNB ones, the click ends in results while calc_page_open_state gives idle.
    if (page == CalcPage::nonlinear) return has_records(CHAP_EVN1) || has_records(CHAP_EVNB);
    return calc_page_results_at_open(page);
}

CalcPageState calc_page_open_state(CalcPage page) {
    return calc_page_results_at_open(page) ? CALC_RESULTS : CALC_IDLE;
}

// Changes the header in memory and leaves storing it to the caller. The nonlinear collective
// counts are zeroed together with their chapters so that they stay in step.
void calc_page_reset(CalcPage page, SystemRecord& header) {
    switch (page) {
        case CalcPage::linear:
            header.lin_status = 0;
            dbm_clear(CHAP_EVLB);
            break;
        case CalcPage::nonlinear:
            header.nl_status = 0;
            dbm_clear(CHAP_EVN1);
            header.n_evn1_coll = 0;
            dbm_clear(CHAP_EVNB);
            header.n_evnb_coll = 0;
            collectives_not_calculated();
            break;
        case CalcPage::dynamic:
            header.dyn_status = 0;
            dbm_clear(CHAP_EVDB);
            dbm_clear(CHAP_DYNA);
            break;
    }
}

void calc_results_delete(SystemRecord& header) {
    for (const CalcPage page : {CalcPage::linear, CalcPage::nonlinear, CalcPage::dynamic})
        calc_page_reset(page, header);
    dbm_put(CHAP_RUMO, 1, &header);
}

int calc_page_click(CalcPage page, CalcPageState& state, SystemRecord& header,
                    const CalcRunHooks& hooks) {
    if (state == CALC_RUNNING) {
        // A click can arrive while an outer call is still inside hooks.run; that outer call then
        // does the clean-up and sets the final state.
        call(hooks.request_cancel);
        return RUN_OK;
    }
    calc_page_reset(page, header);
    int code = RUN_OK;
    if (state == CALC_IDLE) {
        if (hooks.lock) hooks.lock(true);
        state = CALC_RUNNING;
        if (page != CalcPage::linear) lastfall_sync(header.self_weight_lc);
        call(hooks.refresh);
        // Must come before the run, because the read after it replaces this copy and would bring
        // back the status from before the reset.
        dbm_put(CHAP_RUMO, 1, &header);
        call(hooks.clear_marked);
        code = hooks.run ? hooks.run(calc_page_job(page)) : RUN_FATAL;
        if (code == RUN_FATAL) call(hooks.show_marked);
        dbm_get(CHAP_RUMO, 1, &header);
        // Whatever a cancelled run stored before it stopped is not a complete result.
        if (code == RUN_CANCELLED) {
            // Has to follow the read-back, which would otherwise overwrite the cleared fields.
            calc_page_reset(page, header);
            dbm_put(CHAP_RUMO, 1, &header);
        }
    }
    state = calc_page_results_after_click(page) ? CALC_RESULTS : CALC_IDLE;
    call(hooks.refresh);
    if (hooks.lock) hooks.lock(false);
    call(hooks.after_click);
    return code;
}

MarkedObjects calc_marked_objects() {
    MarkedObjects marked;
    for (int nr = 1, n = dbm_mrec(CHAP_KNOT); nr <= n; ++nr) {
        KnotRecord k;
        // Numbers without a record are skipped, and the mark is looked at only after a successful
        // read.
        if (dbm_get(CHAP_KNOT, nr, &k) >= 1 && k.mark < 0) marked.nodes.push_back(nr);
    }
    for (int nr = 1, n = dbm_mrec(CHAP_STAB); nr <= n; ++nr) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, nr, &s) >= 1 && s.res_first[RES_EVLB] < 0)
            marked.members.push_back(nr);
    }
    return marked;
}

// A positive parameter is a one-based tab and wins over the remembered zero-based one: 3 gives 2,
// 0 gives the remembered tab, and 9 is clamped to 4.
int calc_dialog_tab(int parameter, int remembered) {
    return std::clamp(parameter > 0 ? parameter - 1 : remembered, 0, 4);
}

}  // namespace rumo
