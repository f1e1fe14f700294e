// The view's pictures leave the window: printed with a title line, inserted into the position's
// picture document, saved as a bitmap, and the small preview beside the position. Each draws the
// scene again in an OpenGL context of its own on an off-screen surface and framebuffer; the
// view's own context is current again afterwards. Also the open dialog of the background picture.
#pragma once

#include <QFileDialog>
#include <QImage>
#include <functional>
#include <string>

class QPrinter;
class QLabel;

namespace rumo {

// 0 portrait, 1 landscape: the printer of the run (the default one first) through the print
// dialog. 1 printed, 0 cancelled or failed (the printer's orientation is put back).
int gl_print(int landscape);
// The print itself onto a prepared printer (a PDF file in tests): picture, frame, title.
int view_print_on(QPrinter& printer);

// The picture into the position's picture document, turned by 90° when `rotated`; the heading
// "Grafiken" only when the document is new. 1 inserted, 0 not; a document that cannot be opened
// or written is said in one box with its file and the reason, and the file stays as it was.
int gl_to_document(int rotated);
// Asked before a picture goes into the picture document `document` of the position `base` (its
// path without extension): a text refuses the document, said in a box before anything is
// written; empty lets it be written. The program plugs in that another position's document is
// not written; unset, none is refused.
using PictureDocumentCheck =
    std::function<std::string(const std::string& base, const std::string& document)>;
void set_picture_document_check(PictureDocumentCheck check);

// width < 1: asks for a file and saves a bitmap of the bitmap width at the view's aspect;
// width >= 1: the preview of that width at 4:3 beside the position, when previews are on.
// 1 written, 0 not; a failed write is said with the file and the reason.
int gl_save_bitmap(int width);

// The off-screen picture of w × h: rows top-down, 24-bit; null when it cannot be made.
QImage view_picture(int w, int h, int mode, double aspect);

// The picture turned by 90° counter-clockwise (its top-left pixel ends bottom-left); null for a
// null picture.
QImage gl_rotate_bitmap(const QImage& picture);

// The open dialog of the background picture: a preview beside the list, and the note "Es können
// nur Bitmaps ..." (object "text_2595") shown while the selected file is no bitmap of at least 24
// bits; OK is refused then.
class BackgroundDialog final : public QFileDialog {
    Q_OBJECT
  public:
    BackgroundDialog(QWidget* parent, const QString& folder, const QString& proposal);
    bool acceptable() const { return acceptable_; }
    void accept() override;

  private:
    void selection_changed(const QString& path);

    QLabel* preview_ = nullptr;
    QLabel* note_ = nullptr;
    bool acceptable_ = false;
};

}  // namespace rumo
