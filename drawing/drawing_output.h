// The output command without a window: the drawing file is saved, then every visible view goes
// into the CAD, the CAD executes what was written and its drawing is saved beside the drawing file
// with the device's extension. Every stage reports its result; the report names each stage that
// failed, and the program stays open unless all of them succeeded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_model.h"

namespace rumo {

struct OutputReport {
    // One text per failed stage (string table 2041..2045), in stage order; a failed flush or
    // save is followed by the device's reason when it gives one.
    std::vector<std::string> failures;
    // The drawing file the user would not let replace (it was not read fully): message 2047.
    std::string dwoKept;
    // The drawing file could not be saved, and its own box has named it with the reason.
    bool dwoSaid = false;
    // The CAD drawing that was to be written, and whether it was.
    std::filesystem::path cadPath;
    bool cadWritten = false;

    bool Ok() const { return failures.empty() && dwoKept.empty(); }
    // Empty when all succeeded, and when the CAD drawing was written and only the drawing file
    // failed (its own box has said so). Otherwise, when the CAD drawing was written, message 2046
    // naming it, then what became of the drawing file; else message 2040 with the failed stages.
    std::string Message() const;
};

// The whole output of `drawing` for the drawing file `dwoPath`, through g_cad; `sectionDb` is the
// position's section database (empty: members drawn as boxes). A drawing file that cannot be
// saved is reported in its own box (message 2008 with the reason) and the CAD output still runs, so
// what was drawn reaches the CAD drawing.
OutputReport RunDrawingOutput(CDrawing& drawing, const std::filesystem::path& dwoPath,
                              const std::string& sectionDb);

// The section database of the current position.
std::string CurrentSectionDb();

}  // namespace rumo
