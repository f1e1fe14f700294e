// Position files: opening, creating and importing positions, saving them (also as a copy and as
// the defaults template), and the undo ring of the open position. The model file and its section
// database are read and written by model_load and model_save.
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
// The question before changes are given up on a position that cannot be saved where it is (open
// read-only, or another program holds it): 1 "Speichern unter...", 0 "Nein", -1 "Abbrechen".
// Unset, the Yes/No/Cancel box asks it.
void set_save_elsewhere_question(YesNoCancel ask);

// The main window's title: product name, "/", the system-type code ("ER", "TR", "3D", two blanks
// for none), the product version, " - " and the position's full path; at most 259 characters.
std::string app_title_text();

// The open and save-as dialogs: the title, the folder to start in and the chosen path. False when
// cancelled. The program plugs in its dialogs (preview, version, delete button); without them the
// open dialog is the host's and save-as is not offered.
using PositionDialog =
    std::function<bool(const std::string& title, const std::string& folder, std::string& path)>;
void set_position_dialogs(PositionDialog open, PositionDialog save_as);

// Writes the preview picture of the position before it is saved (width in pixels); none when
// unset.
void set_preview_writer(std::function<void(int width)> writer);
// The settings dialog a new position runs to choose its system type. Without it a new position
// becomes a space frame.
void set_settings_dialog(std::function<void()> dialog);
// After the model was replaced in place (undo restore, reload, import): the view, lists and title
// follow the model and the camera stays.
void set_position_refresh(std::function<void()> refresh);

// The import of another position's model: the mode question (1 replace all, -1 replace the system
// only, 2 add all, -2 add the system only, 0 cancelled) and the reader that adds a position's model
// (all != 0: with its loads). Until one is installed the import says it is not available yet.
class PositionImport {
  public:
    virtual ~PositionImport() = default;
    // Reads and checks the chosen position before anything is asked or changed; false after the
    // failure was reported (the import then ends).
    virtual bool check(const std::string& /*path*/) { return true; }
    virtual int ask_mode() = 0;
    virtual int read_model(const std::string& path, int all) = 0;
};
void set_position_import(PositionImport* import);

// mode 0 at start: the host's current position, else a name from the open dialog; 1: always the
// dialog; 2: import of another position. A name that does not exist yet becomes a new position
// from the defaults template, once the settings dialog chose its system type; a file that exists
// but cannot be read, or a name in a folder that does not exist, is reported and left alone.
// Until the new position is open, the open one keeps its model, undo copies and name; when the
// system type is not chosen it is loaded again, and when it cannot be read again it is let go as
// at the end (its undo copies and its lock go). A position that is not opened keeps no lock. At
// start a position that cannot be opened is no longer the host's current one, and the dialog
// offers another.
// Returns 1 when a position was opened or replaced, 2 after an import that added to the model, 0
// when nothing happened.
int file_open(int mode);

// The delete button of the open dialog: the position named `typed` (a name in `folder`, or the
// path of a position in it: position_name_in_folder; an extension ".rmo" or ".rdb" is cut off)
// with its files (position_files) and its undo copies in the private temporary folder, after the
// question. A blank name is refused without a word, a name of another folder with a box that says
// so; the open position (under any spelling) and a name without files are refused with the reason
// before the question. So is a position that another program holds, or one that has a file a held
// position has (through a link or a second name, found by device and inode), or one whose model
// file another program has open read-only (the box names the holder where there is one, and the
// held position and file that are the reason). No file of the open position goes, nor an undo
// copy of a held position whose name the typed one extends ("P~00.~rmo" of P for "P~00"). The
// folder is read once before the question and once after it. Returns the number of files
// deleted, -1 when nothing was deleted.
int file_delete_position(const std::string& folder, const std::string& typed);

// mode 0 before closing and 1 before opening another position: the question "Änderungen unter
// \"%s\" speichern?" (Yes saves, No returns to the last saved state), asked only when the model
// or the position's files changed since the last open or save (position_changed); on a position
// that cannot be saved where it is, the question of set_save_elsewhere_question instead, with the
// reason (model_save_refusal), Yes being "Speichern unter...". 2 "Speichern unter...": the model,
// its section database and the old position's companions go to the new name, after a question
// that names the files of that name it would replace, the new model file in another spelling
// ("Q.RMO", "Q.rdb") among them, which goes once the copy is written; a companion whose new name
// belongs to yet another position stays behind (said once). The old position keeps what was
// saved into it last (only a restore from the undo ring that was not saved since is taken back).
// 3 "Speichern als Vorbelegung"; 4 "Speichern". Returns 0 when the user cancelled or the
// save failed (the program then stays open with the position and its undo copies), else 1.
int file_save(int mode);

// The open position is locked against other programs (and other copies of this one) from its
// opening to its closing; a position that another program held when it was opened is open
// read-only: it is not saved (only "Speichern unter..." to another name) and keeps no undo copies.
// So is a position whose lock cannot be made (a link, folder or pipe in the lock file's place),
// said once with the reason; "Speichern unter..." refuses a name whose lock cannot be made.
bool position_read_only();
// Around a program started on the open position and waited for: the lock is let go after the
// position was saved, so that the program can have it, and taken back before the position is read
// again. resume returns false when another program took it meanwhile or the lock cannot be made
// again: the position is then open read-only (reported).
void position_lock_suspend();
bool position_lock_resume();
// The program closes the position: its lock goes.
void position_close();

// The save question compares with the state taken here: the model as a save would write it and
// the position's files on disk. Taken after a position was opened (and its views brought up to
// date), saved, reloaded or handed to another program and taken back. The undo ring's copy 00
// follows the position's files then, from the bytes read here (nothing is written when it was
// taken from these files already); a ring without copies makes no folder for them.
void position_take_saved_state();
// Whether the model differs from the state taken last, or the position's files changed since (a
// restore from the undo ring writes them). True when no state was taken or there is no position.
bool position_changed();

// The undo ring of the current position: -3 the list is shown anew; -1 delete every copy; 0 push
// the current model; 1 restore the state selected in the list; 10 take copy 00 after an open or
// save; 11 put copy 00 back onto the position's files; 12 as 11 and reload; 20 move the copies
// after the undo folder setting changed. Returns 1, or 0 when the operation failed (reported).
int file_undo(int op);

}  // namespace rumo
