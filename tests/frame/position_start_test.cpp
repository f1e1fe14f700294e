// Opening the start position and the save question on closing, over real files.
#include "frame/position_start.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "frame/app_settings.h"
#include "frame/launch_logic.h"
#include "frame/position_names.h"
#include "frame/undo_ring.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/system_reason.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/frame/sample_position.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class ScriptedFiles final : public FileDialogSink {
  public:
    ScriptedFiles() { set_file_dialog_sink(this); }
    ~ScriptedFiles() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view title, std::string_view, std::string_view,
                   std::string& path) override {
        titles.emplace_back(title);
        proposals.push_back(path);
        if (choice.empty()) return false;
        path = choice;
        return true;
    }
    std::string choice;
    std::vector<std::string> titles;
    std::vector<std::string> proposals;  // the folder each dialog started in
};

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PositionStart : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        // The test's own template folder, so that templates saved elsewhere do not count.
        host_set_suite_value("vorlagendir", (dir / "vorlagen").string());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "portal.rmo").c_str()), 1);
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        position_close();
        set_yes_no_cancel(nullptr);
        messages_reset();
        host_set_config_dir(dir.path() / "gone");
    }
    test::TempDir dir;
    test::RecordingMessages boxes;
    ScriptedFiles files;
};

TEST_F(PositionStart, CurrentPositionOpensWithoutAsking) {
    RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
    ASSERT_EQ(file_open(0), 1);
    EXPECT_TRUE(files.titles.empty());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), sample::MEMBERS);
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 3, &k), 3);
    EXPECT_EQ(k.x, 6.0);
    EXPECT_EQ(k.z, -4.0);
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "portal.rmo").string());
}

TEST_F(PositionStart, WithoutPositionTheDialogAsksAndCancelEnds) {
    ASSERT_EQ(file_open(0), 0);
    ASSERT_EQ(files.titles.size(), 1u);
    EXPECT_EQ(files.titles[0], "Neue Position anlegen / vorhandene Position öffnen");
    files.choice = (dir / "portal.rmo").string();
    EXPECT_EQ(file_open(0), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
}

TEST_F(PositionStart, NewNameGivesAnEmptyModel) {
    files.choice = (dir / "neu.rmo").string();
    ASSERT_EQ(file_open(1), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "neu.rmo"));
    EXPECT_EQ(host_get("file/fe").value_or(""), "neu.rmo");
}

TEST_F(PositionStart, UnreadableFileIsReportedAndLeftAlone) {
    std::ofstream(dir / "kaputt.rmo") << "not a model file";
    const std::string before = bytes_of(dir / "kaputt.rmo");
    RTFX_SetCurrentFile((dir / "kaputt.rmo").c_str());
    EXPECT_EQ(file_open(0), 0);
    EXPECT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(bytes_of(dir / "kaputt.rmo"), before);
}

// A folder, a pipe or a link to /dev/zero beside a good position, at start and through "Öffnen":
// the position opens, a box says why where the program promised one, nothing counts as changed
// and the position's file stays as it was.
struct OddNeighbourCase {
    const char* name;
    const char* file;  // relative to the test's folder
    const char* told;  // a box names the file with this text and the reason, or nullptr
};

void PrintTo(const OddNeighbourCase& row, std::ostream* os) {
    *os << row.name;
}

class OddNeighbour
    : public PositionStart,
      public ::testing::WithParamInterface<std::tuple<OddNeighbourCase, test::OddFile>> {};

bool told(const test::RecordingMessages& boxes, const std::string& text) {
    for (const auto& b : boxes.boxes)
        if (b.text.find(text) != std::string::npos &&
            b.text.find(kNotPlainFile) != std::string::npos)
            return true;
    return false;
}

TEST_P(OddNeighbour, PositionOpensAndTheNeighbourIsNotTaken) {
    const auto& [c, kind] = GetParam();
    const std::filesystem::path odd = dir / c.file;
    test::make_odd_file(odd, kind);
    // A folder with contents, so that no clean-up takes it away before it is met.
    if (kind == test::OddFile::folder) std::ofstream(odd / "inhalt") << "x";
    const std::string before = bytes_of(dir / "portal.rmo");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "at start" : "through Öffnen");
        boxes.boxes.clear();
        if (mode == 0)
            RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
        else
            files.choice = (dir / "portal.rmo").string();
        ASSERT_EQ(file_open(mode), 1);
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
        // As the program does once a position is open: its files' state is taken, and read
        // again on closing.
        position_take_saved_state();
        EXPECT_FALSE(position_changed());
        if (c.told) {
            EXPECT_TRUE(told(boxes, c.told));
        }
    }
    EXPECT_EQ(bytes_of(dir / "portal.rmo"), before);
    position_close();
    std::filesystem::remove_all(odd);
}

const OddNeighbourCase kOddNeighbours[] = {
    {"Sections", "portal.teq", "Querschnittsdatenbank"},
    {"UndoModel", "portal~00.~rmo", nullptr},
    {"UndoSections", "portal~00.~teq", nullptr},
    {"Lock", "portal.rmo.~lck", nullptr},
    {"Journal", "portal.rmo.~pair", nullptr},
};

INSTANTIATE_TEST_SUITE_P(
    Files, OddNeighbour,
    ::testing::Combine(::testing::ValuesIn(kOddNeighbours), ::testing::ValuesIn(test::kOddFiles)),
    [](const ::testing::TestParamInfo<std::tuple<OddNeighbourCase, test::OddFile>>& p) {
        return std::string(std::get<0>(p.param).name) + test::odd_file_name(std::get<1>(p.param));
    });

