// The section block of the result document's input data.
#include "platform/sections/section_report.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_report.h"
#include "platform/sections/section_picture.h"
#include "platform/sections/teq.h"

namespace rumo {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

void value(std::string_view label, std::string_view format, double v, std::string_view unit) {
    RTFX_CellText(std::string("\\ql ") + std::string(label));
    RTFX_CellText("\\qc =");
    RTFX_CellDouble(format, v);
    RTFX_CellText(std::string("\\ql ") + std::string(unit));
}

void plate_list(int object) {
    const int count = TEQ_PRO_GetnTqe(object, 0);
    if (count <= 0) return;
    const double widths[7] = {1.0, 1.8, 1.8, 1.8, 1.8, 1.6, 1.8};
    RTFX_BeginTable(7, widths);
    RTFX_RowStyle(1);
    for (const char* head : {"Nr", "y\\sub 1 [cm]", "z\\sub 1 [cm]", "y\\sub 2 [cm]",
                             "z\\sub 2 [cm]", "t [cm]", "L [cm]"})
        RTFX_CellText(head);
    RTFX_RowStyle(0);
    for (int i = 0; i < count; ++i) {
        TqeRecord e;
        if (TEQ_PRO_GetResultTqe(object, 0, i, e) < 0) continue;
        RTFX_CellInt("@0", i + 1);
        for (double v : {e.y1, e.z1, e.y2, e.z2}) RTFX_CellDouble("@2", v);
        RTFX_CellDouble("@2", e.kind == 0 ? (e.t1 + e.t2) / 2 : 0.0);
        RTFX_CellDouble("@2", e.length);
    }
    RTFX_EndTable();
}

}  // namespace

int TEQEXT_Reinforcement(int object, int mode, int, std::string_view label, int mirror,
                         const double* values) {
    const bool concrete = mode == 21 || mode == 22;
    const int size = concrete ? mode - 20 : std::abs(mode);
    if (!rtf_document_open() || !values || (size != 1 && size != 2)) return 0;
    SectionValues v;
    if (TEQEXT_GetValues(object, v) != 1) return 0;

    if (!label.empty()) RTFX_Paragraph(0, label);
    const bool large = size == 2;
    RtfPicture picture;
    picture.png =
        section_picture_png(object, check_projection(), large ? 800 : 440, large ? 650 : 360);
    picture.width_cm = large ? 8.0 : 4.4;
    picture.height_cm = large ? 6.5 : 3.6;
    const double widths[9] = {large ? -8.0 : -4.6, 0.9, 0.4, 1.7, 1.3, 0.9, 0.4, 1.7, 1.3};
    RTFX_BeginTable(9, widths);
    if (!picture.png.empty()) RTFX_InsertMetafile(picture);
    RTFX_RowStyle(0);
    const double area = v.v[SV_AREA];
    value("g ", "@3", values[SB_GAMMA] * area * 1e-4, "kN/m");
    value("A\\sub X ", "@2", area, "cm\\super 2");
    value("h\\sub Y ", "@2", v.v[SV_YMAX] - v.v[SV_YMIN], "cm");
    value("{A\\sub Y}*", "@2", values[SB_A1], "cm\\super 2");
    value("h\\sub Z ", "@2", v.v[SV_ZMAX] - v.v[SV_ZMIN], "cm");
    value("{A\\sub Z}*", "@2", values[SB_A2], "cm\\super 2");
    value("I\\sub 1 ", "@1", v.v[SV_I1], "cm\\super 4");
    value("{I\\sub X}*", "@2", values[SB_IX], "cm\\super 4");
    value("I\\sub 2 ", "@1", v.v[SV_I2], "cm\\super 4");
    value("I\\sub w ", "@0", v.v[SV_IW], "cm\\super 6");
    value("y\\sub M ", "@2", v.v[SV_YS], "cm");
    value("z\\sub M ", "@2", v.v[SV_ZS], "cm");
    value("{\\f2 a} ", "@2", values[SB_ROTATION_DEG], "°");
    value("{\\f2 j}\\sub 1 ", "@2", v.v[SV_PHI] * kDegrees, "°");
    if (concrete) {
        RTFX_RowStyle(4);
        value("d\\sub n ", "@1", values[SB_EDGE_N], "cm");
        value("d\\sub m ", "@1", values[SB_EDGE_M], "cm");
        RTFX_RowStyle(0);
        value("{\\f2 j}\\sub mn ", "@2", values[SB_DESIGN_ANGLE] * kDegrees, "°");
        RTFX_EndRow();
    }
    RTFX_EndTable();
    static const char* const mirrored[4] = {nullptr, "gespiegelt an der y-Achse",
                                            "gespiegelt an der z-Achse",
                                            "gespiegelt an der y- und an der z-Achse"};
    if (mirror > 0 && mirror < 4) RTFX_Paragraph(0, std::string("\\ql ") + mirrored[mirror]);
    if (mode < 0) plate_list(object);
    return 1;
}

}  // namespace rumo
