// The calculation dialog as an engineer meets it in the running program under a real X server:
// every text of its tab strip, its analysis pages, its graphic and document output pages (before
// and after a run), the spectrum dialogs and the collective generation whole at the first size in
// the desktop's default font; the run-time text counting while a run goes and the progress bar
// empty after it; a typed number of eigenfrequencies kept through a change of the design code; one
// caption on the program's message boxes. With RUMO_SHOT_DIR set, pictures of each page and dialog
// are saved there.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/ui/live_services.h"
#include "engine/calc_run.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/toolbox_logic.h"
#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/collective_dialog.h"
#include "output/ui/document_page.h"
#include "output/ui/dynamic_calc_page.h"
#include "output/ui/graphic_page.h"
#include "output/ui/nonlinear_calc_page.h"
#include "output/ui/spectrum_dialogs.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_room.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

void shot(QWidget* widget, const std::string& name) {
    if (const char* dir = std::getenv("RUMO_SHOT_DIR")) {
        fs::create_directories(dir);
        widget->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
}

// Load cases with names as long as the model allows, collectives with every status the
// nonlinear run can leave, each with its load factor, and the run's status set so the lines
// show it all.
void add_long_texts() {
    for (int nr = 1; nr <= 3; ++nr) {
        StlbRecord lc;
        dbm_get(CHAP_STLB, nr, &lc);
        lc.nr = nr;
        std::snprintf(lc.name, sizeof lc.name, "Wind quer Sog+Druck %i", nr);
        lc.action = nr;
        dbm_put(CHAP_STLB, nr, &lc);
        koll_set_factor(0, nr, 1.35);
    }
    for (int code = 0; code <= 8; ++code) {
        const int n = 991 + code;
        StnbRecord nb;
        nb.nr = n;
        nb.letter = 22;
        nb.nl_code = code;
        nb.nl_pos = 12345 * 10 + 6;
        nb.nl_value = 9.5;
        nb.factor_reached = 123.456;
        std::snprintf(nb.name, sizeof nb.name, "NB:");
        dbm_put(CHAP_STNB, n, &nb);
        koll_set_factor(n, 0, 9.999);
        koll_set_factor(n, 1, -1.5);
    }
    g_header.nl_status = 1;
    dbm_put(CHAP_RUMO, 1, &g_header);
}

class CalcDialogTexts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("calc_texts_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_NONLINEAR, nonlinear_page_create);
        calc_dialog_set_page_factory(TAB_DYNAMIC, dynamic_page_create);
        calc_dialog_set_page_factory(TAB_GRAPHIC, graphic_page_create);
        calc_dialog_set_page_factory(TAB_NUMERIC, document_page_create);
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 1000, 760));
    }
    void TearDown() override {
        window.close();
        calc_dialog_set_run_clock(nullptr);
        calc_dialog_set_page_factory(TAB_NONLINEAR, nullptr);
        calc_dialog_set_page_factory(TAB_DYNAMIC, nullptr);
        calc_dialog_set_page_factory(TAB_GRAPHIC, nullptr);
        calc_dialog_set_page_factory(TAB_NUMERIC, nullptr);
    }

    void open_tab(int tab) {
        ASSERT_EQ(app_command(40032), 1);
        ASSERT_TRUE(g_work_dlg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
        control<QTabBar>("c1073")->setCurrentIndex(tab);
        QApplication::processEvents();
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

struct PageRow {
    const char* name;
    int tab;
    const char* page;
};

void PrintTo(const PageRow& row, std::ostream* os) {
    *os << row.name;
}

const PageRow kPages[] = {
    {"linear", TAB_LINEAR, "page_lb"},
    {"nonlinear", TAB_NONLINEAR, "page_nb"},
    {"dynamic", TAB_DYNAMIC, "page_db"},
};

std::string page_name(const ::testing::TestParamInfo<PageRow>& info) {
    return info.param.name;
}

class PageTexts : public CalcDialogTexts, public ::testing::WithParamInterface<PageRow> {};

// The tab strip shows every tab whole and the page every text, at the dialog's first size.
TEST_P(PageTexts, EveryTextFitsItsRoomAtTheFirstSize) {
    add_long_texts();
    open_tab(GetParam().tab);
    ASSERT_TRUE(control<QWidget>(GetParam().page));
    auto* tabs = control<QTabBar>("c1073");
    EXPECT_EQ(tabs->tabText(0), "Lineare Berechnung");
    // The first tab starts at the strip's left edge: nothing has scrolled it away.
    EXPECT_GE(tabs->tabRect(0).left(), 0);
    const QSize first = g_work_dlg->size();
    const std::vector<test::TextCut> cuts = test::texts_without_room(g_work_dlg.data());
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    shot(g_work_dlg.data(), std::string("calc_texts_") + GetParam().name);

    // The design codes of the dynamic page each fill the summary and the picture anew.
    if (GetParam().tab == TAB_DYNAMIC) {
        auto* code = control<QComboBox>("c2302");
        for (int c = 0; c < code->count(); ++c) {
            SCOPED_TRACE(code->itemText(c).toStdString());
            code->setCurrentIndex(c);
            Q_EMIT code->activated(c);
            QApplication::processEvents();
            const std::vector<test::TextCut> per_code = test::texts_without_room(g_work_dlg.data());
            EXPECT_TRUE(per_code.empty()) << test::describe(per_code);
            EXPECT_EQ(g_work_dlg->size(), first);
        }
    }
}

// While a run goes the run-time text counts its seconds; afterwards it shows the stored time,
// and the progress bar is empty again.
TEST_P(PageTexts, RunClockCountsDuringTheRunAndTheBarEmptiesAfterIt) {
    double now = 500;
    calc_dialog_set_run_clock([&now] { return now; });
    // The stored time of an earlier run, which must not stand while the new one goes.
    g_header.lin_seconds = g_header.nl_seconds = g_header.dyn_seconds = 4000;
    dbm_put(CHAP_RUMO, 1, &g_header);
    open_tab(GetParam().tab);
    auto* time = control<QLabel>("c2511");
    auto* run = control<QPushButton>("c1610");
    ASSERT_TRUE(time && run);
    EXPECT_EQ(time->text(), "01:06:40 ");
    auto* bar = window->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);

    QString at_start, later;
    bool counted = false;
    calc_set_wait_pump([&](const std::function<bool()>& running) {
        at_start = time->text();
        // The worker reports progress as it goes.
        status_out(STATUS_PROGRESS, 1, 1);
        now += 3725;
        counted = QTest::qWaitFor([&] { return time->text() == "01:02:05 "; });
        later = time->text();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !running(); }, 60000));
    });
    QTest::mouseClick(run, Qt::LeftButton);
    calc_set_wait_pump(nullptr);
    install_calc_wait_pump();
    EXPECT_EQ(at_start, "00:00:00 ");
    EXPECT_TRUE(counted) << later.toStdString();
    // Afterwards: the run's own time from record 1.
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    const int seconds = GetParam().tab == TAB_LINEAR      ? stored.lin_seconds
                        : GetParam().tab == TAB_NONLINEAR ? stored.nl_seconds
                                                          : stored.dyn_seconds;
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d ", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    EXPECT_EQ(time->text().toStdString(), text);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    shot(window.get(), std::string("calc_after_run_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTexts, ::testing::ValuesIn(kPages), page_name);