// A defaults template that is no plain file: the new position starts empty, and a box says why.
class OddTemplate : public PositionStart, public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(OddTemplate, NewPositionStartsEmptyAndSaysWhy) {
    std::filesystem::create_directory(dir / "vorlagen");
    const std::filesystem::path odd = dir / "vorlagen" / "KV-RUMO Vorbelegung.rmo";
    test::make_odd_file(odd, GetParam());
    files.choice = (dir / "neu.rmo").string();
    ASSERT_EQ(file_open(1), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_TRUE(told(boxes, "Vorbelegung"));
    position_close();
    std::filesystem::remove_all(odd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddTemplate, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

// A start on a current position that cannot be opened: it is reported, the host forgets it, and
// the open dialog offers another, starting in its folder when that exists.
struct StartCase {
    const char* name;
    const char* file;          // the current position, relative to the test's folder
    const char* contents;      // nullptr: the file is not made
    const char* message;       // the last message, "%s" the position or its folder
    const char* message_path;  // relative to the test's folder
    bool dialog_in_folder;     // the dialog starts in the test's folder, else in none
};

void PrintTo(const StartCase& row, std::ostream* os) {
    *os << row.name;
}

class StartOnBadPosition : public PositionStart, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartOnBadPosition, IsForgottenAndTheDialogOffersAnother) {
    const StartCase& c = GetParam();
    const std::filesystem::path bad = dir / c.file;
    if (c.contents) std::ofstream(bad) << c.contents;
    RTFX_SetCurrentFile(bad.c_str());
    int asked_type = 0;
    set_settings_dialog([&] { ++asked_type; });

    EXPECT_EQ(file_open(0), 0) << "the dialog was cancelled";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, format_c(c.message, (dir / c.message_path).c_str()));
    EXPECT_EQ(boxes.boxes.size(), 1u) << "said once";
    if (!c.contents) {
        EXPECT_FALSE(std::filesystem::exists(bad.parent_path()));
    } else {
        EXPECT_EQ(bytes_of(bad), c.contents);
    }
    EXPECT_EQ(asked_type, 0);
    EXPECT_EQ(host_get("file/dpfe"), std::nullopt) << "not kept as the current position";
    ASSERT_EQ(files.titles.size(), 1u);
    EXPECT_EQ(files.proposals[0], c.dialog_in_folder ? dir.path().string() : "");

    // The next start asks at once, without the errors of the last one.
    const size_t shown = boxes.boxes.size();
    EXPECT_EQ(file_open(0), 0);
    EXPECT_EQ(boxes.boxes.size(), shown);
    EXPECT_EQ(files.titles.size(), 2u);

    // A readable position chosen in the dialog opens.
    files.choice = (dir / "portal.rmo").string();
    ASSERT_EQ(file_open(0), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(host_get("file/fe").value_or(""), "portal.rmo");
    set_settings_dialog(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartOnBadPosition,
    ::testing::Values(StartCase{"EmptyFile", "leer.rmo", "",
                                "Die Position \"%s\" kann nicht gelesen werden.\n"
                                "Die Datei ist leer.",
                                "leer.rmo", true},
                      StartCase{"NotAModelFile", "text.rmo", "not a model file",
                                "Die Position \"%s\" kann nicht gelesen werden.\n"
                                "Die Datei ist keine RUMO-Datei.",
                                "text.rmo", true},
                      StartCase{"FolderMissing", "fehlt/neu.rmo", nullptr,
                                "Der Ordner \"%s\" existiert nicht.", "fehlt", false}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

TEST_F(PositionStart, SaveQuestionOnClosing) {
    RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
    ASSERT_EQ(file_open(0), 1);
    std::vector<std::string> asked;
    int answer = 0;
    set_yes_no_cancel([&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return answer;
    });
    int previews = 0;  // the preview beside the position goes with every save
    set_preview_writer([&](int width) { previews += width == 300 ? 1 : 100; });
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    k.x = 7.5;
    dbm_put(CHAP_KNOT, 3, &k);

    answer = -1;  // Cancel: the program stays open, nothing written
    EXPECT_EQ(file_save(0), 0);
    answer = 0;  // No: nothing written
    EXPECT_EQ(file_save(0), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "KV-RUMO|Änderungen unter \"portal.rmo\" speichern?");
    EXPECT_EQ(previews, 0);

    answer = 1;  // Yes: written, and read back by a fresh load
    EXPECT_EQ(file_save(0), 1);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(file_save(4), 1);
    EXPECT_EQ(previews, 2);
    set_preview_writer(nullptr);
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
    dbm_get(CHAP_KNOT, 3, &k);
    EXPECT_EQ(k.x, 7.5);
}

// The preview picture is written after the model, so that a preview that fails costs the model
// nothing: when it is written the position's file holds the change already.
TEST_F(PositionStart, PreviewFollowsTheSavedModel) {
    RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
    ASSERT_EQ(file_open(0), 1);
    const std::string opened = bytes_of(dir / "portal.rmo");
    std::vector<std::string> seen;
    set_preview_writer([&](int) { seen.push_back(bytes_of(dir / "portal.rmo")); });
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    k.x = 7.5;
    dbm_put(CHAP_KNOT, 3, &k);
    EXPECT_EQ(file_save(4), 1);
    set_preview_writer(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0], opened) << "the preview came before the model";
    EXPECT_EQ(seen[0], bytes_of(dir / "portal.rmo"));
}

TEST_F(PositionStart, FailedSaveKeepsTheProgramOpen) {
    RTFX_SetCurrentFile((dir / "fehlt" / "portal.rmo").c_str());
    set_yes_no_cancel([](const std::string&, const std::string&) { return 1; });
    EXPECT_EQ(file_save(0), 0);
    EXPECT_FALSE(boxes.boxes.empty());
}

// The position's files, its undo ring and the model in memory together.
class PositionFiles : public PositionStart {
  protected:
    // "Ende" three times, the question of a save under another name answered "Abbrechen", "Nein"
    // and "Speichern unter..." (into "kopie/neu.rmo"): each time it is asked once, with
    // `question`, and no plain save is offered. `open_before` is the open position's file name
    // until the copy is written; `each` checks what else every answer leaves.
    void end_answering_elsewhere(const std::string& question, const char* open_before,
                                 const std::function<void()>& each = {}) {
        std::vector<std::string> offered_yes;
        set_yes_no_cancel([&](const std::string&, const std::string& text) {
            offered_yes.push_back(text);
            return 1;
        });
        std::filesystem::create_directory(dir / "kopie");
        set_position_dialogs(nullptr,
                             [&](const std::string&, const std::string&, std::string& path) {
                                 path = (dir / "kopie" / "neu.rmo").string();
                                 return true;
                             });
        const struct {
            const char* name;
            int answer;
            int result;
            const char* open_after;  // the open position's file name afterwards
        } rows[] = {
            {"Abbrechen", -1, 0, open_before},
            {"Nein", 0, 1, open_before},
            {"Speichern unter", 1, 1, "neu.rmo"},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            std::vector<std::string> asked;
            set_save_elsewhere_question([&](const std::string& caption, const std::string& text) {
                asked.push_back(caption + "|" + text);
                return r.answer;
            });
            EXPECT_EQ(file_save(0), r.result);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], "KV-RUMO|" + question);
            EXPECT_EQ(host_get("file/fe").value_or(""), r.open_after);
            if (each) each();
        }
        set_save_elsewhere_question(nullptr);
        set_yes_no_cancel(nullptr);
        EXPECT_TRUE(offered_yes.empty()) << offered_yes.front();
    }
    void SetUp() override {
        PositionStart::SetUp();
        app_settings_reset();
        set_private_undo_root(dir / "private");
        std::filesystem::create_directory(dir / "private");
        std::filesystem::permissions(dir / "private", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
        ASSERT_EQ(file_open(0), 1);
    }
    void TearDown() override {
        set_position_dialogs(nullptr, nullptr);
        set_settings_dialog(nullptr);
        set_private_undo_root({});
        app_settings_reset();
        PositionStart::TearDown();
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
    // Node 3's x in a model file, read by a fresh load.
    static double node3_x_in(const std::filesystem::path& file) {
        model_init(SYS_SPACE_FRAME);
        EXPECT_EQ(frame_model_load(file.c_str()), 1) << file;
        return node3_x();
    }
    static std::string listed() {
        std::string s;
        for (const UndoEntry& e : undo_ring().entries()) s += (s.empty() ? "" : ",") + e.text;
        return s;
    }
    static void expect_listed_copies_exist(const std::filesystem::path& undo_base) {
        for (const UndoEntry& e : undo_ring().entries()) {
            EXPECT_TRUE(std::filesystem::exists(undo_model_copy(undo_base, e.copy))) << e.text;
            EXPECT_TRUE(std::filesystem::exists(undo_section_copy(undo_base, e.copy))) << e.text;
        }
    }
    void answer(int a) {
        set_yes_no_cancel([a](const std::string&, const std::string&) { return a; });
    }
};

TEST_F(PositionFiles, OpenTakesCopyZeroBesideThePosition) {
    EXPECT_EQ(listed(), "A*");
    EXPECT_TRUE(std::filesystem::exists(dir / "portal~00.~rmo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "portal~00.~teq"));
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    set_node3_x(8.0);
    ASSERT_EQ(file_undo(0), 1);
    EXPECT_EQ(listed(), "02*,01,A");
    expect_listed_copies_exist(dir / "portal");
    undo_ring().select(1);
    ASSERT_EQ(file_undo(1), 1);
    EXPECT_EQ(node3_x(), 7.5);
    EXPECT_EQ(listed(), "02,01*,A");
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
}

// The open position's unreadable file is never replaced, not even when a template exists.
TEST_F(PositionFiles, UnreadableFileIsNotReplacedByTheTemplate) {
    std::filesystem::create_directory(dir / "vorlagen");
    host_set_suite_value("vorlagendir", (dir / "vorlagen").string());
    ASSERT_EQ(file_save(3), 1);
    ASSERT_TRUE(std::filesystem::exists(dir / "vorlagen" / "KV-RUMO Vorbelegung.rmo"));
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);

    std::ofstream(dir / "kaputt.rmo") << "not a model file";
    files.choice = (dir / "kaputt.rmo").string();
    EXPECT_EQ(file_open(1), 0);
    EXPECT_EQ(bytes_of(dir / "kaputt.rmo"), "not a model file");
    EXPECT_EQ(host_get("file/fe").value_or(""), "portal.rmo");
    EXPECT_EQ(listed(), "A*") << "the open position keeps its ring";

    // A new name is made from the template, which always asks for the system type.
    int asked = 0;
    set_settings_dialog([&] {
        ++asked;
        g_header.sys_type = SYS_GRILLAGE;
        header_store();
    });
    files.choice = (dir / "neu.rmo").string();
    ASSERT_EQ(file_open(1), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(g_header.sys_type, SYS_GRILLAGE);
    EXPECT_FALSE(std::filesystem::exists(dir / "portal~00.~rmo")) << "old copies deleted";
}

// "Öffnen... / Neu..." on a position without system type whose settings dialog is cancelled: the
// open position keeps its model, name and undo copies, a new position leaves no file behind, and
// the next save writes the old model, not the other one.
struct NoTypeCase {
    const char* name;
    const char* chosen;
    bool with_template;  // a defaults template exists (node 3 at x = 9.5, no system type)
};

void PrintTo(const NoTypeCase& row, std::ostream* os) {
    *os << row.name;
}

class OpenWithoutSystemType : public PositionFiles,
                              public ::testing::WithParamInterface<NoTypeCase> {};

TEST_P(OpenWithoutSystemType, KeepsTheOpenPosition) {
    const NoTypeCase& c = GetParam();
    if (c.with_template) {
        std::filesystem::create_directory(dir / "vorlagen");
        set_node3_x(9.5);
        ASSERT_EQ(file_save(3), 1);
        set_node3_x(6.0);
    }
    const std::string portal_before = bytes_of(dir / "portal.rmo");
    int asked = 0, refreshed = 0;
    set_settings_dialog([&] {
        ++asked;
        EXPECT_EQ(g_header.sys_type, 0);
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), c.with_template ? sample::NODES : 0);
        EXPECT_EQ(node3_x(), c.with_template ? 9.5 : 0.0);
    });
    set_position_refresh([&] { ++refreshed; });

    files.choice = (dir / c.chosen).string();
    EXPECT_EQ(file_open(1), 0);
    set_position_refresh(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_GE(refreshed, 1) << "the view follows the model loaded again";
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(node3_x(), 6.0);
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "portal.rmo").string());
    EXPECT_EQ(listed(), "A*");
    expect_listed_copies_exist(dir / "portal");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(position_files(position_base(dir / c.chosen)).empty())
        << "no file of the new position is left";
    EXPECT_EQ(bytes_of(dir / "portal.rmo"), portal_before);

    ASSERT_EQ(file_save(4), 1);
    EXPECT_EQ(node3_x_in(dir / "portal.rmo"), 6.0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenWithoutSystemType,
                         ::testing::Values(NoTypeCase{"NewName", "neu.rmo", false},
                                           NoTypeCase{"NewNameWithoutExtension", "neu", false},
                                           NoTypeCase{"NewNameFromTheTemplate", "neu.rmo", true}),
                         [](const ::testing::TestParamInfo<NoTypeCase>& p) {
                             return std::string(p.param.name);
                         });

// The open position cannot be read again after the other's system type was not chosen: no
// position stays current, so no save writes the other model over the old file.
TEST_F(PositionFiles, OpenPositionThatCannotBeLoadedAgainIsNotOverwritten) {
    set_settings_dialog([&] { std::ofstream(dir / "portal.rmo") << "kaputt"; });
    files.choice = (dir / "neu.rmo").string();
    EXPECT_EQ(file_open(1), 0);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text,
              "Die Position \"" + (dir / "portal.rmo").string() +
                  "\" kann nicht wieder geöffnet werden; ihre Dateien bleiben unverändert.\n"
                  "Die Datei ist keine RUMO-Datei.\n"
                  "Der zuletzt gespeicherte Stand bleibt in \"" +
                  (dir / "portal~00.~rmo").string() + "\" erhalten.");
    EXPECT_EQ(host_get("file/dpfe"), std::nullopt);
    EXPECT_EQ(file_save(4), 0);
    EXPECT_EQ(bytes_of(dir / "portal.rmo"), "kaputt");
}

// The same with the copies beside the position and in the private folder: the program lets go of
// the position it could not read again. Its lock goes; its undo copies stay, named in the box, as
// they hold its last saved state; the other position, not opened, keeps no lock either.
TEST_F(PositionFiles, OpenPositionThatCannotBeLoadedAgainIsLetGo) {
    for (const int in_temp : {0, 1}) {
        SCOPED_TRACE(in_temp);
        position_close();
        g_undo_in_temp = in_temp;
        RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "portal.rmo").c_str()), 1);
        model_init(SYS_SPACE_FRAME);
        ASSERT_EQ(file_open(0), 1);
        set_node3_x(7.5);
        ASSERT_EQ(file_undo(0), 1);
        const std::filesystem::path base = undo_base_for(dir / "portal.rmo", in_temp == 1);
        ASSERT_TRUE(std::filesystem::exists(undo_model_copy(base, 1)));
        ASSERT_EQ(position_access(dir / "portal.rmo"), PositionAccess::own);

        set_settings_dialog([&] { std::ofstream(dir / "portal.rmo") << "kaputt"; });
        files.choice = (dir / "neu.rmo").string();
        EXPECT_EQ(file_open(1), 0);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_NE(boxes.boxes.back().text.find("kann nicht wieder geöffnet werden"),
                  std::string::npos);
        EXPECT_NE(boxes.boxes.back().text.find("Der zuletzt gespeicherte Stand bleibt in \"" +
                                               undo_model_copy(base, 0).string() + "\" erhalten."),
                  std::string::npos)
            << boxes.boxes.back().text;
        EXPECT_EQ(position_access(dir / "portal.rmo"), PositionAccess::free);
        EXPECT_EQ(position_access(dir / "neu.rmo"), PositionAccess::free);
        EXPECT_FALSE(std::filesystem::exists(position_lock_file(dir / "portal.rmo")));
        EXPECT_FALSE(std::filesystem::exists(position_lock_file(dir / "neu.rmo")));
        // The copies are what is left of the damaged position: they stay, out of the list.
        for (const int n : {0, 1}) {
            EXPECT_TRUE(std::filesystem::exists(undo_model_copy(base, n))) << n;
            EXPECT_TRUE(std::filesystem::exists(undo_section_copy(base, n))) << n;
        }
        EXPECT_EQ(listed(), "");
        // The end of the program, with no position open, takes nothing of them.
        EXPECT_EQ(file_undo(-1), 0);
        EXPECT_TRUE(std::filesystem::exists(undo_model_copy(base, 0)));
        remove_undo_copies({dir / "portal", base});
        EXPECT_EQ(bytes_of(dir / "portal.rmo"), "kaputt");
        set_settings_dialog(nullptr);
        boxes.boxes.clear();
    }
}

