// window_shot <X window id> <picture.png>: grabs the window on the current X display, saves the
// picture and checks that it is not blank (at least a few colours, none covering nearly all of
// it). Exit code 0 when it is not blank.
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_shot <window id> <picture.png>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId id = QString(argv[1]).toULongLong(&ok, 0);
    if (!ok || !QGuiApplication::primaryScreen()) return 2;
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(id).toImage();
    image.save(QString::fromLocal8Bit(argv[2]));
    QHash<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    long most = 0;
    for (const long n : counts) most = n > most ? n : most;
    const long all = static_cast<long>(image.width()) * image.height();
    std::printf("window %s: %dx%d, %lld colours, commonest %.1f %%\n", argv[1], image.width(),
                image.height(), static_cast<long long>(counts.size()),
                all ? 100.0 * static_cast<double>(most) / static_cast<double>(all) : 0.0);
    const bool blank = all == 0 || counts.size() < 8 || most > all * 98 / 100;
    return blank ? 1 : 0;
}
