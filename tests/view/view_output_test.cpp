// The view's pictures under a real X server (Xvfb), each read back by an independent reader:
// the preview bitmap by Pillow, the printed PDF by poppler's pdfinfo, pdftotext and pdfimages,
// the picture document's PNG headers from the RTF text and its headings by LibreOffice. Also the
// background picture's open dialog and loading.
#include "view/view_output.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QTest>
#include <QWidget>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/odd_files.h"
#include "tests/support/office_read_back.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/picture_output.h"
#include "view/scene/colours.h"
#include "view/scene/model_batches.h"
#include "view/scene/model_lists.h"
#include "view/scene/picture_draw.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Output of a command line (stderr dropped), empty when it could not run.
std::string run_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool have_program(const char* name) {
    return !run_output(std::string("command -v ") + name).empty();
}

// Outside CI a missing reader skips the test; under CI it fails.
#define NEED_PROGRAM(name)                                                \
    do {                                                                  \
        if (!have_program(name)) {                                        \
            if (std::getenv("CI")) FAIL() << name << " is not installed"; \
            GTEST_SKIP() << name << " is not installed";                  \
        }                                                                 \
    } while (0)

// A BMP of one colour through Qt's own writer, at the depth the format gives.
void write_bmp(const fs::path& path, QImage::Format format, QColor colour) {
    QImage image(32, 24, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table(256, colour.rgb());  // more than 16 colours: written with 8 bits
        image.setColorTable(table);
        image.fill(0);
    } else {
        image.fill(colour);
    }
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

class ViewOutputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "view_output_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        parent_ = new QWidget;
        parent_->resize(640, 480);
        QWidget* view = view_create(parent_);
        view->setGeometry(0, 0, 640, 480);
        parent_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    static void TearDownTestSuite() {
        delete parent_;
        delete app_;
    }
    void SetUp() override {
        ASSERT_NE(view_window(), nullptr);
        host_set_config_dir(dir_ / "config");
        const std::string position = (dir_ / "halle.rmo").string();
        const char* argv[] = {"rumo", position.c_str()};
        host_parse_command_line(2, argv);
        picture_reset_settings();
        scene_reset_settings();
        background_clear();
        g_view_content = 0;
        g_group_caption = "Gruppe 000 Gesamtsystem";
        g_view_caption = "System";
        model_init(SYS_SPACE_FRAME);
        *scene_header() = default_system_record(SYS_SPACE_FRAME);
        // A member along x through the origin and one standing up at its right end.
        node(1, -2, 0, 0);
        node(2, 2, 0, 0);
        node(3, 2, 1.5, 0);
        member(1, 1, 2);
        member(2, 2, 3);
        ASSERT_TRUE(view_make_current());
        gl_reset();
        view_set_angles(0, 0, 0);
        g_camera.aspect = 4.0 / 3;
    }
    void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    void member(int nr, int a, int b) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        dbm_put(CHAP_STAB, nr, &s);
    }

    static QApplication* app_;
    static QWidget* parent_;
    test::TempDir dir_;
};
QApplication* ViewOutputTest::app_ = nullptr;
QWidget* ViewOutputTest::parent_ = nullptr;

