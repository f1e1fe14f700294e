// The generators and imports from rumo's menu on the offscreen platform, as a user runs them: the
// items enabled, the plane frame added and replacing the model through its dialog and the
// replace-or-add questions, the CSV tables chosen in the open dialog, and another position merged.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/menu.h"
#include "apps/rumo/menu_state.h"
#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/position_names.h"
#include "frame/position_start.h"
#include "frame/test_settings.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/undo_ring.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/qt/status_bar.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/record_store.h"
#include "tests/frame/sample_position.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Answers the modal dialogs that come up, in order: each step names the dialog it expects and
// what to do in it. A dialog that is not the expected one, or a script that runs out, is
// cancelled, so a wrong turn ends the test instead of hanging it.
class GcModalScript {
  public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    // The poll must already be running when a command is triggered: a modal dialog keeps the
    // caller inside its own event loop, and this timer, firing every 20 ms in that loop, is what
    // gets in to answer it. Steps are taken strictly front to back.
    explicit GcModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
        poll_.start(20);
    }
    // Object names in order of appearance, unexpected dialogs included.
    std::vector<QString> seen;
    // A step counts as taken once it is scheduled. An empty script is done from the start, so a
    // test that wants no dialog has to look at `seen`.
    bool done() const { return next_ == steps_.size(); }

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog still open at the next tick is not answered twice. One that becomes active
        // again after a dialog above it has closed differs from `last_` and counts as a new
        // arrival.
        if (!modal || modal == last_) return;
        last_ = modal;
        seen.push_back(modal->objectName());
        // The step runs after this tick: a dialog it opens needs the poll to run meanwhile.
        QPointer<QWidget> target = modal;
        if (next_ < steps_.size() && modal->objectName() == steps_[next_].first) {
            // The step is copied out and `next_` moved on before it runs, so a dialog opened by
            // the step is matched with the following entry.
            auto step = steps_[next_++].second;
            QTimer::singleShot(0, [target, step] {
                if (target) step(target);
            });
        } else if (auto* d = qobject_cast<QDialog*>(modal)) {
            // With the dialog as context, Qt drops the call if the dialog is destroyed first.
            QTimer::singleShot(0, d, &QDialog::reject);
        }
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    // Becomes null when the dialog is destroyed, so a later dialog that happens to get the same
    // address is still noticed.
    QPointer<QWidget> last_;
    QTimer poll_;
};

// click() runs the connected slots before it returns, so it may come back only after a further
// modal dialog has closed. The ASSERT leaves this helper only, not the calling step.
void gc_click(QWidget* dialog, const char* button) {
    auto* b = dialog->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Each test starts from a portal frame that was written to disk and opened again in a shown main
// window, with settings and undo copies kept below the test's own temporary folder.
class GeneratorCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        app_settings_reset();
        set_private_undo_root(dir / "private");
        messages_reset();
        model_init(SYS_SPACE_FRAME);
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "portal.rmo").c_str()), 1);
        // The counts are taken while the built portal is still in the store; tests compare against
        // them instead of fixed numbers.
        portal_nodes = dbm_nrec(CHAP_KNOT);
        portal_members = dbm_nrec(CHAP_STAB);
        // Initialised again so that the tests work on what file_open reads, not on what the
        // builder left in memory.
        model_init(SYS_SPACE_FRAME);
        window = std::make_unique<MainWindow>();
        set_command_window(window.get());
        window->resize(900, 600);
        window->show();
        QApplication::processEvents();
        // file_open gets no path, so the current file has to be set before it.
        RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
        ASSERT_EQ(file_open(0), 1);
        app_position_opened();
    }
    // Dialogs are closed and their pending events handled while the window still exists; then the
    // command window is withdrawn before the object behind it is deleted. GoogleTest also runs
    // this after a failed SetUp, when `window` may still be null.
    void TearDown() override {
        close_work();
        close_display();
        QApplication::processEvents();
        set_command_window(nullptr);
        window.reset();
        set_private_undo_root({});
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    // Looked up afresh on each call because app_update_menus can add items; null when the menu
    // lacks the command.
    QAction* action(int command) { return find_command(window->menuBar(), command); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    std::unique_ptr<MainWindow> window;
    int portal_nodes = 0;
    int portal_members = 0;
};

TEST_F(GeneratorCommands, TheItemsAreEnabled) {
    ASSERT_NE(action(40041), nullptr);
    EXPECT_TRUE(action(40041)->isEnabled());
    EXPECT_TRUE(action(40330)->isEnabled());
    // The CSV import is offered with its test flag only.
    EXPECT_EQ(action(40337), nullptr);
    // Setting the flag alone leaves the menu as it was; the item appears with the update that
    // follows.
    g_app.test_flags |= TEST_CSV_IMPORT;
    app_update_menus();
    ASSERT_NE(action(40337), nullptr);
    EXPECT_TRUE(action(40337)->isEnabled());
}

TEST_F(GeneratorCommands, ThePlaneFrameIsAddedFromTheMenu) {
    // Taken beforehand: the whole run through three dialogs must leave exactly one more undo
    // entry.
    const size_t copies = undo_ring().entries().size();
    GcModalScript script({{"dlg_172", [](QWidget* d) { gc_click(d, "ctl_1"); }},
                          {"dlg_171", [](QWidget* d) { gc_click(d, "ctl_1601"); }},
                          {"dlg_170", [](QWidget* d) { gc_click(d, "ctl_1"); }}});
    // Returns only after the dialogs have closed, so the checks below see the finished model.
    action(40041)->trigger();
    EXPECT_TRUE(script.done()) << ::testing::PrintToString(script.seen.size());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), portal_nodes + 5);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), portal_members + 4);
    EXPECT_EQ(undo_ring().entries().size(), copies + 1);
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_toolbox");
    EXPECT_GE(g_header.current_group, 1);
}

