// The clean-up engine of the toolbox and the group delete built on it. Both work on the program's
// store without a window and report what they removed, so that pages can rebuild the view's lists
// of exactly those objects and tests can read the outcome.
//
// References read from records (member and coupling ends, sections of member slots, materials,
// support and hinge types, coordinate systems, load targets) are checked against their chapter's
// slot range; a number of 0 or beyond the chapter is skipped, never used as an index.
#pragma once

#include <string>
#include <vector>

#include "edit/edit_services.h"

namespace rumo {

// Bits of the clean-up mask; check box 1200 + i of the clean-up page stands for bit i.
enum CleanupBit : int {
    CLEAN_MEMBERS_AT_MISSING_NODES = 1 << 0,
    CLEAN_COUPLINGS_AT_MISSING_NODES = 1 << 1,
    CLEAN_UNUSED_NODES = 1 << 2,
    CLEAN_UNUSED_SECTIONS = 1 << 3,
    CLEAN_UNUSED_MATERIALS = 1 << 4,
    CLEAN_UNUSED_TYPES = 1 << 5,
    CLEAN_UNUSED_KOSY = 1 << 6,
    CLEAN_DANGLING_LOADS = 1 << 7,
    CLEAN_HINGE_POSITION = 1 << 8,     // the page's own task, see tbx_set_hinge_positions
    CLEAN_PROJECT_DATABASE = 1 << 13,  // only together with CLEAN_UNUSED_SECTIONS
};
constexpr int CLEAN_TASKS = 0xFF;  // bits 0..7

// Where the section-database part of the clean-up works.
struct CleanupScope {
    int section_db = -1;  // the project section database, -1 none
    // Second save of the database: the position's own ".teq" by its full path, "" none.
    std::string db_copy_path;
    // The position's ".teq" could not be read when it was opened: the database in memory only
    // stands in for it, and neither save is made (the position's save asks before it replaces it).
    bool db_file_unread = false;
    // Why the position's files may not be written (it is open read-only or another program
    // holds it); "" when they may. The database is then left as it is, in memory and on disk:
    // no save could ever bring the two together again.
    std::string write_refusal;
};

// What a clean-up removed, by chapter (record numbers; loads by slot).
struct CleanupReport {
    std::vector<int> members, couplings, nodes, sections, materials, types, kosy, loads;
    std::vector<std::string> profiles;  // project-database entries deleted ("\" + name)
    int section_objects_released = 0;   // section objects of the removed sections
    int db_saves = 0;                   // successful saves of the project database
    // German texts of database operations that failed (delete or save); empty when all went well.
    std::vector<std::string> failures;

    int removed() const;
};

// Runs the tasks of the set bits 0..7 in ascending order (members and couplings at missing nodes
// before unused nodes, sections before materials, dangling loads last); bit 13 acts inside bit 3.
// The chapters KOSY to LAST are sorted with "pack" before and each changed chapter after its task.
CleanupReport tbx_cleanup(int mask, const CleanupScope& scope = {});

// Sets the hinge position (d/D) of every coupling; a negative value is stored as -1, which means
// that the eccentricity is neglected, as the coupling page stores it. Returns the couplings set.
int tbx_set_hinge_positions(double a_over_l);

// The group delete after the user's Yes: an undo copy, every member and then every coupling
// inside the current group removed, the clean-up (`full`: bits 0..7 and 13, else bits 2 and 7:
// every node left without member or coupling goes, in the group or not), the load cases made to
// match the loads, the group states and the view's lists of the removed objects updated. The
// report's members and couplings include the group's own.
CleanupReport tbx_group_delete(EditServices& services, bool full, CleanupScope scope = {});

// Removes the view's lists of everything in `report` and repaints.
void tbx_cleanup_update_view(ViewSink& view, const CleanupReport& report);

}  // namespace rumo