// A new position in a folder that does not exist: said once, before anything is asked or changed.
TEST_F(PositionFiles, NewPositionInAMissingFolderChangesNothing) {
    int asked = 0;
    set_settings_dialog([&] { ++asked; });
    set_node3_x(7.5);
    files.choice = (dir / "fehlt" / "neu.rmo").string();
    EXPECT_EQ(file_open(1), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Der Ordner \"" + (dir / "fehlt").string() + "\" existiert nicht.");
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "fehlt"));
    EXPECT_EQ(node3_x(), 7.5) << "the model in memory is untouched";
    EXPECT_EQ(host_get("file/fe").value_or(""), "portal.rmo");
    EXPECT_EQ(listed(), "A*");
    expect_listed_copies_exist(dir / "portal");
}

TEST_F(PositionFiles, FailedSaveKeepsTheRingAndTheProgramOpen) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    answer(1);
    const int closing = file_save(0);
    const int saving = file_save(4);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(closing, 0);
    EXPECT_EQ(saving, 0);
    EXPECT_EQ(listed(), "01*,A");
    expect_listed_copies_exist(dir / "portal");
    EXPECT_EQ(node3_x_in(dir / "portal.rmo"), 6.0);
}

// A program started on the position gets it only when the save before succeeded. After a failed
// save nothing is handed over: the model keeps its change, the lock stays and the position's file
// its bytes, so that nothing reads the old file over the change and the end still asks.
TEST_F(PositionFiles, AHandOverWhoseSaveFailedGivesNothing) {
    namespace fs = std::filesystem;
    const fs::path pos = dir / "portal.rmo";
    const fs::path journal = dir / "portal.rmo.~pair";
    const struct {
        const char* name;
        std::function<void()> plant;
        std::function<void()> clear;
        bool saved;
    } rows[] = {
        {"a user's file under the pair's journal",
         [&] { std::ofstream(journal) << "eine Datei des Benutzers\n"; },
         [&] { fs::remove(journal); }, false},
        {"disk full",
         [] {
             AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             });
         },
         [] { AtomicFile::set_write_hook(nullptr); }, false},
        {"write-protected position file", [&] { fs::permissions(pos, fs::perms(0444)); },
         [&] { fs::permissions(pos, fs::perms(0644)); }, false},
        {"saved", [] {}, [] {}, true},
    };
    double x = 7.0;
    for (const auto& r : rows) {
        x += 0.5;
        set_node3_x(x);
        const std::string before = bytes_of(pos);
        r.plant();
        boxes.boxes.clear();
        std::string kept = "left from before";
        const std::optional<LaunchCommand> command =
            launch_hand_over(launch_command_table_input(), kept);
        r.clear();
        EXPECT_TRUE(kept.empty()) << r.name;
        EXPECT_EQ(node3_x(), x) << r.name;
        if (r.saved) {
            ASSERT_TRUE(command) << r.name;
            EXPECT_EQ(command->args.at(0), pos.string()) << r.name;
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
            EXPECT_EQ(position_access(pos), PositionAccess::free) << "the lock let go";
            EXPECT_TRUE(position_lock_resume());
            EXPECT_EQ(node3_x_in(pos), x) << r.name;
            continue;
        }
        EXPECT_FALSE(command) << r.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << r.name;
        EXPECT_NE(boxes.boxes[0].text.find("kann nicht gespeichert werden"), std::string::npos)
            << boxes.boxes[0].text;
        EXPECT_EQ(position_access(pos), PositionAccess::own) << r.name;
        EXPECT_TRUE(position_changed()) << r.name;
        EXPECT_EQ(bytes_of(pos), before) << r.name;
    }
}

TEST_F(PositionFiles, NoBeforeOpeningAnotherReloadsTheLastSavedState) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    set_node3_x(8.0);
    answer(0);
    ASSERT_EQ(file_save(1), 1);
    EXPECT_EQ(node3_x(), 6.0);
    EXPECT_EQ(file_open(1), 0) << "dialog cancelled";
    EXPECT_EQ(node3_x(), 6.0);
    EXPECT_EQ(listed(), "01,A*");
}

TEST_F(PositionFiles, NoOnClosingPutsTheSavedStateBackAndDeletesTheCopies) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    undo_ring().select(0);
    ASSERT_EQ(file_undo(1), 1);  // the restore wrote 7.5 onto the position's files
    answer(0);
    ASSERT_EQ(file_save(0), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "portal~00.~rmo"));
    EXPECT_EQ(node3_x_in(dir / "portal.rmo"), 6.0);
}

// A position whose files were not read whole: a section database that is damaged or beyond the
// reader's limit, or a model file cut short. The undo ring never writes them: not at a restore,
// not when the saved state is put back; only a save, after its question, may replace them.
struct UnreadFileCase {
    const char* name;
    // Spoils the position's file; returns the file that must stay as it is.
    std::filesystem::path (*spoil)(const std::filesystem::path& position);
};

std::filesystem::path damage_sections(const std::filesystem::path& position) {
    const std::filesystem::path teq = section_db_path(position.string());
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
    std::ofstream(teq, std::ios::binary) << bytes;
    return teq;
}

std::filesystem::path oversize_sections(const std::filesystem::path& position) {
    const std::filesystem::path teq = section_db_path(position.string());
    std::ofstream(teq, std::ios::binary) << "x";
    std::filesystem::resize_file(teq, 600ull << 20);  // sparse: it takes no room on the disk
    return teq;
}

std::filesystem::path cut_model(const std::filesystem::path& position) {
    const std::string bytes = bytes_of(position);
    std::ofstream(position, std::ios::binary | std::ios::trunc)
        << bytes.substr(0, bytes.size() - 40);
    return position;
}