// The refresh after the generator said what it did in the status bar ("Querschnittswerte
// ermitteln"); when the work is done the bar is ready again.
TEST_F(GeneratorCommands, TheStatusBarIsReadyAfterTheGenerator) {
    GcModalScript script({{"dlg_172", [](QWidget* d) { gc_click(d, "ctl_1"); }},
                          {"dlg_171", [](QWidget* d) { gc_click(d, "ctl_1601"); }},
                          {"dlg_170", [](QWidget* d) { gc_click(d, "ctl_1"); }}});
    action(40041)->trigger();
    ASSERT_TRUE(script.done());
    QApplication::processEvents();
    EXPECT_EQ(window->part_status_bar()->part_text(0).toStdString(), frame_ready_text());
}

TEST_F(GeneratorCommands, ThePlaneFrameReplacesTheModel) {
    // Button 1600 replaces and 1601 adds. After replacing, dlg_170 does not come up, and the
    // generator's 5 nodes and 4 members stand alone.
    GcModalScript script({{"dlg_172", [](QWidget* d) { gc_click(d, "ctl_1"); }},
                          {"dlg_171", [](QWidget* d) { gc_click(d, "ctl_1600"); }}});
    ASSERT_EQ(app_command(40041), 1);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
    EXPECT_EQ(g_header.self_weight_lc, 1);
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
}

TEST_F(GeneratorCommands, CsvTablesReplaceTheSystem) {
    // The temporary stream closes at the end of the statement, so the table is complete on disk
    // before the import reads it.
    std::ofstream(dir / "knoten.csv") << "Knoten;\nNr;T;N;x;y;z\n1;0;K1;1,5;0;0\n2;0;K2;4;0;-3\n";
    std::ofstream(dir / "stab.csv") << "Stab;\nNr;Name;a;b\n7;S;1;2\n";
    const QString folder = QString::fromStdString(dir.path().string());
    GcModalScript script(
        {{"dlg_csv_open",
          [folder](QWidget* d) {
              auto* f = static_cast<QFileDialog*>(d);
              f->setDirectory(folder);
              // Quoted names select several files at once. The member table comes first although
              // it refers to nodes, so the result must not depend on the order of choice.
              f->findChild<QLineEdit*>("fileNameEdit")->setText("\"stab.csv\" \"knoten.csv\"");
              // accept() is protected in QFileDialog but public in QDialog; the virtual call still
              // reaches the file dialog's own version.
              static_cast<QDialog*>(f)->accept();
          }},
         {"dlg_171", [](QWidget* d) { gc_click(d, "ctl_1600"); }}});
    g_app.test_flags |= TEST_CSV_IMPORT;
    app_update_menus();
    action(40337)->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 1, &k), 1);
    // The table's x of 1,5 is read with a decimal comma and stored with its sign turned: -1.5.
    EXPECT_EQ(k.x, -1.5);
    StabRecord m;
    // The member keeps its number 7 from the table, though it is the only one.
    ASSERT_EQ(dbm_get(CHAP_STAB, 7, &m), 7);
    EXPECT_EQ(m.node_b, 2);
}

// Stands in for the open dialog as long as it lives, so no modal window appears for the script to
// answer. An empty `choice` acts as cancel.
class GcOpen final : public FileDialogSink {
  public:
    GcOpen() { set_file_dialog_sink(this); }
    ~GcOpen() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view, std::string_view, std::string_view,
                   std::string& path) override {
        path = choice;
        return !choice.empty();
    }
    std::string choice;
};

TEST_F(GeneratorCommands, AnotherPositionIsAddedFromTheMenu) {
    fs::create_directory(dir / "andere");
    // The second file is a copy of the open position, so adding it must exactly double both
    // counts.
    ASSERT_TRUE(fs::copy_file(dir / "portal.rmo", dir / "andere" / "zweite.rmo"));
    GcOpen open;
    open.choice = (dir / "andere" / "zweite.rmo").string();
    GcModalScript script({{"dlg_171", [](QWidget* d) { gc_click(d, "ctl_1601"); }},
                          {"dlg_170", [](QWidget* d) { gc_click(d, "ctl_1"); }}});
    action(40330)->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2 * portal_nodes);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2 * portal_members);
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_toolbox");

    // A file that is no position is reported before anything is asked.
    std::ofstream(dir / "andere" / "kaputt.rmo") << "kein Modell";
    open.choice = (dir / "andere" / "kaputt.rmo").string();
    GcModalScript none({});
    // Emptied so that the last box read below stems from this attempt.
    boxes.boxes.clear();
    action(40330)->trigger();
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2 * portal_nodes);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.find("kann nicht gelesen werden"), std::string::npos);
}

}  // namespace
}  // namespace rumo
