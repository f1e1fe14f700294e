// The link between the model's cross-sections (chapter QUER) and the section databases: one
// operation on a section record (pick, edit, convert, choose the global database) followed by a
// rebuild of its values from the project database, and the refresh of every section of the model,
// which recognises standard profile names and builds the parametric shapes that no database
// holds.
//
// The section objects a record holds in `pro` belong to this module: it creates them, and it
// deletes only objects it created, so stale or foreign handles in a record never delete another
// owner's object, and no object is lost when a record is rebuilt.
#pragma once

#include <string_view>

#include "store/records.h"

namespace rumo {

// Handles of the open section databases, -1 when closed.
struct SectionDatabases {
    int project = -1;  // the position's ".teq"
    int global = -1;   // standard profiles and the user's own
};
extern SectionDatabases g_section_db;

// Codes of section_db_op.
enum SectionDbOp : int {
    SECTION_OP_PICK_GLOBAL = 0,
    SECTION_OP_PICK_PROJECT = 1,
    SECTION_OP_EDIT = 2,
    SECTION_OP_TO_STATIC = 3,
    SECTION_OP_EDIT_VALUES = 4,
    SECTION_OP_CHOOSE_GLOBAL = -3,
    SECTION_OP_SECTION_PROGRAM = -2,
    SECTION_OP_REBUILD = -1,
};

// Performs one operation on `rec` and rebuilds its values; 1 when the record was rebuilt, 0 when
// the operation was cancelled or needs no rebuild. `sub_dialog` and `owner` go to the dialogs.
int section_db_op(QuerRecord& rec, int code, void* sub_dialog = nullptr, void* owner = nullptr);

// Resolves every section record of the model again and stores it.
void sections_update();

// Gives `rec` the section called `name` (Windows-1252), found as the refresh of all sections finds
// a stored name: the project database's entry, else the global database's, else a standard profile
// (single, doubled or halved) or a parametric shape. The section is stored in the project database
// under the name and the record rebuilt from it (1). 0, the record unchanged, when the name is
// empty, longer than 31 bytes or gives no section.
int section_take_name(QuerRecord& rec, std::string_view name);

// Deletes every section object this module holds (the records' `pro` become stale; callers set
// them to -1 or rebuild the records). Used when a model is closed or replaced.
void section_objects_release();

// Deletes the section objects of `rec` that this module holds and sets all its handles to -1, for
// a section record that is being removed. Returns the objects deleted.
int section_record_release(QuerRecord& rec);

// Number of section objects this module holds.
int section_objects_held();

}  // namespace rumo
