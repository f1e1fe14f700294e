// The settings dialog, the support panel and the launches of other programs, on the offscreen
// platform. The launched programs are small scripts the tests write; they are started directly,
// not through a shell command line.
#include "frame/ui/settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <unistd.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/menu.h"
#include "apps/rumo/startup.h"
#include "frame/app_settings.h"
#include "frame/launch_logic.h"
#include "frame/position_start.h"
#include "frame/system_settings.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/launch.h"
#include "frame/ui/test_dialog.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/frame/sample_position.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Saves a picture of the widget for a person to look at when RUMO_SHOT_DIR names a folder.
void keep_picture(QWidget* w, const char* name) {
    const char* folder = std::getenv("RUMO_SHOT_DIR");
    if (!folder || !*folder) return;
    w->adjustSize();
    w->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        app_settings_reset();
        loc_set_folder(dir / "loc");
        fs::create_directories(dir / "loc");
        model_init(SYS_SPACE_FRAME);
        header_read();
        window = std::make_unique<MainWindow>();
        set_command_window(window.get());
        window->resize(900, 600);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        close_dialog(g_test_dlg);
        close_work();
        QApplication::processEvents();
        set_command_window(nullptr);
        window.reset();
        launch_set_import_hooks({});
        launch_set_program_folder({});
        loc_set_folder({});
        LOC_Clear();
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }
    void add_node(int nr, double y) {
        KnotRecord k;
        k.nr = nr;
        k.x = nr;
        k.y = y;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    double node_y(int nr) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr, &k);
        return k.y;
    }
    template <typename T>
    T* child(QWidget* w, int id) {
        return w->findChild<T*>(QString("ctl_%1").arg(id));
    }
    test::TempDir dir;
    test::RecordingMessages boxes;
    std::unique_ptr<MainWindow> window;
};

// Answers the next modal dialog (a hint) with its first (1) or second (2) button.
struct HintAnswer {
    int shown = 0;
    QString text;  // the texts of the last hint shown
    void arm(int button) {
        QTimer::singleShot(0, [this, button] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            ++shown;
            text.clear();
            for (const QLabel* l : d->findChildren<QLabel*>()) text += l->text();
            d->findChild<QAbstractButton*>(QString("ctl_%1").arg(button))->click();
        });
    }
};

