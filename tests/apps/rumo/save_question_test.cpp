// The save question of "Beenden" and "Öffnen... / Neu..." as a user meets it in rumo's main window
// on the offscreen platform: it is asked only when the model differs from the position's file, so
// not after opening and only looking, after a save and a run of the overview drawing or the table
// input (the real programs), or after a cancelled "Öffnen... / Neu..." and a save; it is asked
// after a change, and after a restore from the undo ring wrote the position's file even when the
// model was then put back as it was. A position open read-only is marked in the title and offers no
// command that writes it. A position that cannot be read gives one message with its reason.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/menu.h"
#include "apps/rumo/tool_bar.h"
#include "frame/app_settings.h"
#include "frame/launch_logic.h"
#include "frame/position_names.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/undo_ring.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"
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

std::string sq_bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SqOpenDialog final : public FileDialogSink {
  public:
    SqOpenDialog() { set_file_dialog_sink(this); }
    ~SqOpenDialog() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view, std::string_view, std::string_view,
                   std::string& path) override {
        if (choice.empty()) return false;
        path = choice;
        return true;
    }
    std::string choice;  // empty: the dialog is cancelled
};

// The members are open to the sessions' steps.
class SaveQuestion : public ::testing::Test {
  public:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        app_settings_reset();
        set_private_undo_root(dir / "private");
        messages_reset();
        model_init(SYS_SPACE_FRAME);
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write(pos().c_str()), 1);
        model_init(SYS_SPACE_FRAME);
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
        set_yes_no_cancel([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            return answer;
        });
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        RTFX_SetCurrentFile(pos().c_str());
        ASSERT_EQ(file_open(0), 1);
        app_position_opened();
        app_command(40031);
        QApplication::processEvents();
    }
    void TearDown() override {
        close_work();
        close_display();
        QApplication::processEvents();
        qunsetenv("RUMO_EXIT_AFTER_START");
        qunsetenv("RUMO_CONFIG_DIR");
        set_yes_no_cancel(nullptr);
        set_position_refresh(nullptr);
        calc_set_wait_pump(nullptr);
        set_command_window(nullptr);
        window.reset();
        position_close();
        undo_ring().set_listener(nullptr);
        toolbar_set_undo_hooks({});
        set_private_undo_root({});
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    fs::path pos() const { return dir / "portal.rmo"; }

    // A click on a tool-bar button, as the user makes it.
    void click(int id) {
        QAbstractButton* b = window->buttons()->button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A menu item chosen.
    void choose(int command) {
        QAction* a = find_command(window->menuBar(), command);
        ASSERT_NE(a, nullptr) << command;
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
        QApplication::processEvents();
    }
    // The suite's real programs, started as unattended runs that end at once.
    void use_real_program(const char* program) {
        launch_set_program_folder(fs::path(program).parent_path().string());
        qputenv("RUMO_EXIT_AFTER_START", "1");
        qputenv("RUMO_CONFIG_DIR", host_config_dir().string().c_str());
    }
    static void set_node3_x(double x) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, 3, &k);
        k.x = x;
        dbm_put(CHAP_KNOT, 3, &k);
    }
    static double node3_x() {
        KnotRecord k;
        dbm_get(CHAP_KNOT, 3, &k);
        return k.x;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    SqOpenDialog files;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> questions;
    int answer = -1;
};

struct Session {
    const char* name;
    std::function<void(SaveQuestion&)> steps;  // what the user does before "Beenden"
    bool asks;                                 // whether "Beenden" asks
};

void PrintTo(const Session& s, std::ostream* out) {
    *out << s.name;
}

class EndOfSession : public SaveQuestion, public ::testing::WithParamInterface<Session> {};

