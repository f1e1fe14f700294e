// The calculation run: every calculation and the writing of the result document run on one worker
// thread that lives for one request. calc_run gives the worker the calculation's copy of the
// system record (g_calc_header), starts it, keeps the user interface alive while it works, writes
// the copy back and returns the worker's exit code. calc_thread prepares the result chapters for
// the job and calls the job's driver; a fatal message, a cancel request or any fault inside it
// ends the job with its exit code, and the run's buffers are released in every case.
#pragma once

#include <functional>
#include <string_view>

namespace rumo {

// Job codes.
constexpr int RUN_DOCUMENT = 2;
constexpr int RUN_CHECK = 10;
constexpr int RUN_LINEAR = 11;
constexpr int RUN_NONLINEAR = 12;
constexpr int RUN_DYNAMIC = 13;

// Exit codes of a run.
constexpr int RUN_OK = 0;
constexpr int RUN_FATAL = -1;
constexpr int RUN_CANCELLED = -2;

// Codes of the processor faults the run reports by name; any other code is reported as "Abbruch".
constexpr unsigned STATUS_ACCESS_VIOLATION = 0xC0000005u;
constexpr unsigned STATUS_FLOAT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr unsigned STATUS_FLOAT_OVERFLOW = 0xC0000091u;
constexpr unsigned STATUS_FLOAT_UNDERFLOW = 0xC0000093u;
constexpr unsigned STATUS_INTEGER_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr unsigned STATUS_INTEGER_OVERFLOW = 0xC0000095u;

// A fault found by a check before the faulting operation; ends the run like the fault would.
class CalcFault final : public std::exception {
  public:
    explicit CalcFault(unsigned code) : code_(code) {}
    unsigned code() const { return code_; }
    const char* what() const noexcept override { return "calculation fault"; }

  private:
    unsigned code_;
};

// Runs a job on a worker thread and returns RUN_OK, RUN_FATAL or RUN_CANCELLED (RUN_FATAL also
// when the worker cannot be started). A cancel request pending when the run starts is dropped.
// Called on the user-interface thread only; the caller disables and re-enables its own controls.
// Record 1 of chapter 1 is read into g_calc_header before and written back after the run, except
// for the document job, which does not use it.
int calc_run(int job);

// The worker's body: runs the job on the calling thread and returns its exit code. Tests and
// benchmarks call it directly.
int calc_thread(int job);

// While the worker runs, calc_run hands `running` to the pump, which keeps the user interface
// alive and returns once `running()` is false. Without a pump calc_run just waits.
using CalcWaitPump = std::function<void(const std::function<bool()>& running)>;
void calc_set_wait_pump(CalcWaitPump pump);
// Whether a pump is set, that is whether the user-interface thread keeps handling events while a
// worker runs.
bool calc_has_wait_pump();

// The drivers of the jobs that live above the engine (the result document) or are added later;
// an empty driver is skipped. A driver set for the nonlinear job replaces the engine's own.
void calc_set_job_driver(int job, std::function<void()> driver);

// The status line "%s %s: %s" from the translated calculation text, the detail text as given and
// the translated step text; a pending cancel request ends the worker here.
void run_step_text(std::string_view calculation, std::string_view detail, std::string_view step);

// Shows the warning of a fault code and returns 1.
int run_exception_text(unsigned code);

// Whether any result chapter holds a record.
bool calc_results_exist();

}  // namespace rumo
