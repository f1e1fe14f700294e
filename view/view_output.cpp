// Print, document picture, bitmap and preview of the view; see view_output.h.
#include "view/view_output.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <GL/gl.h>

#include <filesystem>
#include <memory>

#include "platform/host/fpu_guard.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/label_glyphs.h"
#include "view/picture_output.h"
#include "view/scene/list_layout.h"
#include "view/scene/picture_draw.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

PictureDocumentCheck g_document_check;

std::string input_text(const char* text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_file", text);
}
std::string output_text(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_file", text);
}

// The box for a picture document that failed: `what`, then the file and the writer's reason.
void document_failed(const char* what) {
    const RtfFailure failure = rtf_last_error();
    RTFX_MessageBox(
        ("W " + input_text(what) + "\n" + failure.file + ": " + failure.reason).c_str());
}

QWidget* owner() {
    return QApplication::activeWindow();
}

std::string host(const char* key) {
    return host_get(key).value_or("");
}

// The pixels of scene_picture (bottom-up BGR) as a picture with rows top-down.
QImage to_image(const std::vector<uint8_t>& bgr, int w, int h) {
    if (bgr.size() != size_t(w) * size_t(h) * 3) return {};
    QImage bottom_up(bgr.data(), w, h, w * 3, QImage::Format_BGR888);
    return bottom_up.mirrored(false, true);
}

// Draws the picture in a context of its own; the view's context is current again afterwards.
std::vector<uint8_t> offscreen_pixels(int w, int h, int mode, double aspect) {
    const bool marked = view_make_current() && glIsList(LIST_MARKED);
    std::vector<uint8_t> pixels;
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setDepthBufferSize(16);
        QOffscreenSurface surface;
        surface.setFormat(format);
        surface.create();
        QOpenGLContext context;
        context.setFormat(format);
        if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
            install_qt_label_glyphs();  // the picture's labels in the view's font
            GLint most[2] = {0, 0};
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
            if (w > 0 && h > 0 && w <= most[0] && h <= most[1]) {
                QOpenGLFramebufferObjectFormat fbo_format;
                fbo_format.setAttachment(QOpenGLFramebufferObject::Depth);
                QOpenGLFramebufferObject fbo(w, h, fbo_format);
                if (fbo.isValid() && fbo.bind()) {
                    pixels = scene_picture(w, h, mode, aspect, marked);
                    scene_picture_release();
                    fbo.release();
                }
            }
            context.doneCurrent();
        }
    }
    view_make_current();
    return pixels;
}

}  // namespace

QImage view_picture(int w, int h, int mode, double aspect) {
    return to_image(offscreen_pixels(w, h, mode, aspect), w, h);
}

QImage gl_rotate_bitmap(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        std::copy(line, line + w, pixels.begin() + ptrdiff_t(y) * w);
    }
    const std::vector<uint32_t> turned = rotate_pixels(pixels, w, h);
    if (turned.empty()) return {};
    QImage out(h, w, QImage::Format_RGB32);
    for (int r = 0; r < w; ++r)  // target rows run bottom-up
        std::copy(turned.begin() + ptrdiff_t(r) * h, turned.begin() + ptrdiff_t(r + 1) * h,
                  reinterpret_cast<uint32_t*>(out.scanLine(w - 1 - r)));
    return out;
}

