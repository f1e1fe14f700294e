// The calculation dialog's page "Numerische Ausgabe": the chapter and case trees, the document's
// settings, the position's document list and the creation of the result document. Controls carry
// their ids as object names ("c1600").
#pragma once

#include <functional>

class QWidget;
struct SystemRecord;

namespace rumo {

// Runs a calculation job and returns its exit code (calc_run, or the frame's run that also
// disables the main window). The page's own "Abbrechen" must stay usable meanwhile.
using DocumentRunner = std::function<int(int job)>;
void document_page_set_runner(DocumentRunner runner);  // empty: calc_run

// The program's copy of the system record, whose member order the page edits; without one the
// page edits record 1 of RUMO alone.
void document_page_bind_header(SystemRecord* header);

}  // namespace rumo

// The page, for the calculation dialog's tab 4.
QWidget* document_page_create(QWidget* parent);