// The preview beside the position: 300 × 225, 24 bits, rows bottom-up, white behind the model
// and the members' colour where the stored view (record 1: no turn, no shift) projects the middle
// of the upright member: right of and above the picture's centre.
TEST_F(ViewOutputTest, PreviewIsA24BitBottomUpBitmapBesideThePosition) {
    NEED_PROGRAM("python3");
    ASSERT_EQ(gl_save_bitmap(300), 1);
    const fs::path bmp = dir_ / "halle.bmp";
    ASSERT_TRUE(fs::exists(bmp));

    // The stored view looks along -z from d = radius / sin 15° at the model's centre, 30° high.
    const double pi = std::acos(-1.0), t15 = std::tan(pi / 12);
    const double d = g_camera.model_radius / std::sin(pi / 12);
    const double ex = 2 - g_camera.model_centre[0], ey = 0.75 - g_camera.model_centre[1];
    const double px = 150 * (1 + ex / (d * t15 * 4.0 / 3));
    const double py_up = 112.5 * (1 + ey / (d * t15));
    const int col = static_cast<int>(px), row = 224 - static_cast<int>(py_up);  // Pillow: top-down
    const int rgb = gl_colours(COL_RGB, 8);
    std::ostringstream script;
    script << "import struct,sys\n"
              "from PIL import Image\n"
              "p=sys.argv[1]\n"
              "im=Image.open(p)\n"
              "raw=open(p,'rb').read()\n"
              "h=struct.unpack('<i',raw[22:26])[0]\n"
              "bits=struct.unpack('<H',raw[28:30])[0]\n"
              "print(im.size[0],im.size[1],im.mode,bits,h>0)\n"
              "print(*im.getpixel((0,0)))\n"
              "want=("
           << (rgb & 0xFF) << "," << ((rgb >> 8) & 0xFF) << "," << ((rgb >> 16) & 0xFF)
           << ")\n"
              "hits=[(x,y) for x in range("
           << col - 3 << "," << col + 4 << ") for y in range(" << row - 3 << "," << row + 4
           << ") if all(abs(a-b)<=3 for a,b in zip(im.getpixel((x,y)),want))]\n"
              "print(len(hits))\n";
    const fs::path py = dir_ / "read.py";
    {
        std::FILE* f = std::fopen(py.c_str(), "w");
        std::fputs(script.str().c_str(), f);
        std::fclose(f);
    }
    std::istringstream out(run_output("/usr/bin/python3 " + py.string() + " " + bmp.string()));
    int w = 0, h = 0, bits = 0, corner[3] = {-1, -1, -1}, hits = 0;
    std::string mode, bottom_up;
    out >> w >> h >> mode >> bits >> bottom_up >> corner[0] >> corner[1] >> corner[2] >> hits;
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 225);
    EXPECT_EQ(mode, "RGB");
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(bottom_up, "True");
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 255);
    EXPECT_GE(hits, 1) << "member colour near column " << col << ", row " << row;

    // Switched off in the print settings: nothing is written.
    fs::remove(bmp);
    picture_settings()[PIC_PREVIEW] = 0;
    EXPECT_EQ(gl_save_bitmap(300), 0);
    EXPECT_FALSE(fs::exists(bmp));
}

// A preview that cannot be written (beyond the file-size limit) is reported with the reason and
// leaves the preview before as it was, with nothing else beside it.
TEST_F(ViewOutputTest, PreviewThatCannotBeWrittenIsReportedAndKeepsTheOldOne) {
    const fs::path bmp = dir_ / "halle.bmp";
    std::ofstream(bmp) << "alt";
    test::RecordingMessages boxes;
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = EFBIG;
        return -1;
    });
    const int written = gl_save_bitmap(300);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(boxes.boxes[0].text.find("halle.bmp kann nicht geschrieben werden: Datei zu groß"),
              std::string::npos)
        << boxes.boxes[0].text;
    std::ifstream in(bmp, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alt");
    std::vector<std::string> beside;
    for (const auto& f : fs::directory_iterator(dir_.path()))
        if (f.path().filename().string().find("halle.bmp") != std::string::npos)
            beside.push_back(f.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"halle.bmp"});
}

// The PNG of every picture in the RTF text: width and height from its IHDR chunk.
std::vector<std::pair<int, int>> png_sizes(const std::string& rtf) {
    std::vector<std::pair<int, int>> sizes;
    size_t at = 0;
    while ((at = rtf.find("\\pngblip", at)) != std::string::npos) {
        at = rtf.find_first_of("0123456789abcdefABCDEF", rtf.find_first_of(" \r\n", at));
        std::vector<unsigned> bytes;
        while (bytes.size() < 24 && at + 1 < rtf.size()) {
            if (std::isxdigit(static_cast<unsigned char>(rtf[at]))) {
                bytes.push_back(static_cast<unsigned>(std::stoul(rtf.substr(at, 2), nullptr, 16)));
                at += 2;
            } else {
                ++at;
            }
        }
        if (bytes.size() < 24) break;
        const auto be = [&](int i) {
            return int((bytes[i] << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) |
                       bytes[i + 3]);
        };
        sizes.emplace_back(be(16), be(20));
    }
    return sizes;
}

