// The dynamic page and its spectrum dialogs in the running program under a real X server: a
// cantilever's eigenfrequencies calculated from the page against the closed form, the preview's
// period following the chosen mode, the earthquake arrows in the view, and the dialogs' period
// limits, captions and Cancel. With RUMO_SHOT_DIR set, pictures of the page and of each dialog
// are saved there.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "engine/calc_run.h"
#include "engine/spectra.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "output/dynamic_page.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/dynamic_calc_page.h"
#include "output/ui/spectrum_dialogs.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "tests/view/gl_feedback.h"
#include "view/camera.h"
#include "view/scene/list_layout.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

void shot(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("RUMO_SHOT_DIR")) {
        fs::create_directories(dir);
        image.save(QString::fromStdString(std::string(dir) + "/" + name));
    }
}

void shot(QWidget* widget, const char* name) {
    shot(widget->grab().toImage(), name);
}

// A cantilever along x, fixed at node 1, of `members` equal members over `length` metres, with a
// section of equal second moments (so the bending plane does not matter) and the weight `w` per
// metre as node forces along gravity in load case 1 (half at the free end).
struct Cantilever {
    double length = 4.0;
    int members = 40;
    double w = 20.0;                                        // kN/m
    double ei() const { return 210000.0 * 1e3 * 8356e-8; }  // kNm²
    double mass_per_metre() const { return w / 10.0; }      // t/m at the program's g = 10
};

void build_cantilever(int type, const Cantilever& c) {
    model_init(type);
    MateRecord m;
    m.nr = 1;
    m.E = 210000;
    m.G = 81000;
    dbm_put(CHAP_MATE, 1, &m);
    QuerRecord q;
    q.nr = 1;
    q.material = 1;
    q.Ax = 53.8;
    q.I1 = q.I2 = 8356;
    q.Ix = 20.1;
    q.hy = q.hz = 20;
    dbm_put(CHAP_QUER, 1, &q);
    GeleRecord g;
    g.nr = 1;
    for (double& s : g.spring) s = -1;
    dbm_put(CHAP_GELE, 1, &g);
    StlbRecord lc;
    lc.nr = 1;
    std::snprintf(lc.name, sizeof lc.name, "Masse");
    dbm_put(CHAP_STLB, 1, &lc);
    const double step = c.length / c.members;
    for (int k = 0; k <= c.members; ++k) {
        KnotRecord n;
        n.nr = k + 1;
        n.x = k * step;
        n.support = k == 0 ? 1 : 0;
        dbm_put(CHAP_KNOT, k + 1, &n);
        if (k == 0) continue;
        StabRecord s;
        s.nr = k;
        s.node_a = k;
        s.node_b = k + 1;
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, k, &s);
        LastRecord l;
        l.target_kind = LOAD_ON_NODE;
        l.target = k + 1;
        l.lc = 1;
        l.type = 3;
        l.z = c.w * step * (k == c.members ? 0.5 : 1.0);
        dbm_put(CHAP_LAST, 0, &l);
    }
    dbm_get(CHAP_RUMO, 1, &g_header);
}

class DynamicPageRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("dynamic_page_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_DYNAMIC, dynamic_page_create);
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "beam.rmo", 1000, 760));
    }
    void TearDown() override {
        window.close();
        calc_dialog_set_page_factory(TAB_DYNAMIC, nullptr);
    }

    // Opens the calculation dialog on the dynamic tab.
    void open_page() {
        ASSERT_EQ(app_command(40032), 1);
        ASSERT_TRUE(g_work_dlg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
        control<QTabBar>("c1073")->setCurrentIndex(TAB_DYNAMIC);
        QApplication::processEvents();
        g_work_dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(g_work_dlg.data()));
        ASSERT_TRUE(control<DynamicCalcPage>("page_db"));
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(DynamicPageRun, CantileverFrequenciesFromThePageMatchTheClosedForm) {
    const Cantilever c;
    build_cantilever(SYS_PLANE_FRAME, c);
    g_header.nfreq = 6;
    dbm_put(CHAP_RUMO, 1, &g_header);
    open_page();
    auto* modes = control<QComboBox>("c2300");
    auto* cases = control<QTreeWidget>("c1620");
    ASSERT_TRUE(modes && cases);
    // Before any run: no modes, and the status counts none.
    EXPECT_EQ(modes->count(), 0);
    EXPECT_FALSE(modes->isEnabled());
    EXPECT_EQ(control<QLabel>("c2510")->text(), " 0 von 6 Eigenfrequenzen ermittelt");
    EXPECT_TRUE(control<QLabel>("c2512")->text().isEmpty());
    // A plane frame has no orthogonal direction and no angle.
    EXPECT_FALSE(control<QCheckBox>("c1201")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("c1401")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("c1401")->text().isEmpty());

    // The load case becomes the mass with the factor 1.
    ASSERT_EQ(cases->topLevelItemCount(), 1);
    cases->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(control<QPushButton>("c1603"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(koll_get_factor(0, 1, nullptr), 1.0);
    EXPECT_EQ(cases->topLevelItem(0)->text(0), " 1.000 x");

    // While the worker runs, nothing on the page can write the collective, the modes or
    // record 1; the solver writes its protocol beside the position.
    const char* const writers[] = {"c1602", "c1603", "c1420", "c1400", "c2301", "c2300",
                                   "c2302", "c1600", "c1401", "c1201", "c1202", "c1403"};
    std::vector<std::string> live;
    bool seen = false;
    calc_set_wait_pump([&](const std::function<bool()>& running) {
        seen = true;
        for (const char* name : writers)
            if (control<QWidget>(name)->isEnabled()) live.push_back(name);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!running()) loop.quit();
        });
        poll.start(5);
        if (running()) loop.exec();
    });
    g_app.test_flags |= 1 << 2;
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    g_app.test_flags &= ~(1 << 2);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(live.empty()) << ::testing::PrintToString(live);
    EXPECT_GT(fs::file_size(dir / "beam~dyna.txt"), 0u);
    ASSERT_GE(modes->count(), 2) << control<QLabel>("c2510")->text().toStdString();
    EXPECT_TRUE(modes->isEnabled());
    EXPECT_EQ(control<QLabel>("c2510")->text().left(9), " 6 von 6 ");

    // f_n = (beta_n L)^2 / (2 pi L^2) sqrt(EI / m), the lowest two bending modes.
    const double pi = std::acos(-1.0);
    const double betas[2] = {1.8751, 4.6941};
    for (int n = 0; n < 2; ++n) {
        const QString line = modes->itemText(n);
        EXPECT_TRUE(line.startsWith(QString("%1: ").arg(n + 1))) << line.toStdString();
        const double f = line.section(':', 1).trimmed().toDouble();
        const double closed = betas[n] * betas[n] / (2 * pi * c.length * c.length) *
                              std::sqrt(c.ei() / c.mass_per_metre());
        EXPECT_NEAR(f / closed, 1.0, 0.01) << "mode " << n + 1 << ": " << line.toStdString();
    }

    // Choosing mode 2 moves the preview's period to 1 / f2.
    auto* preview = g_work_dlg->findChild<SpectrumPreview*>("c2577");
    ASSERT_TRUE(preview);
    DynaRecord d1, d2;
    ASSERT_GT(dbm_get(CHAP_DYNA, 1, &d1), 0);
    ASSERT_GT(dbm_get(CHAP_DYNA, 2, &d2), 0);
    // The marker is the red line from the axis up to the curve, in the lower half of the picture.
    const auto marker_pixels = [preview](double t) {
        SpectrumPlot plot;
        plot.width = preview->width();
        const int x = static_cast<int>(std::lround(plot.x_of(t)));
        const QImage image = preview->grab().toImage();
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = image.height() / 2; y < image.height() - 20; ++y) {
                const QColor px = image.pixelColor(x + dx, y);
                if (px.red() > 150 && px.green() < 60 && px.blue() < 60) ++n;
            }
        return n;
    };
    EXPECT_DOUBLE_EQ(preview->period(), 1 / d1.freq);
    EXPECT_GT(marker_pixels(1 / d1.freq), 10);
    EXPECT_EQ(marker_pixels(1 / d2.freq), 0);
    modes->setCurrentIndex(1);
    Q_EMIT modes->activated(1);
    EXPECT_DOUBLE_EQ(preview->period(), 1 / d2.freq);
    EXPECT_GT(marker_pixels(1 / d2.freq), 10);
    EXPECT_EQ(marker_pixels(1 / d1.freq), 0);
    EXPECT_EQ(control<QLabel>("c2512")->text(), QString::asprintf("%.5f ", d2.mass_ratio[0]));
    EXPECT_TRUE(control<QLabel>("c2506")->text().startsWith(" => vorh. "));
    QApplication::processEvents();
    shot(g_work_dlg.data(), "dynamic_page.png");
}