void PrintTo(const UnreadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadFile : public PositionFiles, public ::testing::WithParamInterface<UnreadFileCase> {
  protected:
    void SetUp() override {
        PositionFiles::SetUp();
        file_undo(-1);
        position_close();
        kept = GetParam().spoil(dir / "portal.rmo");
        before = fingerprint(kept);
        boxes.boxes.clear();
        ASSERT_EQ(file_open(0), 1);
        // The load says once what it could not read; nothing else is said.
        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
        boxes.boxes.clear();
        position_take_saved_state();
    }
    // Size and the bytes of a file small enough to compare whole.
    static std::string fingerprint(const std::filesystem::path& p) {
        const auto size = std::filesystem::file_size(p);
        return std::to_string(size) + ":" + (size < (1u << 20) ? bytes_of(p) : std::string());
    }
    std::filesystem::path kept;
    std::string before;
};

TEST_P(UnreadFile, RestoreLoadsTheCopyAndLeavesTheFileAlone) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    set_node3_x(8.0);
    ASSERT_EQ(file_undo(0), 1);
    undo_ring().select(1);
    ASSERT_EQ(file_undo(1), 1);
    EXPECT_EQ(node3_x(), 7.5);
    EXPECT_TRUE(fingerprint(kept) == before) << kept << " was written";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    // The model differs from the files now: closing asks, and No leaves the file as it is.
    EXPECT_TRUE(position_changed());
    answer(0);
    ASSERT_EQ(file_save(0), 1);
    EXPECT_TRUE(fingerprint(kept) == before) << kept << " was written";
}

TEST_P(UnreadFile, NoBeforeOpeningAnotherLeavesTheFileAlone) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    answer(0);
    ASSERT_EQ(file_save(1), 1);
    EXPECT_TRUE(fingerprint(kept) == before) << kept << " was written";
}

// After a restore the save still asks before it replaces the file; No keeps it.
TEST_P(UnreadFile, SaveAfterARestoreStillAsks) {
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    undo_ring().select(0);
    ASSERT_EQ(file_undo(1), 1);
    boxes.answer(0);
    ASSERT_EQ(file_save(4), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    if (kept.extension() == ".teq")
        EXPECT_TRUE(fingerprint(kept) == before) << kept << " was written";
    else
        EXPECT_TRUE(fingerprint(dir / "portal.rmo.bak") == before) << "kept as .bak";
    EXPECT_EQ(node3_x_in(dir / "portal.rmo"), 7.5);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadFile,
                         ::testing::Values(UnreadFileCase{"DamagedSections", damage_sections},
                                           UnreadFileCase{"OversizeSections", oversize_sections},
                                           UnreadFileCase{"CutModel", cut_model}),
                         [](const ::testing::TestParamInfo<UnreadFileCase>& p) {
                             return std::string(p.param.name);
                         });

// No on closing a position whose files are write-protected leaves them as they are, protection
// included.
TEST_F(PositionFiles, NoOnClosingLeavesAWriteProtectedPositionAlone) {
    const std::filesystem::path pos = dir / "portal.rmo";
    ASSERT_EQ(file_save(4), 1);
    const std::string saved = bytes_of(pos);
    std::filesystem::permissions(pos, std::filesystem::perms(0444));
    set_node3_x(7.5);
    answer(0);
    ASSERT_EQ(file_save(0), 1);
    EXPECT_EQ(std::filesystem::status(pos).permissions(), std::filesystem::perms(0444));
    EXPECT_EQ(bytes_of(pos), saved);
}

// Save as after a restore: the old position keeps its last saved state, the new one has the model
// and the exchange files, but no documents or pictures.
TEST_F(PositionFiles, SaveAsCopiesExchangeFilesAndLeavesTheOldPositionSaved) {
    for (const char* name :
         {"portal~last.kvx", "portal.gen", "portal~Bericht.rtf", "portal~Bild.bmp", "portal.bmp"})
        std::ofstream(dir / name) << name;
    set_node3_x(7.5);
    ASSERT_EQ(file_undo(0), 1);
    set_node3_x(8.0);
    ASSERT_EQ(file_undo(0), 1);
    undo_ring().select(1);
    ASSERT_EQ(file_undo(1), 1);
    std::filesystem::create_directory(dir / "kopie");
    set_position_dialogs(
        nullptr, [&](const std::string& title, const std::string& folder, std::string& path) {
            EXPECT_EQ(title, "Position als Kopie sichern und öffnen");
            EXPECT_EQ(folder, dir.path().string() + "/");
            path = (dir / "kopie" / "neu").string();
            return true;
        });
    ASSERT_EQ(file_save(2), 1);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "kopie" / "neu.rmo").string());
    EXPECT_EQ(listed(), "A*");
    EXPECT_EQ(bytes_of(dir / "kopie" / "neu~last.kvx"), "portal~last.kvx");
    EXPECT_EQ(bytes_of(dir / "kopie" / "neu.gen"), "portal.gen");
    for (const char* left : {"neu~Bericht.rtf", "neu~Bild.bmp", "neu.bmp"})
        EXPECT_FALSE(std::filesystem::exists(dir / "kopie" / left)) << left;
    EXPECT_FALSE(std::filesystem::exists(dir / "portal~00.~rmo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "kopie" / "neu~00.~rmo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "kopie" / "neu.teq"));

    // The open section database now belongs to the copy: the old position's stays as it was.
    ASSERT_TRUE(std::filesystem::exists(dir / "portal.teq"));
    const std::string old_sections = bytes_of(dir / "portal.teq");
    SectionEntry e;
    e.type = 1;
    e.data = {std::byte{7}};
    ASSERT_EQ(TEQ_DB_AddProject(g_section_db.project, "\\Neu", e), 0);
    ASSERT_EQ(TEQ_DB_Save(g_section_db.project), 0);
    EXPECT_EQ(bytes_of(dir / "portal.teq"), old_sections);
    const int copy = TEQ_DB_Open((dir / "kopie" / "neu.teq").string(), TEQ_DB_OPEN);
    EXPECT_EQ(TEQ_DB_GetProject(copy, "\\Neu", e), 0);
    TEQ_DB_Close(copy);

    EXPECT_EQ(node3_x_in(dir / "kopie" / "neu.rmo"), 7.5);
    EXPECT_EQ(node3_x_in(dir / "portal.rmo"), 6.0);
}

// "Speichern unter..." onto a name where files exist without a model file (the user's own): the
// question names each file it would replace; "Nein" writes nothing and leaves the name free, "Ja"
// writes the copy.
TEST_F(PositionFiles, SaveAsAsksBeforeReplacingFilesOfTheNewName) {
    std::ofstream(dir / "portal~notes") << "portal's notes";
    std::ofstream(dir / "Q.teq") << "the user's Q.teq";
    std::ofstream(dir / "Q~notes") << "the user's notes";
    std::ofstream(dir / "Q.rtf") << "the user's document";
    set_position_dialogs(nullptr, [&](const std::string&, const std::string&, std::string& path) {
        path = (dir / "Q").string();
        return true;
    });
    const std::string question = save_as_replace_question({dir / "Q.teq", dir / "Q~notes"});
    for (const int yes : {0, 1}) {
        SCOPED_TRACE(yes);
        boxes.boxes.clear();
        boxes.answer(yes);
        EXPECT_EQ(file_save(2), yes);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
        EXPECT_EQ(boxes.boxes[0].text, question);
        if (yes) break;
        EXPECT_FALSE(std::filesystem::exists(dir / "Q.rmo"));
        EXPECT_FALSE(std::filesystem::exists(dir / "Q.rmo.~lck"));
        EXPECT_EQ(bytes_of(dir / "Q.teq"), "the user's Q.teq");
        EXPECT_EQ(bytes_of(dir / "Q~notes"), "the user's notes");
        EXPECT_EQ(host_current_position(), dir / "portal.rmo");
        EXPECT_EQ(position_access(dir / "portal.rmo"), PositionAccess::own);
    }
    EXPECT_EQ(host_current_position(), dir / "Q.rmo");
    EXPECT_EQ(bytes_of(dir / "Q~notes"), "portal's notes");
    EXPECT_NE(bytes_of(dir / "Q.teq"), "the user's Q.teq");
    EXPECT_EQ(bytes_of(dir / "Q.rtf"), "the user's document");
}

// A companion whose new name is another position's stays behind, said once; the others go.
TEST_F(PositionFiles, SaveAsLeavesACompanionWhoseNewNameIsAnotherPositions) {
    std::ofstream(dir / "portal~x.kvx") << "portal's exchange file";
    std::ofstream(dir / "portal~notes") << "portal's notes";
    std::filesystem::copy_file(dir / "portal.rmo", dir / "Q~x.rmo");
    std::ofstream(dir / "Q~x.kvx") << "Q~x's exchange file";
    set_position_dialogs(nullptr, [&](const std::string&, const std::string&, std::string& path) {
        path = (dir / "Q.rmo").string();
        return true;
    });
    boxes.boxes.clear();
    ASSERT_EQ(file_save(2), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Die Datei \"" + (dir / "portal~x.kvx").string() +
                                       "\" wird nicht mitkopiert: ihr neuer Name \"" +
                                       (dir / "Q~x.kvx").string() + "\" gehört zur Position \"" +
                                       (dir / "Q~x.rmo").string() + "\".");
    EXPECT_EQ(bytes_of(dir / "Q~x.kvx"), "Q~x's exchange file");
    EXPECT_EQ(bytes_of(dir / "Q~notes"), "portal's notes");
}

// The old position keeps what was saved into it last: by a hand-over's save, or by the program it
// was handed to. Only a restore from the ring that was not saved since is taken back, by
// "Speichern unter..." and by "Nein" at the end alike.
struct SavedLastCase {
    const char* name;
    bool table_input;  // the program handed to writes 9.5
    bool restore;      // after the hand-over a restore writes 8.0 onto the files
    bool end_no;       // "Ende" > "Nein" instead of "Speichern unter..."
    double kept;       // node 3's x in the old position afterwards
};

