// The nonlinear page of the calculation dialog in the running program under a real X server: a
// cantilever column under a compression P and a lateral tip load H, its collectives made on the
// page and run from it, with the lines redrawn while the worker waits; and the collective
// generation dialog with its letter proposal, keys and kept options. With RUMO_SHOT_DIR set,
// pictures of the page and the dialog are saved there.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/tool_bar.h"
#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "output/nonlinear_page.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/nonlinear_calc_page.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

void save_shot(QWidget* widget, const char* file) {
    if (const char* shots = std::getenv("RUMO_SHOT_DIR")) {
        std::filesystem::create_directories(shots);
        widget->grab().save(QString::fromStdString(std::string(shots) + "/" + file));
    }
}

// Tip deflection of a cantilever under axial compression P and lateral tip load H.
double cantilever_tip(double p, double h, double ei, double l) {
    const double k = std::sqrt(p / ei);
    return h * (std::tan(k * l) - k * l) / (p * k);
}

void select_row(QTreeWidget* list, int row) {
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
}

class NonlinearPage : public test::LinearFixture {
  protected:
    static constexpr double L = 4.0, H = 10.0;

    static void SetUpTestSuite() { test::gui_app_start("nonlinear_page_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_NONLINEAR, nonlinear_page_create);
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "column.rmo", 900, 700));
        column();
        open_dialog(g_work_dlg, calc_dialog_create(window.get(), 2));
        ASSERT_TRUE(g_work_dlg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
        page = control<NonlinearCalcPage>("page_nb");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { window.close(); }

    // The cantilever in place of the sample's model: clamped at node 1, P and H at node 2 in
    // load case 1, equal bending stiffness about both axes.
    void column() {
        model_init(SYS_PLANE_FRAME);
        section(1, column_section());
        gele(1, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, L);
        member(1, 1, 2);
        node_force(2, 1, H, 0, -p());
        lastfall_sync(0);
        dbm_get(CHAP_RUMO, 1, &g_header);
    }
    static test::Section column_section() {
        test::Section s;
        s.i2 = s.i1;
        return s;
    }
    static double ei() { return column_section().ei1(); }
    static double p() { return 0.5 * std::numbers::pi * std::numbers::pi * ei() / (4 * L * L); }

    // The nonlinear displacement ux of node 2 in the collective at `position`.
    static double tip(int position) {
        KnotRecord k;
        EXPECT_GT(dbm_get(CHAP_KNOT, 2, &k), 0);
        ResultRecord r;
        EXPECT_GT(dbm_get(CHAP_EVNB, k.res_first[RES_EVNB] + position - 1, &r), 0);
        EXPECT_EQ(r.obj, 2);
        return r.val[0];
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
    NonlinearCalcPage* page = nullptr;
};

TEST_F(NonlinearPage, CantileverRunFromThePageReachesTheClosedForm) {
    auto* collectives = control<QTreeWidget>("c1620");
    auto* cases = control<QTreeWidget>("c1621");
    auto* insert = control<QPushButton>("c1605");
    auto* run = control<QPushButton>("c1610");
    ASSERT_TRUE(collectives && cases && insert && run);
    ASSERT_EQ(cases->topLevelItemCount(), 1);
    EXPECT_EQ(control<QComboBox>("c2300")->currentIndex(), g_header.theory + 1);

    // Collective 1 made on the page with load case 1 at 1.0; two more at 0.3 and 0.7 of it.
    EXPECT_EQ(control<QLineEdit>("c1411")->text(), "1");
    QTest::mouseClick(insert, Qt::LeftButton);
    ASSERT_EQ(collectives->topLevelItemCount(), 1);
    EXPECT_EQ(control<QLineEdit>("c1411")->text(), "2");
    select_row(collectives, 0);
    select_row(cases, 0);
    QTest::mouseClick(control<QPushButton>("c1603"), Qt::LeftButton);
    EXPECT_EQ(cases->topLevelItem(0)->text(0), " 1.000 x");
    EXPECT_EQ(control<QLabel>("c2501")->text(), " Faktor x  Lastfall in Kollektiv 1");
    for (int n : {2, 3}) {
        ASSERT_EQ(calc_nb_insert(n, 0, 1.0), n);
        koll_set_factor(n, 1, n == 2 ? 0.3 : 0.7);
    }
    page->update_page(0, 0);
    ASSERT_EQ(collectives->topLevelItemCount(), 3);
    EXPECT_EQ(collectives->topLevelItem(0)->text(0), " 1.000 x");
    EXPECT_EQ(collectives->topLevelItem(0)->text(1), "A1");
    // Stiffnesses as they are, so the closed form holds.
    auto* gamma_m = control<QCheckBox>("c1200");
    if (gamma_m->isChecked()) QTest::mouseClick(gamma_m, Qt::LeftButton);
    ASSERT_EQ(g_header.gamma_m_reduce, 0);

    // Each finished collective: its line while the worker still waits, and what the windows do.
    struct Seen {
        int lines = 0, ok_lines = 0;
        bool main_on = true, generate_on = true, insert_on = true, letter_on = true,
             settings_on = true, run_on = false;
    } seen;
    int paints = 0;  // of the collectives' list while the worker runs
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && frame_calc_running()) ++*count;
            return false;
        }
    } counter(&paints);
    collectives->viewport()->installEventFilter(&counter);
    QObject::connect(page, &NonlinearCalcPage::collective_shown, page, [&](int position) {
        ASSERT_TRUE(frame_calc_running());
        ++seen.lines;
        if (collectives->topLevelItem(position - 1)->text(2) == "ok") ++seen.ok_lines;
        seen.main_on = window->isEnabled();
        seen.generate_on = control<QPushButton>("c1604")->isEnabled();
        seen.insert_on = insert->isEnabled();
        seen.letter_on = control<QPushButton>("c1612")->isEnabled();
        seen.settings_on = control<QWidget>("c1400")->isEnabled();
        seen.run_on = run->isEnabled();
    });
    EXPECT_EQ(run->text(), "Berechnung durchführen");
    QTest::mouseClick(run, Qt::LeftButton);

    EXPECT_EQ(seen.lines, 3);
    EXPECT_EQ(seen.ok_lines, 3);
    EXPECT_GT(paints, 0);  // the list was repainted while the worker ran
    EXPECT_FALSE(seen.main_on);
    EXPECT_FALSE(seen.generate_on);
    EXPECT_FALSE(seen.insert_on);
    EXPECT_FALSE(seen.letter_on);
    EXPECT_FALSE(seen.settings_on);
    EXPECT_TRUE(seen.run_on);

    EXPECT_EQ(run->text(), "Ergebnisse löschen");
    EXPECT_EQ(control<QLabel>("c2510")->text(), " 3 von 3 Kollektiven berechnet");
    EXPECT_TRUE(window->isEnabled());
    // The line of collective 1: factor, letter and number, ok, the delta, two iterations.
    QTreeWidgetItem* first = collectives->topLevelItem(0);
    EXPECT_EQ(first->text(0), " 1.000 x");
    EXPECT_EQ(first->text(1), "A1");
    EXPECT_EQ(first->text(2), "ok");
    EXPECT_TRUE(first->text(3).startsWith("delta=")) << first->text(3).toStdString();
    EXPECT_TRUE(first->text(3).endsWith("%"));
    EXPECT_EQ(first->text(4), " Iterationen 2");
    EXPECT_EQ(first->text(5), "");

    const double factors[3] = {1.0, 0.3, 0.7};
    for (int position = 1; position <= 3; ++position) {
        const double f = factors[position - 1];
        EXPECT_TRUE(test::near_rel(tip(position), cantilever_tip(f * p(), f * H, ei(), L), 1e-6))
            << position;
    }
    QTest::qWait(50);
    save_shot(g_work_dlg.data(), "calc_nonlinear_page.png");
}

