// The position commands of the main window on the offscreen platform, as a user meets them:
// "Öffnen... / Neu..." whose new position gets no system type or lies in a missing folder, and
// "Speichern" after "Ergebnisse löschen". The window's title, the tool bar's undo list, the host's
// current position, the messages and the files on disk are checked.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/tool_bar.h"
#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/position_names.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/settings_dialog.h"
#include "frame/undo_ring.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/frame/sample_position.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ScriptedOpen final : public FileDialogSink {
  public:
    ScriptedOpen() { set_file_dialog_sink(this); }
    ~ScriptedOpen() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view, std::string_view, std::string_view,
                   std::string& path) override {
        ++shown;
        if (choice.empty()) return false;
        path = choice;
        return true;
    }
    std::string choice;
    int shown = 0;
};

class PositionCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        host_set_suite_value("vorlagendir", (dir / "vorlagen").string());
        app_settings_reset();
        set_private_undo_root(dir / "private");
        messages_reset();
        model_init(SYS_SPACE_FRAME);
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "portal.rmo").c_str()), 1);
        model_init(SYS_SPACE_FRAME);

        // The tool bar's undo list shows the ring, as the program binds it.
        toolbar_set_undo_hooks(
            {file_undo, [] { return static_cast<int>(undo_ring().entries().size()); },
             [] {
                 std::vector<std::string> rows;
                 for (const UndoEntry& e : undo_ring().entries()) rows.push_back(e.text);
                 return rows;
             },
             [] { return undo_ring().selection(); }, [](int index) { undo_ring().select(index); }});
        undo_ring().set_listener([] { app_update_menus(); });
        window = std::make_unique<MainWindow>();
        set_command_window(window.get());
        set_position_refresh(app_model_replaced);
        install_calc_wait_pump();
        // The real settings dialog, left with its "Abbrechen".
        set_settings_dialog([this] {
            QTimer::singleShot(0, [this] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!d) return;
                settings_shown.push_back(d->objectName().toStdString());
                d->findChild<QAbstractButton*>("ctl_2")->click();
            });
            dlg_settings(window.get());
        });
        set_yes_no_cancel([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            return answer;
        });
        window->resize(900, 600);
        window->show();
        QApplication::processEvents();
        RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
        ASSERT_EQ(file_open(0), 1);
        app_position_opened();
    }
    void TearDown() override {
        close_work();
        close_display();
        QApplication::processEvents();
        set_settings_dialog(nullptr);
        set_yes_no_cancel(nullptr);
        set_position_refresh(nullptr);
        calc_set_wait_pump(nullptr);
        set_command_window(nullptr);
        window.reset();
        undo_ring().set_listener(nullptr);
        toolbar_set_undo_hooks({});
        set_private_undo_root({});
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    static double node3_x() {
        KnotRecord k;
        dbm_get(CHAP_KNOT, 3, &k);
        return k.x;
    }
    static void set_node3_x(double x) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, 3, &k);
        k.x = x;
        dbm_put(CHAP_KNOT, 3, &k);
    }
    // Nodes and node 3's x in a model file, read by a fresh load (the store holds it afterwards).
    static std::pair<int, double> stored_in(const fs::path& file) {
        model_init(SYS_SPACE_FRAME);
        EXPECT_EQ(frame_model_load(file.c_str()), 1) << file;
        return {dbm_nrec(CHAP_KNOT), node3_x()};
    }
    QStringList undo_list() const {
        QStringList rows;
        const auto* combo = window->findChild<QComboBox*>("ctl_2717");
        if (combo)
            for (int i = 0; i < combo->count(); ++i) rows << combo->itemText(i);
        return rows;
    }
    std::string title() const { return window->windowTitle().toStdString(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    ScriptedOpen files;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> settings_shown;
    std::vector<std::string> questions;
    int answer = 0;
};

struct CancelRow {
    const char* name;
    int answer;        // to "Änderungen unter … speichern?": 1 Yes, 0 No
    double x_on_disk;  // node 3 of the old position after the question
};

void PrintTo(const CancelRow& row, std::ostream* os) {
    *os << row.name;
}

class NewPositionWithoutType : public PositionCommands,
                               public ::testing::WithParamInterface<CancelRow> {};

// The new position's system type is not chosen: the window, the host and the undo list still
// name the old position, which holds its own model, and "Speichern" writes that model.
TEST_P(NewPositionWithoutType, KeepsTheOldPositionInTheWindow) {
    const CancelRow& row = GetParam();
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    const std::string title_before = title();
    ASSERT_NE(title_before.find("portal.rmo"), std::string::npos) << title_before;
    ASSERT_EQ(title_before.find("KV-RUMO/ER"), 0u) << "a plane frame";

    answer = row.answer;
    files.choice = (dir / "neu.rmo").string();
    // What the list shows after the question, before the open dialog.
    QStringList undo_shown;
    set_position_dialogs(
        [&](const std::string&, const std::string&, std::string& path) {
            undo_shown = undo_list();
            path = files.choice;
            return true;
        },
        nullptr);
    ASSERT_EQ(app_command(40053), 1);
    set_position_dialogs(nullptr, nullptr);
    ASSERT_EQ(undo_shown.size(), 2) << "the pushed copy and \"A\"";
    EXPECT_EQ(settings_shown, std::vector<std::string>{"dlg_settings"});
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(title(), title_before);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "portal.rmo").string());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(node3_x(), row.x_on_disk);
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
    EXPECT_EQ(undo_list(), undo_shown) << "the undo copies stay";
    EXPECT_TRUE(fs::exists(undo_model_copy(dir / "portal", 0)));
    EXPECT_TRUE(position_files(dir / "neu").empty());
    ASSERT_NE(g_work_dlg, nullptr);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");

    // The model is its file's again: nothing to ask. After a change the close question names the
    // old position (Cancel keeps the program open).
    EXPECT_FALSE(position_changed());
    set_node3_x(9.5);
    answer = -1;
    questions.clear();
    window->close();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Änderungen unter \"portal.rmo\" speichern?");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored_in(dir / "portal.rmo"), std::make_pair(sample::NODES, row.x_on_disk));
}

