// rumod's start and end without windows: the position named by the host settings is locked,
// loaded and its system record and test flags read; at the end the sheet's state is written into
// the position's files, and the store and the section database are let go.
#pragma once

namespace rumo {

// rumod's exit codes. rumo reports any code but 0: the position's files then hold what they held
// before rumod started.
enum TableInputExit : int {
    TABLE_INPUT_OK = 0,          // written, or left unchanged at the user's wish
    TABLE_INPUT_NOT_OPENED = 1,  // the position could not be opened: no sheet was shown
    TABLE_INPUT_NOT_SAVED = 2,   // a save failed and the user gave up: the edits are lost
};

// After RTFX_InitHost: lets the store's messages through to the user, takes the position's lock
// (another program holding it is reported; a lock that cannot be made is said with its reason
// and the position is then open read-only: its save is refused), loads the model of "file/dpfe"
// with its section database ("w Fehler beim Öffnen der RUMO-Datenbank" and the reason when that
// fails, also when no position is current), reads the system record into g_tabHeader and
// "getp/Test" into g_testFlags. False when no sheet may be shown.
bool table_input_open();

// Puts g_tabHeader back as record 1 of chapter RUMO, removes couplings, members and loads whose
// nodes or members are missing, and saves the model file and the section database. False when
// they could not be written (model_save has told the user why; both files keep their last good
// contents).
bool table_input_write();

// Frees every chapter, closes the position's section database and lets go of the lock.
void table_input_close();

}  // namespace rumo
