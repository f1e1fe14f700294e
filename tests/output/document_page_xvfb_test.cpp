// The document page on a real display: the sample position, solved first, gets its document with
// input data, support reactions and internal forces, which the page lists and LibreOffice reads.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "output/document_install.h"
#include "output/document_page_logic.h"
#include "output/result_document.h"
#include "output/ui/cover_page_dialog.h"
#include "output/ui/document_page.h"
#include "output/ui/spectrum_picture.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_cover.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "tests/support/gui_app.h"
#include "tests/support/office_read_back.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/pick.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

class DocumentPageOnScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("document_page_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        const std::string position = test::sample_on_command_line(dir, "portal.rmo");
        ASSERT_GE(model_load(position.c_str(), 0), 0);
        ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
        document_install(spectrum_picture_png);
        calc_set_wait_pump([](const std::function<bool()>& running) {
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!running()) loop.quit();
            });
            poll.start(10);
            if (running()) loop.exec();
        });
    }
    void TearDown() override {
        calc_set_wait_pump(nullptr);
        calc_set_job_driver(RUN_DOCUMENT, nullptr);
        rtf_writers() = RtfWriters{};
        rtf_discard_document();
        dbm_free_chapters();
        host_set_config_dir(dir / "gone");
    }

    // Checks the item of `data` through the widget, as a click on its box does.
    static void check(QTreeWidget* tree, int data) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0).isEmpty()) continue;
            const auto* item = reinterpret_cast<const OutputTree::Item*>(
                (*it)->data(0, Qt::UserRole + 1).value<quintptr>());
            if (item->data == data) {
                (*it)->setCheckState(0, Qt::Checked);
                return;
            }
        }
        ADD_FAILURE() << "no item " << data;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
};

// Runs `body` on the cover-page dialog once it is open, from the event loop of its exec().
void on_cover_dialog(std::function<void(QDialog&)> body) {
    QTimer::singleShot(0, [body] {
        QDialog* dlg = nullptr;
        for (int i = 0; i < 200 && !dlg; ++i) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "dlg_cover_page" && w->isVisible())
                    dlg = static_cast<QDialog*>(w);
            if (!dlg) QTest::qWait(10);
        }
        if (!dlg) {
            ADD_FAILURE() << "the cover-page dialog did not open";
            return;
        }
        body(*dlg);
    });
}

