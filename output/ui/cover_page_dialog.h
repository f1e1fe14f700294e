// The dialog "Projektdaten für Deckblatt": the project data that the cover page of a style
// template shows, kept with the position.
#pragma once

class QWidget;

namespace rumo {

// Shows the dialog modally over `parent`, the fields as their file's encoding gives them. OK
// stores the fields the user changed with the position (cover_data_save: the rest of the file
// keeps its bytes) and gives 1; Cancel gives 0 and changes nothing. A failed save, or a character
// that the file's Windows-1252 cannot hold, gives a message that names it, the last good file
// kept, and the dialog stays open with what was typed. Without an open position: a message and 0.
int cover_page_dialog(QWidget* parent);

// Makes cover_page_dialog the one that RTFX_CoverPageDialog runs.
void install_cover_page_dialog();

}  // namespace rumo