// Without a pump the page's thread cannot answer the worker's report while it waits for it: the
// report is then queued and the list refilled after the run, instead of both waiting for ever.
TEST_F(NonlinearPage, RunWithoutAPumpEndsAndShowsItsLines) {
    ASSERT_EQ(calc_nb_insert(1, 0, 1.0), 1);
    koll_set_factor(1, 1, 1.0);
    page->update_page(0, 0);
    calc_set_wait_pump(nullptr);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(control<QTreeWidget>("c1620")->topLevelItem(0)->text(2), "ok");
    EXPECT_EQ(control<QLabel>("c2510")->text(), " 1 von 1 Kollektiven berechnet");
}

// "Lö" in the tool bar deletes every result: a page opened afterwards, on a changed model, shows
// its collectives without the outcome of the run whose results are gone.
TEST_F(NonlinearPage, DeletingAllResultsTakesTheRunsStatusLinesAlong) {
    // Three times the load of the closed form's case: P = 1.5 P.crit, the column fails.
    ASSERT_EQ(calc_nb_insert(1, 0, 3.0), 1);
    koll_set_factor(1, 1, 1.0);
    page->update_page(0, 0);
    auto* collectives = control<QTreeWidget>("c1620");
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_EQ(collectives->topLevelItemCount(), 1);
    ASSERT_EQ(collectives->topLevelItem(0)->text(2), "=>") << "the run reports the failure";
    ASSERT_NE(g_header.nl_status, 0);

    QApplication::processEvents();
    auto* delete_all = window->buttons()->findChild<QWidget*>("ctl_1549");
    ASSERT_TRUE(delete_all && delete_all->isVisible() && delete_all->isEnabled());
    QTest::mouseClick(delete_all, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(calc_results_exist());
    KnotRecord top;
    ASSERT_GT(dbm_get(CHAP_KNOT, 2, &top), 0);
    top.z = 0.8 * L;  // the column made shorter
    ASSERT_GT(dbm_put(CHAP_KNOT, 2, &top), 0);

    ASSERT_EQ(app_command(40032), 1);
    ASSERT_TRUE(g_work_dlg);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    collectives = control<QTreeWidget>("c1620");
    ASSERT_NE(collectives, nullptr);
    ASSERT_EQ(collectives->topLevelItemCount(), 1);
    QTreeWidgetItem* line = collectives->topLevelItem(0);
    EXPECT_EQ(line->text(0), " 3.000 x");
    EXPECT_EQ(line->text(1), "A1");
    for (int column = 2; column < collectives->columnCount(); ++column)
        EXPECT_EQ(line->text(column), "") << column;
    EXPECT_EQ(control<QLabel>("c2510")->text(), " 0 von 1 Kollektiven berechnet");
    EXPECT_EQ(control<QPushButton>("c1610")->text(), "Berechnung durchführen");
}

// A converged run counts its collective; deleting the results, by the page's button or by "Lö"
// in the tool bar, takes the count along, and a position saved then and opened again counts none
// either.
TEST_F(NonlinearPage, CalculatedCountGoesWithTheResults) {
    ASSERT_EQ(calc_nb_insert(1, 0, 1.0), 1);
    koll_set_factor(1, 1, 1.0);
    page->update_page(0, 0);
    const auto status = [] { return control<QLabel>("c2510")->text(); };
    const auto run_from_page = [&] {
        QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
        QApplication::processEvents();
    };
    const auto reopen = [] {
        ASSERT_EQ(app_command(40032), 1);
        ASSERT_TRUE(g_work_dlg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
        ASSERT_NE(control<QLabel>("c2510"), nullptr);
    };

    run_from_page();
    ASSERT_EQ(control<QTreeWidget>("c1620")->topLevelItem(0)->text(2), "ok");
    EXPECT_EQ(status(), " 1 von 1 Kollektiven berechnet");
    ASSERT_EQ(control<QPushButton>("c1610")->text(), "Ergebnisse löschen");
    run_from_page();
    EXPECT_EQ(control<QPushButton>("c1610")->text(), "Berechnung durchführen");
    EXPECT_EQ(status(), " 0 von 1 Kollektiven berechnet");

    run_from_page();
    ASSERT_EQ(status(), " 1 von 1 Kollektiven berechnet");
    auto* delete_all = window->buttons()->findChild<QWidget*>("ctl_1549");
    ASSERT_TRUE(delete_all && delete_all->isVisible() && delete_all->isEnabled());
    QTest::mouseClick(delete_all, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(calc_results_exist());
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(status(), " 0 von 1 Kollektiven berechnet");
    EXPECT_EQ(control<QTreeWidget>("c1620")->topLevelItem(0)->text(2), "");

    ASSERT_EQ(app_command(40054), 1);
    close_work();
    model_init(SYS_PLANE_FRAME);
    ASSERT_EQ(frame_model_load((dir.path() / "column.rmo").c_str()), 1);
    header_read();
    app_position_opened();
    ASSERT_EQ(dbm_nrec(CHAP_STNB), 1);
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(status(), " 0 von 1 Kollektiven berechnet");
    EXPECT_EQ(control<QPushButton>("c1610")->text(), "Berechnung durchführen");
}

TEST_F(NonlinearPage, GenerationProposesLettersMovesOnAndKeepsItsOptions) {
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    lc.action = 1;
    dbm_put(CHAP_STLB, 1, &lc);
    g_header.superposition = 3;
    auto* collectives = control<QTreeWidget>("c1620");

    struct Opened {
        QString letter_at_open, letter_second;
        bool plus = false, minus = false, open_after_keys = false;
        int verifications = 0;
    } first, second;
    const auto act = [&](Opened& o, bool generate) {
        // Acts once the dialog runs its own loop.
        auto* wait = new QTimer(page);
        QObject::connect(wait, &QTimer::timeout, page, [&o, generate, wait] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "dlg_collectives" || !dialog->isVisible())
                return;
            wait->stop();
            wait->deleteLater();
            auto* verification = dialog->findChild<QComboBox*>("c2300");
            auto* letter = dialog->findChild<QComboBox*>("c2302");
            o.verifications = verification->count();
            o.letter_at_open = letter->currentText();
            o.plus = dialog->findChild<QCheckBox*>("c1200")->isChecked();
            o.minus = dialog->findChild<QCheckBox*>("c1201")->isChecked();
            if (!generate) {
                QTest::mouseClick(dialog->findChild<QPushButton*>("c2"), Qt::LeftButton);
                return;
            }
            verification->setCurrentIndex(1);
            QMetaObject::invokeMethod(verification, "activated", Q_ARG(int, 1));
            o.letter_second = letter->currentText();
            // Return and Escape away from the buttons leave the dialog open.
            verification->setFocus();
            QTest::keyClick(verification, Qt::Key_Return);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            o.open_after_keys = dialog->isVisible() && dialog->focusWidget() != verification;
            verification->setCurrentIndex(0);
            letter->setCurrentIndex(0);
            QTest::mouseClick(dialog->findChild<QCheckBox*>("c1200"), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QCheckBox*>("c1201"), Qt::LeftButton);
            save_shot(dialog, "collective_dialog.png");
            QTest::mouseClick(dialog->findChild<QPushButton*>("c1"), Qt::LeftButton);
        });
        wait->start(10);
        QTest::mouseClick(control<QPushButton>("c1604"), Qt::LeftButton);
    };

    act(first, true);
    EXPECT_EQ(first.letter_at_open, "T");
    EXPECT_EQ(first.letter_second, "A");
    EXPECT_TRUE(first.plus && first.minus);
    EXPECT_TRUE(first.open_after_keys);
    EXPECT_EQ(first.verifications, norm_value(3));
    const int made = collectives->topLevelItemCount();
    ASSERT_GT(made, 0);
    EXPECT_EQ(collectives->topLevelItem(0)->text(1), "A1");
    EXPECT_TRUE(boxes.boxes.empty());

    // Reopened: the letter is "T" again, the signs stay as chosen; Cancel changes nothing.
    act(second, false);
    EXPECT_EQ(second.letter_at_open, "T");
    EXPECT_FALSE(second.plus);
    EXPECT_FALSE(second.minus);
    EXPECT_EQ(collectives->topLevelItemCount(), made);
    EXPECT_EQ(nb_generate_options().letter, 0);
}

}  // namespace
}  // namespace rumo
