// The numbered hints (dialog 111 " Hinweis"): a text, one or two buttons and, for most hints, a
// box that stops the hint from being shown again.
#pragma once

class QWidget;

namespace rumo {

// Shows hint n modally over `parent` unless its bit in the hint mask is set (then 1 at once).
// Returns 1 for the first button, 0 for the second, for closing the dialog and for a hint that
// does not exist. Each click of the box flips the hint's bit at once; a hint with two buttons
// that the first button does not end keeps its bit as it was before.
int app_show_hint(int n, QWidget* parent = nullptr);

// In an unattended run no hint waits for an answer: its text goes to standard error, and a hint
// with one button gives 1, one with two buttons 0, as the unattended programs answer questions No.
// The hint mask stays as it was.
void hints_set_unattended(bool on);

}  // namespace rumo
