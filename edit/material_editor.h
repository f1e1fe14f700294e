// Starting the outside material editor: its argument list, and the launcher that runs a program
// and waits for it. The arguments go to the program as a list, never through a shell, so a name
// with blanks or quotes reaches it as one argument unchanged.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace rumo {

constexpr const char* MATERIAL_EDITOR = "Kelmo";

enum class LaunchResult {
    finished,     // started and ended by itself
    cancelled,    // started, and the user stopped waiting (the program was ended)
    not_started,  // missing, not executable, or failed to start
};

class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    // Runs the outside program named `program` (found in the launcher's program folder) with
    // `args` and waits until it ends or the user cancels.
    virtual LaunchResult run(const std::string& program, const std::vector<std::string>& args) = 0;
};

// "kat=", "ukat=" and "norm=" with the material, subkind and short code name of the record's kind
// code (the code name empty for an entered material), and "objekt=" with its name; UTF-8.
std::vector<std::string> material_editor_args(const MateRecord& m);

// The command line as the start option "Option/call" shows it: the program folder (host
// "prog/dp") and `program`, then each argument as its keyword and the value in double quotes (a
// double quote inside escaped with a backslash).
std::string material_editor_command_line(const std::string& program,
                                         const std::vector<std::string>& args);

}  // namespace rumo
