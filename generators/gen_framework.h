// The frame every structure generator and importer writes through: the question whether the new
// structure replaces the model or is added to it, the preparation of the model for that choice,
// the number maps that give inserted objects numbers of their own, the name prefix, the groups of
// the inserted structure and the report of what did not fit.
//
// One insertion runs at a time on the program's store. Its settings (prefix, main group, keep
// groups) live in an ImportState for the whole program run; GenServices carries the state and
// everything a generator needs from outside the store (the two questions, undo copy, fresh model,
// the user interface's system record, combinations, sections, refresh), so that generators run in
// tests against a fake.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sections_db/section_db.h"
#include "store/group_mask.h"
#include "store/records.h"

namespace rumo {

// The result of imp_ask_mode.
constexpr int IMPORT_CANCELLED = 0;
constexpr int IMPORT_REPLACE_ALL = 1;      // replace: system data, loads and load cases
constexpr int IMPORT_REPLACE_SYSTEM = -1;  // replace: system data only
constexpr int IMPORT_ADD_ALL = 2;
constexpr int IMPORT_ADD_SYSTEM = -2;

// Flag word of dialog 171.
constexpr int IMPORT_FLAG_MODEL = 1;        // the model holds nodes: adding is possible
constexpr int IMPORT_FLAG_SYSTEM_ONLY = 2;  // the source carries system data only
constexpr int IMPORT_FLAG_POSITION = 8;     // the source is another position

// Chapters 0..11 have a map entry; only those with a limit are mapped.
constexpr int IMPORT_MAP_COUNT = 12;

// The number map of one chapter during an insertion. Targets handed out are reserved here, not
// by records in the store, so a number referred to but never written leaves nothing behind.
struct ImportNumberMap {
    int32_t offset = 0;
    int32_t limit = 0;            // highest record number of the chapter; 0 = not mapped
    std::vector<int32_t> table;   // per source number 1..limit: 0 or the target
    std::vector<uint8_t> handed;  // per target 1..limit: 1 once handed out
    int32_t free_from = 1;        // no free and unreserved number lies below this
};

// Groups of one insertion, from the start call of imp_group_new to its end call.
struct ImportGroupState {
    int coupling_count = 0;
    int member_count = 0;
    GroupMask outside_any;
    GroupMask outside_all;
    GroupMask groups_taken;
    std::vector<int> made;  // groups made by this insertion, the main group first
    std::array<int32_t, MAX_GROUPS> group_source{};  // per made sub-group its source group
    bool main_was_used = false;  // the main group held objects before (confirmed)
    bool started = false;
};

// One line of the end report: a chapter and what happened to its objects.
struct ImportIssue {
    int chapter = 0;
    enum Kind { did_not_fit, never_written, out_of_range, dependant_removed } kind = did_not_fit;
    std::vector<int> numbers;  // source numbers (out of range, never written) or a count in [0]
};

// The insertion settings for the program run and the tables of the insertion under way.
struct ImportState {
    int mode = 0;              // the last result of imp_ask_mode
    std::string prefix = "A";  // Windows-1252, at most 5 characters
    int new_group = 0;         // main group 0..299
    int keep_groups = 1;
    bool mapping = false;  // the tables exist (an add is under way)
    std::array<ImportNumberMap, IMPORT_MAP_COUNT> maps;
    ImportGroupState groups;
    std::vector<ImportIssue> issues;
};

// What dialog 170 shows and gives back.
struct InsertChoice {
    std::array<int32_t, IMPORT_MAP_COUNT> present{};  // highest number present per chapter
    std::array<int32_t, IMPORT_MAP_COUNT> offset{};   // edits "erhöhen um"
    std::string prefix;                               // Windows-1252, at most 5 characters
    int group = 0;                                    // 0-based main group
    int keep_groups = 1;
};

// Objects an insertion will write per chapter (index = chapter number); 0 where unknown.
using ObjectCounts = std::array<int, IMPORT_MAP_COUNT>;

// Everything a generator or importer needs besides the store. The live implementation opens the
// dialogs and reaches the program; tests use a fake with scripted answers.
class GenServices {
  public:
    explicit GenServices(ImportState& state) : imp(state) {}
    virtual ~GenServices() = default;
    GenServices(const GenServices&) = delete;
    GenServices& operator=(const GenServices&) = delete;

    ImportState& imp;