// The document run reports its progress to the end; the bar then is empty again.
TEST_F(CalcDialogTexts, ProgressBarIsEmptyAfterADocumentRun) {
    auto* bar = window->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    calc_set_job_driver(RUN_DOCUMENT, [] {
        for (int row = 1; row <= 7; ++row) status_out(STATUS_PROGRESS_CANCELABLE, row, 7);
    });
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, bar,
                     [&shown](int v) { shown.push_back(v); });
    EXPECT_EQ(calc_run(RUN_DOCUMENT), RUN_OK);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    QApplication::processEvents();
    // The bar went up to full while the run went, and is empty at its end.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 100);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(bar->value(), 0);
    QObject::disconnect(bar, &QProgressBar::valueChanged, bar, nullptr);
}

struct OutputRow {
    const char* name;
    int tab;
    const char* page;
    bool results;  // after a linear run, so the trees list its load cases and quantities
};

void PrintTo(const OutputRow& row, std::ostream* os) {
    *os << row.name;
}

const OutputRow kOutputPages[] = {
    {"graphic", TAB_GRAPHIC, "page_graf", false},
    {"graphic_with_results", TAB_GRAPHIC, "page_graf", true},
    {"document", TAB_NUMERIC, "c209", false},
    {"document_with_results", TAB_NUMERIC, "c209", true},
};

std::string output_name(const ::testing::TestParamInfo<OutputRow>& info) {
    return info.param.name;
}

class OutputPageTexts : public CalcDialogTexts, public ::testing::WithParamInterface<OutputRow> {};

