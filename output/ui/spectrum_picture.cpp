// The spectrum pictures of the result document as PNG.
#include "output/ui/spectrum_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "output/ui/spectrum_draw.h"

namespace rumo {

std::vector<unsigned char> spectrum_picture_png(int direction) {
    constexpr int kWidth = 400, kHeight = 150;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and spectrum_paint leaves the last 3 columns and rows out
    // of its white area.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter dc(&image);
        spectrum_draw(dc, kWidth, kHeight, direction, 0.0, 0.0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return {bytes.begin(), bytes.end()};
}

}  // namespace rumo
