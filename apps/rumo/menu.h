// Menu 104 of the main window: its popups, items and command numbers, with the German texts
// translated at creation. Each item's QAction carries its command number as data and is named
// "cmd_<number>".
#pragma once

#include <functional>

class QMenuBar;
class QAction;

namespace rumo {

// Fills `bar`; `on_command` receives the number of a triggered item, `on_hover` the number of
// the item under the pointer (0 when a menu closes).
void build_main_menu(QMenuBar* bar, const std::function<void(int)>& on_command,
                     const std::function<void(int)>& on_hover);

// The action of a command in `bar`, nullptr when the menu has none.
QAction* find_command(QMenuBar* bar, int command);

// An optional item: removed when `present` is false; when it is true and missing, inserted
// before the item `before` with the German text translated. Returns the item or nullptr.
QAction* menu_set_optional(QMenuBar* bar, int command, int before, const char* german, bool present,
                           const std::function<void(int)>& on_command);

}  // namespace rumo