// The window stays live through a run of 100 modes, its preparation included: however fast the
// worker reports its progress, the bar takes every value at once and is drawn at most once per
// turn of the event loop (a timer of 0 ms times out between two of its paints), so the values
// never hold the loop and the run's clock goes on ticking.
TEST_F(DynamicPageRun, ProgressOfARunIsDrawnOncePerTurnOfTheEventLoop) {
    Cantilever c;
    c.members = 1500;
    build_cantilever(SYS_PLANE_FRAME, c);
    g_header.nfreq = 100;
    dbm_put(CHAP_RUMO, 1, &g_header);
    open_page();
    auto* cases = control<QTreeWidget>("c1620");
    ASSERT_EQ(cases->topLevelItemCount(), 1);
    cases->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(control<QPushButton>("c1603"), Qt::LeftButton);

    auto* bar = window->findChild<QProgressBar*>("progress_bar");
    ASSERT_NE(bar, nullptr);
    int values = 0, paints = 0, since_turn = 0, most = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&] { ++values; });
    struct Paints : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) seen();
            return false;
        }
    } filter;
    filter.seen = [&] {
        ++paints;
        most = std::max(most, ++since_turn);
    };
    bar->installEventFilter(&filter);
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { since_turn = 0; });
    turn.start();
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    turn.stop();
    bar->removeEventFilter(&filter);

    EXPECT_EQ(control<QLabel>("c2510")->text().left(13), " 100 von 100 ")
        << control<QLabel>("c2510")->text().toStdString();
    EXPECT_GT(values, 100);
    EXPECT_GT(paints, 0);
    EXPECT_LE(most, 1) << values << " values, " << paints << " paints";
}

TEST_F(DynamicPageRun, UncheckingOrthogonalRemovesTwoArrows) {
    build_cantilever(SYS_SPACE_FRAME, Cantilever{});
    g_header.quake_dirs = QUAKE_BIT_H | QUAKE_BIT_O;
    g_header.quake_angle = 0;
    dbm_put(CHAP_RUMO, 1, &g_header);
    g_camera.model_radius = 500;  // arrows of 50 units in the feedback's projection
    open_page();
    auto* orthogonal = control<QCheckBox>("c1201");
    ASSERT_TRUE(orthogonal && orthogonal->isEnabled() && orthogonal->isChecked());

    struct Seen {
        std::size_t polygons = 0, labels = 0;
        double reach_y = 0;  // largest |y| the arrows reach
    };
    const auto seen = [] {
        Seen s;
        if (!view_make_current()) return s;
        test::model_projection();
        glDisable(GL_CULL_FACE);
        glListBase(LIST_FONT3);
        const test::Feedback f = test::feedback_of(LIST_QUAKE);
        s.polygons = f.polygons.size();
        s.labels = f.bitmaps.size();
        for (const auto& p : f.polygons)
            for (const test::Vec& v : p) s.reach_y = std::max(s.reach_y, std::fabs(v[1]));
        return s;
    };
    const Seen both = seen();
    QTest::mouseClick(orthogonal, Qt::LeftButton);
    EXPECT_EQ(g_header.quake_dirs, 1);
    const Seen h = seen();
    ASSERT_GT(h.polygons, 0u);
    EXPECT_EQ(both.polygons, 2 * h.polygons);
    EXPECT_EQ(both.labels, 2 * h.labels);
    // The orthogonal arrows lie along y (50 units long); the horizontal ones only reach their
    // head's radius off the x axis.
    EXPECT_GT(both.reach_y, 45);
    EXPECT_LT(h.reach_y, 0.125 * 50 + 0.5);

    // The arrows leave with the page.
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QApplication::processEvents();
    ASSERT_TRUE(view_make_current());
    EXPECT_FALSE(glIsList(LIST_QUAKE));
}