TEST_P(EndOfSession, AsksOnlyWhenTheModelDiffersFromTheFile) {
    ASSERT_NO_FATAL_FAILURE(GetParam().steps(*this));
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    const std::string file_before = sq_bytes_of(pos());
    questions.clear();
    answer = -1;  // Cancel, should it ask: the program stays open
    choose(40020);
    QApplication::processEvents();
    if (GetParam().asks) {
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Änderungen unter \"portal.rmo\" speichern?");
        EXPECT_TRUE(window->isVisible());
    } else {
        EXPECT_TRUE(questions.empty()) << questions.front();
        EXPECT_FALSE(window->isVisible()) << "the program ended";
    }
    EXPECT_EQ(sq_bytes_of(pos()), file_before) << "ending writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, EndOfSession,
    ::testing::Values(Session{"OpenedAndOnlyViewed",
                              [](SaveQuestion& q) {
                                  q.click(2628);    // looking along -x
                                  q.click(1024);    // centred
                                  q.choose(40021);  // the display parameters, opened and closed
                                  close_display();
                                  q.choose(40031);
                              },
                              false},
                      Session{"SavedThenOverviewDrawing",
                              [](SaveQuestion& q) {
                                  SaveQuestion::set_node3_x(7.5);
                                  q.click(1626);
                                  q.use_real_program(RUMOZE_PROGRAM);
                                  q.click(1560);
                              },
                              false},
                      Session{"SavedThenTableInput",
                              [](SaveQuestion& q) {
                                  SaveQuestion::set_node3_x(7.5);
                                  q.click(1626);
                                  q.use_real_program(RUMOD_PROGRAM);
                                  q.click(1630);
                                  EXPECT_EQ(SaveQuestion::node3_x(), 7.5)
                                      << "read back from the table input";
                              },
                              false},
                      Session{"ChangedThenOpenCancelledThenSaved",
                              [](SaveQuestion& q) {
                                  SaveQuestion::set_node3_x(7.5);
                                  q.answer = 1;  // "Ja" to the question before the open dialog
                                  q.choose(40053);
                                  EXPECT_EQ(q.questions.size(), 1u) << "the change was asked for";
                                  q.click(1626);
                              },
                              false},
                      Session{"OpenCancelledTwice",
                              [](SaveQuestion& q) {
                                  q.choose(40053);
                                  q.choose(40053);
                                  EXPECT_TRUE(q.questions.empty()) << "nothing changed";
                              },
                              false},
                      Session{"MovedAndMovedBack",
                              [](SaveQuestion& q) {
                                  const double x = SaveQuestion::node3_x();
                                  SaveQuestion::set_node3_x(7.5);
                                  q.click(1634);
                                  SaveQuestion::set_node3_x(x);
                              },
                              false},
                      Session{"Changed", [](SaveQuestion&) { SaveQuestion::set_node3_x(7.5); },
                              true},
                      Session{"ChangedAndSavedAsCopyOfTheSame",
                              [](SaveQuestion& q) {
                                  SaveQuestion::set_node3_x(7.5);
                                  q.click(1626);
                                  SaveQuestion::set_node3_x(8.5);
                              },
                              true},
                      // The restore writes the state 7.5 into the position's file; the model put
                      // back to the opened state no longer matches that file.
                      Session{"RestoredFromTheUndoRingThenPutBack",
                              [](SaveQuestion& q) {
                                  const double x = SaveQuestion::node3_x();
                                  SaveQuestion::set_node3_x(7.5);
                                  q.click(1634);
                                  SaveQuestion::set_node3_x(8.5);
                                  q.click(1627);
                                  EXPECT_EQ(SaveQuestion::node3_x(), 7.5);
                                  SaveQuestion::set_node3_x(x);
                              },
                              true}),
    [](const ::testing::TestParamInfo<Session>& p) { return std::string(p.param.name); });