void PrintTo(const SavedLastCase& row, std::ostream* os) {
    *os << row.name;
}

class SavedLast : public PositionFiles, public ::testing::WithParamInterface<SavedLastCase> {
  protected:
    // What the launch does around a program: save, let it have the lock, read the position back.
    void hand_over(bool program_writes) {
        header_store();
        ASSERT_EQ(frame_model_save(nullptr), 1);
        position_lock_suspend();
        if (program_writes) {
            set_node3_x(9.5);
            ASSERT_EQ(frame_model_save(nullptr), 1);
            set_node3_x(1.0);
        }
        ASSERT_TRUE(position_lock_resume());
        ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
        header_read();
        position_take_saved_state();
    }
};

TEST_P(SavedLast, OldPositionKeepsItsLastSave) {
    const SavedLastCase& c = GetParam();
    const std::filesystem::path pos = dir / "portal.rmo";
    set_node3_x(7.5);
    hand_over(c.table_input);
    const std::string handed = bytes_of(pos);
    if (c.restore) {
        ASSERT_EQ(file_undo(0), 1);
        set_node3_x(8.0);
        ASSERT_EQ(file_undo(0), 1);
        set_node3_x(8.5);
        undo_ring().select(0);
        ASSERT_EQ(file_undo(1), 1);
        ASSERT_EQ(node3_x(), 8.0);
        ASSERT_NE(bytes_of(pos), handed);
    }
    set_node3_x(3.0);
    if (c.end_no) {
        answer(0);
        ASSERT_EQ(file_save(0), 1);
    } else {
        set_position_dialogs(nullptr,
                             [&](const std::string&, const std::string&, std::string& path) {
                                 path = (dir / "Q.rmo").string();
                                 return true;
                             });
        ASSERT_EQ(file_save(2), 1);
        EXPECT_EQ(node3_x_in(dir / "Q.rmo"), 3.0);
    }
    EXPECT_EQ(bytes_of(pos), handed);
    EXPECT_EQ(node3_x_in(pos), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedLast,
    ::testing::Values(SavedLastCase{"HandOverThenSaveAs", false, false, false, 7.5},
                      SavedLastCase{"TableInputThenSaveAs", true, false, false, 9.5},
                      SavedLastCase{"RestoreAfterTheHandOverThenSaveAs", false, true, false, 7.5},
                      SavedLastCase{"HandOverThenNo", false, false, true, 7.5},
                      SavedLastCase{"RestoreAfterTheHandOverThenNo", false, true, true, 7.5}),
    [](const ::testing::TestParamInfo<SavedLastCase>& p) { return std::string(p.param.name); });

TEST_F(PositionFiles, ChangingTheUndoFolderMovesTheCopies) {
    ASSERT_EQ(file_undo(0), 1);
    ASSERT_EQ(file_undo(0), 1);
    g_undo_in_temp = 1;
    ASSERT_EQ(file_undo(20), 1);
    const auto temp_base = undo_base_for(dir / "portal.rmo", true);
    ASSERT_NE(temp_base, dir / "portal");
    EXPECT_FALSE(std::filesystem::exists(dir / "portal~00.~rmo"));
    expect_listed_copies_exist(temp_base);
    undo_ring().select(2);
    ASSERT_EQ(file_undo(1), 1);
    EXPECT_EQ(listed(), "02,01,A*");

    g_undo_in_temp = 0;
    ASSERT_EQ(file_undo(20), 1);
    expect_listed_copies_exist(dir / "portal");
    EXPECT_FALSE(std::filesystem::exists(temp_base.parent_path())) << "its folder there goes";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "private"));
}

TEST_F(PositionFiles, ImportSaysItIsNotAvailableYet) {
    EXPECT_EQ(file_open(2), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("noch nicht"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_TRUE(files.titles.empty());
}

// The import through its interface: the mode question and the reader are the import's, the
// replacing and saving are the position's.
class ScriptedImport final : public PositionImport {
  public:
    bool check(const std::string& path) override {
        checked.push_back(path);
        return readable;
    }
    int ask_mode() override {
        ++asked;
        return mode;
    }
    int read_model(const std::string& path, int all) override {
        read.push_back(path + (all ? " all" : " system"));
        return 1;
    }
    int mode = 0;
    bool readable = true;
    int asked = 0;
    std::vector<std::string> checked;
    std::vector<std::string> read;
};

TEST_F(PositionFiles, AnUnreadableImportIsRefusedBeforeTheQuestion) {
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
    const int nodes = dbm_nrec(CHAP_KNOT);
    ScriptedImport import;
    import.readable = false;
    import.mode = 1;
    set_position_import(&import);
    files.choice = (dir / "portal.rmo").string();
    EXPECT_EQ(file_open(2), 0);
    ASSERT_EQ(import.checked.size(), 1u);
    EXPECT_EQ(import.checked[0], files.choice);
    EXPECT_EQ(import.asked, 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), nodes);
    set_position_import(nullptr);
}

TEST_F(PositionFiles, ImportReplacesAddsOrDoesNothing) {
    // The other position: the portal with one node more and its generator file.
    sample::build_portal_frame();
    KnotRecord extra;
    extra.nr = 9;
    dbm_put(CHAP_KNOT, 9, &extra);
    std::filesystem::create_directory(dir / "andere");
    ASSERT_EQ(dbm_write((dir / "andere" / "quelle.rmo").c_str()), 1);
    std::ofstream(dir / "andere" / "quelle.gen") << "gen";
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);

    struct Row {
        const char* name;
        int mode, result, nodes, loads;
        const char* read;
    };
    const Row rows[] = {
        {"cancelled", 0, 0, sample::NODES, 1, ""},
        {"add all", 2, 2, sample::NODES, 1, "all"},
        {"add the system", -2, 2, sample::NODES, 1, "system"},
        {"replace the system", -1, 1, sample::NODES + 1, 0, ""},
        {"replace all", 1, 1, sample::NODES + 1, 1, ""},
    };
    ScriptedImport import;
    set_position_import(&import);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        import.mode = r.mode;
        import.read.clear();
        files.choice = (dir / "andere" / "quelle.rmo").string();
        EXPECT_EQ(file_open(2), r.result);
        EXPECT_EQ(files.titles.back(), "Position importieren");
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), r.nodes);
        EXPECT_EQ(dbm_nrec(CHAP_LAST), r.loads);
        if (*r.read) {
            ASSERT_EQ(import.read.size(), 1u);
            EXPECT_EQ(import.read[0], files.choice + " " + r.read);
        }
        EXPECT_EQ(host_get("file/fe").value_or(""), "portal.rmo");
    }
    // The replaced model is the position's now, with the other's generator file.
    EXPECT_EQ(bytes_of(dir / "portal.gen"), "gen");
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES + 1);
    set_position_import(nullptr);
}

struct DeleteCase {
    const char* name;
    const char* typed;
    int yes;
    int deleted;       // -1 refused
    const char* said;  // the one box, in part: the question, or the refusal instead of it
};

void PrintTo(const DeleteCase& row, std::ostream* os) {
    *os << row.name;
}

class DeleteButton : public PositionFiles, public ::testing::WithParamInterface<DeleteCase> {};

// Only the named position's own files go. A No deletes nothing; the open position, a name
// without files and a name outside the folder are refused with the reason before the question, a
// blank name without a box. The full path of a position in the folder is its name ("%s" in a
// typed name is the folder).
TEST_P(DeleteButton, DeletesExactlyThePositionsFiles) {
    const DeleteCase& c = GetParam();
    const char* const own[] = {"alt.rmo", "alt.teq", "alt~last.kvx", "alt~03.~rmo"};
    const char* const others[] = {"alten.rmo", "ALT.rmo", "alt.old.rmo", "portal.rmo"};
    for (const char* f : own) std::ofstream(dir / f) << f;
    for (const char* f : others) std::ofstream(dir / f) << f;
    boxes.boxes.clear();
    boxes.answer(c.yes);
    EXPECT_EQ(file_delete_position(dir.path().string(), format_c(c.typed, dir.path().c_str())),
              c.deleted);
    for (const char* f : own) EXPECT_EQ(std::filesystem::exists(dir / f), c.deleted < 0) << f;
    for (const char* f : others) EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    if (!*c.said) {
        EXPECT_TRUE(boxes.boxes.empty());
        return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string said = format_c(c.said, dir.path().c_str());
    EXPECT_NE(boxes.boxes[0].text.find(said), std::string::npos) << boxes.boxes[0].text;
}

constexpr const char* kAsked = "wirklich gelöscht werden?";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteButton,
    ::testing::Values(
        DeleteCase{"ByName", "alt", 1, 4, kAsked},
        DeleteCase{"WithExtension", "alt.RMO", 1, 4, kAsked},
        DeleteCase{"AnsweredNo", "alt", 0, -1, kAsked},
        DeleteCase{"Star", "*", 1, -1,
                   "Zur Position \"%s/*.rmo\" gibt es keine Dateien; nichts wurde gelöscht."},
        DeleteCase{"Wildcard", "al?", 1, -1, "\"%s/al?.rmo\" gibt es keine Dateien"},
        DeleteCase{"Blank", " ", 1, -1, ""},
        DeleteCase{"UpAndOver", "../alt", 1, -1,
                   "\"../alt\" ist kein Name einer Position im Ordner \"%s\"; nichts wurde "
                   "gelöscht."},
        DeleteCase{"OtherFolder", "%s/unter/alt", 1, -1,
                   "/unter/alt\" ist kein Name einer Position im Ordner \"%s\""},
        DeleteCase{"FullPath", "%s/alt", 1, 4, kAsked},
        DeleteCase{"FullPathWithExtension", "%s/alt.rmo", 1, 4, kAsked},
        DeleteCase{"OpenPosition", "portal.rmo", 1, -1,
                   "Die Position \"%s/portal.rmo\" ist geöffnet; sie wird nicht gelöscht."},
        DeleteCase{"OpenPositionAsOldFile", "portal.RDB", 1, -1, "/portal.rmo\" ist geöffnet"}),
    [](const ::testing::TestParamInfo<DeleteCase>& p) { return std::string(p.param.name); });

