// Generator services of the running program.
#include "generators/ui/live_gen_services.h"

#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "generators/ui/insert_dialogs.h"
#include "platform/host/host.h"
#include "store/model_load.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"

namespace rumo {

namespace {

std::function<void()>& refresh_hook() {
    // Empty until gen_set_refresh stores something; setting an empty function turns refreshing off
    // again.
    static std::function<void()> hook;
    return hook;
}

}  // namespace

ImportState& gen_import_state() {
    static ImportState state;
    return state;
}

void gen_set_refresh(std::function<void()> refresh) {
    refresh_hook() = std::move(refresh);
}

// Every instance works on the one ImportState of the program run, so insertion settings outlast
// the short-lived services objects the commands create. The owner is only borrowed as parent of
// the dialogs.
LiveGenServices::LiveGenServices(QWidget* owner) : GenServices(gen_import_state()), owner_(owner) {}

int LiveGenServices::ask_generate_mode(int flags) {
    return dlg_generate_mode(owner_, flags);
}

bool LiveGenServices::ask_insert(InsertChoice& choice) {
    return dlg_insert_system(owner_, choice);
}

bool LiveGenServices::ask(const std::string& question) {
    // Only the answer 1 counts as yes; any other result is a no.
    return RTFX_MessageBox(("a " + question).c_str()) == 1;
}

void LiveGenServices::message(const std::string& text) {
    RTFX_MessageBox(("w " + text).c_str());
}

bool LiveGenServices::push_undo() {
    // A position open read-only keeps no copies; its changes stay in memory like every other.
    return file_undo(0) == 1 || position_read_only();
}

bool LiveGenServices::new_model(int system_type) {
    // A negative result is a failed load; header_read is then skipped.
    if (model_load(nullptr, system_type) < 0) return false;
    header_read();
    return true;
}

SystemRecord LiveGenServices::header() {
    return g_header;
}

void LiveGenServices::set_header(const SystemRecord& sys) {
    // header_store takes no argument, so the new record must be in g_header before the call.
    g_header = sys;
    header_store();
}

void LiveGenServices::show_whole_system() {
    g_draw_settings[DRAW_SHOW_WHOLE] = 1;
    g_pick_mode = -1;
}

void LiveGenServices::app_refresh() {
    // The test is needed because calling an empty std::function throws.
    if (refresh_hook()) refresh_hook()();
}

}  // namespace rumo