TEST_F(ViewOutputTest, DocumentPicturesNormalAndTurnedUnderOneHeading) {
    ListRecord list;
    std::memcpy(list.doc_graphic, "grafik", 6);
    dbm_put(CHAP_LIST, 1, &list);
    picture_settings()[PIC_DOC_WIDTH] = 1024;
    ASSERT_EQ(gl_to_document(0), 1);
    ASSERT_EQ(gl_to_document(1), 1);
    const fs::path doc = dir_ / "halle~grafik.rtf";
    ASSERT_TRUE(fs::exists(doc));
    const auto sizes = png_sizes(test::slurp_file(doc));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(1024, 768));
    EXPECT_EQ(sizes[1], std::make_pair(768, 1024));

    NEED_PROGRAM("soffice");
    ASSERT_TRUE(test::office_convert_to_html(dir_.path(), {doc}, dir_ / "html"))
        << test::office_log(dir_.path());
    const test::ReadBack back = test::office_read(dir_ / "html", "halle~grafik");
    int headings = 0, captions = 0;
    for (const std::string& line : back.lines) {
        if (line.find("Grafiken") != std::string::npos) ++headings;
        if (line.find("Gruppe 000 Gesamtsystem, System") != std::string::npos) ++captions;
    }
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(captions, 2);
    int images = 0;
    for (size_t at = back.html.find("<img"); at != std::string::npos;
         at = back.html.find("<img", at + 1))
        ++images;
    EXPECT_EQ(images, 2);
}

struct PrintRow {
    const char* name;
    int margins[4];
    int divisor;
    bool landscape;
    int image_w, image_h;  // pixels of the off-screen picture
    int printed_w;         // printed width in device pixels
};

void PrintTo(const PrintRow& row, std::ostream* os) {
    *os << row.name;
}

class ViewPrintTest : public ViewOutputTest, public ::testing::WithParamInterface<PrintRow> {};

