// The command lines of the other programs rumo starts, as a program path and an argument list:
// no shell sees them and nothing is cut, so a position path with blanks, quotes or shell
// characters arrives unchanged. Every program is taken by absolute path from rumo's own folder.
// Also the save that hands the open position over to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rumo {

struct LaunchCommand {
    std::string program;            // absolute path
    std::vector<std::string> args;  // passed as they are
    // Set for the program besides the environment it inherits.
    std::vector<std::pair<std::string, std::string>> environment;
};

// Whether a position is open ("file/dpfe" is set). Without one, the commands below carry no
// position argument and the exchange names are empty.
bool launch_position_open();

// Saves the open position (its system record first) for a program that works on its file: true,
// or false when the save failed, which the save has said with its reason.
bool launch_save_position();

// Hands the open position to a program started on it: the position is saved and its lock let go,
// so that the program can have it. Returns the command with what the program needs to know of the
// save: a section database that could not be read and that the user chose to keep at this save has
// been said once, which is enough (its path in `kept_sections`, else that is empty). Nothing when
// the save failed: the program must then not start, and the model, the lock and the saved state
// stay as they are, so that the changes are neither read over from the old file nor dropped
// unasked at the end.
std::optional<LaunchCommand> launch_hand_over(LaunchCommand command, std::string& kept_sections);

// The program `name` in the program folder ("prog/dp", or the folder set below).
std::string launch_program_path(std::string_view name);
// Tests and installations take the programs from another folder; an empty path restores "prog/dp".
void launch_set_program_folder(const std::string& folder);
// The start options ("Optionen"), one argument per blank-separated word.
std::vector<std::string> launch_options();
// The command as a person reads it: the program and each argument, quoted when it holds a blank.
std::string launch_command_text(const LaunchCommand& command);

// Table input: rumod with the position ("file/dpfe") and the options.
LaunchCommand launch_command_table_input();
// Overview drawing: rumoze with the position's model file and the options. With `new_drawing`
// rumoze makes a new drawing without reading the one beside the position, which its first save
// replaces ("-NewDrawing" after the model file).
LaunchCommand launch_command_overview(bool new_drawing = false);
// CAD interface: rumoxch with the position and the options.
LaunchCommand launch_command_cad_interface();
// Import program `word` ("velm", "ostr", "meru") with the exchange name, "/rumo" and the options.
LaunchCommand launch_command_import(std::string_view word);
// The CAD application, without options.
LaunchCommand launch_command_cad();

// The exchange name of import program `word` beside the position: "<pos>~velm.opv" (the
// extension ".op" and the word's first letter).
std::string launch_exchange_name(std::string_view word);
// The same name with another extension (".rdb", ".teq").
std::string launch_exchange_file(std::string_view word, std::string_view extension);
// The two files of the drawing import in the position's folder.
std::string launch_cad_import_file(std::string_view extension);

// The timber-connection library, by absolute path in the program folder.
std::string launch_timber_library_path();
// Its version from the host value: the number after the first character, 0 when unset.
double launch_timber_version();
constexpr double TIMBER_MIN_VERSION = 2012.03;

}  // namespace rumo
