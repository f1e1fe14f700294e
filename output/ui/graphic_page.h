// The calculation dialog's page "Grafische Ausgabe": the result-set and quantity trees, the scale,
// animation, label, transparency and detail-point controls, and the texts of the extremes. It
// drives the view's result picture (gl_results) and inserts the picture into the graphic
// document. Controls carry their ids as object names ("c2601").
#pragma once

#include <functional>

class QWidget;

namespace rumo {

// Opens the reinforcement dialog modally over `owner`, starting with section `section`. Unset,
// the button opens nothing. The dialog tells its opener which result to show (361 or 362) as a
// refresh that names the quantity: the page is a ViewClient and takes on_pick(code, 0, 0).
using ReinforcementOpener = std::function<void(QWidget* owner, int section)>;
void graphic_page_set_reinforcement_opener(ReinforcementOpener opener);
// Passes a cross-section picked in the view (its number) to the open reinforcement dialog.
using SectionPickForward = std::function<void(int section)>;
void graphic_page_set_section_pick_forward(SectionPickForward forward);

}  // namespace rumo

// The page, for the calculation dialog's tab 3.
QWidget* graphic_page_create(QWidget* parent);