// A4 as Qt defines it, 595 × 842 points, at 300 dpi with no unprintable border: 2479 × 3508
// pixels. 20 mm are 236 pixels, 10 mm 118, 30 mm 354. The title of about 70 characters gets
// 1.6 mm characters (18 pixels) and a band of 36; the 4:3 view is wider than the room and takes
// its full width.
TEST_P(ViewPrintTest, PdfPageTitleAndPicture) {
    NEED_PROGRAM("pdfinfo");
    const PrintRow& r = GetParam();
    for (int i = 0; i < 4; ++i) picture_settings()[PIC_MARGIN_L + i] = r.margins[i];
    picture_settings()[PIC_DIVISOR] = r.divisor;
    const fs::path pdf = dir_ / "print.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    ASSERT_EQ(view_print_on(printer), 1);

    const std::string info = run_output("pdfinfo " + pdf.string());
    const size_t size_at = info.find("Page size:");
    ASSERT_NE(size_at, std::string::npos) << info;
    double page_w = 0, page_h = 0;
    std::string by;
    std::istringstream(info.substr(size_at + 10)) >> page_w >> by >> page_h;
    EXPECT_NEAR(r.landscape ? page_h : page_w, 595, 1) << info;
    EXPECT_NEAR(r.landscape ? page_w : page_h, 842, 1) << info;

    const QDate today = QDate::currentDate();
    const std::string title = "KV-RUMO " + host_get("KV-Version/").value_or("") +
                              ": halle, Gruppe 000 Gesamtsystem, System (" +
                              today.toString("dd.MM.yyyy").toStdString() + ")";
    const std::string text = run_output("pdftotext -raw " + pdf.string() + " -");
    EXPECT_NE(text.find(title), std::string::npos) << text;

    // The title starts at the left margin: the first word's left edge in points.
    const std::string bbox = run_output("pdftotext -bbox " + pdf.string() + " -");
    const size_t word = bbox.find("xMin=\"");
    ASSERT_NE(word, std::string::npos);
    const double x_min = std::stod(bbox.substr(word + 6));
    EXPECT_NEAR(x_min, r.margins[0] * 72 / 25.4, 2.0);

    std::istringstream images(run_output("pdfimages -list " + pdf.string()));
    std::string line;
    std::getline(images, line);
    std::getline(images, line);
    ASSERT_TRUE(std::getline(images, line)) << "no picture in the PDF";
    std::istringstream fields(line);
    std::string page, num, type, colour, comp, bpc, enc, interp, object, id;
    int w = 0, h = 0;
    double ppi_x = 0;
    fields >> page >> num >> type >> w >> h >> colour >> comp >> bpc >> enc >> interp >> object >>
        id >> ppi_x;
    EXPECT_EQ(w, r.image_w);
    EXPECT_EQ(h, r.image_h);
    // Printed at divisor × its pixels: every divisor gives the same printed width.
    // pdfimages rounds the resolution to whole pixels per inch: 2 % for the coarse divisor.
    EXPECT_NEAR(w / ppi_x, r.printed_w / 300.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ViewPrintTest,
    ::testing::Values(PrintRow{"margins_20", {20, 20, 20, 20}, 1, false, 2007, 1505, 2007},
                      PrintRow{"margins_10_30_20_0", {10, 30, 20, 0}, 1, false, 2007, 1505, 2007},
                      // 2007 / 8 = 250 pixels, printed 2000 wide.
                      PrintRow{"divisor_8", {20, 20, 20, 20}, 8, false, 250, 187, 2000},
                      // Landscape: room 3036 × 2007 less the band 36; 4:3 takes the height.
                      PrintRow{"landscape", {20, 20, 20, 20}, 1, true, 2628, 1971, 2628}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- pictures off screen against the window's -----------------------------------------------

// Pixels (tolerance 2 per channel) in which two pictures of one size differ, outside the
// bottom-right square of `corner` pixels when one is given.
int differing(const QImage& a, const QImage& b, int corner = 0) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int col = 0; col < x.width(); ++col) {
            if (col >= x.width() - corner && row >= x.height() - corner) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[3 * col + c] - q[3 * col + c]) > 2) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

// The window's own frame, read from its back buffer: rows top-down.
QImage window_frame() {
    EXPECT_TRUE(view_make_current());
    const int w = g_camera.width, h = g_camera.height;
    // The corner axes are lit as the frame before left the light: the second frame is read.
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    glFinish();
    QImage bottom_up(w, h, QImage::Format_RGB888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    std::vector<uchar> rgb(size_t(w) * h * 3);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int row = 0; row < h; ++row)
        std::memcpy(bottom_up.scanLine(row), rgb.data() + size_t(row) * w * 3, size_t(w) * 3);
    return bottom_up.mirrored(false, true);
}

struct OffScreenRow {
    const char* name;
    int node_labels;    // "Draw" value 2
    int member_labels;  // value 3
};

void PrintTo(const OffScreenRow& row, std::ostream* os) {
    *os << row.name;
}

class OffScreenTest : public ViewOutputTest, public ::testing::WithParamInterface<OffScreenRow> {
  protected:
    void labels(int nodes, int members) {
        scene_draw_settings()[DRAW_ORBIT] = 0;  // the window's own guide, not in pictures
        scene_draw_settings()[1] = nodes;
        scene_draw_settings()[2] = members;
        ASSERT_TRUE(view_make_current());
        gl_reset();
        view_set_angles(0, 0, 0);
    }
};

// The picture that print, bitmap and document take is the window's frame at the window's size,
// labels in the application's font included; only the corner axes may be shaded otherwise (they
// are drawn before the frame sets its light, so the window's keep the light of the frame before).
// With labels, the picture differs from the one without them just right of and above each node
// and the middle of each member.
TEST_P(OffScreenTest, PictureIsTheWindowsFrame) {
    const OffScreenRow& r = GetParam();
    labels(r.node_labels, r.member_labels);
    const int w = g_camera.width, h = g_camera.height;
    const QImage window = window_frame();
    const QImage picture = view_picture(w, h, DRAW_PRINT, 0);
    ASSERT_FALSE(picture.isNull());
    const int corner = std::min({w, h, 200});
    EXPECT_EQ(differing(window, picture, corner), 0);
    EXPECT_LE(differing(window, picture), corner * corner / 20);
    // The picture filled the batches the window draws from: the window draws as before.
    EXPECT_EQ(differing(window, window_frame(), corner), 0);
    if (!r.node_labels) return;

    labels(0, 0);
    const QImage bare = view_picture(w, h, DRAW_PRINT, 0);
    double proj[16], mv[16];
    view_projection(proj);
    view_modelview(mv);
    const GLint vp[4] = {0, 0, w, h};
    const double anchors[5][3] = {{-2, 0, 0}, {2, 0, 0}, {2, 1.5, 0}, {0, 0, 0}, {2, 0.75, 0}};
    std::array<std::array<double, 3>, 5> at{};
    for (int i = 0; i < 5; ++i)
        gluProject(anchors[i][0], anchors[i][1], anchors[i][2], mv, proj, vp, &at[i][0], &at[i][1],
                   &at[i][2]);
    const int font = std::max(scene_size(SIZE_FONT0 + 1), scene_size(SIZE_FONT0 + 2));
    std::array<int, 5> ink{};
    int stray = 0;
    const QImage a = picture.convertToFormat(QImage::Format_RGB888);
    const QImage b = bare.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            if (a.pixel(col, row) == b.pixel(col, row)) continue;
            const int y = h - 1 - row;
            bool placed = false;
            for (int i = 0; i < 5; ++i)
                if (col >= at[i][0] - 1 && col <= at[i][0] + 12 * font &&
                    y >= at[i][1] - font / 2 - 1 && y <= at[i][1] + font + 1) {
                    ++ink[i];
                    placed = true;
                }
            if (!placed) ++stray;
        }
    EXPECT_EQ(stray, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(ink[i], 4) << "label at " << anchors[i][0] << ", " << anchors[i][1];
}

INSTANTIATE_TEST_SUITE_P(Rows, OffScreenTest,
                         ::testing::Values(OffScreenRow{"without_labels", 0, 0},
                                           OffScreenRow{"node_and_member_numbers", 1, 1 | 2}),
                         [](const ::testing::TestParamInfo<OffScreenRow>& p) {
                             return std::string(p.param.name);
                         });

// The first picture of an RTF text, decoded from its hex digits.
QImage first_png(const std::string& rtf) {
    size_t at = rtf.find("\\pngblip");
    if (at == std::string::npos) return {};
    at = rtf.find_first_of(" \r\n", at);
    QByteArray bytes;
    int high = -1;
    for (; at < rtf.size() && rtf[at] != '}'; ++at) {
        const char c = rtf[at];
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int v =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            bytes.append(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return QImage::fromData(bytes, "PNG");
}

// The document's picture of a model with labels has the content it had when every object was
// drawn from a list of its own.
TEST_F(OffScreenTest, DocumentPictureIsUnchangedInContent) {
    labels(1, 1 | 2);
    ListRecord list;
    std::memcpy(list.doc_graphic, "grafik", 6);
    dbm_put(CHAP_LIST, 1, &list);
    picture_settings()[PIC_DOC_WIDTH] = 800;
    ASSERT_EQ(gl_to_document(0), 1);
    const QImage inserted = first_png(test::slurp_file(dir_ / "halle~grafik.rtf"));
    ASSERT_FALSE(inserted.isNull());
    const PictureSize size = picture_size(800, g_camera.aspect);
    ASSERT_EQ(inserted.size(), QSize(size.w, size.h));
    gl_set_batches(false);
    const QImage from_lists = view_picture(size.w, size.h, DRAW_PRINT, 0);
    gl_set_batches(true);
    EXPECT_EQ(differing(inserted, from_lists), 0);
    int drawn = 0;
    const QImage rgb = inserted.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < rgb.height(); ++row)
        for (int col = 0; col < rgb.width(); ++col)
            if (rgb.pixel(col, row) != qRgb(255, 255, 255)) ++drawn;
    EXPECT_GT(drawn, 200);
}

TEST_F(ViewOutputTest, RotatedBitmapTurnsTopLeftToBottomLeft) {
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = gl_rotate_bitmap(image);
    ASSERT_EQ(turned.size(), QSize(3, 5));
    EXPECT_EQ(turned.pixel(0, 4), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
}

// Text 2595 is shown and OK refused for an 8-bit bitmap; a 24-bit one is taken.
TEST_F(ViewOutputTest, BackgroundDialogRefusesFewerThan24Bits) {
    write_bmp(dir_ / "grey.bmp", QImage::Format_Indexed8, Qt::gray);
    write_bmp(dir_ / "red.bmp", QImage::Format_RGB888, Qt::red);
    ASSERT_EQ(bmp_bits_per_pixel((dir_ / "grey.bmp").string()), 8);
    ASSERT_EQ(bmp_bits_per_pixel((dir_ / "red.bmp").string()), 24);
    struct Row {
        const char* file;
        bool taken;
    };
    for (const Row r : {Row{"grey.bmp", false}, Row{"red.bmp", true}}) {
        BackgroundDialog dialog(nullptr, QString::fromStdString(dir_.path().string()), {});
        dialog.show();
        dialog.selectFile(QString::fromStdString((dir_ / r.file).string()));
        dialog.accept();
        auto* note = dialog.findChild<QLabel*>("text_2595");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisible(), !r.taken) << r.file;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, r.taken) << r.file;
        if (!r.taken) {
            EXPECT_EQ(note->text().toStdString(),
                      "Es können nur Bitmaps mit mindestens\n24 Bit Farbtiefe verwendet werden");
        }
    }
}

std::string g_chosen;

// Loaded hidden at start; a failed choice keeps the loaded picture and its switch; a good one is
// stored and shown, and a print picture then shows it behind the model.
TEST_F(ViewOutputTest, BackgroundKeepsThePreviousPictureWhenAChoiceFails) {
    write_bmp(dir_ / "blue.bmp", QImage::Format_RGB888, Qt::blue);
    write_bmp(dir_ / "grey.bmp", QImage::Format_Indexed8, Qt::gray);
    write_bmp(dir_ / "red.bmp", QImage::Format_RGB888, Qt::red);
    host_set("setp/Bitmaps", (dir_ / "blue.bmp").string());
    gl_background_set_chooser([](const std::string&, const std::string&) { return g_chosen; });
    ASSERT_TRUE(view_make_current());
    EXPECT_EQ(gl_background(-1), 1);
    EXPECT_EQ(g_background_width, -32);  // hidden
    EXPECT_EQ(g_background_height, 24);

    for (const char* bad : {"grey.bmp", "missing.bmp"}) {
        g_chosen = (dir_ / bad).string();
        EXPECT_EQ(gl_background(1), 0) << bad;
        EXPECT_EQ(g_background_width, -32) << bad;
        ASSERT_EQ(background_picture().width, 32) << bad;
        EXPECT_EQ(background_picture().bgr[0], 255) << bad;  // still blue
    }
    EXPECT_EQ(host_get("getp/Bitmaps").value_or(""), (dir_ / "blue.bmp").string());

    g_chosen = (dir_ / "red.bmp").string();
    EXPECT_EQ(gl_background(1), 1);
    EXPECT_EQ(g_background_width, 32);
    EXPECT_EQ(host_get("getp/Bitmaps").value_or(""), g_chosen);
    const QImage picture = view_picture(64, 48, DRAW_PRINT, 0);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));
    background_clear();
    gl_background_set_chooser(nullptr);
}

// A stored background picture that is a folder, a pipe or a link to /dev/zero: nothing is loaded,
// at once, and a box names the picture and why. In the choosing dialog such a file is no bitmap.
class OddBackground : public ViewOutputTest, public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(OddBackground, IsNamedAndNotLoaded) {
    const auto odd = dir_ / "hinten.bmp";
    test::make_odd_file(odd, GetParam());
    test::RecordingMessages boxes;
    msg_out(MSGKIND_CAPTION, "KV-RUMO");
    host_set("setp/Bitmaps", odd.string());
    ASSERT_TRUE(view_make_current());
    EXPECT_EQ(gl_background(-1), 0);
    EXPECT_EQ(background_picture().width, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(odd.string()), std::string::npos);
    EXPECT_NE(boxes.boxes[0].text.find(kNotPlainFile), std::string::npos);

    BackgroundDialog dialog(nullptr, QString::fromStdString(dir_.path().string()), {});
    dialog.show();
    dialog.selectFile(QString::fromStdString(odd.string()));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    host_set("setp/Bitmaps", "");
    messages_reset();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddBackground, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

}  // namespace
}  // namespace rumo

#undef NEED_PROGRAM
