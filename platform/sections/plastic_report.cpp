// The plastic check's block in the result document.
#include "platform/sections/plastic_report.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string>

#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_check.h"
#include "platform/sections/section_picture.h"

namespace rumo {
namespace {

std::mutex g_projection_mutex;
Projection g_projection;

// Plain text as shown: escaped, and the footnote mark of body text broken up.
std::string as_typed(std::string_view text) {
    std::string out = rtf_escape(text);
    for (std::size_t at = out.find("[@"); at != std::string::npos; at = out.find("[@", at + 3))
        out.insert(at + 1, "{}");
    return out;
}

void row(std::string_view label, std::string_view format, double value, std::string_view unit) {
    RTFX_CellText(std::string("\\ql ") + std::string(label));
    RTFX_CellText("\\qc =");
    RTFX_CellDouble(format, value);
    RTFX_CellText(std::string("\\ql ") + std::string(unit));
}

}  // namespace

int TEQEXT_SetCheckParams(double angle_x, double angle_y, double angle_z, double scale_x,
                          double scale_y, double scale_z) {
    std::lock_guard lock(g_projection_mutex);
    g_projection = Projection{{angle_x, angle_y, angle_z}, {scale_x, scale_y, scale_z}};
    return 1;
}

Projection check_projection() {
    std::lock_guard lock(g_projection_mutex);
    return g_projection;
}

int TEQEXT_Check(int object, double* result, double fyd, const double* forces,
                 std::string_view title1, std::string_view title2) {
    if (!rtf_document_open() || !forces) return 0;
    const double u = TEQEXT_CheckValue(object, fyd, forces);
    if (u < 0.0) return 0;
    if (result) *result = u;
    // Resistances: the forces one at a time whose utilisation is 1.
    const auto resistance = [&](int index) {
        std::array<double, 8> unit{};
        unit[static_cast<std::size_t>(index)] = 1.0;
        const double one = TEQEXT_CheckValue(object, fyd, unit.data());
        return one > 0.0 && std::isfinite(one) ? 1.0 / one : 0.0;
    };
    const Projection projection = check_projection();
    RTFX_Paragraph(0, "\\b " + as_typed(title1));
    RTFX_Paragraph(0, as_typed(title2));
    const double widths[5] = {-5.0, 2.2, 0.6, 2.4, 1.4};
    RTFX_BeginTable(5, widths);
    RtfPicture picture;
    picture.png = section_picture_png(object, projection, 440, 360);
    picture.width_cm = 4.4;
    picture.height_cm = 3.6;
    if (!picture.png.empty()) RTFX_InsertMetafile(picture);
    const char* names[6] = {"N", "Vy", "Vz", "Mx", "My", "Mz"};
    const char* units[6] = {"kN", "kN", "kN", "kNm", "kNm", "kNm"};
    for (int i = 0; i < 6; ++i) row(names[i], "@2", forces[i], units[i]);
    RTFX_RowStyle(4);
    row("N.pl", "@1", resistance(0), "kN");
    RTFX_RowStyle(0);
    row("V.pl,y", "@1", resistance(1), "kN");
    row("V.pl,z", "@1", resistance(2), "kN");
    row("M.pl,y", "@2", resistance(4), "kNm");
    row("M.pl,z", "@2", resistance(5), "kNm");
    RTFX_RowStyle(5);
    row("U", "@3", u, u <= 1.0 ? "\\ql \\u8804? 1" : "\\ql > 1");
    RTFX_EndTable();
    return 1;
}

}  // namespace rumo