// At the program's end its settings and colours reach the settings file in one write, and in
// none when nothing changed since the last one.
TEST_F(Frame, TheEndWritesTheSettingsOnceAndOnlyWhenTheyChanged) {
    std::set<fs::path> temporaries;  // one temporary file per write of the settings file
    AtomicFile::set_write_hook([&](int fd, const void* data, size_t size) -> ssize_t {
        std::error_code ec;
        const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        if (!ec && file.filename().string().starts_with("host.ini.")) temporaries.insert(file);
        return ::write(fd, data, size);
    });
    const struct {
        const char* name;
        std::function<void()> change;
        size_t writes;
    } rows[] = {
        {"first end", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"the window moved", [] { g_win_placement[WP_MAIN_X] += 10; }, 1},
    };
    for (const auto& r : rows) {
        temporaries.clear();
        r.change();
        store_settings_at_end();
        EXPECT_EQ(temporaries.size(), r.writes) << r.name;
    }
    AtomicFile::set_write_hook(nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Frame, TypeChangeAsksHintOneFirstAndConvertsOnlyWhenConfirmed) {
    add_node(1, 2.5);
    SettingsDialog d(window.get());
    d.show();
    keep_picture(&d, "settings_dialog.png");
    child<QAbstractButton>(&d, 1301)->click();
    EXPECT_EQ(d.selected_type(), SYS_PLANE_FRAME);

    HintAnswer hint;
    hint.arm(2);
    d.accept();
    EXPECT_EQ(hint.shown, 1);
    EXPECT_TRUE(hint.text.contains("Umwandlung")) << hint.text.toStdString();
    EXPECT_TRUE(d.isVisible()) << "declining keeps the dialog open";
    EXPECT_EQ(d.selected_type(), SYS_SPACE_FRAME);
    EXPECT_TRUE(child<QAbstractButton>(&d, 1303)->isChecked());
    EXPECT_EQ(node_y(1), 2.5);

    child<QAbstractButton>(&d, 1301)->click();
    hint.arm(1);
    d.accept();
    EXPECT_EQ(hint.shown, 2);
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
    EXPECT_EQ(node_y(1), 0);
    EXPECT_TRUE(window->windowTitle().contains("/ER"));
}

TEST_F(Frame, CodeChangeAsksHintEightFirst) {
    g_header.norm = 200;
    header_store();
    SettingsDialog d(window.get());
    d.show();
    EXPECT_EQ(d.selected_code(), CODE_DIN);
    auto* codes = child<QComboBox>(&d, 2310);
    codes->setCurrentIndex(codes->findData(CODE_EN));
    HintAnswer hint;
    hint.arm(2);
    d.accept();
    EXPECT_EQ(hint.shown, 1);
    EXPECT_TRUE(hint.text.contains("Berechnungsgrundlagen")) << hint.text.toStdString();
    EXPECT_EQ(d.selected_code(), CODE_DIN) << "declined: the stored code";
    EXPECT_EQ(codes->currentData().toInt(), CODE_DIN);
    hint.arm(1);
    codes->setCurrentIndex(codes->findData(CODE_EN));
    d.accept();
    EXPECT_EQ(g_header.norm, 100);
    EXPECT_EQ(g_header.superposition, 3);
    EXPECT_EQ(g_header.quake_code, 2);
}

TEST_F(Frame, WithResultsOnlyLanguagesAndUndoSettingsChange) {
    add_node(1, 2.5);
    const std::vector<char> rec(1 << 16, 0);
    dbm_put(CHAP_EVLB, 1, rec.data());
    app_update_menus();
    g_app.test_flags |= 0x100;
    SettingsDialog d(window.get());
    d.show();
    EXPECT_FALSE(child<QWidget>(&d, 1301)->isEnabled());
    EXPECT_FALSE(child<QWidget>(&d, 2310)->isEnabled());
    EXPECT_TRUE(d.findChild<QWidget*>("undo_group")->isVisible());
    EXPECT_EQ(child<QLabel>(&d, 2521)->text().trimmed(), "") << "German needs no file";
    child<QComboBox>(&d, 2312)->setCurrentIndex(2);
    EXPECT_FALSE(child<QLabel>(&d, 2522)->text().isEmpty()) << "no French file";
    child<QLineEdit>(&d, 1410)->setText("40");
    child<QAbstractButton>(&d, 1311)->click();
    d.accept();
    EXPECT_EQ(g_header.sys_type, SYS_SPACE_FRAME);
    EXPECT_EQ(node_y(1), 2.5);
    EXPECT_EQ(settings_language_index(LANG_GROUP_OUTPUT, -1), 2);
    EXPECT_EQ(g_undo_max, 40);
    EXPECT_EQ(g_undo_in_temp, 1);
    EXPECT_EQ(host_get("getp/undo").value_or(""), "40,1,");
}

TEST_F(Frame, InputLanguageFileChangesTheMenuTexts) {
    std::ofstream(dir / "loc" / "rumo_i.englisch.loc") << "<Einstellungen...\n>Settings...\n";
    QAction* before = find_command(window->menuBar(), 40038);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->text(), "Einstellungen...");
    SettingsDialog d(window.get());
    d.show();
    child<QComboBox>(&d, 2311)->setCurrentIndex(1);
    EXPECT_TRUE(child<QLabel>(&d, 2521)->text().isEmpty()) << "the English file exists";
    d.accept();
    EXPECT_EQ(find_command(window->menuBar(), 40038)->text(), "Settings...");
    EXPECT_NE(window->buttons(), nullptr);
}

struct BitStep {
    const char* pos;
    int button;
    const char* result;
    const char* last_word;
};

