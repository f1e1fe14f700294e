// Typed messages and the status output with its cancel request.
#include "store/messages.h"

#include <atomic>
#include <mutex>
#include <string>

namespace rumo {

namespace {

struct MessageState {
    std::mutex mutex;
    std::string caption;
    std::atomic<bool> boxes_enabled{false};
};

struct StatusState {
    std::atomic<StatusBarSink*> bar{nullptr};
    std::atomic<ProgressSink*> progress{nullptr};
    std::atomic<NotifySink*> notify{nullptr};
    std::atomic<bool> cancel{false};
    std::atomic<int> last_percent{-1};
};

MessageState& msg_state() {
    static MessageState s;
    return s;
}

StatusState& status_state() {
    static StatusState s;
    return s;
}

std::string caption() {
    MessageState& s = msg_state();
    std::lock_guard lock(s.mutex);
    return s.caption;
}

void set_progress(int percent) {
    StatusState& s = status_state();
    if (ProgressSink* p = s.progress.load()) p->set_position(percent);
}

void honour_cancel() {
    StatusState& s = status_state();
    if (!s.cancel.load()) return;
    s.last_percent = -1;
    s.cancel = false;
    set_progress(0);
    throw WorkerAbort(WORKER_CANCELLED);
}

}  // namespace

void status_attach(StatusBarSink* bar, ProgressSink* progress) {
    status_out(STATUS_ATTACH, reinterpret_cast<std::intptr_t>(bar), reinterpret_cast<std::intptr_t>(progress));
}

void status_attach_notify(NotifySink* notify) {
    status_out(STATUS_NOTIFY_ATTACH, reinterpret_cast<std::intptr_t>(notify));
}

void messages_reset() {
    {
        MessageState& m = msg_state();
        std::lock_guard lock(m.mutex);
        m.caption.clear();
        m.boxes_enabled = false;
    }
    StatusState& s = status_state();
    s.bar = nullptr;
    s.progress = nullptr;
    s.notify = nullptr;
    s.cancel = false;
    s.last_percent = -1;
}

bool status_cancel_requested() { return status_state().cancel.load(); }

void status_cancel_reset() { status_state().cancel = false; }

int run_worker_body(const std::function<void()>& body) {
    try {
        body();
        return WORKER_DONE;
    } catch (const WorkerAbort& abort) {
        return abort.exit_code();
    } catch (const std::exception& e) {
        msg_out('W', e.what());
        return WORKER_FAILED;
    } catch (...) {
        msg_out('W', "unknown exception");
        return WORKER_FAILED;
    }
}

}  // namespace rumo

using namespace rumo;

int msg_out(int kind, const char* text) {
    MessageState& m = msg_state();
    const std::string_view t = text ? text : "";
    switch (kind & 0xFF) {
        case 'I': {
            std::lock_guard lock(m.mutex);
            m.caption.assign(t.substr(0, 259));
            m.boxes_enabled = true;
            return 0;
        }
        case 'A':
            if (!m.boxes_enabled) return 0;
            beep();
            [[fallthrough]];
        case 'a':
            if (!m.boxes_enabled) return 0;
            return show_box(BoxKind::question, caption(), t) == 1 ? 1 : 0;
        case 'W':
            beep();
            [[fallthrough]];
        case 'w':
            if (m.boxes_enabled) show_box(BoxKind::warning, caption(), t);
            return 0;
        case 'X':
            beep();
            [[fallthrough]];
        case 'x':
            if (m.boxes_enabled) show_box(BoxKind::error, caption(), t);
            throw WorkerAbort(WORKER_FAILED);
        default:
            return 0;
    }
}

int status_out(int code, std::intptr_t a, std::intptr_t b, const char* text) {
    StatusState& s = status_state();
    const std::string_view t = text ? text : "";
    switch (code) {
        case STATUS_ATTACH:
            s.bar = reinterpret_cast<StatusBarSink*>(a);
            s.progress = reinterpret_cast<ProgressSink*>(b);
            s.cancel = false;
            s.last_percent = -1;
            break;
        case STATUS_DETACH:
            set_progress(0);
            s.progress = nullptr;
            if (StatusBarSink* bar = s.bar.load()) bar->clear();
            s.bar = nullptr;
            break;
        case STATUS_TEXT_CANCELABLE:
            honour_cancel();
            [[fallthrough]];
        case STATUS_TEXT:
            if (StatusBarSink* bar = s.bar.load())
                bar->set_text(static_cast<int>(a & 0xFF), static_cast<int>(a & 0xFF00), t);
            break;
        case STATUS_PROGRESS_CANCELABLE:
            honour_cancel();
            [[fallthrough]];
        case STATUS_PROGRESS: {
            if (b <= 0) break;
            const int percent = static_cast<int>(static_cast<long long>(a) * 100 / b);
            if (s.last_percent.exchange(percent) != percent) set_progress(percent);
            break;
        }
        case STATUS_NOTIFY_ATTACH:
            s.notify = reinterpret_cast<NotifySink*>(a);
            break;
        case STATUS_NOTIFY_DETACH:
            s.notify = nullptr;
            break;
        case STATUS_COLLECTIVE_DONE:
            if (NotifySink* n = s.notify.load()) n->notify(MSG_COLLECTIVE_DONE, 0, a);
            break;
        case STATUS_CANCEL:
            s.cancel = true;
            break;
        default:
            break;
    }
    return 1;
}