TEST_F(DynamicPageRun, PageRowsOfCodeVerticalAndMass) {
    build_cantilever(SYS_SPACE_FRAME, Cantilever{});
    g_header.vertical_share = 0;
    g_header.quake_code = 0;
    dbm_put(CHAP_RUMO, 1, &g_header);
    open_page();
    EXPECT_FALSE(control<QCheckBox>("c1202")->isEnabled());

    auto* mass = control<QLineEdit>("c1403");
    mass->setFocus();
    mass->setText("95");
    control<QLineEdit>("c1401")->setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(g_header.mass_fraction, 0.95);
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_DOUBLE_EQ(stored.mass_fraction, 0.95);

    auto* code = control<QComboBox>("c2302");
    code->setCurrentIndex(2);
    Q_EMIT code->activated(2);
    auto* summary = control<QTreeWidget>("c1621");
    const char* const names[] = {"a.gR=", "S=", "T.B=", "T.C=", "T.D="};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(summary->topLevelItem(k)->text(0).toStdString(), names[k]);
    EXPECT_EQ(g_header.quake_code, 2);

    auto* slider = g_work_dlg->findChild<QSlider*>("c2578");
    auto* preview = g_work_dlg->findChild<SpectrumPreview*>("c2577");
    slider->setValue(1000);
    EXPECT_DOUBLE_EQ(preview->zoom(), 10.0);
    slider->setValue(-2000);
    EXPECT_DOUBLE_EQ(preview->zoom(), 0.01);
}

// ---- the spectrum dialogs, opened over the page

TEST_F(DynamicPageRun, DialogOfEnRefusesTbTooCloseToTc) {
    build_cantilever(SYS_SPACE_FRAME, Cantilever{});
    g_header.quake_code = 2;
    dbm_put(CHAP_RUMO, 1, &g_header);
    SpectrumDialog dialog(window.get(), 2);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), " EN 1998");
    shot(&dialog, "spectrum_204.png");
    QLineEdit* tb = dialog.field(SF_TB);
    ASSERT_TRUE(tb);
    const double tc = g_header.spectrum_en[4];
    tb->setText(QString::number(tc - 0.005, 'f', 3));
    EXPECT_FALSE(dialog.check_field(SF_TB));
    EXPECT_DOUBLE_EQ(g_header.spectrum_en[3], 0.05);
    tb->setText(QString::number(tc - 0.01, 'f', 2));
    EXPECT_TRUE(dialog.check_field(SF_TB));
    EXPECT_DOUBLE_EQ(g_header.spectrum_en[3], tc - 0.01);
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_DOUBLE_EQ(stored.spectrum_en[3], tc - 0.01);
    dialog.cancel();
}

TEST_F(DynamicPageRun, DialogOfTheGermanAnnexShowsItsCaptionAndClasses) {
    build_cantilever(SYS_SPACE_FRAME, Cantilever{});
    g_header.quake_code = 3;
    dbm_put(CHAP_RUMO, 1, &g_header);
    SpectrumDialog dialog(window.get(), 3);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.dialog(), 202);
    EXPECT_EQ(dialog.windowTitle(), " DIN EN 1998-1/NA:2011-01");
    const char* const labels[] = {"DCL", "DCM", "DCH"};
    for (int k = 0; k < 3; ++k) {
        auto* label = dialog.findChild<QLabel*>(QString("c%1").arg(2530 + k));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().toStdString(), labels[k]);
    }
    shot(&dialog, "spectrum_202.png");
    dialog.cancel();
}

TEST_F(DynamicPageRun, CancelOfSiaRestoresQButKeepsTheVerticalShare) {
    build_cantilever(SYS_SPACE_FRAME, Cantilever{});
    g_header.quake_code = 1;
    dbm_put(CHAP_RUMO, 1, &g_header);
    const double q_before = g_header.behaviour[0];
    SpectrumDialog dialog(window.get(), 1);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.dialog(), 203);
    shot(&dialog, "spectrum_203.png");

    // Return moves on without closing; Escape undoes the typing.
    QLineEdit* q = dialog.field(SF_Q_H);
    q->setFocus();
    QTest::keyClicks(q, "9");
    QTest::keyClick(q, Qt::Key_Escape);
    EXPECT_EQ(q->text().toDouble(), q_before);
    q->setText("3.50");
    QTest::keyClick(q, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(QApplication::focusWidget(), q);
    EXPECT_DOUBLE_EQ(g_header.behaviour[0], 3.5);

    QLineEdit* vertical = dialog.field(SF_VERTICAL);
    vertical->setText("50");
    EXPECT_TRUE(dialog.check_field(SF_VERTICAL));
    dialog.cancel();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_DOUBLE_EQ(g_header.behaviour[0], q_before);
    EXPECT_DOUBLE_EQ(stored.behaviour[0], q_before);
    EXPECT_DOUBLE_EQ(g_header.vertical_share, 0.5);
    EXPECT_DOUBLE_EQ(stored.vertical_share, 0.5);
}

}  // namespace
}  // namespace rumo