TEST_F(Frame, TestDialogBitCalculatorFlagsAndDump) {
    test_dialog_open(window.get());
    auto* d = qobject_cast<TestDialog*>(g_test_dlg.data());
    ASSERT_NE(d, nullptr);
    keep_picture(d, "test_dialog.png");
    const BitStep steps[] = {
        {"319", 1601, "1", "80000000"},  // XSET: the top bit of the tenth word
        {"-1", 1602, "0", "80000000"},   // no bit: XDEL changes nothing
        {"-1", 1603, "0", "80000000"},   // nor XTOG
        {"-1", 1600, "0", "80000000"},  {"319", 1603, "0", "00000000"},
        {"0", 1605, "1", "FFFFFFFF"},
    };
    for (const BitStep& s : steps) {
        child<QLineEdit>(d, 1422)->setText(s.pos);
        child<QAbstractButton>(d, s.button)->click();
        EXPECT_EQ(child<QLabel>(d, 2522)->text(), s.result) << s.pos << " " << s.button;
        const QStringList words = child<QLabel>(d, 2520)->text().split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 10);
        EXPECT_EQ(words.back(), s.last_word) << s.pos << " " << s.button;
    }

    EXPECT_EQ(find_command(window->menuBar(), 40337), nullptr);
    child<QCheckBox>(d, 1211)->click();
    QAction* csv = find_command(window->menuBar(), 40337);
    ASSERT_NE(csv, nullptr) << "inserted at once";
    EXPECT_EQ(csv->text(), "aus MS-Excel (CSV) ...");
    child<QCheckBox>(d, 1211)->click();
    EXPECT_EQ(find_command(window->menuBar(), 40337), nullptr);

    const fs::path pos = dir / "p q" / "pos.rmo";
    fs::create_directories(pos.parent_path());
    RTFX_SetCurrentFile(pos.c_str());
    d->on_refresh();
    EXPECT_EQ(child<QLabel>(d, 2501)->text(), "pos.rmo");
    child<QAbstractButton>(d, 2436)->click();
    EXPECT_TRUE(fs::exists(dir / "p q" / "pos~dump.txt"));
}

TEST_F(Frame, TestDialogShowsTheRotationCentreAtEachPan) {
    test_dialog_open(window.get());
    auto* d = qobject_cast<TestDialog*>(g_test_dlg.data());
    ASSERT_NE(d, nullptr);
    for (int id = 2530; id <= 2535; ++id) EXPECT_TRUE(child<QLabel>(d, id)->text().isEmpty()) << id;

    const CameraBlock kept = g_camera;
    g_camera = CameraBlock{};
    g_camera.width = 400;
    g_camera.height = 300;
    g_camera.aspect = 400.0 / 300.0;
    g_camera.model_radius = 5;
    const double centre[3] = {1.25, -2, 3.5};
    std::copy(std::begin(centre), std::end(centre), g_camera.view_centre);
    view_set_angles(30, 20, 10);
    view_move(0, 0, 0.5, 0, 0, 0);  // a zoom is no pan
    EXPECT_TRUE(child<QLabel>(d, 2530)->text().isEmpty());

    // The centre lies on the line of sight, in the middle of the window, at eye distance d:
    // its depth is that of the perspective with near n = d - 2r and far f = d + 2r.
    const double dist = view_distance(), n = dist - 10, f = dist + 10;
    const double depth = ((f + n) / (f - n) - 2 * f * n / ((f - n) * dist) + 1) / 2;
    view_move(12, -7, 0, 0, 0, 0);
    const char* want[] = {"1.250", "-2.000", "3.500", "200.000", "150.000"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(child<QLabel>(d, 2530 + i)->text(), want[i]) << i;
    EXPECT_NEAR(child<QLabel>(d, 2535)->text().toDouble(), depth, 5e-4);
    EXPECT_EQ(child<QLabel>(d, 2535)->text().size(), 5) << "three decimals";
    EXPECT_NE(g_camera.view_centre[0], centre[0]) << "the pan moved the centre";

    close_dialog(g_test_dlg);
    QApplication::processEvents();
    view_move(3, 3, 0, 0, 0, 0);  // no panel, nothing to show
    g_camera = kept;
}

// A program that writes its arguments, one a line, to "<program>.args", and for the truss
// program the model database and the section database beside the exchange name.
void write_stub(const fs::path& path, bool import) {
    std::ofstream out(path);
    out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
    if (import) out << "base=\"${1%.opv}\"\n: > \"$base.rdb\"\n: > \"$base.teq\"\n";
    out.close();
    fs::permissions(path, fs::perms::owner_all);
}

class Launch : public Frame {
  protected:
    void SetUp() override {
        Frame::SetUp();
        prog = dir / "prog folder";
        fs::create_directories(prog);
        launch_set_program_folder(prog.string());
        folder = dir / "a \"b\" $(touch x) ;c";
        fs::create_directories(folder);
        pos = folder / "pos.rmo";
        RTFX_SetCurrentFile(pos.c_str());
        add_node(1, 1.5);
        add_node(2, 3.0);
        header_store();
        ASSERT_EQ(frame_model_save(nullptr), 1);
    }
    void TearDown() override {
        host_set("delo/call", "");
        host_set("delo/xyz", "");
        Frame::TearDown();
    }
    fs::path prog, folder, pos;
};

TEST_F(Launch, ArgumentsArriveUnchangedAndTheCommandIsShownFirstWhenAsked) {
    write_stub(prog / "rumod", false);
    host_set("seto/call", "");
    host_set("seto/xyz", "");
    ASSERT_EQ(launch_table_input(window.get()), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.front().text.find((prog / "rumod").string()), std::string::npos);
    EXPECT_EQ(read_text(prog / "rumod.args"), pos.string() + "\n/call\n/xyz\n");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2) << "the position read back";
}