// Another program holds the position: this window opens it read-only, says so in its title and
// greys every command that would write the position, instead of offering them and failing.
TEST_F(SaveQuestion, ReadOnlyPositionIsMarkedAndOffersNoWritingCommand) {
    const std::string plain_title = window->windowTitle().toStdString();
    EXPECT_EQ(plain_title.find("schreibgeschützt"), std::string::npos);
    close_work();
    position_close();  // this window lets go, another program takes the position
    PositionLock other;
    ASSERT_EQ(other.acquire(pos(), "rumo"), PositionLock::Result::taken);
    boxes.answer(1);  // "open it read-only?"
    files.choice = pos().string();
    choose(40053);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("schreibgeschützt geöffnet"), std::string::npos);
    ASSERT_TRUE(position_read_only());
    const QString title = window->windowTitle();
    EXPECT_TRUE(title.endsWith(QString::fromStdString(pos().string()) + " (schreibgeschützt)"))
        << title.toStdString();

    for (const int id : {1626, 1630, 1560, 1561, 1740, 1634}) {
        QAbstractButton* b = window->buttons()->button(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_FALSE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    for (const int command : {40054, 40048, 40034, 40334, 40039}) {
        QAction* a = find_command(window->menuBar(), command);
        ASSERT_NE(a, nullptr) << command;
        EXPECT_FALSE(a->isEnabled()) << command;
    }
    // Still offered: saving under another name, the object dialog, the calculation.
    for (const int command : {40055, 40031, 40032})
        EXPECT_TRUE(find_command(window->menuBar(), command)->isEnabled()) << command;
    QApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the greyed buttons led nowhere";
    EXPECT_TRUE(questions.empty());
}

struct Unwritable {
    const char* name;
    bool folder;         // the folder is write-protected, else the position file
    const char* reason;  // what the one box says why
};

void PrintTo(const Unwritable& u, std::ostream* out) {
    *out << u.name;
}

class UnwritablePosition : public SaveQuestion, public ::testing::WithParamInterface<Unwritable> {};

// A position that cannot be written where it is opens read-only as one that another program
// holds: one box says why, the title is marked and the commands that write are greyed. The mode
// bits decide, so that this holds for root too.
TEST_P(UnwritablePosition, IsMarkedOnceAndOffersNoWritingCommand) {
    const fs::path folder = dir / "schutz";
    fs::create_directories(folder);
    const fs::path target = folder / "portal.rmo";
    fs::copy_file(pos(), target);
    const fs::path writable = GetParam().folder ? folder : target;
    const fs::perms before = fs::status(writable).permissions();
    fs::permissions(writable,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string bytes = sq_bytes_of(target);
    files.choice = target.string();
    choose(40053);
    fs::permissions(writable, before);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("kann hier nicht gespeichert werden"), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find(GetParam().reason), std::string::npos)
        << boxes.boxes[0].text;
    ASSERT_TRUE(position_read_only());
    const QString title = window->windowTitle();
    EXPECT_TRUE(title.endsWith(QString::fromStdString(target.string()) + " (schreibgeschützt)"))
        << title.toStdString();
    for (const int id : {1626, 1630, 1634}) {
        QAbstractButton* b = window->buttons()->button(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_FALSE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    for (const int command : {40054, 40048}) {
        QAction* a = find_command(window->menuBar(), command);
        ASSERT_NE(a, nullptr) << command;
        EXPECT_FALSE(a->isEnabled()) << command;
    }
    EXPECT_TRUE(find_command(window->menuBar(), 40055)->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the greyed buttons led nowhere";
    EXPECT_EQ(sq_bytes_of(target), bytes);
    std::vector<fs::path> made;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.path() != target) made.push_back(f.path());
    EXPECT_TRUE(made.empty()) << made.front();
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritablePosition,
                         ::testing::Values(Unwritable{"WriteProtectedFile", false,
                                                      "ist schreibgeschützt: Zugriff verweigert"},
                                           Unwritable{"WriteProtectedFolder", true, "Der Ordner"}),
                         [](const ::testing::TestParamInfo<Unwritable>& p) {
                             return std::string(p.param.name);
                         });

struct Unreadable {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

void PrintTo(const Unreadable& u, std::ostream* out) {
    *out << u.name;
}

class UnreadablePosition : public SaveQuestion, public ::testing::WithParamInterface<Unreadable> {};

// "Öffnen... / Neu..." of a position that cannot be read: one box that names the position and the
// reason in German; the open position stays.
TEST_P(UnreadablePosition, OneBoxNamesTheReason) {
    const fs::path bad = dir / "kaputt.rmo";
    GetParam().make(bad);
    files.choice = bad.string();
    choose(40053);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Die Position \"" + bad.string() +
                                       "\" kann nicht gelesen werden.\n" + GetParam().reason);
    EXPECT_EQ(host_current_position(), pos());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePosition,
    ::testing::Values(
        Unreadable{"DanglingLink", [](const fs::path& p) { fs::create_symlink("fehlt.rmo", p); },
                   "Datei oder Verzeichnis nicht gefunden"},
        Unreadable{"LinkLoop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
                   "Zu viele Ebenen aus symbolischen Verknüpfungen"},
        Unreadable{"EmptyFile", [](const fs::path& p) { std::ofstream(p, std::ios::binary); },
                   "Die Datei ist leer."},
        Unreadable{"NotAModelFile",
                   [](const fs::path& p) { std::ofstream(p) << "Nur ein Text, kein Modell.\n"; },
                   "Die Datei ist keine RUMO-Datei."},
        Unreadable{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                   "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)"}),
    [](const ::testing::TestParamInfo<Unreadable>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
