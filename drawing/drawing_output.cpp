#include "drawing/drawing_output.h"

#include "drawing/cad_context.h"
#include "drawing/draw_messages.h"
#include "drawing/drawing_file.h"
#include "drawing/overview_export.h"
#include "platform/host/host.h"
#include "store/model_load.h"

namespace rumo {

std::string OutputReport::Message() const {
    if (Ok()) return {};
    // The drawing file's own box named it with the reason; a second box would only repeat it.
    if (cadWritten && dwoSaid) return {};
    std::string lines = dwoKept;
    for (const std::string& f : failures) {
        if (!lines.empty()) lines += '\n';
        lines += f;
    }
    // Only the drawing file missed: the output itself is done, and saying otherwise would send
    // the user to repeat it.
    if (cadWritten)
        return DrawString(MSG_OUTPUT_CAD_DONE, cadPath.string()) + "\n" + lines +
               "\nDas Programm bleibt geöffnet.";
    return DrawString(MSG_OUTPUT_INCOMPLETE, lines);
}

OutputReport RunDrawingOutput(CDrawing& drawing, const std::filesystem::path& dwoPath,
                              const std::string& sectionDb) {
    OutputReport report;
    bool declined = false;
    if (!WriteDwoFile(dwoPath.string(), &drawing, &declined)) {
        if (declined)
            report.dwoKept = DrawString(MSG_OUTPUT_DWO_KEPT, dwoPath.string());
        else
            report.failures.push_back(DrawString(MSG_OUTPUT_DWO, dwoPath.string()));
        report.dwoSaid = !declined;
    }

    // The extension is cut within the file name only, never at a dot of a folder.
    const std::filesystem::path stem = std::filesystem::path(dwoPath).replace_extension();
    report.cadPath = stem.string() + g_cad.FileExtension();
    COverviewExport exporter;
    std::string error;
    CadOutputStage failed = CadOutputStage::none;
    g_cad.Output([&] { return exporter.Run(drawing, sectionDb); }, stem.string(), error, &failed);
    switch (failed) {
        case CadOutputStage::none:
            report.cadWritten = true;
            break;
        case CadOutputStage::begin:
            report.failures.push_back(DrawString(MSG_OUTPUT_BEGIN));
            break;
        case CadOutputStage::exportViews:
            report.failures.push_back(DrawString(MSG_OUTPUT_EXPORT));
            break;
        case CadOutputStage::flush:
        case CadOutputStage::end:
            report.failures.push_back(DrawString(MSG_OUTPUT_FLUSH) +
                                      (error.empty() ? std::string() : "\n" + error));
            break;
        case CadOutputStage::save:
            report.failures.push_back(
                error.empty()
                    ? DrawString(MSG_OUTPUT_SAVE, report.cadPath.string())
                    : DrawString(MSG_OUTPUT_SAVE_WHY, report.cadPath.string()) + " " + error + ".");
            break;
    }
    return report;
}

std::string CurrentSectionDb() {
    const std::filesystem::path model = host_current_position();
    return model.empty() ? std::string() : section_db_path(model.string());
}

}  // namespace rumo
