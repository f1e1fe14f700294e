// What the shared dialogs of the frame need of the program that shows them. The program hands it
// over at start; the dialogs never call a program by name, so every program (and a test) can
// show them. A call that is not set does nothing and answers 0 or false.
#pragma once

#include <functional>

class QWidget;

namespace rumo {

struct FrameServices {
    std::function<QWidget*()> main_window;  // owner of the modeless dialogs
    std::function<int(int)> command;        // runs a command; 1 when the program has it
    std::function<void()> refresh;          // after the whole model changed
    std::function<void()> update_menus;     // input or result mode, optional items
    std::function<void()> set_title;        // the main window's title
    std::function<void()> rebuild_menus;    // menu and tool bar anew after a language change
    std::function<int()> undo_levels;       // copies the undo ring holds now
    std::function<bool()> results_exist;    // a result chapter holds a record
};

void frame_set_services(FrameServices services);

QWidget* frame_main_window();
int frame_command(int command);
void frame_refresh();
void frame_update_menus();
void frame_set_title();
void frame_rebuild_menus();
int frame_undo_levels();
bool frame_results_exist();

}  // namespace rumo
