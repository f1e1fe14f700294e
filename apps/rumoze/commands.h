// The main frame's commands: one table from command id to what it does, callable without the menu.
#pragma once

#include <string>

class QWidget;

namespace rumo {

class CMainFrame;

// Runs command `id` on the frame; false when the frame has no such command.
bool RunFrameCommand(CMainFrame& frame, int id);
// Whether the command table has command `id`.
bool HasFrameCommand(int id);

// The about box: the program's modules with the versions the host reports.
void ShowAboutBox(QWidget* parent);
// The text of the about box, one module a line.
std::string AboutText();

}  // namespace rumo