// Beside the open position "portal", the positions "portal.b" and "portal~x" are positions of
// their own, and so is one whose name has brackets: their files go, portal's stay byte for byte.
TEST_F(PositionFiles, DeleteBesideTheOpenPositionTakesTheOthersFiles) {
    const struct {
        const char* typed;
        std::vector<const char*> files;
    } rows[] = {
        {"portal.b", {"portal.b.rmo", "portal.b.teq", "portal.b.rtf"}},
        {"portal~x", {"portal~x.rmo", "portal~x.rtf", "portal~x~00.~rmo"}},
        {"portal[1]", {"portal[1].rmo", "portal[1]~notes"}},
    };
    // Everything in the folder so far is portal's.
    std::map<std::string, std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.is_regular_file())
            kept[entry.path().filename().string()] = bytes_of(entry.path());
    for (const auto& row : rows)
        for (const char* f : row.files) std::ofstream(dir / f) << f;
    ASSERT_TRUE(kept.count("portal.rmo") && kept.count("portal~00.~rmo"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        boxes.boxes.clear();
        boxes.answer(1);
        EXPECT_EQ(file_delete_position(dir.path().string(), row.typed),
                  static_cast<int>(row.files.size()));
        EXPECT_EQ(boxes.boxes.size(), 1u);
        for (const char* f : row.files) EXPECT_FALSE(std::filesystem::exists(dir / f)) << f;
    }
    for (const auto& [name, bytes] : kept) EXPECT_EQ(bytes_of(dir / name), bytes) << name;
}

// A file that cannot be deleted is named with the system's reason; the others go. The folder's
// write protection does not hold for root, who is not asked.
TEST_F(PositionFiles, DeleteNamesTheFilesThatStay) {
    if (::geteuid() == 0) GTEST_SKIP() << "root deletes in a write-protected folder";
    const std::filesystem::path sub = dir / "sub";
    std::filesystem::create_directory(sub);
    std::ofstream(sub / "B.rmo") << "B";
    std::ofstream(sub / "B.rtf") << "B";
    std::ofstream(sub / "B.rmo.~lck") << "";  // a lock file of an earlier run: it can be taken
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    boxes.boxes.clear();
    boxes.answer(1);
    EXPECT_EQ(file_delete_position(sub.string(), "B"), 0);
    ::chmod(sub.c_str(), 0755);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Diese Dateien der Position wurden nicht gelöscht:\n" +
                                       (sub / "B.rmo").string() + ": Zugriff verweigert\n" +
                                       (sub / "B.rtf").string() + ": Zugriff verweigert");
    EXPECT_TRUE(std::filesystem::exists(sub / "B.rmo"));
}

// A link that leads nowhere or loops is reported with the system's reason; it is never taken for
// a new position, and the open position stays.
struct BadLinkCase {
    const char* name;
    const char* link;
    const char* target;
    int error;
};

void PrintTo(const BadLinkCase& row, std::ostream* os) {
    *os << row.name;
}

class BadLink : public PositionFiles, public ::testing::WithParamInterface<BadLinkCase> {};

TEST_P(BadLink, IsReportedAndNeverBecomesANewPosition) {
    const BadLinkCase& c = GetParam();
    std::filesystem::create_symlink(c.target, dir / c.link);
    files.choice = (dir / c.link).string();
    boxes.boxes.clear();
    EXPECT_EQ(file_open(1), 0);
    ASSERT_FALSE(boxes.boxes.empty());
    const std::string& text = boxes.boxes.back().text;
    EXPECT_NE(text.find("kann nicht gelesen werden"), std::string::npos) << text;
    EXPECT_NE(text.find(system_reason(c.error)), std::string::npos) << text;
    EXPECT_EQ(std::filesystem::read_symlink(dir / c.link).string(), c.target);
    EXPECT_FALSE(std::filesystem::exists(dir / "fehlt.rmo"));
    EXPECT_EQ(host_get("file/fe").value_or(""), "portal.rmo");
    EXPECT_EQ(listed(), "A*");
}

INSTANTIATE_TEST_SUITE_P(
    Links, BadLink,
    ::testing::Values(BadLinkCase{"Dangling", "zeiger.rmo", "fehlt.rmo", ENOENT},
                      BadLinkCase{"Loop", "schleife.rmo", "schleife.rmo", ELOOP}),
    [](const ::testing::TestParamInfo<BadLinkCase>& p) { return std::string(p.param.name); });

// How the other program below has the position: opened, its lock only (as a launched program
// takes it), or opened read-only without the lock.
enum class Holding { opened, locked, read_only };

// Another program on the same position, in a child process: it has the position as `how` says,
// says so through `ready` and keeps it until it reads from `go`.
class OtherProgram {
  public:
    explicit OtherProgram(const std::filesystem::path& position, Holding how = Holding::opened) {
        if (pipe(ready_) != 0 || pipe(go_) != 0) return;
        pid_ = fork();
        if (pid_ != 0) return;
        bool holds = false;
        PositionLock lock;
        if (how == Holding::locked) {
            holds = lock.acquire(position, "rumod") == PositionLock::Result::taken;
        } else if (how == Holding::read_only) {
            position_mark_read_only(position, true);
            holds = true;
        } else {
            RTFX_SetCurrentFile(position.c_str());
            holds = file_open(0) == 1 && !position_read_only();
        }
        const char c = holds ? 'h' : 'n';
        if (write(ready_[1], &c, 1) != 1) _exit(1);
        char g;
        if (read(go_[0], &g, 1) != 1) _exit(1);
        _exit(0);
    }
    ~OtherProgram() { finish(); }
    // True once the other program holds the position.
    bool holds() {
        char c = 0;
        return pid_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'h';
    }
    void finish() {
        if (pid_ <= 0) return;
        const char g = 'g';
        if (write(go_[1], &g, 1) != 1) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

// A second program that opens a held position is told who holds it: it opens nothing, or the
// position read-only, which it never writes (not its files, not the holder's undo copies).
TEST_F(PositionFiles, SecondOpenerIsToldWhoHoldsThePosition) {
    const std::filesystem::path pos = dir / "portal.rmo";
    position_close();
    OtherProgram other(pos);
    ASSERT_TRUE(other.holds());
    const std::string saved = bytes_of(pos);
    const std::string holder = "(Prozess " + std::to_string(other.pid());

    boxes.boxes.clear();
    boxes.answer(0);
    EXPECT_EQ(file_open(0), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    EXPECT_NE(boxes.boxes[0].text.find("wird gerade von"), std::string::npos);
    EXPECT_NE(boxes.boxes[0].text.find(holder), std::string::npos) << boxes.boxes[0].text;

    boxes.answer(1);
    ASSERT_EQ(file_open(0), 1);
    EXPECT_TRUE(position_read_only());
    set_node3_x(7.5);
    EXPECT_EQ(file_undo(0), 0);
    boxes.boxes.clear();
    EXPECT_EQ(file_save(4), 0);
    ASSERT_FALSE(boxes.boxes.empty());
    const std::string& refusal = boxes.boxes.back().text;
    EXPECT_NE(refusal.find("schreibgeschützt geöffnet"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(holder), std::string::npos) << refusal;
    answer(0);
    EXPECT_EQ(file_save(0), 1);
    EXPECT_EQ(bytes_of(pos), saved);
    EXPECT_TRUE(std::filesystem::exists(dir / "portal~00.~rmo")) << "the holder's copy stays";

    // Once the other program has ended, the position opens for writing again.
    other.finish();
    boxes.boxes.clear();
    ASSERT_EQ(file_open(0), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(position_read_only());
    set_node3_x(7.5);
    EXPECT_EQ(file_save(4), 1);
    EXPECT_EQ(node3_x_in(pos), 7.5);
}

// Closing a changed position that another program holds asks only what can be done there: with
// the reason, whether to save the changes under another name. "Abbrechen" keeps everything,
// "Nein" gives the changes up, and "Speichern unter..." writes them into the copy, which is the
// open position from then on; the held position is never written.
TEST_F(PositionFiles, ClosingAReadOnlyPositionOffersASaveUnderAnotherNameOnly) {
    const std::filesystem::path pos = dir / "portal.rmo";
    position_close();
    OtherProgram other(pos);
    ASSERT_TRUE(other.holds());
    const std::string saved = bytes_of(pos);
    boxes.answer(1);
    ASSERT_EQ(file_open(0), 1);
    ASSERT_TRUE(position_read_only());
    set_node3_x(7.5);
    const std::string question =
        "Die Position ist schreibgeschützt geöffnet.\nSie wird von " +
        lock_holder_text(*position_lock_holder(pos)) +
        " bearbeitet.\nDie Änderungen an \"portal.rmo\" können dort nicht gespeichert werden.\n"
        "Sollen sie unter einem anderen Namen gespeichert werden?";
    end_answering_elsewhere(question, "portal.rmo", [&] { EXPECT_EQ(bytes_of(pos), saved); });
    EXPECT_FALSE(position_read_only());
    EXPECT_EQ(position_access(dir / "kopie" / "neu.rmo"), PositionAccess::own);
    // The program ends with the copy open: its undo copies go, as any position's do.
    for (const char* copy : {"neu~00.~rmo", "neu~00.~teq"})
        EXPECT_FALSE(std::filesystem::exists(dir / "kopie" / copy)) << copy;
    EXPECT_EQ(node3_x_in(dir / "kopie" / "neu.rmo"), 7.5);
}

// The open position could not be read again, and another position was then imported: the model
// belongs to no position. The import writes nothing (there is nowhere to write), and the end
// asks only what can be done: whether to save the model under a name. "Abbrechen" keeps
// everything, "Nein" gives it up, and "Speichern unter..." writes it into the named position,
// which is open from then on.
TEST_F(PositionFiles, ClosingAModelOfNoPositionOffersASaveUnderANameOnly) {
    sample::build_portal_frame();
    KnotRecord extra;
    extra.nr = 9;
    dbm_put(CHAP_KNOT, 9, &extra);
    std::filesystem::create_directory(dir / "andere");
    ASSERT_EQ(dbm_write((dir / "andere" / "quelle.rmo").c_str()), 1);
    std::ofstream(dir / "andere" / "quelle.gen") << "gen";
    set_settings_dialog([&] { std::ofstream(dir / "portal.rmo") << "kaputt"; });
    files.choice = (dir / "neu.rmo").string();
    ASSERT_EQ(file_open(1), 0);
    ASSERT_EQ(host_get("file/dpfe"), std::nullopt);
    boxes.boxes.clear();

    // Imported while the working folder is one of the user's.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "wd");
    std::filesystem::current_path(dir / "wd");
    ScriptedImport import;
    import.mode = 1;
    set_position_import(&import);
    files.choice = (dir / "andere" / "quelle.rmo").string();
    const int imported = file_open(2);
    set_position_import(nullptr);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "wd"));
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES + 1);

    end_answering_elsewhere(
        "Das Modell gehört zu keiner Position.\nSoll es unter einem Namen gespeichert werden?", "");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(bytes_of(dir / "portal.rmo"), "kaputt");
    EXPECT_EQ(position_access(dir / "kopie" / "neu.rmo"), PositionAccess::own);
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load((dir / "kopie" / "neu.rmo").c_str()), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES + 1);
}

// Around a launched program the lock is let go and taken back; when someone else took it
// meanwhile, the position is read-only from then on.
TEST_F(PositionFiles, LaunchedProgramGetsThePositionForItsRun) {
    const std::filesystem::path pos = dir / "portal.rmo";
    EXPECT_EQ(position_access(pos), PositionAccess::own);
    position_lock_suspend();
    {
        OtherProgram launched(pos, Holding::locked);
        EXPECT_TRUE(launched.holds());
    }
    EXPECT_TRUE(position_lock_resume());
    EXPECT_EQ(position_access(pos), PositionAccess::own);
    EXPECT_EQ(file_save(4), 1);

    position_lock_suspend();
    OtherProgram intruder(pos, Holding::locked);
    ASSERT_TRUE(intruder.holds());
    boxes.boxes.clear();
    EXPECT_FALSE(position_lock_resume());
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.find("schreibgeschützt"), std::string::npos);
    EXPECT_TRUE(position_read_only());
    EXPECT_TRUE(std::filesystem::exists(dir / "portal~00.~rmo")) << "the holder's copy stays";
    const std::string saved = bytes_of(pos);
    set_node3_x(9.0);
    EXPECT_EQ(file_save(4), 0);
    EXPECT_EQ(bytes_of(pos), saved);
}

