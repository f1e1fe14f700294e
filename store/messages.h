// Typed messages and progress output for the store, the file reader and the calculation.
//
// msg_out shows a message whose kind is a letter ('I' caption, 'a'/'A' question, 'w'/'W' warning,
// 'x'/'X' error that ends the calling worker). status_out drives the status bar, progress bar,
// notify window and cancel request. "Ending the calling thread" is a WorkerAbort exception that
// the worker's top level turns into its exit code (-1 error, -2 cancelled).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

#include "platform/host/sinks.h"

namespace rumo {

enum MsgKind : int {
    MSGKIND_CAPTION = 'I',
    MSGKIND_QUESTION = 'a',
    MSGKIND_QUESTION_BEEP = 'A',
    MSGKIND_WARNING = 'w',
    MSGKIND_WARNING_BEEP = 'W',
    MSGKIND_ERROR = 'x',
    MSGKIND_ERROR_BEEP = 'X',
};

// Exit codes of the calculation worker.
constexpr int WORKER_DONE = 0;
constexpr int WORKER_FAILED = -1;
constexpr int WORKER_CANCELLED = -2;

// Sent to the notify window when a nonlinear collective is finished.
constexpr unsigned MSG_COLLECTIVE_DONE = 0x0400 + 2;

class WorkerAbort final : public std::exception {
public:
    explicit WorkerAbort(int exit_code) : exit_code_(exit_code) {}
    int exit_code() const { return exit_code_; }
    const char* what() const noexcept override {
        return exit_code_ == WORKER_CANCELLED ? "calculation cancelled" : "calculation ended by an error";
    }

private:
    int exit_code_;
};

class StatusBarSink {
public:
    virtual ~StatusBarSink() = default;
    // `flags` is the high byte of the part argument (drawing flags of the status bar part).
    virtual void set_text(int part, int flags, std::string_view text) = 0;
    // Every part to the empty text.
    virtual void clear() = 0;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void set_position(int percent) = 0;
};

class NotifySink {
public:
    virtual ~NotifySink() = default;
    // MSG_COLLECTIVE_DONE with `wparam` 0 and `lparam` n; delivered before status_out returns.
    virtual void notify(unsigned message, std::intptr_t wparam, std::intptr_t lparam) = 0;
};

// Status codes; for code 1 `a` and `b` carry a StatusBarSink* and a ProgressSink*, for code 50 `a`
// a NotifySink* (use the typed helpers below).
enum StatusCode : int {
    STATUS_DETACH = 0,
    STATUS_ATTACH = 1,
    STATUS_TEXT = 10,
    STATUS_TEXT_CANCELABLE = 11,
    STATUS_PROGRESS = 20,
    STATUS_PROGRESS_CANCELABLE = 21,
    STATUS_NOTIFY_ATTACH = 50,
    STATUS_NOTIFY_DETACH = 51,
    STATUS_COLLECTIVE_DONE = 52,
    STATUS_CANCEL = -1,
};

void status_attach(StatusBarSink* bar, ProgressSink* progress);
void status_attach_notify(NotifySink* notify);

// Resets the caption, the box switch and the status windows, as at program start (for tests).
void messages_reset();

// Whether a cancel request waits for the worker.
bool status_cancel_requested();
// Drops a cancel request that no worker took up (a run starting now must not see it).
void status_cancel_reset();

// Runs `body` as the calculation worker's top level: returns 0 when it ends normally, the code of
// a WorkerAbort, or -1 for any other exception (reported as a warning).
int run_worker_body(const std::function<void()>& body);

}  // namespace rumo

// Shows a typed message; see the kinds above. Does not return for 'x' and 'X'.
int msg_out(int kind, const char* text);
// Returns 1, except that codes 11 and 21 throw WorkerAbort(-2) when a cancel is pending.
int status_out(int code, std::intptr_t a = 0, std::intptr_t b = 0, const char* text = nullptr);