// "Deckblatt" opens the project data of the cover page; OK keeps them beside the position and
// the next opening shows them, Cancel keeps nothing.
TEST_F(DocumentPageOnScreen, CoverPageDataAreEnteredAndKeptWithThePosition) {
    install_cover_page_dialog();
    std::unique_ptr<QWidget> page(document_page_create(nullptr));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* button = page->findChild<QPushButton*>("c1612");
    ASSERT_NE(button, nullptr);

    on_cover_dialog([](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Projektdaten für Deckblatt");
        for (QLabel* label : dlg.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        dlg.findChild<QLineEdit*>("Projekt")->setText("Halle Nord");
        dlg.findChild<QLineEdit*>("Bauherr")->setText("Müller & Söhne");
        if (const char* shots = std::getenv("RUMO_SHOT_DIR")) {
            fs::create_directories(shots);
            dlg.grab().save(QString::fromStdString((fs::path(shots) / "cover_page.png").string()));
        }
        QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    CoverData kept;
    ASSERT_TRUE(cover_data_load(dir / "portal.dbl", kept));
    EXPECT_EQ(kept["Projekt"], "Halle Nord");
    EXPECT_EQ(kept["Bauherr"], "Müller & Söhne");

    on_cover_dialog([](QDialog& dlg) {
        EXPECT_EQ(dlg.findChild<QLineEdit*>("Projekt")->text(), "Halle Nord");
        dlg.findChild<QLineEdit*>("Projekt")->setText("verworfen");
        QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(cover_data_load(dir / "portal.dbl", kept));
    EXPECT_EQ(kept["Projekt"], "Halle Nord");
    set_cover_page_dialog(nullptr);
}

// A picture put into the graphic document from the menu: the refresh that follows lists it.
TEST_F(DocumentPageOnScreen, RefreshListsADocumentWrittenMeanwhile) {
    std::unique_ptr<QWidget> page(document_page_create(nullptr));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* list = page->findChild<QListWidget*>("c1620");
    ASSERT_EQ(list->count(), 0);
    std::ofstream(dir / "portal~grafik.rtf") << "{\\rtf1 }";
    auto* client = dynamic_cast<ViewClient*>(page.get());
    ASSERT_NE(client, nullptr);
    client->on_refresh();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(document_list_file(list->item(0)->text().toStdString()), "portal~grafik.rtf");
}

// "alle" beside each tree carries its picture and opens every branch of its tree.
TEST_F(DocumentPageOnScreen, ExpandAllBoxesShowTheirPictureAndOpenTheirTrees) {
    std::unique_ptr<QWidget> page(document_page_create(nullptr));
    page->resize(1100, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    for (const char* ids : {"c1200 c2601", "c1201 c2600"}) {
        SCOPED_TRACE(ids);
        const QStringList pair = QString(ids).split(' ');
        auto* box = page->findChild<QCheckBox*>(pair[0]);
        auto* tree = page->findChild<QTreeWidget*>(pair[1]);
        ASSERT_TRUE(box && tree);
        EXPECT_EQ(box->text(), "alle");
        EXPECT_GT(test::picture_pixels(box), 30);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        int parents = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() > 0) {
                ++parents;
                EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
            }
        EXPECT_GT(parents, 0);
    }
}

// The calculation dialog minimised while the page's document job runs hides the page: the job's
// worker owns the store meanwhile, and the page writes none of the chapters it stores (the print
// selection, the case flags, the output settings, the system record). The worker holds the job
// until the page was hidden and compares the chapters' change stamps before and after.
TEST_F(DocumentPageOnScreen, HiddenWhileItsJobRunsWritesNothingIntoTheStore) {
    QWidget dialog;
    dialog.resize(1100, 760);
    QWidget* page = document_page_create(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    check(page->findChild<QTreeWidget*>("c2601"), 100000);
    auto* create = page->findChild<QPushButton*>("c1600");
    ASSERT_NE(create, nullptr);

    const int chapters[] = {CHAP_DOKU, CHAP_LIST, CHAP_RUMO, CHAP_STLB, CHAP_STNB, CHAP_DYNA};
    auto stamps = [&chapters] {
        std::vector<int64_t> all;
        for (int ic : chapters)
            all.push_back(dbm_store().chapter(ic) ? dbm_store().chapter(ic)->stamp : -1);
        return all;
    };
    std::atomic<bool> hidden{false};
    std::vector<int64_t> before, after;
    calc_set_job_driver(RUN_DOCUMENT, [&] {
        before = stamps();
        for (int i = 0; i < 3000 && !hidden; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        after = stamps();
    });
    // From the event loop that runs while the worker works: once the page says the job runs,
    // the dialog goes out of sight.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (create->text() != "Abbrechen") return;
        watch.stop();
        dialog.hide();
        hidden = true;
    });
    watch.start(10);
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(hidden) << "the job ended before the page was hidden";
    EXPECT_EQ(after, before) << "a chapter changed while the worker owned the store";
}

TEST_F(DocumentPageOnScreen, WritesListsAndShowsTheSamplesDocument) {
    std::unique_ptr<QWidget> page(document_page_create(nullptr));
    page->resize(1100, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Opening reads the model's tables without stepping past their ends.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    auto* chapters = page->findChild<QTreeWidget*>("c2601");
    auto* cases = page->findChild<QTreeWidget*>("c2600");
    ASSERT_TRUE(chapters && cases);
    check(chapters, 100000);       // input data
    check(chapters, 11000 + 130);  // support reactions, global
    check(chapters, 11000 + 320);  // internal forces
    check(cases, CASE_LOAD_CASE);
    chapters->expandAll();
    cases->expandAll();

    auto* name = page->findChild<QLineEdit*>("c1400");
    name->setText("stat");
    Q_EMIT name->editingFinished();
    auto* title = page->findChild<QLineEdit*>("c1410");
    title->setText("Halle {Nord}");
    Q_EMIT title->editingFinished();

    QTest::mouseClick(page->findChild<QPushButton*>("c1600"), Qt::LeftButton);
    QApplication::processEvents();
    const fs::path doc = dir / "portal~stat.rtf";
    ASSERT_TRUE(fs::exists(doc)) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_EQ(page->findChild<QPushButton*>("c1600")->text(), "Erstellen");

    auto* list = page->findChild<QListWidget*>("c1620");
    ASSERT_EQ(list->count(), 1);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    EXPECT_EQ(list->item(0)->text().toStdString().substr(0, 10),
              document_list_line(t, "").substr(0, 10));
    EXPECT_EQ(document_list_file(list->item(0)->text().toStdString()), "portal~stat.rtf");
    list->item(0)->setSelected(true);
    EXPECT_TRUE(page->findChild<QPushButton*>("c1604")->isEnabled());

    if (const char* shots = std::getenv("RUMO_SHOT_DIR")) {
        fs::create_directories(shots);
        page->grab().save(QString::fromStdString((fs::path(shots) / "document_page.png").string()));
    }

    const fs::path out = dir / "html";
    if (test::find_soffice().empty()) GTEST_SKIP() << "no LibreOffice";
    ASSERT_TRUE(test::office_convert_to_html(dir.path(), {doc}, out))
        << test::office_log(dir.path());
    const test::ReadBack read = test::office_read(out, "portal~stat");
    std::string text;
    for (const std::string& line : read.lines) text += line + "\n";
    for (const char* heading : {"Eingabedaten", "Lagerreaktionen global", "Stabschnittgrößen"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
    EXPECT_NE(read.html.find("Halle {Nord}"), std::string::npos) << "title in the header";
    // The sample is a plane frame: no page header calls it a space frame.
    EXPECT_EQ(read.html.find("Räumliches Stabwerk"), std::string::npos) << read.html;
    EXPECT_NE(read.html.find("Ebenes Stabwerk"), std::string::npos);
    EXPECT_GE(read.tables.size(), 2u);
    // The reactions hold the wind load of 10 kN in x: ΣAX = 10 kN, ΣAZ = 0 (equilibrium).
    const test::OfficeTable* reactions = nullptr;
    for (const auto& tb : read.tables)
        if (!tb.empty() && tb[0].size() > 3 && tb[0][0] == "Knoten" && tb[0][2] == "AXG")
            reactions = &tb;
    ASSERT_NE(reactions, nullptr);
    double sum_x = 0, sum_z = 0;
    int supports = 0;
    for (const auto& row : *reactions) {
        if (row.size() < 6 || (row[0] != "1" && row[0] != "4")) continue;
        sum_x += std::stod(row[3]);
        sum_z += std::stod(row[4]);
        ++supports;
    }
    EXPECT_EQ(supports, 2);
    EXPECT_NEAR(std::abs(sum_x), 10.0, 0.011);
    EXPECT_NEAR(sum_z, 0.0, 0.011);
}

}  // namespace
}  // namespace rumo
