// The RTFX_ document calls over one process-wide writer.
#include "platform/rtf/rtf_document.h"

#include <memory>
#include <mutex>

#include "platform/rtf/rtf_text.h"
#include "platform/rtf/rtf_writer.h"

namespace rumo {

namespace {

struct Documents {
    std::mutex mutex;
    std::unique_ptr<RtfWriter> writer;
    RtfFailure failure;
};

Documents& documents() {
    static Documents d;
    return d;
}

template <typename F>
void with_writer(F&& f) {
    Documents& d = documents();
    std::lock_guard lock(d.mutex);
    if (d.writer) f(*d.writer);
}

}  // namespace

RtfFailure rtf_last_error() {
    Documents& d = documents();
    std::lock_guard lock(d.mutex);
    return d.failure;
}

bool rtf_document_open() {
    Documents& d = documents();
    std::lock_guard lock(d.mutex);
    return d.writer != nullptr;
}

int rtf_discard_document() {
    Documents& d = documents();
    std::lock_guard lock(d.mutex);
    if (!d.writer) return 0;
    d.writer->discard();
    d.writer.reset();
    return 1;
}

}  // namespace rumo

int RTFX_OpenDoc(const char* path, int mode, int /*unused*/, int first_page, const char* options) {
    return RTFX_OpenDoc(path, mode, first_page, options);
}

int RTFX_OpenDoc(const char* path, int mode, int first_page, const char* options) {
    rumo::Documents& d = rumo::documents();
    std::lock_guard lock(d.mutex);
    d.failure = {path ? path : "", {}};
    if (!path || !*path) {
        d.failure.reason = "kein Dateiname";
        return 0;
    }
    if (mode != RTFX_MODE_NEW && mode != RTFX_MODE_CONTINUE && mode != RTFX_MODE_PICTURES) {
        d.failure.reason = "unbekannte Art des Öffnens";
        return 0;
    }
    if (d.writer) {
        d.failure.reason = "ein anderes Dokument wird gerade geschrieben";
        return 0;
    }
    auto writer = std::make_unique<rumo::RtfWriter>();
    if (!writer->open(path, mode, first_page, rumo::parse_rtf_options(options))) {
        d.failure.reason = writer->reason();
        return 0;
    }
    d.writer = std::move(writer);
    d.failure = {};
    return 1;
}

int RTFX_CloseDoc(int flag) {
    std::string path;
    {
        rumo::Documents& d = rumo::documents();
        std::lock_guard lock(d.mutex);
        if (!d.writer) {
            d.failure = {{}, "kein Dokument geöffnet"};
            return 0;
        }
        const bool ok = d.writer->close();
        path = d.writer->path().string();
        d.failure = ok ? rumo::RtfFailure{} : rumo::RtfFailure{path, d.writer->reason()};
        d.writer.reset();
        if (!ok) return 0;
    }
    if (flag == 1) RTFX_ShowDoc(path.c_str(), -1);
    return 1;
}

void RTFX_Paragraph(int level, std::string_view text) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.paragraph(level, text); });
}

void RTFX_BeginTable(int count, const double* widths_cm) {
    if (count <= 0 || !widths_cm) return;
    std::vector<double> widths(widths_cm, widths_cm + count);
    rumo::with_writer([&](rumo::RtfWriter& w) { w.begin_table(widths); });
}

void RTFX_RowStyle(int style) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.row_style(style); });
}

void RTFX_CellText(std::string_view text) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.cell(text); });
}

void RTFX_CellInt(std::string_view format, int value) {
    RTFX_CellText(rumo::rtf_format_number(format, value));
}

void RTFX_CellFloat(std::string_view format, float value) {
    RTFX_CellText(rumo::rtf_format_number(format, static_cast<double>(value)));
}

void RTFX_CellDouble(std::string_view format, double value) {
    RTFX_CellText(rumo::rtf_format_number(format, value));
}

void RTFX_EndRow() {
    rumo::with_writer([](rumo::RtfWriter& w) { w.end_row(); });
}

void RTFX_EndTable() {
    rumo::with_writer([](rumo::RtfWriter& w) { w.end_table(); });
}

void RTFX_InsertMetafile(const RtfPicture& picture) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.picture(picture, 0.0, 0.0); });
}

void RTFX_InsertPicture(const RtfPicture& picture, double width_cm, double height_cm) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.picture(picture, width_cm, height_cm); });
}

void RTFX_InsertBitmapRes(const RtfPicture& picture, double x_cm, double /*y_cm*/, double width_cm,
                          int /*flag*/) {
    rumo::with_writer([&](rumo::RtfWriter& w) { w.picture(picture, width_cm, 0.0, x_cm); });
}