int view_print_on(QPrinter& printer) {
    const QDate today = QDate::currentDate();
    const std::string title =
        print_title(host("KV-Name/"), host("KV-Version/"), host("file/f"), g_group_caption,
                    g_view_caption, today.day(), today.month(), today.year());
    const QString qtitle = QString::fromStdString(title);
    const int res = printer.resolution();
    const QPageLayout page = printer.pageLayout();
    const QRect full = page.fullRectPixels(res), paint = page.paintRectPixels(res);
    PrintDevice device;
    device.dpi_x = device.dpi_y = res;
    device.offset_x = paint.left();
    device.offset_y = paint.top();
    device.physical_w = full.width();
    device.physical_h = full.height();
    device.printable_w = paint.width();
    device.printable_h = paint.height();
    const int32_t* s = picture_settings();
    const int margins[4] = {s[PIC_MARGIN_L], s[PIC_MARGIN_R], s[PIC_MARGIN_T], s[PIC_MARGIN_B]};
    const PrintLayout p = print_layout(device, margins, static_cast<int>(qtitle.size()),
                                       s[PIC_DIVISOR], g_camera.aspect);
    const QImage picture = p.w > 0 ? view_picture(p.w, p.h, DRAW_PRINT, 0) : QImage();
    if (picture.isNull()) {
        RTFX_MessageBox(("W " + input_text("Wählen Sie bitte eine geringere Auflösung")).c_str());
        return 0;
    }
    app_fpu_guard(1);
    printer.setDocName(qtitle);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const QRect place(p.x0, p.y0, p.wp, p.hp);
        painter.drawImage(place, picture);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(place);
        QFont font("Arial");
        font.setPixelSize(std::max(1, p.title_band * 9 / 10));
        painter.setFont(font);
        painter.drawText(QRect(p.x0, p.y0 + p.hp, p.room_w, p.title_band),
                         Qt::AlignLeft | Qt::AlignBottom, qtitle);
        painter.end();
    }
    app_fpu_guard(-1);
    return started ? 1 : 0;
}

int gl_print(int landscape) {
    static std::unique_ptr<QPrinter> printer;  // the printer chosen stays chosen for the run
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPageLayout::Orientation before = printer->pageLayout().orientation();
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setCopyCount(1);
    QPrintDialog dialog(printer.get(), owner());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    app_fpu_guard(1);
    const int answer = dialog.exec();
    app_fpu_guard(-1);
    int done = 0;
    if (answer == QDialog::Accepted) done = view_print_on(*printer);
    printer->setPageOrientation(before);
    return done;
}

void set_picture_document_check(PictureDocumentCheck check) {
    g_document_check = std::move(check);
}

