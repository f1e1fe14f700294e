// The dialog "Projektdaten für Deckblatt": the project data that the cover page of a style
// template shows, kept with the position.
#pragma once

class QWidget;

namespace rumo {

// Shows the dialog modally over `parent`. OK stores the fields with the position and gives 1;
// Cancel, or a failed save (after a message, the last good file kept), gives 0 and changes
// nothing. Without an open position: a message and 0.
int cover_page_dialog(QWidget* parent);

// Makes cover_page_dialog the one that RTFX_CoverPageDialog runs.
void install_cover_page_dialog();

}  // namespace rumo