// rumo hands its position to the real table input (unattended: it confirms its sheet at once) and
// reads back what it wrote: OK removes the member whose end node is missing. When the table input
// cannot do its work (here: another program holds the position), its exit code is reported and
// the position is read back unchanged.
TEST_F(Launch, TableInputWritesThePositionAndItsFailureIsReported) {
    launch_set_program_folder(fs::path(RUMOD_PROGRAM).parent_path().string());
    qputenv("RUMO_EXIT_AFTER_START", "1");
    qputenv("RUMO_CONFIG_DIR", host_config_dir().string().c_str());
    const struct {
        const char* name;
        bool held;
        int members_after;
        const char* report;
    } rows[] = {{"written and read back", false, 1, nullptr},
                {"position held elsewhere", true, 2, "Fehlercode 1"}};
    for (const auto& r : rows) {
        StabRecord s;
        s.nseg = 1;
        s.nr = 1, s.node_a = 1, s.node_b = 2;
        dbm_put(CHAP_STAB, 1, &s);
        s.nr = 2, s.node_a = 1, s.node_b = 9;  // node 9 does not exist
        dbm_put(CHAP_STAB, 2, &s);
        header_store();
        ASSERT_EQ(frame_model_save(nullptr), 1) << r.name;
        PositionLock other;
        if (r.held) {
            ASSERT_EQ(other.acquire(pos, "rumoze"), PositionLock::Result::taken) << r.name;
        }
        boxes.boxes.clear();
        ASSERT_EQ(launch_table_input(window.get()), 1) << r.name;
        EXPECT_EQ(dbm_nrec(CHAP_STAB), r.members_after) << r.name;
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2) << r.name;
        EXPECT_TRUE(window->isVisible()) << r.name;
        if (r.report) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << r.name;
            EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning) << r.name;
            EXPECT_NE(boxes.boxes[0].text.find(r.report), std::string::npos) << boxes.boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << r.name;
        }
    }
    qunsetenv("RUMO_EXIT_AFTER_START");
    qunsetenv("RUMO_CONFIG_DIR");
}

// The menu's overview drawing starts the real rumoze on the position (unattended: it ends as soon
// as its window runs); it loads the position rumo saved for it, so it ends with 0.
TEST_F(Launch, OverviewDrawingStartsTheRealProgramOnThePosition) {
    launch_set_program_folder(fs::path(RUMOZE_PROGRAM).parent_path().string());
    qputenv("RUMO_EXIT_AFTER_START", "1");
    qputenv("RUMO_CONFIG_DIR", host_config_dir().string().c_str());
    sample::build_portal_frame();
    header_store();
    ASSERT_EQ(frame_model_save(nullptr), 1);
    boxes.boxes.clear();
    app_command(40034);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    EXPECT_TRUE(window->isVisible());
    int code = -1;
    ASSERT_EQ(launch_run_and_wait(window.get(), launch_command_overview(), &code), 1);
    EXPECT_EQ(code, 0) << "rumoze could not load the position or reach its CAD";
    EXPECT_EQ(host_current_position(), pos) << "the current position stays rumo's";
    qunsetenv("RUMO_EXIT_AFTER_START");
    qunsetenv("RUMO_CONFIG_DIR");
}

