// What a button's picture adds to the button as it is drawn: the pixels in which the button
// differs from itself with a transparent picture of the same size in its place (so text and
// indicator stay where they are).
#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

namespace rumo::test {

inline int picture_pixels(QAbstractButton* button) {
    const QImage with = button->grab().toImage();
    const QIcon icon = button->icon();
    QPixmap blank(button->iconSize());
    blank.fill(Qt::transparent);
    button->setIcon(QIcon(blank));
    const QImage without = button->grab().toImage();
    button->setIcon(icon);
    if (with.size() != without.size()) return -1;
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                48)
                ++differing;
        }
    return differing;
}

}  // namespace rumo::test
