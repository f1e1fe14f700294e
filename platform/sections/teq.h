// The section library's calls: section objects addressed by int handles (TEQ_PRO_*), their values,
// partial elements, design dimensions and outlines, and the extension calls (TEQEXT_*) that open a
// section from a database, interpolate haunches, clone and transform objects and show dialogs.
//
// Handles are small non-negative ints, the lowest free one first; a call on a handle that is not
// alive fails. Unless said otherwise a TEQ_PRO_* call returns 0 or more on success and a negative
// value on failure. The calls may be used from the calculation worker as well as from the user
// interface: the object table is locked.
//
// Databases are not kept here: TEQEXT_OpenSection loads sections through a SectionSource that the
// section database installs, and the three dialog calls go through SectionDialogs, which the
// programs install (tests install scripted answers). Without them, lookups find nothing and
// dialogs count as cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sections/plastic_check.h"
#include "platform/sections/section_object.h"
#include "platform/sections/section_records.h"
#include "platform/sections/section_values.h"
#include "platform/sections/stresses.h"

namespace rumo {

class SectionSource {
  public:
    virtual ~SectionSource() = default;
    // Loads the section stored under `path` (a backslash and the section's name) in database `db`
    // into `out`; false when the database holds none.
    virtual bool load(int db, std::string_view path, SectionObject& out) = 0;
};

// What a modeless section dialog tells its owner when the user confirmed an edit ("section
// edited", message number 1034): the same block the owner sends its sub-dialog with a
// pick. `name` holds Windows-1252 bytes, at most 31 and always a terminator, so that it fits a
// section record's name whole.
constexpr unsigned WM_SECTION_EDITED = 1034;
enum SectionEdited : int {
    SECTION_EDITED_NAME = 2,    // the section `name` was edited (stored in the project database)
    SECTION_EDITED_VALUES = 4,  // the haunch parameters are `values`
};
struct SectionDialogBlock {
    int32_t number = 0;
    char name[36] = {};
    double values[8] = {};
    int32_t type = 0;
};
static_assert(offsetof(SectionDialogBlock, name) == 4 &&
              offsetof(SectionDialogBlock, values) == 40);
static_assert(offsetof(SectionDialogBlock, type) == 104 && sizeof(SectionDialogBlock) == 112);
constexpr std::size_t kSectionNameBytes = 31;

// Copies `name` (Windows-1252 bytes) into the block: at most kSectionNameBytes, the rest zero.
void section_block_set_name(SectionDialogBlock& block, std::string_view name);

// The owner of a modeless section dialog (the cross-section page); it must outlive the dialog or
// close it first.
class SectionDialogOwner {
  public:
    virtual ~SectionDialogOwner() = default;
    virtual void section_edited(int what, const SectionDialogBlock& block) = 0;
};

class SectionDialogs {
  public:
    virtual ~SectionDialogs() = default;
    // Lets the user pick a profile of database `db`, starting at the section `name` names (the
    // caller's current one, may be empty); true with the picked name and section on a pick.
    virtual bool pick_profile(int db, std::string& name, SectionObject& section) = 0;
    // Edits the parametrised section `name` of database `db`; false when cancelled. `sub_dialog`
    // and `owner` are passed through for a dialog that stays open after the call: `owner` is then
    // a SectionDialogOwner*, told of what the user confirms later, and `sub_dialog` the slot
    // that holds the open dialog (its type is the user interface's; see platform/qt).
    virtual bool edit_section(int db, std::string_view name, int flags, bool read_only,
                              void* sub_dialog, void* owner) = 0;
    // Edits the eight haunch parameters; false when cancelled (the values are then unchanged).
    virtual bool edit_values(int db, std::string_view name, bool read_only, double values[8],
                             void* sub_dialog, void* owner) = 0;
    // A section (block) picked in the view while the dialog in slot `sub_dialog` is open (see
    // TEQEXT_DialogPick); true when an open dialog took it. Dialogs that never stay open take none.
    virtual bool pick(void* /*sub_dialog*/, const SectionDialogBlock& /*block*/) { return false; }
};

// Installs the collaborators for the whole process (nullptr removes them).
void set_section_source(SectionSource* source);
void set_section_dialogs(SectionDialogs* dialogs);

// A new handle to a copy of `object`, -1 when the table is full; for the database and tests.
int section_object_add(const SectionObject& object);
// Makes the object behind a handle a copy of `object` (published values included); false when
// the handle is not alive.
bool section_object_set(int handle, const SectionObject& object);
// A copy of the object behind a handle; false when the handle is not alive.
bool section_object_get(int handle, SectionObject& out);
// Number of live objects.
int section_object_count();

// Section objects.
int TEQ_PRO_Create();
int TEQ_PRO_Delete(int object);
// kind 0 thin-walled, 1 solid; empties the object.
int TEQ_PRO_Init(int object, int kind);
// 0 thin-walled, 1 solid (the record's IQT is type x 100 + 100).
int TEQ_PRO_GetType(int object);
int TEQ_PRO_GetnWLine(int object);
// Setting or adding a line drops the object's published values: its shape is no longer the one
// they were published for.
int TEQ_PRO_GetWLine(int object, int i, WLine& out);
int TEQ_PRO_SetWLine(int object, int i, const WLine& line);
int TEQ_PRO_AddWLine(int object, const WLine& line);
int TEQ_PRO_GetWLineGroup(int object, int i, int& group);
int TEQ_PRO_SetWLineGroup(int object, int i, int group);
int TEQ_PRO_GetCalcType(int object, int& value);
int TEQ_PRO_SetCalcType(int object, int value);
int TEQ_PRO_Move(int object, double dy, double dz);
// Mode 0 mirrors at the y axis (z -> -z), 1 at the z axis (y -> -y), 2 at both; a record's mirror
// code `mirr` (bit 0 z, bit 1 y) gives the mode mirr - 1.
int TEQ_PRO_Mirror(int object, int mode);
// Computes the values; -1 when the object has no material or a solid outline is open.
int TEQ_PRO_Calculate(int object);
// Number of value sets of the object: 1.
int TEQ_PRO_GetnTqs(int object);
int TEQ_PRO_GetResultTqs(int object, int set, SectionValues& out);
// Number of partial elements of value set `set`.
int TEQ_PRO_GetnTqe(int object, int set);
int TEQ_PRO_GetResultTqe(int object, int set, int i, TqeRecord& out);
int TEQ_PRO_GetResultSqs(int object, SqsRecord& out);
// Outline points (y, z, pen) of all contours (`contour` -1, `fields` 3); returns their number and
// fills `out` when it is not null (it must hold that many).
int TEQ_PRO_GetDrawingPointsEx(int object, int contour, int fields, OutlinePoint* out);
// The same points; with `out` at most `count` are written. Returns the number of points.
int TEQ_PRO_GetDrawingPoints(int object, OutlinePoint* out, int count);

// Extension calls.
// The 24 values; 1 on success, 0 on failure.
int TEQEXT_GetValues(int object, SectionValues& out);
// The section type code (SectionTypeCode), -1 on failure; `angle` receives the angle of the
// design axis m against y.
int TEQEXT_GetInfo(int object, double& angle);
// Opens the section `name` of database `db` (stored as a backslash and the name): mirrored by the
// record's mirror code `mirror` (0 none), centred on its centroid, stretched by the eight haunch
// parameters `values` (may be null) and turned by `angle` (rad). values[0], [1] stretch y at the
// start and the end, [2], [3] stretch z (0 counts as 1); [4], [5] are the parts of the y range
// below and above the zone that is stretched, [6], [7] those of the z range; a coordinate c below
// the zone becomes c + (f - 1) * least, above it c + (f - 1) * largest, inside it c * f.
// Returns 0 when there is no such section (both handles -1), 1 for a constant section (`start`,
// `end` -1), 2 for a haunch (`start` and `end`). The caller owns the objects.
int TEQEXT_OpenSection(int db, std::string_view name, int mirror, double angle,
                       const double values[8], int& start, int& end);
// A new object between `start` (t = 0) and `end` (t = 1): coordinates, thicknesses and radii of
// each line interpolated linearly. -1 when the two differ in kind or number of lines.
int TEQEXT_Interpolate(int start, int end, double t);
// A new object equal to `object`, -1 on failure.
int TEQEXT_Clone(int object);
// The shear areas of a thin-walled object in its principal axes (shear_areas.h): 1 with `a1` and
// `a2` [cm2]; 0 for a solid object or one without values (then both are left as they were).
int TEQEXT_GetShearAreas(int object, double& a1, double& a2);
// Mode 0 turns the object about its origin by `angle` (rad, from y towards z); other modes fail.
int TEQEXT_Transform(int object, int mode, double angle);

// The name of a section type code (SectionTypeCode, or 300 for a section given by its values
// only), UTF-8; 0, or -1 with an empty name for an unknown code.
int TEQEXT_GetTypeName(int type_code, std::string& name);
// The same name in a text of 32 characters, as the table input's callers hold it: at most 31
// bytes, cut before a character that would not fit whole, always terminated.
int TEQEXT_GetTypeName(int type_code, char (&name)[32]);
// The same name, for the result document.
int TEQEXT_TypeText(int type_code, std::string& name);

// Dialogs: a profile picked from database `db` is loaded into `object` and its name returned;
// -1 when cancelled. The dialog starts at the section `name` holds on the call (may be empty).
int TEQ_DB_ProjectDialog(int db, int object, int reserved, std::string& name, int reserved2);
// 0 when cancelled, 1 when edited. `flags` is passed on to the dialog. A dialog that stays open
// returns 0 and tells its owner later (SectionDialogOwner).
int TEQEXT_EditDialog(int db, std::string_view name, int flags, int read_only, void* sub_dialog,
                      void* owner);
int TEQEXT_EditValuesDialog(int db, std::string_view name, int read_only, double values[8],
                            void* sub_dialog, void* owner);
// Tells the modeless dialog open in `sub_dialog` (from the two calls above) of a section picked
// in the view: `block` holds its number, name, haunch parameters and type code. The dialog then
// works on that section, so that what it reports later belongs to the section the opener now has
// current. Returns 1 when an open dialog took the pick, 0 when none is open.
int TEQEXT_DialogPick(void* sub_dialog, const SectionDialogBlock& block);

}  // namespace rumo
