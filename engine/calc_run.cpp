#include "engine/calc_run.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "engine/assembly.h"
#include "engine/calc_dynamic.h"
#include "engine/calc_linear.h"
#include "engine/calc_nonlinear.h"
#include "engine/calc_state.h"
#include "engine/plausi.h"
#include "engine/run_messages.h"
#include "store/chapters.h"
#include "store/messages.h"

namespace rumo {
namespace {

CalcWaitPump& wait_pump() {
    static CalcWaitPump pump;
    return pump;
}

std::map<int, std::function<void()>>& job_drivers() {
    static std::map<int, std::function<void()>> drivers;
    return drivers;
}

// Returns whether a driver was set for the job.
bool call_driver(int job) {
    const auto it = job_drivers().find(job);
    if (it == job_drivers().end() || !it->second) return false;
    it->second();
    return true;
}

// (members + couplings + nodes) x count, the initial slots of a result chapter.
int result_slots(int count) {
    const long long objects =
        static_cast<long long>(dbm_nrec(CHAP_STAB)) + dbm_nrec(CHAP_KOPP) + dbm_nrec(CHAP_KNOT);
    return static_cast<int>(std::clamp<long long>(objects * count, 0, INT_MAX / 2));
}

constexpr int RESULT_VERSION = 2;
constexpr int RESULT_STEP = 1000;

void define_result_chapter(int ic, int count, const char* name) {
    dbm_define(ic, RESULT_VERSION, static_cast<int>(sizeof(ResultRecord)), result_slots(count),
               RESULT_STEP, name);
}

// Records per object in EVDB: one per mode the solver can deliver (the modes asked for, never
// more than equations) and the static record. A fixed 500 per object took hundreds of megabytes
// of slots for large models; the chapter still grows should more be written.
int dynamic_rows() {
    const long long equations =
        static_cast<long long>(std::max(dbm_nrec(CHAP_KNOT), 0)) * g_calc_header.ndof;
    return static_cast<int>(std::clamp<long long>(g_calc_header.nfreq, 0, equations)) + 1;
}

// What every calculation job does before its driver.
void prepare_calculation(bool results_exist) {
    if (!results_exist) plausi_check(1);
    dbm_sort(CHAP_STLB, "pack");
    dbm_sort(CHAP_STNB, "pack");
}

void run_job(int job) {
    const bool results_exist = calc_results_exist();
    switch (job) {
        case RUN_DOCUMENT:
            call_driver(job);
            break;
        case RUN_CHECK:
            dbm_clear(CHAP_EVLB);
            dbm_clear(CHAP_EVN1);
            g_calc_header.n_evn1_coll = 0;
            dbm_clear(CHAP_EVNB);
            g_calc_header.n_evnb_coll = 0;
            dbm_clear(CHAP_EVDB);
            dbm_clear(CHAP_DYNA);
            plausi_settings(job);
            plausi_check(0);
            break;
        case RUN_LINEAR:
            plausi_settings(job);
            prepare_calculation(results_exist);
            define_result_chapter(CHAP_EVLB, dbm_nrec(CHAP_STLB), "EVLB");
            calc_linear();
            break;
        case RUN_NONLINEAR:
            plausi_settings(job);
            prepare_calculation(results_exist);
            define_result_chapter(CHAP_EVN1, dbm_nrec(CHAP_STNB), "EVN1");
            define_result_chapter(CHAP_EVNB, dbm_nrec(CHAP_STNB), "EVNB");
            if (!call_driver(job)) calc_nonlinear();
            break;
        case RUN_DYNAMIC:
            plausi_settings(job);
            prepare_calculation(results_exist);
            dbm_clear(CHAP_DYNA);
            define_result_chapter(CHAP_EVDB, dynamic_rows(), "EVDB");
            calc_dynamic();
            break;
        default:
            break;
    }
}

}  // namespace

bool calc_results_exist() {
    for (int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB})
        if (dbm_nrec(ic) > 0) return true;
    return false;
}

void calc_set_wait_pump(CalcWaitPump pump) {
    wait_pump() = std::move(pump);
}

bool calc_has_wait_pump() {
    return static_cast<bool>(wait_pump());
}

void calc_set_job_driver(int job, std::function<void()> driver) {
    job_drivers()[job] = std::move(driver);
}

void run_step_text(std::string_view calculation, std::string_view detail, std::string_view step) {
    std::string text = run_text(calculation);
    text += ' ';
    text += detail;
    text += ": ";
    text += run_text(step);
    status_out(STATUS_TEXT_CANCELABLE, 0, 0, text.c_str());
}

int run_exception_text(unsigned code) {
    const char* text = "Abbruch";
    switch (code) {
        case STATUS_ACCESS_VIOLATION:
            text = "Lese- oder Schreibzugriff auf eine unzulässige Speicheradresse";
            break;
        case STATUS_FLOAT_DIVIDE_BY_ZERO:
            text = "Gleitkommafehler: Division durch Null";
            break;
        case STATUS_FLOAT_OVERFLOW:
            text = "Gleitkommafehler: größter positiver Exponent überschritten";
            break;
        case STATUS_FLOAT_UNDERFLOW:
            text = "Gleitkommafehler: kleinster negativer Exponent unterschritten";
            break;
        case STATUS_INTEGER_DIVIDE_BY_ZERO:
            text = "Ganzzahlfehler: Division durch Null";
            break;
        case STATUS_INTEGER_OVERFLOW:
            text = "Ganzzahlfehler: Wertebereich überschritten";
            break;
        default:
            break;
    }
    run_message('W', text);
    return 1;
}

int calc_thread(int job) {
    int code = RUN_OK;
    try {
        run_job(job);
    } catch (const WorkerAbort& abort) {
        code = abort.exit_code();
    } catch (const CalcFault& fault) {
        run_exception_text(fault.code());
        code = RUN_FATAL;
    } catch (const std::bad_alloc&) {
        run_message('W', "Nicht genügend Speicher für die Berechnung!");
        code = RUN_FATAL;
    } catch (...) {
        run_exception_text(0);
        code = RUN_FATAL;
    }
    calc_buffers_free();
    return code;
}

int calc_run(int job) {
    // A cancel pressed as the last run ended was never taken up: it must not end this one.
    status_cancel_reset();
    dbm_get(CHAP_RUMO, 1, &g_calc_header);
    std::atomic<bool> running{true};
    int result = RUN_FATAL;
    try {
        std::thread worker([job, &result, &running] {
            result = calc_thread(job);
            // The bar shows a run's progress only while it goes. Sent from the worker, the reset
            // reaches the bar after every step the worker reported, never before one of them.
            status_out(STATUS_PROGRESS, 0, 1);
            running = false;
        });
        if (wait_pump()) wait_pump()([&running] { return running.load(); });
        worker.join();
    } catch (const std::system_error&) {
        result = RUN_FATAL;
    }
    if (job != RUN_DOCUMENT) dbm_put(CHAP_RUMO, 1, &g_calc_header);
    status_out(STATUS_TEXT, 0, 0, run_text("Drücken Sie F1, um Hilfe zu erhalten").c_str());
    return result;
}

}  // namespace rumo