INSTANTIATE_TEST_SUITE_P(Answers, NewPositionWithoutType,
                         ::testing::Values(CancelRow{"SavedFirst", 1, 7.5},
                                           CancelRow{"NotSaved", 0, 6.0}),
                         [](const ::testing::TestParamInfo<CancelRow>& p) {
                             return std::string(p.param.name);
                         });

// A new position in a folder that does not exist: one message, no settings dialog, nothing of the
// open position changed.
TEST_F(PositionCommands, NewPositionInAMissingFolderIsRefusedOnce) {
    const std::string title_before = title();
    const QStringList undo_before = undo_list();
    const std::string portal_before = bytes_of(dir / "portal.rmo");
    answer = 0;
    files.choice = (dir / "fehlt" / "neu.rmo").string();
    ASSERT_EQ(app_command(40053), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Der Ordner \"" + (dir / "fehlt").string() + "\" existiert nicht.");
    EXPECT_TRUE(settings_shown.empty());
    EXPECT_FALSE(fs::exists(dir / "fehlt"));
    EXPECT_EQ(title(), title_before);
    EXPECT_EQ(undo_list(), undo_before);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "portal.rmo").string());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(bytes_of(dir / "portal.rmo"), portal_before);
    ASSERT_NE(g_work_dlg, nullptr);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
}

// "Speichern" after "Ergebnisse löschen" of nonlinear results: the stored system record still
// counts the collectives until the save, but the export follows the program's, and the old
// "~last.kvx" goes instead of being written empty.
TEST_F(PositionCommands, SaveAfterDeletingResultsRemovesTheReactionExport) {
    koll_set_factor(1, 0, 1.0);
    koll_set_factor(1, 1, 1.0);
    lastfall_sync(g_header.self_weight_lc);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.result_sel = 12000;  // nonlinear collectives, global frame
    dbm_put(CHAP_LIST, 1, &list);
    header_store();
    ASSERT_EQ(frame_calc_run(RUN_NONLINEAR), RUN_OK);
    header_read();
    ASSERT_GT(g_header.n_evnb_coll, 0);
    const fs::path kvx = dir / "portal~last.kvx";
    ASSERT_EQ(app_command(40054), 1);
    ASSERT_TRUE(fs::exists(kvx));
    EXPECT_NE(bytes_of(kvx).find("Knoten 1"), std::string::npos);

    ASSERT_EQ(app_command(40040), 1);
    EXPECT_EQ(g_results_exist, 0);
    ASSERT_EQ(app_command(40054), 1);
    EXPECT_FALSE(fs::exists(kvx));
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
    header_read();
    EXPECT_EQ(g_header.n_evnb_coll, 0) << "the saved record counts no collectives";
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
}

}  // namespace
}  // namespace rumo
