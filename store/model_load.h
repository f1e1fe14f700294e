// Loading a position's model file into the program's store, creating a new model, and saving
// the model file together with the position's project section database (".teq" beside it).
//
// model_load opens the new project section database before it lets go of the old one, so a
// failure leaves the previous model and its database as they were. A new or imported model gets a
// new database in memory; the ".teq" on disk changes only when the model is saved. A ".teq" that
// exists but cannot be read is never overwritten without the user's consent.
//
// Everything read from the file is converted from older layouts and checked before it is stored:
// records with numbers outside their chapter's range are skipped, indexes are clamped; both are
// reported in one warning after the load and kept in model_load_report(). So are records that a
// later record of the same number replaced, and every part of the file that was not read: a chapter
// whose version does not fit its record length, a directory entry with an unknown or doubled name,
// bytes no entry claims. A position that did not load completely is not silently made smaller: its
// next save asks and can keep the file as ".bak".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/model_file.h"

namespace rumo {

// What one chapter of the last loaded file gave.
struct ChapterLoad {
    std::string name;
    int version = 0;    // version found in the file
    int read = 0;       // records read
    int stored = 0;     // records stored (KOLL version 1: factors set)
    int refused = 0;    // records skipped
    int corrected = 0;  // values replaced by safe ones
    int lost = 0;       // records cut off by the end of the file
    int skipped = 0;    // records of a chapter that was not read at all (layout unknown or damaged)
    std::string reason;  // why the first skipped record (or the chapter) was skipped
    // Records replaced by a later one of the same number (the later one is kept), and the first
    // of those numbers, as "5, 7".
    int doubled = 0;
    std::string doubled_numbers;
};

struct LoadReport {
    double model_version = 0;
    std::vector<ChapterLoad> chapters;  // the chapters found in the file, in reading order
    std::vector<UnreadPart> unread;     // what the reader refused or no chapter asked for
    // nullptr when the chapter was not in the file.
    const ChapterLoad* find(std::string_view name) const;
    // Records of all chapters cut off by the end of the file.
    int lost() const;
    // True when everything the file holds is in the model: nothing lost, skipped, refused,
    // replaced by a record of the same number or left unread. Otherwise the next save into the file
    // asks first and can keep it as ".bak".
    bool complete() const;
};

// The report of the last model_load that read a file.
const LoadReport& model_load_report();

// The lines (German, one per chapter or part) that name what a load could not take: records cut
// off by the end of the file, skipped or refused, parts not read; with `corrected` also the
// chapters whose values were only corrected. Empty when there is nothing to name.
std::string model_load_report_lines(const LoadReport& report, bool corrected);

// Why the last model_load (mode 0) or model_read could not open its model file: the system's
// reason ("Permission denied", "Too many levels of symbolic links", "No such file or directory",
// this last one also for a link whose target is missing). Empty when the file opened, or when it
// was refused for its contents (the reader has said why).
std::string model_open_error();

// Whether the section database beside the model file `model_path` existed but could not be read
// when the model was loaded, and has neither read again nor been replaced with the user's consent
// since: the project database in memory then stands in for it, and only model_save, which asks
// first, may replace the file.
bool model_section_db_unread(std::string_view model_path);
// Why this process may not write the position whose model file is `model_path` now (opened
// read-only, or another program holds it; German, with the holder); empty when it may. model_save
// refuses on it, and so does every other writer of the position's files.
std::string model_save_refusal(std::string_view model_path);
// Whether the model file `model_path` did not load completely and has not been saved since: only
// model_save, which asks first (or keeps it as ".bak"), may replace it.
bool model_file_incomplete(std::string_view model_path);

// The model path with ".kv1" (an extension beginning with it) replaced by ".rdb".
std::string model_path_for_load(std::string_view path);
// The project section database beside a model file: its extension replaced by ".teq"; of an
// extension longer than three letters only the last three ("~00.~rmo" gives "~00.~teq").
std::string section_db_path(std::string_view model_path);

// The environment variable in which a program that hands its position to another one names the
// section database beside it that could not be read and that its user chose to keep: the program
// started on the position says nothing more of it, and its saves keep it without asking. Its value
// is a mark of store/kept_sections.h, honoured only from the parent that made it.
inline constexpr char SECTIONS_KEPT_VARIABLE[] = "RUMO_SECTIONS_KEPT";
// While `quiet`, a load that cannot read the section database `teq` says nothing of it: the user
// knows already (a position read back after another program had it).
void model_section_db_quiet(const std::string& teq, bool quiet);

}  // namespace rumo

// Makes a model file the current model (mode 0), or creates a new empty model of system type 1, 2
// or 3 (modes 1..3) with a new project section database. Without a path the current position
// ("file/dpfe") is taken. Returns the project section database handle, or -1 when the model file
// cannot be read (mode 0) or no project database can be opened or created; the current model and
// databases then stay as they were. Before reading, a save of the pair that did not finish is
// rolled back and our own stale temporary files beside the position are removed, under the
// position's lock: when another program holds it, nothing is removed.
int model_load(const char* path, int mode);

// Reads a model file into the program's store like model_load with mode 0, but leaves the section
// databases and any unfinished save beside the file alone (for tools and the fuzzer). Returns 1,
// or -1 when the file cannot be read; the store is then unchanged.
int model_read(const char* path);

// Reads a model file like model_read into `store` instead of the program's store (for merging
// another position): every chapter converted and checked, invalid data reported. The program's
// model and its load report stay as they were. With `report` the load's report is handed back
// there and reporting it is left to the caller (no warning). Returns 1, or -1 when the file cannot
// be read (model_open_error says why).
int model_read_into(rumo::RecordStore& store, const char* path, rumo::LoadReport* report = nullptr);

// Writes the model file and the project section database beside it as one unit (see
// commit_together): both are replaced or neither. A position that another program holds locked,
// or that this one opened read-only, is not written (reported with the holder); a save into a
// position nobody holds takes its lock while it writes. A write-protected model file is refused. A
// model file that was cut short when it was loaded is replaced only after the user agreed;
// otherwise it is kept as "<name>.bak" first. Without a path the current position is taken. Returns
// 1, or -1 when the pair could not be written (reported to the user; both files keep their last
// good contents).
int model_save(const char* path);

// Opens the section database beside `path` (which a save or a copy has just written with the
// model's state) as the project database in place of the open one, so that later saves without a
// name go to that position. Returns 1, or -1 when it cannot be opened (the open database stays).
int model_bind_section_db(const char* path);

// The program version that wrote a model file, 0 when it cannot be read or has no system record.
double model_file_version(const char* path);