// rumo holds its open position; the overview drawing respects that. Started past rumo's lock,
// the real rumoze is told that rumo holds the position and (unattended: every question answered
// No) ends without opening it. Started from the menu, rumo lets go while it waits, so rumoze
// opens the position for writing and ends with 0; afterwards rumo holds it again.
TEST_F(Launch, TheOverviewDrawingHasThePositionOnlyWhileRumoWaits) {
    // The real program behind a wrapper that keeps its exit code.
    const fs::path wrapper = prog / "rumoze";
    {
        std::ofstream out(wrapper);
        out << "#!/bin/sh\n\"" << RUMOZE_PROGRAM << "\" \"$@\"\nrc=$?\necho $rc > \"$0.code\"\n"
            << "exit $rc\n";
    }
    fs::permissions(wrapper, fs::perms::owner_all);
    qputenv("RUMO_EXIT_AFTER_START", "1");
    qputenv("RUMO_CONFIG_DIR", host_config_dir().string().c_str());
    sample::build_portal_frame();
    header_store();
    ASSERT_EQ(frame_model_save(nullptr), 1);
    ASSERT_EQ(file_open(0), 1);
    ASSERT_EQ(position_access(pos), PositionAccess::own);

    int code = -1;
    ASSERT_EQ(launch_run_and_wait(window.get(), launch_command_overview(), &code), 1);
    EXPECT_EQ(code, 2) << "rumoze opened a position rumo holds";
    EXPECT_EQ(position_access(pos), PositionAccess::own);

    fs::remove(prog / "rumoze.code");
    boxes.boxes.clear();
    ASSERT_EQ(launch_overview_drawing(window.get()), 1);
    EXPECT_EQ(read_text(prog / "rumoze.code"), "0\n") << "rumoze could not have the position";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    EXPECT_EQ(position_access(pos), PositionAccess::own) << "rumo holds it again";
    EXPECT_FALSE(position_read_only());
    position_close();
    qunsetenv("RUMO_EXIT_AFTER_START");
    qunsetenv("RUMO_CONFIG_DIR");
}

TEST_F(Launch, ALongPathIsNotCut) {
    const fs::path deep = folder / std::string(200, 'd') / std::string(100, 'e');
    fs::create_directories(deep);
    RTFX_SetCurrentFile((deep / "pos.rmo").c_str());
    write_stub(prog / "rumoxch", false);
    ASSERT_EQ(launch_cad_interface(window.get()), 1);
    EXPECT_EQ(read_text(prog / "rumoxch.args"), (deep / "pos.rmo").string() + "\n");
    EXPECT_GT((deep / "pos.rmo").string().size(), 300u);
}

TEST_F(Launch, TrussImportReadsTheExchangeDatabaseAndDeletesBothFiles) {
    write_stub(prog / "velm", true);
    std::vector<std::pair<std::string, int>> read;
    launch_set_import_hooks(
        {.ask_mode = [](QWidget*, int kind,
                        int preset) { return kind == 3 && preset == -1 ? 1 : 0; },
         .read_model =
             [&](const std::string& file, int loads) {
                 read.emplace_back(file, fs::exists(file) ? loads : -1);
                 return 1;
             },
         .check = {}});
    EXPECT_EQ(launch_import_program(window.get(), "velm"), 1);
    EXPECT_EQ(read_text(prog / "velm.args"), (folder / "pos~velm.opv").string() + "\n/rumo\n");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].first, (folder / "pos~velm.rdb").string());
    EXPECT_EQ(read[0].second, 1) << "read while it existed, with the loads";
    EXPECT_FALSE(fs::exists(folder / "pos~velm.rdb"));
    EXPECT_FALSE(fs::exists(folder / "pos~velm.teq"));
}

TEST_F(Launch, AMissingProgramIsReportedAndChangesNothing) {
    app_command(40031);
    ASSERT_TRUE(g_work_dlg);
    int asked = 0;
    launch_set_import_hooks({.ask_mode = [&](QWidget*, int, int) { return ++asked, 1; },
                             .read_model = {},
                             .check = {}});
    const struct {
        const char* name;
        std::function<int()> run;
    } rows[] = {
        {"table input", [&] { return launch_table_input(window.get()); }},
        {"import", [&] { return launch_import_program(window.get(), "ostr"); }},
        {"drawing import", [&] { return launch_import_cad(window.get()); }},
    };
    for (const auto& row : rows) {
        boxes.boxes.clear();
        row.run();
        ASSERT_FALSE(boxes.boxes.empty()) << row.name;
        EXPECT_NE(boxes.boxes.back().text.find("konnte nicht gestartet werden"), std::string::npos)
            << row.name;
        EXPECT_TRUE(window->isVisible()) << row.name;
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2) << row.name;
        EXPECT_EQ(node_y(2), 3.0) << row.name;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(g_work_dlg) << "closed before the start, no second one";
}