// A position that another program holds under another name (links or second names of alt's
// files) keeps its files, and the box names it and its holder; so does a holder's undo copy typed
// as a name of its own. Once the holder has ended, they go.
TEST_F(PositionFiles, DeleteLeavesFilesThatAHeldPositionHas) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        const char* typed;
        const char* held;
        const char* shared;  // the first file of the name's that the held position has
        void (*arrange)(const fs::path& dir);
    } rows[] = {
        {"SymbolicLinks", "alt", "S", "alt.rmo",
         [](const fs::path& d) {
             fs::create_symlink(d / "alt.rmo", d / "S.rmo");
             fs::create_symlink(d / "alt.teq", d / "S.teq");
         }},
        {"SecondName", "alt", "T", "alt.teq",
         [](const fs::path& d) { fs::create_hard_link(d / "alt.teq", d / "T.teq"); }},
        {"HoldersUndoCopy", "alt~00", "alt", "alt~00.~rmo", [](const fs::path&) {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test::TempDir folder;
        for (const char* f : {"alt.rmo", "alt.teq", "alt~00.~rmo", "alt~00.~teq"})
            std::ofstream(folder / f) << f;
        r.arrange(folder.path());
        const fs::path held = folder / (std::string(r.held) + ".rmo");
        OtherProgram other(held, Holding::locked);
        ASSERT_TRUE(other.holds());
        boxes.boxes.clear();
        boxes.answer(1);
        EXPECT_EQ(file_delete_position(folder.path().string(), r.typed), -1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // The box says which of the position's files the held one has, and who holds that.
        const std::string said = "Die Position \"" + (folder / r.typed).string() +
                                 ".rmo\" wird nicht gelöscht: ihre Datei \"" +
                                 (folder / r.shared).string() + "\" gehört auch zur Position \"" +
                                 held.string() + "\", die gerade von rumod (Prozess " +
                                 std::to_string(other.pid()) + ", ";
        EXPECT_EQ(boxes.boxes[0].text.rfind(said, 0), 0u) << boxes.boxes[0].text;
        EXPECT_NE(boxes.boxes[0].text.find(") bearbeitet wird."), std::string::npos);
        for (const char* f : {"alt.rmo", "alt.teq", "alt~00.~rmo", "alt~00.~teq"})
            EXPECT_TRUE(fs::exists(folder / f)) << f;
        other.finish();
        EXPECT_EQ(file_delete_position(folder.path().string(), r.typed),
                  std::string(r.typed) == "alt" ? 4 : 2);
    }
}

// A position "P~00" beside the position P that another program holds: its files go, P's undo
// copies "P~00.~rmo" and "P~00.~teq", whose names extend P~00's, stay with P's holder. So do
// they beside the open position. A file of a position "A.b" stays when A goes.
TEST_F(PositionFiles, DeleteLeavesTheUndoCopiesOfAHeldPosition) {
    namespace fs = std::filesystem;
    test::TempDir folder;
    for (const char* f : {"P.rmo", "P.teq", "P~00.~rmo", "P~00.~teq", "P~01.~rmo", "P~00.rmo",
                          "P~00.rtf", "P~00~00.~rmo", "A.rmo", "A.b.rmo", "A.b~notes"})
        std::ofstream(folder / f) << f;
    {
        OtherProgram other(folder / "P.rmo", Holding::locked);
        ASSERT_TRUE(other.holds());
        boxes.boxes.clear();
        boxes.answer(1);
        EXPECT_EQ(file_delete_position(folder.path().string(), "P~00"), 3);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        for (const char* f : {"P~00.rmo", "P~00.rtf", "P~00~00.~rmo"})
            EXPECT_FALSE(fs::exists(folder / f)) << f;
        for (const char* f : {"P.rmo", "P.teq", "P~00.~rmo", "P~00.~teq", "P~01.~rmo"})
            EXPECT_EQ(bytes_of(folder / f), f);
    }
    boxes.boxes.clear();
    boxes.answer(1);
    EXPECT_EQ(file_delete_position(folder.path().string(), "A"), 1);
    EXPECT_FALSE(fs::exists(folder / "A.rmo"));
    EXPECT_EQ(bytes_of(folder / "A.b~notes"), "A.b~notes");

    // The open position's copies beside it, under a name of its own.
    const fs::path open = dir / "portal.rmo";
    ASSERT_EQ(host_current_position(), open);
    for (const char* f : {"portal~00.rmo", "portal~00.rtf"}) std::ofstream(dir / f) << f;
    ASSERT_TRUE(fs::exists(dir / "portal~00.~rmo"));
    const std::string copy = bytes_of(dir / "portal~00.~rmo");
    boxes.boxes.clear();
    boxes.answer(1);
    EXPECT_EQ(file_delete_position(dir.path().string(), "portal~00"), 2);
    EXPECT_EQ(bytes_of(dir / "portal~00.~rmo"), copy);
}

// "Speichern unter..." onto "Q.RMO" or "Q.rdb", which exist: the question names them beside the
// other files of the new name; "Nein" leaves them, "Ja" writes "Q.rmo" in their place.
TEST_F(PositionFiles, SaveAsOntoAnotherSpellingOfAModelFileNamesIt) {
    namespace fs = std::filesystem;
    test::TempDir place;
    for (const char* chosen : {"Q.RMO", "Q.rdb"}) {
        SCOPED_TRACE(chosen);
        const fs::path folder = place / fs::path(chosen).extension().string().substr(1);
        fs::create_directory(folder);
        std::ofstream(folder / chosen) << "the user's old model file";
        std::ofstream(folder / "Q.teq") << "the user's Q.teq";
        set_position_dialogs(nullptr,
                             [&](const std::string&, const std::string&, std::string& path) {
                                 path = (folder / chosen).string();
                                 return true;
                             });
        const std::string question = save_as_replace_question({folder / "Q.teq", folder / chosen});
        for (const int yes : {0, 1}) {
            boxes.boxes.clear();
            boxes.answer(yes);
            EXPECT_EQ(file_save(2), yes);
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, question);
            EXPECT_EQ(fs::exists(folder / "Q.rmo"), yes == 1);
            EXPECT_EQ(fs::exists(folder / chosen), yes == 0);
        }
        EXPECT_EQ(host_current_position(), folder / "Q.rmo");
        EXPECT_NE(bytes_of(folder / "Q.rmo").find("RUMO"), std::string::npos);
    }
    position_close();
}

// The deleted position's undo copies in the private temporary folder go with it; those of a
// position that is refused stay.
TEST_F(PositionFiles, DeleteRemovesThePrivateUndoCopies) {
    namespace fs = std::filesystem;
    std::map<std::string, fs::path> copy;
    for (const char* name : {"alt", "gehalten"}) {
        const fs::path rmo = dir / (std::string(name) + ".rmo");
        std::ofstream(rmo) << name;
        const fs::path undo = undo_base_for(rmo, true);
        ASSERT_EQ(undo.parent_path().parent_path(), dir / "private");
        copy[name] = undo_model_copy(undo, 0);
        std::ofstream(copy[name]) << "copy";
        std::ofstream(undo_section_copy(undo, 0)) << "copy";
    }
    OtherProgram other(dir / "gehalten.rmo", Holding::locked);
    ASSERT_TRUE(other.holds());
    boxes.answer(1);
    EXPECT_EQ(file_delete_position(dir.path().string(), "alt"), 1);
    EXPECT_EQ(file_delete_position(dir.path().string(), "gehalten"), -1);
    EXPECT_FALSE(fs::exists(copy["alt"]));
    EXPECT_FALSE(fs::exists(copy["alt"].parent_path())) << "its emptied folder goes too";
    EXPECT_TRUE(fs::exists(copy["gehalten"]));
}

// A position that another program has open read-only holds no lock file; its model file, also
// reached through a link, is not deleted under it. Once the program has ended, it goes.
TEST_F(PositionFiles, DeleteLeavesAPositionOpenReadOnlyElsewhere) {
    namespace fs = std::filesystem;
    for (const char* opened : {"alt.rmo", "zeiger.rmo"}) {
        SCOPED_TRACE(opened);
        for (const char* f : {"alt.rmo", "alt.teq"}) std::ofstream(dir / f) << f;
        fs::remove(dir / "zeiger.rmo");
        fs::create_symlink(dir / "alt.rmo", dir / "zeiger.rmo");
        OtherProgram reader(dir / opened, Holding::read_only);
        ASSERT_TRUE(reader.holds());
        boxes.boxes.clear();
        boxes.answer(1);
        EXPECT_EQ(file_delete_position(dir.path().string(), "alt"), -1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Die Position \"" + (dir / "alt.rmo").string() +
                      "\" ist in einem anderen Programm geöffnet; sie wird nicht gelöscht.");
        EXPECT_TRUE(fs::exists(dir / "alt.rmo"));
        EXPECT_TRUE(fs::exists(dir / "alt.teq"));
        reader.finish();
        EXPECT_EQ(file_delete_position(dir.path().string(), "alt"), 2);
    }
}

// A folder, a pipe or a link in the lock file's place: the lock cannot be made, so nothing would
// keep a second program off the position.
struct UnlockableCase {
    test::OddFile kind;
    const char* reason;  // what follows "Die Sperrdatei <file>"
};

const UnlockableCase kUnlockable[] = {
    {test::OddFile::folder, " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)."},
    {test::OddFile::fifo, " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)."},
    {test::OddFile::endless,
     " ist eine symbolische Verknüpfung auf /dev/zero, keine gewöhnliche Datei."},
};

void PrintTo(const UnlockableCase& c, std::ostream* out) {
    *out << test::odd_file_name(c.kind);
}

std::string unlockable_name(const ::testing::TestParamInfo<UnlockableCase>& p) {
    return test::odd_file_name(p.param.kind);
}

// The odd lock file of `position`, made anew (a folder with contents, so that nothing tidies it
// away); the text that names it with its reason.
std::string make_unlockable(const std::filesystem::path& position, const UnlockableCase& c) {
    const std::filesystem::path lock = position_lock_file(position);
    test::make_odd_file(lock, c.kind);
    if (c.kind == test::OddFile::folder) std::ofstream(lock / "inhalt") << "x";
    return "Die Sperrdatei " + lock.string() + c.reason;
}

bool lock_file_is_odd(const std::filesystem::path& position, test::OddFile kind) {
    const std::filesystem::path lock = position_lock_file(position);
    switch (kind) {
        case test::OddFile::folder:
            return std::filesystem::exists(lock / "inhalt");
        case test::OddFile::fifo:
            return std::filesystem::is_fifo(std::filesystem::symlink_status(lock));
        case test::OddFile::endless:
            return std::filesystem::is_symlink(std::filesystem::symlink_status(lock));
    }
    return false;
}

class UnlockablePosition : public PositionFiles,
                           public ::testing::WithParamInterface<UnlockableCase> {};

// At start and through "Öffnen" such a position opens read-only, as one that another program
// holds: one box names the lock file and why, the title is marked, a save is refused, no undo
// copy is made and the position's file and the lock file stay as they were.
TEST_P(UnlockablePosition, OpensReadOnlyAndSaysWhyOnce) {
    const std::filesystem::path pos = dir / "portal.rmo";
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "at start" : "through Öffnen");
        file_undo(-1);
        position_close();
        const std::string why = make_unlockable(pos, GetParam());
        const std::string before = bytes_of(pos);
        boxes.boxes.clear();
        if (mode == 0)
            RTFX_SetCurrentFile(pos.c_str());
        else
            files.choice = pos.string();
        ASSERT_EQ(file_open(mode), 1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Die Position \"" + pos.string() +
                      "\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet.\n" + why);
        EXPECT_TRUE(position_read_only());
        const std::string title = app_title_text();
        EXPECT_EQ(title.substr(title.size() - std::string(" (schreibgeschützt)").size()),
                  " (schreibgeschützt)");
        EXPECT_FALSE(std::filesystem::exists(dir / "portal~00.~rmo"));
        set_node3_x(7.5);
        EXPECT_EQ(file_undo(0), 0);
        boxes.boxes.clear();
        EXPECT_EQ(file_save(4), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find("schreibgeschützt geöffnet"), std::string::npos)
            << boxes.boxes[0].text;
        answer(0);
        EXPECT_EQ(file_save(0), 1);
        EXPECT_EQ(bytes_of(pos), before);
        EXPECT_TRUE(lock_file_is_odd(pos, GetParam().kind));
    }
}

