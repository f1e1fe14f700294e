// Help in rumoze's windows. No help file is installed with the programs: the "&Hilfe" buttons
// of the dialogs (57670) and F1 say so, naming the file that is missing, as the main window's F1
// does.
#pragma once

#include <string>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace rumo {

// "Für dieses Programm ist keine Hilfe installiert (<program folder>rumoze.HLP)."
std::string MissingHelpText();
// Shows that text in a warning box.
void ShowMissingHelp();
// The "&Hilfe" button 57670 added to `buttons` (or, without them, made as a child of `dialog`),
// and F1 inside `dialog`: both show the missing help.
QPushButton* AddHelpButton(QDialog* dialog, QDialogButtonBox* buttons = nullptr);

}  // namespace rumo
