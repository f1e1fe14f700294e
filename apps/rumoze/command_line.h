// rumoze's command line and the drawing path made from it, without windows. rumo starts the
// program with the position's model path (and "-NewDrawing" when the drawing beside it is to be
// replaced), followed by its start options; the drawing file lies beside the model with the
// extension ".dwo".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rumo {

struct DwoCommandLine {
    // The last plain parameter; empty when there was none.
    std::string modelPath;
    // The flag "NewDrawing" (any case): the drawing is made anew and a file already at the
    // drawing path is not read; it stays until the new drawing is saved over it.
    bool newDrawing = false;
};

// Whether a parameter is a flag rather than a path. An absolute path begins with "/",
// so flags begin with "-" or "--"; the suite's start options that rumo hands on ("/call": a slash
// and a word without a further slash or a dot) are flags as well.
bool IsDwoFlag(std::string_view param);

// Parses the parameters after the program name: the last plain parameter is the model path; the
// flag "NewDrawing" (any case) asks for a new drawing; "FromDRAF" and every other flag have no
// effect.
DwoCommandLine ParseDwoCommandLine(const std::vector<std::string>& params);

// The drawing path of a model path: its extension (the part of the file name from its last ".")
// replaced by ".dwo"; a dot in a folder name is never cut. A relative path is taken from
// `currentDir` (a folder without a trailing "/"; empty for the root).
std::string DwoPathFromModel(std::string_view model, std::string_view currentDir);

// Whether `model` has a name before its extension: ".rmo", "/a/.rmo" and "/a/" have none (what a
// caller makes of an empty position name), and no drawing, lock or setting is made from them.
bool NamesPosition(std::string_view model);

// The current working folder without a trailing "/" (the root gives an empty text), so that
// joining it with "/" and a name never doubles the slash.
std::string GetCurrentDir();

}  // namespace rumo
