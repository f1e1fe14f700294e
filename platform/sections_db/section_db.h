// Section databases: the project database beside each position (".teq") and the global one with
// the standard profiles and the user's own. A database holds folders and sections addressed by
// path: "\Name" in the root folder, "\Folder\Name" (deeper folders likewise). Names are
// Windows-1252 bytes and compared byte for byte.
//
// The file is a SQLite database (schema in section_db_schema.h). An open database lives in memory:
// changes reach the file only through TEQ_DB_Save, which writes a temporary file beside the
// target, flushes it and renames it over the target, so a crash or a full disk leaves the last
// saved file intact.
//
// Handles are small ints, never reused within a process. Every function is safe to call with a
// handle that is closed or was never open: it fails without effect.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/atomic_file.h"

namespace rumo {

// What the database keeps of one section: the section library's type (the `IQT` of a section is
// (type + 1) x 100) and the serialised section object.
struct SectionEntry {
    int type = 0;
    std::vector<std::byte> data;
    bool operator==(const SectionEntry&) const = default;
};

// Open modes of TEQ_DB_Open.
enum : int {
    TEQ_DB_REOPEN = 0,  // open an existing database again (after an outside program changed it)
    TEQ_DB_CREATE = 1,  // a new, empty database for `path`; nothing is written before a save
    TEQ_DB_OPEN = 2,    // open an existing database
};

using GraficOptions = std::array<unsigned char, 64>;

// Opens or creates a database; returns its handle, or -1 when the file is missing, unreadable,
// damaged or not a section database, or the mode is unknown (TEQ_DB_LastError says why). An
// existing file is never changed by opening it.
int TEQ_DB_Open(const std::string& path, int mode);

// Saves the database into `path`, or into its own file when `path` is empty. Returns 0, or -1 when
// anything failed (the target file is then as it was before).
int TEQ_DB_Save(int db, const std::string& path = {});

// Writes the database into `file` and finishes it without renaming, so that it can be committed
// together with other files (commit_together). Returns 0, or -1 (TEQ_DB_LastError says why).
int TEQ_DB_Write(int db, AtomicFile& file);

// Closes the database; unsaved changes are dropped. Returns 0, or -1 for a handle not open.
int TEQ_DB_Close(int db);

// Reads the section at `path` into `entry`; 0 when found, -1 otherwise (`entry` unchanged).
int TEQ_DB_GetProject(int db, std::string_view path, SectionEntry& entry);

// Stores `entry` at `path`, replacing a section of that path (which keeps its place in listings)
// and creating missing folders. Returns 0, or -1 for a bad handle or path.
int TEQ_DB_AddProject(int db, std::string_view path, const SectionEntry& entry);

// Removes the section at `path`; 0 when it was there, -1 otherwise.
int TEQ_DB_DeleteProject(int db, std::string_view path);

// Creates the folder `path` (and the folders above it); 0 when it exists afterwards.
int TEQ_DB_MakeFolder(int db, std::string_view path);

// Finds a section by name: `name` with or without its leading backslash. A name that holds a
// further backslash is taken as a full path; otherwise the root folder is searched first, then
// every folder in the order the folders were made. 0 and the full path in `path` when found, -1
// otherwise.
int TEQ_DB_FindFirstMember(int db, std::string_view name, std::string& path);

// Lists the folder `folder` ("\" for the root) one member at a time: sub-folders first, then
// sections, each in the order they were made. Each call gives one member's name (without its
// folder) in `name` and returns 1 for a folder, 0 for a section, -1 after the last member or for
// an unknown folder. The list is taken when the first member is asked for, so members may be
// deleted during the walk.
int TEQ_DB_GetFirstFolderMember(int db, std::string_view folder, std::string& name);
int TEQ_DB_GetNextFolderMember(int db, std::string& name);

// The 64-byte graphic-options record kept in the database (all zero in a new database).
int TEQ_DB_GetGraficOptions(int db, GraficOptions& options);
int TEQ_DB_SetGraficOptions(int db, const GraficOptions& options);

// Why the last failed open or save of this thread failed, in German for the user.
const std::string& TEQ_DB_LastError();
// The system's reason alone of the last failed save of this thread ("Datei zu groß"); empty when
// the failure had none (no database, no file name).
const std::string& TEQ_DB_LastReason();

}  // namespace rumo
