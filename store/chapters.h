// The fixed set of 21 chapters that make up a model, their numbering rules, and model_init, which
// builds an empty model with its default records. Every program that holds a model starts it this
// way; loading a model file starts with model_init and then fills the chapters.
#pragma once

#include <cstdint>
#include <functional>

#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

enum ChapterNo : int {
    CHAP_RUMO = 1,   // system record
    CHAP_KOSY = 2,   // local coordinate systems
    CHAP_GELE = 3,   // support and hinge types
    CHAP_MATE = 4,   // materials
    CHAP_QUER = 5,   // cross-sections
    CHAP_KNOT = 6,   // nodes
    CHAP_KOPP = 7,   // couplings
    CHAP_STAB = 8,   // members
    CHAP_LAST = 9,   // loads
    CHAP_KOLL = 10,  // load collectives
    CHAP_STLB = 11,  // load cases
    CHAP_STNB = 12,  // collectives of the nonlinear calculation
    CHAP_DYNA = 13,  // eigenmodes
    CHAP_EVLB = 14,  // linear results
    CHAP_EVN1 = 15,  // first-iteration results of the nonlinear calculation
    CHAP_EVNB = 16,  // nonlinear results
    CHAP_EVDB = 17,  // dynamic results
    CHAP_VIEW = 18,  // stored views
    CHAP_AGRP = 19,  // object groups
    CHAP_DOKU = 20,  // output selection of the result document
    CHAP_LIST = 21,  // output and graphic settings
};
constexpr int CHAPTER_COUNT = 21;

// How a chapter's record numbers relate to its contents. Writers keep the rule; the loader stores
// records by it.
enum NumberRule : int {
    NUMBER_SINGLE,      // record 1 only
    NUMBER_OBJECT,      // the object number, also held in the record's first int32
    NUMBER_COLLECTIVE,  // record n+1 holds collective n (first int32 = n+1)
    NUMBER_GROUP,       // record g+1 describes group g (first int32 = g+1)
    NUMBER_FREE_SLOT,   // put with record number 0; numbers change when the chapter is compacted
    NUMBER_RUNNING,     // consecutive; loading renumbers them 1..n in file order
};

struct ChapterDef {
    ChapterNo no;
    const char* name;  // four letters
    int version;       // the version this program writes
    int lrec;          // record length in bytes
    int slots;         // initial slot count and growth step
    NumberRule rule;
    // Highest record number a writer uses (lowest is 1); 0 when the chapter sets no limit.
    int max_nr;
};

// The definition of chapter `ic`, nullptr outside 1..CHAPTER_COUNT.
const ChapterDef* chapter_def(int ic);

// Object number ranges of the editors.
constexpr int MAX_KOSY_NR = 10000;
constexpr int MAX_GELE_NR = 1000;
constexpr int MAX_MATE_NR = 100;
constexpr int MAX_QUER_NR = 1000;
constexpr int MAX_OBJECT_NR = 100000;  // nodes, couplings, members

constexpr double PROGRAM_VERSION = 12.23;

// Sets `sys_type`, `ndof` and `dof_active` for the system type; a type other than 1..3 becomes a
// space frame.
void set_system_type(SystemRecord& sys, int type);

// The name of a system type as the documents' page headers show it (German source text):
// "Ebenes Stabwerk", "Trägerrost", "Räumliches Stabwerk" (also for a type other than 1..3).
const char* system_type_title(int type);

// The default records of a new model.
SystemRecord default_system_record(int type);
ListRecord default_list_record();
// Changes the output settings (LIST record 1) as the store holds them now, or the defaults when
// there is none: `change` sets the fields its caller edits and every other field stays, so a
// setting changed elsewhere meanwhile is never put back. Returns what dbm_put returns.
int list_record_update(const std::function<void(ListRecord&)>& change);
// View record j+1 (j = 0..VIEW_COUNT-1): "Vorschau" for j = 0, "Ansicht %i" with j for the others,
// the angles by j modulo 7.
ViewRecord default_view_record(int j);

}  // namespace rumo

// Frees every chapter of the program's store, defines the 21 chapters and stores the default
// records: the system record, the output settings, MAX_GROUPS group records and VIEW_COUNT views.
// Type SYS_PLANE_FRAME, SYS_GRILLAGE or SYS_SPACE_FRAME; any other value (0 included) gives a space
// frame. Returns 0.
int model_init(int type);
// The same on another store.
int model_init(rumo::RecordStore& store, int type);
