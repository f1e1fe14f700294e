#include "drawing/drawing_output.h"

#include "drawing/cad_context.h"
#include "drawing/draw_messages.h"
#include "drawing/drawing_file.h"
#include "drawing/overview_export.h"
#include "platform/host/host.h"
#include "store/model_load.h"

namespace rumo {

std::string OutputReport::Message() const {
    if (failures.empty()) return {};
    std::string lines;
    for (const std::string& f : failures) {
        if (!lines.empty()) lines += '\n';
        lines += f;
    }
    return DrawString(MSG_OUTPUT_INCOMPLETE, lines);
}

OutputReport RunDrawingOutput(CDrawing& drawing, const std::filesystem::path& dwoPath,
                              const std::string& sectionDb) {
    OutputReport report;
    if (!WriteDwoFile(dwoPath.string(), &drawing))
        report.failures.push_back(DrawString(MSG_OUTPUT_DWO, dwoPath.string()));

    // The extension is cut within the file name only, never at a dot of a folder.
    const std::filesystem::path stem = std::filesystem::path(dwoPath).replace_extension();
    report.cadPath = stem.string() + g_cad.FileExtension();
    COverviewExport exporter;
    std::string error;
    CadOutputStage failed = CadOutputStage::none;
    g_cad.Output([&] { return exporter.Run(drawing, sectionDb); }, stem.string(), error, &failed);
    switch (failed) {
        case CadOutputStage::none:
            break;
        case CadOutputStage::begin:
            report.failures.push_back(DrawString(MSG_OUTPUT_BEGIN));
            break;
        case CadOutputStage::exportViews:
            report.failures.push_back(DrawString(MSG_OUTPUT_EXPORT));
            break;
        case CadOutputStage::flush:
        case CadOutputStage::end:
            report.failures.push_back(DrawString(MSG_OUTPUT_FLUSH));
            break;
        case CadOutputStage::save:
            report.failures.push_back(DrawString(MSG_OUTPUT_SAVE, report.cadPath.string()));
            break;
    }
    return report;
}

std::string CurrentSectionDb() {
    const std::filesystem::path model = host_current_position();
    return model.empty() ? std::string() : section_db_path(model.string());
}

}  // namespace rumo
