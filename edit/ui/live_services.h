// The editing services of the running program: display lists of the view (built with its context
// current), the user interface's system record, the group tools, the store's clean-up and the
// message box. The frame creates them when it opens the object dialog and says how results and
// undo are reached.
#pragma once

#include <functional>
#include <memory>

#include "edit/edit_services.h"

class QWidget;

namespace rumo {

struct LiveHooks {
    std::function<bool()> results_exist;  // g_results_exist above 0
    std::function<int()> group_b;         // group B, -1 none
    std::function<void()> push_undo;      // file_undo(0); unset: no undo copy
    std::function<void()> open_groups;    // display parameters on their groups tab
    std::function<void(int)> show_hint;   // the frame's hint display
};

// The message boxes go through the program's message sink (caption: the product name, parent:
// the active window); `owner` is not needed for them.
std::unique_ptr<EditServices> make_live_services(QWidget* owner, LiveHooks hooks);

}  // namespace rumo
