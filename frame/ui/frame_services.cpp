/*
 * Keeps one program-wide set of callbacks and passes each frame call on to its callback when that
 * one is set. frame_set_services replaces the whole set at once, so a callback left out of the new
 * set counts as unset afterwards.
 */
#include "frame/ui/frame_services.h"

#include <utility>

namespace rumo {

namespace {

FrameServices g_services;

// Calling an empty std::function would throw, so `none` is answered instead.
template <class R, class F>
R call(const F& f, R none) {
    return f ? f() : none;
}

}  // namespace

void frame_set_services(FrameServices services) {
    g_services = std::move(services);
}

QWidget* frame_main_window() {
    return call<QWidget*>(g_services.main_window, nullptr);
}

int frame_command(int command) {
    return g_services.command ? g_services.command(command) : 0;
}

void frame_refresh() {
    if (g_services.refresh) g_services.refresh();
}

void frame_update_menus() {
    if (g_services.update_menus) g_services.update_menus();
}

void frame_set_title() {
    if (g_services.set_title) g_services.set_title();
}

void frame_rebuild_menus() {
    if (g_services.rebuild_menus) g_services.rebuild_menus();
}

int frame_undo_levels() {
    return call<int>(g_services.undo_levels, 0);
}

bool frame_results_exist() {
    return call<bool>(g_services.results_exist, false);
}

}  // namespace rumo