    // Dialog 171 with the flag word: an ImportMode, 0 when cancelled.
    virtual int ask_generate_mode(int flags) = 0;
    // Dialog 170 over `choice`; false when cancelled.
    virtual bool ask_insert(InsertChoice& choice) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask(const std::string& question) = 0;
    // A warning box ("w " is added by the implementation).
    virtual void message(const std::string& text) = 0;
    // Pushes an undo copy of the position; false when it could not be written.
    virtual bool push_undo() = 0;
    // Replaces the model by a fresh one of the system type with a new project section database;
    // false (model unchanged) when that failed.
    virtual bool new_model(int system_type) = 0;
    // The user interface's copy of the system record, and its change (stored as record 1 too).
    virtual SystemRecord header() = 0;
    virtual void set_header(const SystemRecord& sys) = 0;
    // After an add: the objects outside the current group stay visible.
    virtual void show_whole_system() {}
    // Load combinations of the generated load cases (see engine/combinations.h).
    virtual int combi_generate(int code, int verification, int protocol, int plus, int minus,
                               int duration, int replace, int letter, double h, double gamma_g);
    // Stores a section definition the generator's dialog made in the position's section database
    // under "\" + name, unless that database holds a section of the name already.
    virtual void section_keep(const std::string& name, const SectionEntry& definition);
    // Refreshes every cross-section from the section databases.
    virtual void sections_update();
    // The program follows the changed model (sections, groups, view, menus, title).
    virtual void app_refresh() {}
};

// The flag word of dialog 171 for a model with or without nodes and the source kind (0 system
// data only, > 0 a generator, < 0 another position or program's model file).
int imp_mode_flags(bool model_has_nodes, int source);

// Dialog 170's starting values: the chapters packed, the highest number present per limited
// chapter as proposed offset, the prefix, the first group not in use and the keep-groups flag.
InsertChoice imp_insert_prepare(const ImportState& state);

// Asks replace or add (dialog 171, and 170 for an add) and prepares the model: for a replace an
// undo copy and a fresh model of `system_type` that keeps the design code and superposition code;
// for an add an undo copy, the number maps, a space frame when the types differ and the new main
// group as current group. `need` (objects per chapter the source will write) is checked against
// the chapters' limits before anything changes; what does not fit is refused with a message. A
// main group that already holds objects is taken only when the user confirms. Returns the
// ImportMode, 0 when cancelled or refused (the model then unchanged).
int imp_ask_mode(GenServices& services, int system_type, int source, const ObjectCounts& need = {});

// The target number of source `number` of `chapter` in the insertion under way (unchanged when
// no insertion is under way or the number is 0). A number outside 1..limit is refused: 0, and it
// is named in the end report. Chapter -1 with number 0 ends the insertion (imp_end).
int imp_map_number(GenServices& services, int chapter, int number);

// Ends the insertion: frees the maps, removes objects beyond a chapter's limit and what depends
// on them, and reports (warning "Folgende Objekte wurden nicht vollständig importiert:") chapters
// whose objects did not fit, numbers referred to but never written and numbers out of range.
// Also ends a replace (which has no maps) with its report. Returns 0.
int imp_end(GenServices& services);

// `prefix`, "_" and `name`, cut to `max_len` characters (at most 31).
std::string imp_prefixed_name(const std::string& prefix, const std::string& name, int max_len);

// Groups of the inserted structure: k = 0 makes the main group, k >= 1 a group for the new
// objects of source group k-1, k = -1 assigns the groups. Returns the group record written, 0 when
// no group is needed, -1 when no free group is left or groups are not kept.
int imp_group_new(GenServices& services, int k, const std::string& name);

// The text of the report of imp_end, empty when there is nothing to report.
std::string imp_report_text(const std::vector<ImportIssue>& issues);

// Highest record number chapter `chapter` may hold in an insertion; 0 when it is not mapped.
int imp_chapter_limit(int chapter);

// Whether the model holds a collective 1..MAX_COLLECTIVES (collective 0 belongs to the dynamics):
// a generator that adds asks before it replaces them.
bool gen_model_has_collectives();

// A generated load value below 0.01 is left out.
bool gen_value_present(double value);

// A German name translated and in the records' Windows-1252 bytes.
std::string gen_name(const char* german);

// The whole number a field shown without decimals shows for `value`: rounded to the nearest,
// halves to even, as "%.0f" prints it. The fields keep what was typed ("2,6"), so a count taken
// by truncation would differ from the "3" on screen. Not-a-number gives 0; values beyond int32
// are held to its range.
int32_t gen_whole_count(double value);

// Empty when `value` lies in [min, max], else the refusal as a field check words it:
// "label: nan !" or "label: value < min !" / "label: value > max !" with `decimals` decimals (a
// huge value in the short "%g" form rather than hundreds of digits).
std::string gen_value_refused(const std::string& label, double value, double min, double max,
                              int decimals);

}  // namespace rumo
