// The modal dialog " Lastkollektive bilden": the engineer chooses a verification of the design
// code of the linear page, the superposition group of the new collectives, what happens to the
// existing ones and the signs of the imperfections, and the collectives of that verification's
// combinations are generated. Its default button is "Abbrechen", so Return moves on to the next
// control and Escape undoes the focused field; the dialog closes through a click on a button.
#pragma once

class QWidget;

namespace rumo {

// Runs the dialog; 1 when collectives were made, 0 when it was cancelled or nothing was made.
int calc_nb_generate_dialog(QWidget* parent);

}  // namespace rumo