// The output pages show every text whole at the dialog's first size, before the first run
// (where the trees only say that there is nothing yet) and after it.
TEST_P(OutputPageTexts, EveryTextFitsItsRoomAtTheFirstSize) {
    add_long_texts();
    if (GetParam().results) {
        open_tab(TAB_LINEAR);
        QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
        ASSERT_GT(dbm_nrec(CHAP_EVLB), 0);
        control<QTabBar>("c1073")->setCurrentIndex(GetParam().tab);
        QApplication::processEvents();
    } else {
        ASSERT_EQ(dbm_nrec(CHAP_EVLB), 0);
        open_tab(GetParam().tab);
    }
    auto* page = control<QWidget>(GetParam().page);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->isVisible());
    const QList<QTreeWidget*> trees = page->findChildren<QTreeWidget*>();
    ASSERT_FALSE(trees.empty());
    // The first tree holds something to show in either case: the note or the results.
    ASSERT_GT(trees.front()->topLevelItemCount(), 0);
    const std::vector<test::TextCut> cuts = test::texts_without_room(g_work_dlg.data());
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    shot(g_work_dlg.data(), std::string("calc_texts_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Pages, OutputPageTexts, ::testing::ValuesIn(kOutputPages), output_name);

// A number of eigenfrequencies typed into "maximal" stays through every change of the code.
TEST_F(CalcDialogTexts, TypedMaximumSurvivesEveryCodeChange) {
    open_tab(TAB_DYNAMIC);
    auto* nfreq = control<QLineEdit>("c1400");
    auto* code = control<QComboBox>("c2302");
    ASSERT_TRUE(nfreq && code);
    ASSERT_EQ(nfreq->text(), "100");
    g_work_dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g_work_dlg.data()));
    nfreq->setFocus();
    nfreq->selectAll();
    QTest::keyClicks(nfreq, "37");
    for (int c : {2, 1, 3, 0}) {
        SCOPED_TRACE(c);
        // Choosing the code takes the focus from the field, as a click on the list does.
        code->setFocus();
        QApplication::processEvents();
        code->setCurrentIndex(c);
        Q_EMIT code->activated(c);
        EXPECT_EQ(nfreq->text(), "37");
        EXPECT_EQ(g_header.nfreq, 37);
        SystemRecord stored;
        dbm_get(CHAP_RUMO, 1, &stored);
        EXPECT_EQ(stored.nfreq, 37);
        EXPECT_EQ(stored.quake_code, c);
    }
}

struct DialogRow {
    const char* name;
    int code;  // earthquake code: 0, 3 dialog 202; 1 dialog 203; 2 dialog 204
};

void PrintTo(const DialogRow& row, std::ostream* os) {
    *os << row.name;
}

std::string dialog_name(const ::testing::TestParamInfo<DialogRow>& info) {
    return info.param.name;
}

class SpectrumDialogTexts : public CalcDialogTexts,
                            public ::testing::WithParamInterface<DialogRow> {};

TEST_P(SpectrumDialogTexts, EveryTextFitsItsRoomAtTheFirstSize) {
    g_header.quake_code = GetParam().code;
    SpectrumDialog dialog(window.get(), GetParam().code);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::vector<test::TextCut> cuts = test::texts_without_room(&dialog);
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    shot(&dialog, std::string("spectrum_dialog_") + GetParam().name);
    QTest::mouseClick(dialog.findChild<QPushButton*>("c2"), Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(Codes, SpectrumDialogTexts,
                         ::testing::Values(DialogRow{"din_4149", 0}, DialogRow{"sia_261", 1},
                                           DialogRow{"en_1998", 2}, DialogRow{"din_en_1998_na", 3}),
                         dialog_name);

TEST_F(CalcDialogTexts, CollectiveGenerationShowsEveryTextWhole) {
    open_tab(TAB_NONLINEAR);
    std::vector<test::TextCut> cuts;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        seen = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        cuts = test::texts_without_room(dialog);
        shot(dialog, "collective_dialog");
        if (auto* cancel = dialog->findChild<QPushButton*>("c2"))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            dialog->close();
    });
    calc_nb_generate_dialog(g_work_dlg.data());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
}

// The program's boxes carry its product name, wherever they come from.
TEST_F(CalcDialogTexts, MessageBoxesCarryOneCaption) {
    const std::string product = host_get("KV-Name/").value_or("");
    ASSERT_EQ(product, "KV-RUMO");
    // A question of the object pages, a refused outside program and a question of the
    // calculation dialog.
    make_live_services(window.get(), {})
        ->ask("Diesen Lastfall mit allen\nzugehörigen Lasten löschen?");
    EXPECT_EQ(tool_version_check("VELM.EXE", 2.8), -1);
    open_tab(TAB_LINEAR);
    auto* code = control<QComboBox>("c2303");
    ASSERT_TRUE(code);
    code->setCurrentIndex(1);
    Q_EMIT code->activated(1);
    ASSERT_GE(boxes.boxes.size(), 3u);
    for (const test::RecordingMessages::Box& box : boxes.boxes)
        EXPECT_EQ(box.caption, product) << box.text;
}

}  // namespace
}  // namespace rumo
