// Opening the position at start and the save question on closing, reduced to what the program's
// start and close need: open the host's current position or ask for one, and offer to save before
// the program ends. The model file and its section database are read and written by model_load
// and model_save, through frame_model_load and frame_model_save.
#pragma once

#include <functional>
#include <string>

#include "store/records.h"

namespace rumo {

// The user interface's copy of the system record (record 1 of chapter 1).
extern SystemRecord g_header;
// Reads record 1 of chapter 1 into g_header (defaults when there is none).
void header_read();
// Stores g_header as record 1 of chapter 1.
void header_store();

// Loads a model file with its project section database into the program's store (1), or leaves
// the store as it was (-1).
int frame_model_load(const char* path);
// Writes the program's store to a model file and the section database beside it; 1, or -1 after
// the failure was reported (the old files are then unchanged).
int frame_model_save(const char* path);

// The box of a Yes/No/Cancel question owned by the main window; the program plugs in a Qt box,
// tests a scripted answer. Returns 1 Yes, 0 No, -1 Cancel.
using YesNoCancel = std::function<int(const std::string& caption, const std::string& text)>;
void set_yes_no_cancel(YesNoCancel ask);

// What a save writes first: the preview picture beside the position (the program plugs in the
// view's preview; without it nothing is written).
void set_save_preview(std::function<void()> write);

// The main window's title: product name, "/", the system-type code ("ER", "TR", "3D", two blanks
// for none), the product version, " - " and the position's full path; at most 259 characters.
std::string app_title_text();

// mode 0 at start: the host's current position, else a name from the open dialog; mode 1: always
// the dialog. A name that does not exist yet becomes a new space frame. Returns 1 when a position
// is open, 0 when the user cancelled or the file could not be read (reported).
int file_open(int mode);

// mode 0 before closing and 1 before opening another position: the question "Änderungen unter
// \"%s\" speichern?"; Yes saves. mode 4 saves without asking. Returns 0 when the user cancelled
// or the save failed (the program then stays open with the position), else 1.
int file_save(int mode);

}  // namespace rumo
