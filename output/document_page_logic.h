// The document page's rules without widgets: document names and paths, the option block, the
// document list, the settings that the page edits in packed form, the chapter and case trees and
// the creation of a document. The Qt page (output/ui/document_page.*) shows these.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_selection.h"
#include "store/records.h"

namespace rumo {

// ---- document names and the document list

// Whether `name` (UTF-8) may name a document: empty or blanks (the main document), or at most 31
// plain file-name characters that do not start with a dot, so a name never leaves the folder.
bool document_name_valid(std::string_view name);
// The numeric or graphic document of the position file `position`, in its folder: "<f>.rtf" for a
// blank name, else "<f>~<name>.rtf" (f the position's name without extension). Empty when the name
// is refused or no position is given.
std::filesystem::path document_path(const std::filesystem::path& position, std::string_view name);

// A line of the document list: "dd.mm.yyyy  hh:mm   name"; the name starts at the 21st character.
std::string document_list_line(const std::tm& local_time, std::string_view file_name);
// The file name of a list line, empty for a line that is too short.
std::string document_list_file(std::string_view line);
// The document name a listed file stands for: the part after "<position stem>~" and before its
// last '.', empty for the main document or a foreign file.
std::string document_selected_name(std::string_view position_stem, std::string_view file_name);

// The position's documents: the main document first, then "<stem>~*.rtf" by name.
struct DocumentFile {
    std::string name;     // file name without folder
    std::time_t written;  // last write time
};
std::vector<DocumentFile> document_files(const std::filesystem::path& position);
// Their list lines in local time.
std::vector<std::string> document_list_lines(const std::vector<DocumentFile>& files);

// Which list buttons are enabled for `selected` chosen lines.
struct DocumentListButtons {
    bool show = false;     // "Anzeigen"
    bool remove = false;   // "Löschen"
    bool graphic = false;  // "für Grafik"
    bool numeric = false;  // "für Numerik"
};
DocumentListButtons document_list_buttons(int selected);

// The product title of the page headers, translated: the name of the system type ("Ebenes
// Stabwerk", "Trägerrost", "Räumliches Stabwerk").
std::string document_product_title(int sys_type);

// ---- packed settings of ListRecord

// The option block: "Titel=<product title>", "@T=<document title>", then "toc", "dbl1", "ebl" for
// bits 0, 1, 2 of `doc_flags`, each ended by a NUL, and a final empty text. `title` is the
// record's document title (Windows-1252, or UTF-8 as the last build stored a typed title); the
// block holds both titles as plain UTF-8 text (the writer escapes them); control characters are
// dropped and the product title is shortened so that the block never exceeds 260 bytes.
std::string document_option_block(std::string_view product_title, std::string_view title,
                                  int doc_flags);

// The section-output digits of +8: projection 0..2, large picture, plate list.
struct SectionDigits {
    int projection = 0;
    bool large = false;
    bool plates = false;
};
SectionDigits section_digits_split(int32_t value);
int32_t section_digits_merge(const SectionDigits& digits);

// Member result points: the spacing mode keeps n as a negative value, L/n as a positive one.
int32_t divisions_toggle(int32_t value, bool spacing_mode);
// The load transfer of result set `set_data` (code / 1000; 0 none) with local or global reactions.
int32_t load_transfer_value(int set_data, bool local);
// The entry of the load-transfer list to select for `value`: searched from the last entry down to
// the second, 0 (no transfer) without a match.
int load_transfer_index(const std::vector<int>& entries, int32_t value);
// Whether governing quantity i (0..11: wx wy wz Øx Øy Øz Nx Vy Vz Mx My Mz) can be chosen.
bool leading_quantity_enabled(int i, const uint8_t dof_active[6]);

// ---- the output settings the page edits

// A number field's text as the page takes it: a comma stands for the decimal point, the value is
// cut (not rounded) to `decimals`; nullopt for a text that is no finite number or lies outside
// [min, max].
std::optional<double> document_number_value(std::string_view text, int decimals, double min,
                                            double max);
// Copies the fields of the output settings that the page edits from `page` into `stored`: every
// field but the hand-over's tolerance angles and the view's decimals, which other dialogs edit.
void document_settings_merge(ListRecord& stored, const ListRecord& page);
// Writes those fields into LIST record 1 as the store holds it now (list_record_update).
void document_settings_store(const ListRecord& page);

// ---- trees

// What the trees are built from; document_model_read takes it from the program's store.
struct DocumentModel {
    int materials = 0;  // 2 steel, 4 timber, 8 reinforced concrete, 16 aluminium
    bool actions = false;
    bool check_collective = false;
    bool linear = false;
    bool nonlinear = false;
    bool first_order = false;
    bool dynamic = false;
    bool coordinate_systems = false;
    bool couplings = false;
    int quake_code = 0;
    int quake_dirs = 0;
    int theory = 0;
    std::vector<std::string> verifications;  // of the design code, translated, already limited
    std::vector<int> letters;                // collective letters present, increasing
    struct Case {
        int data;
        std::string text;  // as the tree shows it (UTF-8)
        bool output;
    };
    std::vector<Case> load_cases, collectives, modes;
};
DocumentModel document_model_read(bool all_verifications);

// An entry of the load-transfer list.
struct TransferEntry {
    int data;  // code / 1000
    std::string text;
};
// Fills the chapter tree and returns the load-transfer entries after "keine Lastweiterleitung".
std::vector<TransferEntry> document_chapter_tree(OutputTree& tree, const DocumentModel& model);
// Appends the result items of result set `set` under `parent`.
void document_result_items(OutputTree& tree, OutputTree::Item* parent, int set,
                           const DocumentModel& model);
// Fills the case tree.
void document_case_tree(OutputTree& tree, const DocumentModel& model);
// A click on an item's check box: the item and everything below it take the next state (partly
// checked goes to checked), then the parents are derived again.
void document_tree_click(OutputTree& tree, OutputTree::Item* item);
// Whether any item of the tree is checked or partly checked.
bool document_tree_any_checked(const OutputTree& tree);

// ---- creating a document

enum class DocumentAnswer { yes, no, cancel };
// Open mode for a target that exists or not, after the question: 1 continue, 0 new, -1 stop.
int document_open_mode(bool exists, DocumentAnswer answer);

struct DocumentCreate {
    std::filesystem::path position;  // the position file
    std::string name;                // numeric document name
    int first_page = 0;
    std::string options;  // option block
    // "Vorhandenes Dokument fortsetzen?"
    std::function<DocumentAnswer()> ask;
    // Runs the document job; the default is calc_run.
    std::function<int(int job)> run;
};
enum class DocumentResult { written, refused, stopped, open_failed, run_failed, close_failed };
// Checks the output list and the name (a document of another position is refused with a box
// that names it: other_position_document), asks about an existing file, opens the document, runs
// the job and closes the document; on any failure the document is discarded so that the previous
// file stays as it was. Failures the user did not choose are reported with a warning.
DocumentResult document_create(const DocumentCreate& request);

}  // namespace rumo