// A save before the hand-over that is refused (a user's file under the pair's journal) starts
// nothing and reads nothing back: the change stays in the model, and a drawing the user chose to
// replace stays too. The CAD interface is not installed beside the test's rumo, so it is taken
// here; the running program's "Tab" and "ZE" are hand_over_save_xvfb_test.sh.
TEST_F(Launch, AFailedSaveStartsNothingAndKeepsTheChange) {
    const fs::path journal = folder / "pos.rmo.~pair";
    const fs::path drawing = folder / "pos.dwo";
    std::ofstream(journal) << "eine Datei des Benutzers\n";
    std::ofstream(drawing) << "drawing";
    const std::string saved = read_text(pos);
    const struct {
        const char* name;
        const char* program;
        std::function<int()> run;
    } rows[] = {
        {"table input", "rumod", [&] { return launch_table_input(window.get()); }},
        {"overview drawing", "rumoze", [&] { return launch_overview_drawing(window.get()); }},
        {"CAD interface", "rumoxch", [&] { return launch_cad_interface(window.get()); }},
    };
    double y = 3.0;
    for (const auto& r : rows) {
        write_stub(prog / r.program, false);
        add_node(2, y += 1);
        boxes.boxes.clear();
        boxes.answer(1);  // Yes: the drawing may be replaced
        EXPECT_EQ(r.run(), 0) << r.name;
        EXPECT_FALSE(fs::exists(prog / (std::string(r.program) + ".args"))) << r.name;
        ASSERT_FALSE(boxes.boxes.empty()) << r.name;
        EXPECT_NE(boxes.boxes.back().text.find("kann nicht gespeichert werden"), std::string::npos)
            << boxes.boxes.back().text;
        EXPECT_EQ(node_y(2), y) << r.name;
        EXPECT_TRUE(window->isVisible()) << r.name;
        EXPECT_EQ(read_text(pos), saved) << r.name;
        EXPECT_TRUE(fs::exists(drawing)) << r.name;
    }
}

// "Ja" hands rumoze the flag for a new drawing; the old drawing stays until rumoze saves the new
// one over it, which the stub never does.
TEST_F(Launch, OverviewDrawingAsksWhetherToReplaceAnExistingDrawing) {
    write_stub(prog / "rumoze", false);
    const fs::path drawing = folder / "pos.dwo";
    const struct {
        const char* name;
        int answer;
        std::string args;
    } rows[] = {{"no reads the drawing", 0, pos.string() + "\n"},
                {"yes makes a new one", 1, pos.string() + "\n-NewDrawing\n"}};
    for (const auto& r : rows) {
        std::ofstream(drawing) << "drawing";
        boxes.boxes.clear();
        boxes.answer(r.answer);
        launch_overview_drawing(window.get());
        ASSERT_EQ(boxes.boxes.size(), 1u) << r.name;
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question) << r.name;
        EXPECT_EQ(boxes.boxes[0].text, "Vorhandene Zeichnung ersetzen?") << r.name;
        EXPECT_EQ(read_text(drawing), "drawing") << r.name;
        EXPECT_EQ(read_text(prog / "rumoze.args"), r.args) << r.name;
    }
    fs::remove(drawing);
    boxes.boxes.clear();
    launch_overview_drawing(window.get());
    EXPECT_TRUE(boxes.boxes.empty()) << "no drawing, no question";
    EXPECT_EQ(read_text(prog / "rumoze.args"), pos.string() + "\n");
}

TEST_F(Launch, TimberLibraryOnlyFromTheProgramFolder) {
    const std::vector<char> rec(1 << 16, 0);
    dbm_put(CHAP_EVLB, 1, rec.data());
    app_update_menus();
    // A library planted beside the position is never taken.
    std::ofstream(folder / "libDlgZarn.so") << "x";
    boxes.boxes.clear();
    EXPECT_EQ(launch_timber_conn(window.get()), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("ab Version 2012.03"), std::string::npos);
    EXPECT_EQ(fs::path(launch_timber_library_path()).parent_path(), prog);
}

}  // namespace
}  // namespace rumo