// "Speichern unter..." to a name whose lock cannot be made writes nothing there and keeps the
// open position as it was, writable.
TEST_P(UnlockablePosition, SaveAsRefusesTheName) {
    std::filesystem::create_directory(dir / "kopie");
    const std::filesystem::path target = dir / "kopie" / "neu.rmo";
    const std::string why = make_unlockable(target, GetParam());
    set_position_dialogs(nullptr, [&](const std::string&, const std::string&, std::string& path) {
        path = target.string();
        return true;
    });
    boxes.boxes.clear();
    EXPECT_EQ(file_save(2), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Die Position \"" + target.string() +
                  "\" kann nicht gesperrt werden; sie wird nicht gespeichert.\n" + why);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "kopie" / "neu.teq"));
    EXPECT_EQ(host_current_position(), dir / "portal.rmo");
    EXPECT_FALSE(position_read_only());
    EXPECT_EQ(position_access(dir / "portal.rmo"), PositionAccess::own);
    EXPECT_TRUE(lock_file_is_odd(target, GetParam().kind));
}

// After a launched program the lock cannot be made again: the position is read-only from then
// on, and one box says why. A read-only position keeps no undo copies: they go at once, as they
// would at the end.
TEST_P(UnlockablePosition, ResumeWithoutTheLockIsReadOnly) {
    const std::filesystem::path pos = dir / "portal.rmo";
    ASSERT_TRUE(std::filesystem::exists(dir / "portal~00.~rmo"));
    position_lock_suspend();
    const std::string why = make_unlockable(pos, GetParam());
    boxes.boxes.clear();
    EXPECT_FALSE(position_lock_resume());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Die Position \"" + pos.string() +
                  "\" kann nicht wieder gesperrt werden; sie ist nun schreibgeschützt geöffnet.\n" +
                  why);
    EXPECT_TRUE(position_read_only());
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("portal~"), std::string::npos)
            << "left: " << e.path();
    const std::string saved = bytes_of(pos);
    set_node3_x(9.0);
    EXPECT_EQ(file_save(4), 0);
    EXPECT_EQ(bytes_of(pos), saved);
    EXPECT_TRUE(lock_file_is_odd(pos, GetParam().kind));
}

INSTANTIATE_TEST_SUITE_P(LockFiles, UnlockablePosition, ::testing::ValuesIn(kUnlockable),
                         unlockable_name);

TEST(SamplePosition, ShippedFileHoldsThePortalFrame) {
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load(RUMO_SOURCE_DIR "/resources/samples/portal_frame.rmo"), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), sample::MEMBERS);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 1);
    QuerRecord q;
    ASSERT_EQ(dbm_get(CHAP_QUER, 1, &q), 1);
    EXPECT_STREQ(q.name, "IPE 300");
    EXPECT_EQ(q.I1, 8356);
}

}  // namespace
}  // namespace rumo