int gl_to_document(int rotated) {
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    const std::string base = host("file/dpf");
    if (base.empty()) {
        RTFX_MessageBox(("W " + input_text("Es ist keine Position geöffnet.")).c_str());
        return 0;
    }
    SystemRecord sys;
    if (dbm_get(CHAP_RUMO, 1, &sys) <= 0) sys = SystemRecord{};
    // The page headers name the system type of the position.
    const std::string product = output_text(system_type_title(sys.sys_type));
    const std::string options = rtf_option_block(
        {"Titel=" + product,
         "@T=" + cp1252_or_utf8_to_utf8(field_text(list.title, sizeof list.title))});
    const std::string path = picture_document_path(base, list.doc_graphic, sizeof list.doc_graphic);
    if (g_document_check) {
        if (const std::string refusal = g_document_check(base, path); !refusal.empty()) {
            RTFX_MessageBox(("W " + refusal).c_str());
            return 0;
        }
    }
    std::error_code ec;
    const bool is_new = !std::filesystem::exists(path, ec);
    if (RTFX_OpenDoc(path.c_str(), RTFX_MODE_PICTURES, 1, list.first_page, options.c_str()) == 0) {
        document_failed("Das Dokument kann nicht geöffnet werden:");
        return 0;
    }
    if (is_new) RTFX_Paragraph(1, rtf_escape(output_text("Grafiken")));
    RTFX_Paragraph(4, rtf_escape(g_group_caption + ", " + g_view_caption));
    const PictureSize size = picture_size(picture_settings()[PIC_DOC_WIDTH], g_camera.aspect);
    QImage picture = view_picture(size.w, size.h, DRAW_PRINT, 0);
    if (picture.isNull()) {
        // Nothing half-made goes into the document.
        rtf_discard_document();
        RTFX_MessageBox(("W " + input_text("Wählen Sie bitte eine geringere Bildgröße")).c_str());
        return 0;
    }
    if (rotated) picture = gl_rotate_bitmap(picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    RtfPicture rtf;
    rtf.png.assign(png.begin(), png.end());
    RTFX_InsertPicture(rtf, 16.0, 20.0);
    app_fpu_guard(1);
    const int closed = RTFX_CloseDoc(0);
    app_fpu_guard(-1);
    if (closed == 0) {
        document_failed("Das Dokument kann nicht geschrieben werden:");
        return 0;
    }
    return 1;
}

int gl_save_bitmap(int width) {
    const int32_t* s = picture_settings();
    const std::string base = host("file/dpf");
    std::string path;
    double aspect = 4.0 / 3.0;
    int mode = DRAW_PREVIEW;
    if (width < 1) {
        const std::string name = host("file/f");
        const std::string proposal = bitmap_proposal(base, [](const std::string& p) {
            std::error_code ec;
            return std::filesystem::exists(p, ec);
        });
        const QString filter =
            QString::fromStdString(input_text("positionsbezogen") + " (" + name + "~*.bmp);;" +
                                   input_text("alle Grafikdateien") + " (*.bmp)");
        QFileDialog dialog(owner(),
                           QString::fromStdString(input_text("Grafik als Bitmap speichern")),
                           QString::fromStdString(host("file/dp")), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("bmp");
        if (!base.empty()) dialog.selectFile(QString::fromStdString(proposal));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
        path = dialog.selectedFiles().first().toStdString();
        width = s[PIC_BMP_WIDTH];
        aspect = g_camera.aspect;
        mode = DRAW_PRINT;
    } else {
        if (s[PIC_PREVIEW] == 0 || base.empty()) return 0;
        path = base + ".bmp";
    }
    const PictureSize size = picture_size(width, aspect);
    const std::vector<uint8_t> pixels = offscreen_pixels(size.w, size.h, mode, aspect);
    if (pixels.empty()) {
        if (mode == DRAW_PRINT)
            RTFX_MessageBox(
                ("W " + input_text("Wählen Sie bitte eine geringere Bildgröße")).c_str());
        return 0;
    }
    BmpInfoHeader info;
    info.width = size.w;
    info.height = size.h;
    std::string why;
    if (gl_write_bmp(path.c_str(), info, pixels.data(), &why) != 0) {
        RTFX_MessageBox(("W " + why).c_str());
        return 0;
    }
    return 1;
}

BackgroundDialog::BackgroundDialog(QWidget* parent, const QString& folder, const QString& proposal)
    : QFileDialog(parent, QString::fromStdString(input_text("Hintergrund laden")), folder) {
    setObjectName("dlg_background");
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({QString::fromStdString(input_text("Bitmap Dateien")) + " (*.bmp)",
                    QString::fromStdString(input_text("Alle Dateien")) + " (*)"});
    setDefaultSuffix("bmp");
    if (!proposal.isEmpty()) selectFile(proposal);
    preview_ = new QLabel(this);
    preview_->setObjectName("picture_2149");
    preview_->setFixedSize(256, 160);
    preview_->setAlignment(Qt::AlignCenter);
    note_ = new QLabel(
        QString::fromStdString(
            input_text("Es können nur Bitmaps mit mindestens\n24 Bit Farbtiefe verwendet werden")),
        this);
    note_->setObjectName("text_2595");
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(preview_, row, 0, 1, grid->columnCount());
        grid->addWidget(note_, row + 1, 0, 1, grid->columnCount());
    }
    note_->setVisible(true);
    connect(this, &QFileDialog::currentChanged, this, &BackgroundDialog::selection_changed);
}

void BackgroundDialog::selection_changed(const QString& path) {
    // Only a plain file is looked at: a pipe in the folder would stall the dialog.
    QImage picture;
    std::string bytes, why;
    if (read_plain_file(path.toStdString(), kMaxBmpFileBytes, bytes, why) == PlainRead::ok)
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<int>(bytes.size()));
    acceptable_ = !picture.isNull() && bmp_bits_per_pixel(path.toStdString()) >= 24;
    preview_->setPixmap(picture.isNull()
                            ? QPixmap()
                            : QPixmap::fromImage(picture.scaled(256, 160, Qt::KeepAspectRatio)));
    note_->setVisible(!acceptable_);
}

void BackgroundDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) selection_changed(files.first());
    if (!acceptable_) return;  // the dialog stays open
    QFileDialog::accept();
}

}  // namespace rumo
