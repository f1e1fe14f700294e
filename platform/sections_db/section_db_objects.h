// The section databases joined to the section objects: storing and loading objects by handle, and
// the source through which the section library opens a section of a database by name.
#pragma once

#include <string_view>

#include "platform/sections/section_object.h"
#include "platform/sections/teq.h"

namespace rumo {

// Loads the section at `path` into the section object `object` (which keeps its handle); 0 when
// found, -1 when the database holds no section there, or the stored bytes are not a section.
int TEQ_DB_GetProject(int db, std::string_view path, int object);

// Stores the section object `object` at `path`, replacing a section of that path; 0, or -1 for a
// bad handle or path.
int TEQ_DB_AddProject(int db, std::string_view path, int object);

// Lets the section library's TEQEXT_OpenSection read sections from the section databases. The
// section link calls it before every rebuild of a section record, so that no program can update
// sections without it; calling it again does no harm.
void section_db_connect();

}  // namespace rumo
