#include "platform/host/host.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/atomic_file.h"
#include "platform/host/ini_file.h"
#include "platform/host/plain_file.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        RTFX_InitHost();
    }
    void TearDown() override { host_set_config_dir(dir.path() / "gone"); }

    std::string read(const char* key) {
        char buf[512] = "unchanged";
        const int n = RTFX_Setting(key, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "<" + std::to_string(n) + ">";
    }

    void store(const char* key, const char* value) {
        std::string v = value;
        ASSERT_EQ(RTFX_Setting(key, v.data(), 0), 1) << key;
    }

    test::TempDir dir;
};

TEST_F(HostTest, ProfileValuesSurviveARestart) {
    store("setp/Wsave", "1");
    store("setp/RecentDir", "/home/ing/Positionen mit Ä");
    store("setp/Multi", "Zeile 1\nZeile 2\\ende");
    store("setp/Blanks", "  vorne und hinten  ");
    EXPECT_EQ(read("getp/Wsave"), "1");
    // A new program run reads the file again.
    host_set_config_dir(dir.path() / "config");
    RTFX_InitHost();
    EXPECT_EQ(read("getp/Wsave"), "1");
    EXPECT_EQ(read("getp/RecentDir"), "/home/ing/Positionen mit Ä");
    EXPECT_EQ(read("getp/Multi"), "Zeile 1\nZeile 2\\ende");
    EXPECT_EQ(read("getp/Blanks"), "  vorne und hinten  ");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "config" / "host.ini"));
}

// Settings that cannot be written are said once a run, with the file and the reason, whichever
// call writes them; a new run says it again. Where a folder, pipe or device stands under the
// file's name, or the file is too large to read, it is not read either: the one box at its load
// says both, and the file is never written over.
TEST_F(HostTest, AFailedWriteOfTheSettingsIsSaidOncePerRun) {
    const auto ini = dir.path() / "config" / "host.ini";
    const std::string not_plain =
        "Die Einstellungsdatei " + ini.string() +
        " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät) und "
        "wird nicht gelesen.\nDie Einstellungen werden nicht gespeichert.";
    const struct {
        const char* name;
        std::function<void()> make;
        std::string box;  // the one box of a run, or its beginning
    } rows[] = {
        {"folder", [&] { std::filesystem::create_directories(ini / "inhalt"); }, not_plain},
        {"pipe",
         [&] {
             std::filesystem::create_directories(ini.parent_path());
             ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
         },
         not_plain},
        {"link to a device",
         [&] {
             std::filesystem::create_directories(ini.parent_path());
             std::filesystem::create_symlink("/dev/zero", ini);
         },
         not_plain},
        {"link to a folder",
         [&] {
             std::filesystem::create_directories(dir.path() / "ordner");
             std::filesystem::create_directories(ini.parent_path());
             std::filesystem::create_symlink(dir.path() / "ordner", ini);
         },
         not_plain},
        {"link to a missing file",
         [&] {
             std::filesystem::create_directories(ini.parent_path());
             std::filesystem::create_symlink("../weg/host.ini", ini);
         },
         "Die Einstellungen können nicht gespeichert werden:\nDie Datei " + ini.string() +
             " ist eine symbolische Verknüpfung auf die fehlende Datei ../weg/host.ini"},
        {"file too large to read",
         [&] {
             std::filesystem::create_directories(ini.parent_path());
             std::ofstream(ini) << "[profile]\nWsave=0\n";
             std::filesystem::resize_file(ini, kMaxIniFileBytes + 1);
         },
         "Die Einstellungsdatei " + ini.string() + " ist " + too_large_reason(kMaxIniFileBytes) +
             " und wird nicht gelesen.\nDie Einstellungen werden nicht gespeichert."},
        {"write-protected file",
         [&] {
             std::filesystem::create_directories(ini.parent_path());
             std::ofstream(ini) << "[profile]\nWsave=0\n";
             std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
         },
         "Die Einstellungen können nicht gespeichert werden:\nDie Datei " + ini.string() +
             " ist schreibgeschützt"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove_all(ini);
        r.make();
        const auto kind = std::filesystem::symlink_status(ini).type();
        const auto size = kind == std::filesystem::file_type::regular
                              ? std::filesystem::file_size(ini)
                              : std::uintmax_t{0};
        // The second run stores its values in a batch: it is said the same way, at its end.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            host_set_config_dir(dir.path() / "config");
            test::RecordingMessages boxes;
            RTFX_InitHost();
            {
                std::optional<HostSettingsBatch> batch;
                if (run == 1) batch.emplace();
                const bool wsave = host_set("setp/Wsave", "1");
                const bool recent = host_set("setp/RecentDir", "/home/ing");
                if (run == 0) {
                    EXPECT_FALSE(wsave || recent);
                }
                host_set_suite_value("common", "/opt/rumo");
                RTFX_SetCurrentFile((dir.path() / "Halle.rmo").c_str());
            }
            ASSERT_EQ(boxes.boxes.size(), 1u)
                << (boxes.boxes.empty() ? "" : boxes.boxes.back().text);
            EXPECT_EQ(boxes.boxes[0].text.substr(0, r.box.size()), r.box);
            EXPECT_EQ(std::filesystem::symlink_status(ini).type(), kind) << "left as it was";
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "weg")) << "nothing made";
            if (std::filesystem::is_directory(dir.path() / "ordner")) {
                EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ordner")) << "nothing made";
            }
            if (kind == std::filesystem::file_type::regular) {
                EXPECT_EQ(std::filesystem::file_size(ini), size) << "never written over";
            }
        }
    }
}

// Writes of the settings file, counted by the temporary files they go through.
class SettingsWrites {
  public:
    SettingsWrites() {
        AtomicFile::set_write_hook([this](int fd, const void* data, size_t size) -> ssize_t {
            std::error_code ec;
            const auto file =
                std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            if (!ec && file.filename().string().starts_with("host.ini.")) temporaries_.insert(file);
            return ::write(fd, data, size);
        });
    }
    ~SettingsWrites() { AtomicFile::set_write_hook(nullptr); }
    size_t count() const { return temporaries_.size(); }

  private:
    std::set<std::filesystem::path> temporaries_;
};

// Values stored in a batch reach the settings file in one write when the outermost batch ends,
// and none when every value is as it was; a later run reads them all back.
TEST_F(HostTest, ABatchWritesTheSettingsOnceAndOnlyWhenAValueChanged) {
    constexpr int kValues = 56;
    const auto key = [](int i) { return "setp/col" + std::to_string(i); };
    const struct {
        const char* name;
        std::function<void()> store;  // runs in a batch, on values that are all "0"
        size_t writes;
    } rows[] = {
        {"every value changed",
         [&] {
             for (int i = 0; i < kValues; ++i) host_set(key(i), "1");
         },
         1},
        {"every value as it was",
         [&] {
             for (int i = 0; i < kValues; ++i) host_set(key(i), "0");
         },
         0},
        {"one value changed among the same",
         [&] {
             for (int i = 0; i < kValues; ++i) host_set(key(i), i == 40 ? "1" : "0");
         },
         1},
        {"a new value",
         [&] {
             for (int i = 0; i < kValues; ++i) host_set(key(i), "0");
             host_set("setp/Neu", "0");
         },
         1},
        {"a batch within the batch",
         [&] {
             {
                 const HostSettingsBatch inner;
                 host_set(key(3), "1");
             }
             host_set(key(4), "1");
         },
         1},
        {"current position and suite value",
         [&] {
             RTFX_SetCurrentFile((dir.path() / "Halle.rmo").c_str());
             host_set_suite_value("common", "/opt/rumo");
         },
         1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        host_set_config_dir(dir.path() / "config");
        std::filesystem::remove_all(dir.path() / "config");
        RTFX_InitHost();
        for (int i = 0; i < kValues; ++i) store(key(i).c_str(), "0");
        std::map<std::string, std::optional<std::string>> stored;
        {
            test::RecordingMessages boxes;
            SettingsWrites writes;
            {
                const HostSettingsBatch batch;
                r.store();
                EXPECT_EQ(writes.count(), 0u) << "written before the batch ended";
                for (const char* k : {"setp/col3", "setp/col4", "setp/col40", "setp/Neu",
                                      "file/dpfe", "gets/common"})
                    stored[k] = host_get(k);
            }
            EXPECT_EQ(writes.count(), r.writes);
            EXPECT_TRUE(boxes.boxes.empty());
        }
        // A new run reads what the batch stored.
        host_set_config_dir(dir.path() / "config");
        RTFX_InitHost();
        for (const auto& [k, v] : stored) EXPECT_EQ(host_get(k), v) << k;
    }
}

// A settings file the user has written to: a start of a program that stores the values as they
// stand (the position given, the settings stored in a batch at the end) does not write it at
// all, and a value that changes is changed in its own line; comments, free lines and the values
// of others stay as they were.
TEST_F(HostTest, AStartThatChangesNothingLeavesTheUsersSettingsFileAlone) {
    const auto ini = dir.path() / "config" / "host.ini";
    const std::string position = (dir.path() / "Halle.rmo").string();
    const std::string host = "\n[host]\ncurrent=" + position + "\n\n[fremd]\nWert = mit Blanks\n";
    const std::string users =
        "; Threads wegen Lizenz auf 2\n"
        "[profile]\n"
        "Threads=2\n"
        "# zweite Notiz\n"
        "Meine Notiz ohne Gleichheitszeichen\n" +
        host;
    std::filesystem::create_directories(ini.parent_path());
    std::ofstream(ini, std::ios::binary) << users;
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    const auto written = [&] {
        struct stat now {};
        EXPECT_EQ(::stat(ini.c_str(), &now), 0);
        return now.st_ino != before.st_ino || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
    };
    {
        SettingsWrites writes;
        test::RecordingMessages boxes;
        host_set_config_dir(dir.path() / "config");
        RTFX_InitHost();
        const char* argv[] = {"rumo", position.c_str(), "/call"};
        host_parse_command_line(3, argv);
        RTFX_SetCurrentFile((position + " /p").c_str());
        EXPECT_TRUE(host_set("setp/Threads", "2"));
        {
            const HostSettingsBatch at_the_end;
            host_set("setp/Threads", "2");
            RTFX_SetCurrentFile(position.c_str());
        }
        EXPECT_EQ(writes.count(), 0u);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_FALSE(written()) << "the file was written again";
    std::ifstream in(ini, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), users);

    // Values that change: each in its own line, a new one after its section's last line.
    ASSERT_TRUE(host_set("setp/Threads", "4"));
    ASSERT_TRUE(host_set("setp/Wsave", "1,2,"));
    std::ifstream again(ini, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}),
              "; Threads wegen Lizenz auf 2\n"
              "[profile]\n"
              "Threads=4\n"
              "Wsave=1,2,\n"
              "# zweite Notiz\n"
              "Meine Notiz ohne Gleichheitszeichen\n" +
                  host);
}

// A value stored as it stands after a failed write is written: the file still lacks it.
TEST_F(HostTest, AValueAsItStandsIsWrittenWhenTheLastWriteFailed) {
    const auto ini = dir.path() / "config" / "host.ini";
    test::RecordingMessages boxes;
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    const bool stored = host_set("setp/Wsave", "1");
    AtomicFile::set_write_hook(nullptr);
    EXPECT_FALSE(stored);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(ini));
    EXPECT_TRUE(host_set("setp/Wsave", "1"));
    host_set_config_dir(dir.path() / "config");
    RTFX_InitHost();
    EXPECT_EQ(read("getp/Wsave"), "1");
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Another program (or the user) changes the settings file while this one runs: a write of this
// program puts only the values it changed itself into the file as it now stands. What this
// program reads stays as it loaded and set it (another rumo's current position is not its own).
TEST_F(HostTest, AWriteTakesOnlyTheProgramsOwnChangesIntoTheFileAsItStands) {
    const auto ini = dir.path() / "config" / "host.ini";
    const std::string start = "[profile]\nA=1\nB=1\n";
    const struct {
        const char* name;
        std::function<void()> before;  // this program, before the other writes
        std::string other;             // the file the other leaves
        std::function<void()> after;   // this program, afterwards
        std::string file;              // the file then
        std::string b;                 // the value of B this program reads then
    } rows[] = {
        {"another's value stays", [] {}, "[profile]\nA=1\nB=2\n",
         [] { host_set("setp/A", "5"); }, "[profile]\nA=5\nB=2\n", "1"},
        {"the program's own value wins", [] {}, "[profile]\nA=2\nB=1\n",
         [] { host_set("setp/A", "5"); }, "[profile]\nA=5\nB=1\n", "1"},
        {"another's lines stay", [] {}, "; neu\n[profile]\nA=1\nB = 3\nC=3\n",
         [] { host_set("setp/A", "5"); }, "; neu\n[profile]\nA=5\nB = 3\nC=3\n", "1"},
        {"values stored as they stood at the end", [] {}, "[profile]\nA=1\nB=2\n",
         [] {
             const HostSettingsBatch at_the_end;
             host_set("setp/A", "5");
             host_set("setp/B", "1");
         },
         "[profile]\nA=5\nB=2\n", "1"},
        {"a value written before another changed it", [] { host_set("setp/B", "4"); },
         "[profile]\nA=1\nB=7\n", [] { host_set("setp/A", "5"); }, "[profile]\nA=5\nB=7\n",
         "4"},
        {"a change in a batch over another's", [] {}, "[profile]\nA=1\nB=2\n",
         [] {
             const HostSettingsBatch at_the_end;
             host_set("setp/B", "8");
         },
         "[profile]\nA=1\nB=8\n", "8"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test::RecordingMessages boxes;
        std::filesystem::create_directories(ini.parent_path());
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << start;
        host_set_config_dir(dir.path() / "config");
        RTFX_InitHost();
        r.before();
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << r.other;
        r.after();
        EXPECT_EQ(file_text(ini), r.file);
        EXPECT_EQ(host_get("getp/B"), r.b);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // Another rumo's position written meanwhile stays in the file, and this program's stays its.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[host]\ncurrent=/a/P.rmo\n";
    host_set_config_dir(dir.path() / "config");
    RTFX_InitHost();
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[host]\ncurrent=/b/Q.rmo\n";
    EXPECT_TRUE(host_set("setp/A", "5"));
    EXPECT_EQ(host_get("file/dpfe"), "/a/P.rmo");
    EXPECT_EQ(file_text(ini), "[host]\ncurrent=/b/Q.rmo\n\n[profile]\nA=5\n");
}

// A settings file kept as a symbolic link (as tools that keep a user's settings in one place do):
// it is read where the link leads, written there beside that file, and the link stays.
TEST_F(HostTest, ALinkedSettingsFileIsWrittenWhereItLeads) {
    namespace fs = std::filesystem;
    const auto config = dir.path() / "config";
    const auto kept = dir.path() / "dotfiles";
    const auto ini = config / "host.ini";
    const std::string users = "; meine Einstellungen\n[profile]\nThreads = 2\n";
    const struct {
        const char* name;
        std::function<void()> link;
    } rows[] = {
        {"relative link", [&] { fs::create_symlink("../dotfiles/rumo.ini", ini); }},
        {"absolute link", [&] { fs::create_symlink(kept / "rumo.ini", ini); }},
        {"link to a link",
         [&] {
             fs::create_symlink("rumo.ini", kept / "aktuell.ini");
             fs::create_symlink(kept / "aktuell.ini", ini);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(config);
        fs::remove_all(kept);
        fs::create_directories(config);
        fs::create_directories(kept);
        std::ofstream(kept / "rumo.ini", std::ios::binary) << users;
        fs::permissions(kept / "rumo.ini", fs::perms::owner_read | fs::perms::owner_write);
        r.link();
        const fs::path link_text = fs::read_symlink(ini);
        const auto kept_before = std::distance(fs::directory_iterator(kept), {});
        test::RecordingMessages boxes;
        host_set_config_dir(config);
        RTFX_InitHost();
        EXPECT_EQ(host_get("getp/Threads"), "2");
        EXPECT_TRUE(host_set("setp/Wsave", "1,"));
        EXPECT_TRUE(host_set("setp/Threads", "3"));
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_TRUE(fs::is_symlink(ini));
        EXPECT_EQ(fs::read_symlink(ini), link_text);
        EXPECT_EQ(file_text(kept / "rumo.ini"),
                  "; meine Einstellungen\n[profile]\nThreads = 3\nWsave=1,\n");
        EXPECT_EQ(fs::status(kept / "rumo.ini").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(std::distance(fs::directory_iterator(config), {}), 1) << "no file beside the link";
        EXPECT_EQ(std::distance(fs::directory_iterator(kept), {}), kept_before)
            << "no file beside the target";
        host_set_config_dir(config);
        RTFX_InitHost();
        EXPECT_EQ(host_get("getp/Wsave"), "1,");
    }
}

TEST_F(HostTest, MissingValuesAndBadCallsGiveNoLength) {
    EXPECT_EQ(read("getp/Test"), "<0>");
    EXPECT_EQ(read("gets/RecentDir"), "<0>");
    EXPECT_EQ(read("nonsense"), "<0>");
    char buf[4] = "abc";
    EXPECT_EQ(RTFX_Setting(nullptr, buf, 4), 0);
    EXPECT_EQ(RTFX_Setting("getp/Test", buf, -1), 0);
    EXPECT_STREQ(buf, "abc");
    // Keys that only describe the host cannot be stored.
    EXPECT_EQ(RTFX_Setting("file/dpfe", buf, 0), 0);
    EXPECT_EQ(RTFX_Setting("prog/dp", buf, 0), 0);
}

// The templates live in the folder the build makes for them, unless the suite names its common
// folder (which then holds its own "vorlagen") or a template folder.
TEST_F(HostTest, TemplateFolderIsTheBuiltOneUnlessTheSuiteNamesOne) {
    EXPECT_EQ(read("gets/vorlagendir"), RUMO_TEMPLATE_DIR);
    EXPECT_TRUE(std::filesystem::is_directory(RUMO_TEMPLATE_DIR));
    host_set_suite_value("common", (dir / "suite").string());
    EXPECT_EQ(read("gets/vorlagendir"), "<0>");
    host_set_suite_value("vorlagendir", "/opt/vorlagen");
    EXPECT_EQ(read("gets/vorlagendir"), "/opt/vorlagen");
}

TEST_F(HostTest, ReadingCutsToTheBuffer) {
    store("setp/Long", "0123456789");
    char buf[5];
    EXPECT_EQ(RTFX_Setting("getp/Long", buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "0123");
}

TEST_F(HostTest, IntegerListsAsPercentIComma) {
    ASSERT_TRUE(host_set_ints("setp/Sizes", {10, -20, 300, 0}));
    EXPECT_EQ(read("getp/Sizes"), "10,-20,300,0,");
    EXPECT_EQ(host_get_ints("getp/Sizes"), (std::vector<int>{10, -20, 300, 0}));
    store("setp/Hand", "1, 2,3,");
    EXPECT_EQ(host_get_ints("getp/Hand"), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(host_get_ints("getp/None").empty());
}

TEST_F(HostTest, NumbersIgnoreACommaDecimalLocale) {
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale is really in force
    ASSERT_TRUE(host_set_double("setp/Scale", 1.5));
    EXPECT_EQ(read("getp/Scale"), "1.5");
    host_set_config_dir(dir.path() / "config");
    RTFX_InitHost();
    EXPECT_EQ(host_get_double("getp/Scale"), 1.5);
    store("setp/Given", "0.25");
    EXPECT_EQ(host_get_double("getp/Given"), 0.25);
    std::setlocale(LC_ALL, old.c_str());
}

TEST_F(HostTest, CurrentPositionAndItsPathParts) {
    RTFX_SetCurrentFile("\"/data/Projekt A/halle.rmo\" /p");
    struct Row {
        const char* key;
        const char* value;
    } rows[] = {
        {"file/dpfe", "/data/Projekt A/halle.rmo"},
        {"file/dpf", "/data/Projekt A/halle"},
        {"file/p", "/data/Projekt A/"},
        {"file/f", "halle"},
        {"file/fe", "halle.rmo"},
        {"file/e", ".rmo"},
        {"file/d", "<0>"},
    };
    for (const Row& r : rows) EXPECT_EQ(read(r.key), r.value) << r.key;
    RTFX_SetCurrentFile("/data/b.rmo /p");
    EXPECT_EQ(read("file/dpfe"), "/data/b.rmo");
    EXPECT_EQ(host_current_position(), std::filesystem::path("/data/b.rmo"));
}

TEST_F(HostTest, RelativePositionsBecomeFullPaths) {
    RTFX_SetCurrentFile("sub/../rel.rmo /p");
    const std::string full = read("file/dpfe");
    EXPECT_EQ(full, (std::filesystem::current_path() / "rel.rmo").string());
}

TEST_F(HostTest, CommandLineGivesPositionAndOptions) {
    const char* argv[] = {"rumo", "/call", "/tmp/pos/träger.rmo", "/norda"};
    host_parse_command_line(4, argv);
    EXPECT_EQ(read("file/dpfe"), "/tmp/pos/träger.rmo");
    EXPECT_EQ(read("Option/call"), "1");
    EXPECT_EQ(read("Option/norda"), "1");
    EXPECT_EQ(read("Option/noform"), "<0>");
    EXPECT_EQ(read("Optionen"), "/call /norda");
    char none[1] = "";
    RTFX_Setting("seto/noform", none, 0);
    RTFX_Setting("delo/call", none, 0);
    EXPECT_EQ(read("Optionen"), "/norda /noform");
}

TEST_F(HostTest, ProgramFolderProductAndSessionValues) {
    const std::string prog = read("prog/dp");
    ASSERT_FALSE(prog.empty());
    EXPECT_EQ(prog.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(prog));
    EXPECT_EQ(read("KV-Name/"), "KV-RUMO");
    EXPECT_NE(read("KV-Version/"), "<0>");
    store("autofile/s", ".rmo");
    EXPECT_EQ(read("autofile/s"), ".rmo");
    host_set_suite_value("vorlagendir", "/opt/vorlagen/");
    EXPECT_EQ(read("gets/vorlagendir"), "/opt/vorlagen/");
    EXPECT_NE(read("gets/common"), "<0>");
    // The global section database built with the programs, unless the suite names another.
    const std::string profiles = read("gets/Profil2");
    if (profiles != "<0>") {
        EXPECT_TRUE(std::filesystem::exists(profiles));
    }
    host_set_suite_value("Profil2", "/opt/andere.teq");
    EXPECT_EQ(read("gets/Profil2"), "/opt/andere.teq");
}

// A module's version is there for the modules that are installed, whatever the letter case of
// the file name; any other file has none (not the programs' own version).
TEST_F(HostTest, ModuleVersionsOnlyForInstalledModules) {
    const struct {
        const char* key;
        const char* value;
    } rows[] = {
        {"KV-Version/teqreg.dll", "V2019"},   {"KV-Version/TEQEXT.DLL", "V2019"},
        {"KV-Version/brixrtfx.dll", "V4.12"}, {"KV-Version/RUMO_D.EXE", "V12.23"},
        {"KV-Version/rumoze.exe", "V2017"},   {"KV-Version/icad.exe", "<0>"},
        {"KV-Version/DlgZarn.dll", "<0>"},    {"KV-Version/teqreg.dl", "<0>"},
        {"KV-Version/teqreg.dll.old", "<0>"}, {"KV-Version/VELM.EXE", "<0>"},
    };
    for (const auto& r : rows) EXPECT_EQ(read(r.key), r.value) << r.key;
    // Without a file name: the programs' own version.
    EXPECT_NE(read("KV-Version/"), "<0>");
    EXPECT_EQ(read("KV-Version/"), read("ProductVersion/rumo.exe"));
}

TEST_F(HostTest, MessageBoxKindsGoToTheSink) {
    test::RecordingMessages rec;
    rec.answer(1);
    EXPECT_EQ(RTFX_MessageBox("a Datei überschreiben?"), 1);
    EXPECT_EQ(RTFX_MessageBox("A Noch einmal?"), 0);
    EXPECT_EQ(RTFX_MessageBox("W Achtung"), 0);
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(rec.boxes[0].text, "Datei überschreiben?");
    EXPECT_EQ(rec.boxes[0].caption, "KV-RUMO");
    EXPECT_EQ(rec.boxes[2].kind, BoxKind::warning);
    EXPECT_EQ(rec.beeps, 2);
}

TEST_F(HostTest, FileDialogTakesTheChoiceOrKeepsThePath) {
    struct Dialog final : FileDialogSink {
        bool open_file(std::string_view, std::string_view, std::string_view,
                       std::string& path) override {
            if (cancel) return false;
            path = choice;
            return true;
        }
        bool cancel = false;
        std::string choice;
    } dialog;
    set_file_dialog_sink(&dialog);
    char path[16] = "alt.teq";
    dialog.cancel = true;
    EXPECT_EQ(RTFX_FileDialog(nullptr, "Titel", "*.teq", "teq", path, sizeof path), 0);
    EXPECT_STREQ(path, "alt.teq");
    dialog.cancel = false;
    dialog.choice = "/a/neu.teq";
    EXPECT_EQ(RTFX_FileDialog(nullptr, "Titel", "*.teq", "teq", path, sizeof path), 1);
    EXPECT_STREQ(path, "/a/neu.teq");
    dialog.choice = "/a/viel/zu/lang/fuer/den/puffer.teq";
    EXPECT_EQ(RTFX_FileDialog(nullptr, "Titel", "*.teq", "teq", path, sizeof path), 0);
    EXPECT_STREQ(path, "/a/neu.teq");
    set_file_dialog_sink(nullptr);
}

TEST_F(HostTest, QuotedValuesAndNamesWithEqualsSurviveARestart) {
    store("setp/Titel", "\"Halle 3\"");
    store("setp/a=b", "1=2");
    host_set_config_dir(dir.path() / "config");
    RTFX_InitHost();
    EXPECT_EQ(read("getp/Titel"), "\"Halle 3\"");
    EXPECT_EQ(read("getp/a=b"), "1=2");
    EXPECT_EQ(read("getp/a_b"), "<0>");
}

// One name and value written to a file and read back by a new reader.
struct IniRow {
    const char* label;
    std::string name;
    std::string value;
};

void PrintTo(const IniRow& row, std::ostream* os) {
    *os << row.label;
}

class IniRoundTrip : public ::testing::TestWithParam<IniRow> {};

TEST_P(IniRoundTrip, NameAndValueComeBackUnchanged) {
    const IniRow& row = GetParam();
    test::TempDir dir;
    IniFile ini;
    ini.set("profile", "vorher", "a");
    ini.set("profile", row.name, row.value);
    ini.set("profile", "~nachher", "z");
    ASSERT_TRUE(ini.save(dir / "host.ini"));
    IniFile back;
    ASSERT_TRUE(back.load(dir / "host.ini"));
    EXPECT_EQ(back.sections(), ini.sections());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniRoundTrip,
    ::testing::Values(
        IniRow{"quoted_value", "Titel", "\"Halle\""}, IniRow{"one_quote", "q", "\""},
        IniRow{"quote_at_one_end", "q", "\"Halle"}, IniRow{"quote_and_blank", "q", " \"x\" "},
        IniRow{"backslash_before_quote", "q", "a\\\""}, IniRow{"equals_in_name", "a=b", "c=d"},
        IniRow{"equals_at_name_ends", "=x=", "="}, IniRow{"quoted_name", "\"n\"", "v"},
        IniRow{"name_like_a_section", "[abschnitt]", "v"}, IniRow{"name_like_comments", ";n", "#v"},
        IniRow{"hash_name", "#n", "v"}, IniRow{"backslash_in_name", "a\\=", "v"},
        IniRow{"line_breaks", "a\nb", "c\r\nd"}, IniRow{"empty_name", "", "leer"}),
    [](const ::testing::TestParamInfo<IniRow>& p) { return std::string(p.param.label); });

// The file as the user wrote it, what the program then stores, and the file it writes: every line
// it does not change stays, in its place.
struct KeptRow {
    const char* label;
    std::string before;
    std::function<void(IniFile&)> change;
    std::string after;
};

void PrintTo(const KeptRow& row, std::ostream* os) {
    *os << row.label;
}

class IniKeepsLines : public ::testing::TestWithParam<KeptRow> {};

TEST_P(IniKeepsLines, WritesOnlyWhatChanged) {
    const KeptRow& row = GetParam();
    IniFile ini;
    ini.parse(row.before);
    row.change(ini);
    EXPECT_EQ(ini.text(), row.after);
    IniFile back;
    back.parse(ini.text());
    EXPECT_EQ(back.sections(), ini.sections());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniKeepsLines,
    ::testing::Values(
        KeptRow{"comments_blank_and_free_lines_unchanged",
                "; Threads wegen Lizenz auf 2\n# zweite Notiz\n\n[profile]\nThreads=2\n"
                "freie Zeile\n  \n\t\n[unfertig\n=ohne Namen\n[fremd]\nX = 1\n",
                [](IniFile& i) {
                    i.set("profile", "Threads", "2");
                    i.set("fremd", "X", "1");
                },
                "; Threads wegen Lizenz auf 2\n# zweite Notiz\n\n[profile]\nThreads=2\n"
                "freie Zeile\n  \n\t\n[unfertig\n=ohne Namen\n[fremd]\nX = 1\n"},
        KeptRow{"changed_value_in_its_own_line",
                "[profile]\n; Threads wegen Lizenz auf 2\nThreads=2\n# zweite Notiz\nWsave=1,\n",
                [](IniFile& i) { i.set("profile", "Threads", "4"); },
                "[profile]\n; Threads wegen Lizenz auf 2\nThreads=4\n# zweite Notiz\nWsave=1,\n"},
        KeptRow{"new_value_after_the_sections_last_value",
                "[profile]\nA=1\n\n; zum Abschnitt host\n[host]\ncurrent=/a.rmo\n[leer]\n",
                [](IniFile& i) {
                    i.set("profile", "B", "2");
                    i.set("leer", "C", "3");
                },
                "[profile]\nA=1\nB=2\n\n; zum Abschnitt host\n[host]\ncurrent=/a.rmo\n[leer]\n"
                "C=3\n"},
        KeptRow{"unknown_key_of_a_section_kept", "[profile]\nUnbekannt=ja\nA=1\n",
                [](IniFile& i) {
                    i.set("profile", "A", "2");
                    i.erase("profile", "Fehlt");
                },
                "[profile]\nUnbekannt=ja\nA=2\n"},
        KeptRow{"new_section_at_the_end", "; nur eine Notiz",
                [](IniFile& i) { i.set("suite", "common", "/opt/rumo"); },
                "; nur eine Notiz\n\n[suite]\ncommon=/opt/rumo\n"},
        KeptRow{"value_as_it_stands_keeps_its_spelling",
                "[profile]\nTitel=\"Halle 3\"\nPfad=a\\\\b\n",
                [](IniFile& i) {
                    i.set("profile", "Titel", "Halle 3");
                    i.set("profile", "Pfad", "a\\b");
                },
                "[profile]\nTitel=\"Halle 3\"\nPfad=a\\\\b\n"},
        KeptRow{"lines_ending_in_cr_lf", "[profile]\r\nA=1\r\n; Notiz\r\n",
                [](IniFile& i) {
                    i.set("profile", "A", "2");
                    i.set("profile", "B", "3");
                },
                "[profile]\r\nA=2\r\nB=3\r\n; Notiz\r\n"},
        KeptRow{"a_name_twice_the_last_counts_and_erase_takes_both", "[p]\nA=1\n; zwischen\nA=2\n",
                [](IniFile& i) {
                    i.set("p", "A", "3");
                    EXPECT_EQ(i.text(), "[p]\nA=1\n; zwischen\nA=3\n");
                    i.erase("p", "A");
                },
                "[p]\n; zwischen\n"},
        KeptRow{"lines_before_the_first_section", "; Kopf\nfrei=1\n\n[p]\nA=1\n",
                [](IniFile& i) { i.set("", "neu", "2"); }, "; Kopf\nfrei=1\nneu=2\n\n[p]\nA=1\n"},
        KeptRow{"a_section_in_two_parts", "[p]\nA=1\n[q]\nB=1\n[p]\nC=1\n\n# Ende\n",
                [](IniFile& i) { i.set("p", "D", "1"); },
                "[p]\nA=1\n[q]\nB=1\n[p]\nC=1\nD=1\n\n# Ende\n"},
        KeptRow{"last_line_without_line_break", "[p]\nA=1",
                [](IniFile& i) { i.set("p", "A", "2"); }, "[p]\nA=2\n"},
        KeptRow{"blanks_around_equals_stay_with_a_changed_value",
                "[profile]\n  Threads = 2\nTest\t=\t256,\nWsave =1,\n",
                [](IniFile& i) {
                    i.set("profile", "Threads", "2");
                    i.set("profile", "Test", "0,");
                    i.set("profile", "Wsave", " 2");
                },
                "[profile]\n  Threads = 2\nTest\t=\t0,\nWsave =\" 2\"\n"}),
    [](const ::testing::TestParamInfo<KeptRow>& p) { return std::string(p.param.label); });

// What a reader takes from a file as a user may write it: blanks and tabs around '=', around a
// line and at a value's end are none of the name's or value's; quotes keep them.
struct ReadRow {
    const char* label;
    std::string text;
    IniFile::Sections values;
};

void PrintTo(const ReadRow& row, std::ostream* os) {
    *os << row.label;
}

class IniReads : public ::testing::TestWithParam<ReadRow> {};

TEST_P(IniReads, NamesAndValuesWithoutTheBlanksAround) {
    IniFile ini;
    ini.parse(GetParam().text);
    EXPECT_EQ(ini.sections(), GetParam().values);
    EXPECT_EQ(ini.text(), GetParam().text) << "read, the file is kept as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniReads,
    ::testing::Values(
        ReadRow{"blanks_around_equals", "[profile]\nThreads = 2\n", {{"profile", {{"Threads", "2"}}}}},
        ReadRow{"tabs_and_blanks_at_the_end",
                "[profile]\nThreads\t=\t2 \t\n",
                {{"profile", {{"Threads", "2"}}}}},
        ReadRow{"indented_section_value_and_comments",
                "  [profile] \n  Threads = 2\n  ; Notiz = 1\n\t# Notiz = 2\n",
                {{"profile", {{"Threads", "2"}}}}},
        ReadRow{"quotes_keep_blanks", "[p]\nTitel = \" Halle 3 \"  \n", {{"p", {{"Titel", " Halle 3 "}}}}},
        ReadRow{"empty_value", "[p]\nLeer =  \n", {{"p", {{"Leer", ""}}}}},
        ReadRow{"equals_in_the_value", "[p]\nPfad = a = b\n", {{"p", {{"Pfad", "a = b"}}}}},
        ReadRow{"blanks_inside_a_name", "[p]\nMein Wert = 1\n", {{"p", {{"Mein Wert", "1"}}}}},
        ReadRow{"comments_sections_and_free_lines",
                "; A = 0\n# A = 0\nfrei = 1\n[p]\nA = 1\nohne Gleichheitszeichen\n\n[q]\nA=2\n",
                {{"", {{"frei", "1"}}}, {"p", {{"A", "1"}}}, {"q", {{"A", "2"}}}}},
        ReadRow{"the_last_line_of_a_name_counts", "[p]\nA = 1\nA=2\n", {{"p", {{"A", "2"}}}}},
        ReadRow{"cr_lf", "[p]\r\nA = 1 \r\n", {{"p", {{"A", "1"}}}}}),
    [](const ::testing::TestParamInfo<ReadRow>& p) { return std::string(p.param.label); });

TEST(IniFileTest, FailedSaveKeepsTheOldFile) {
    test::TempDir dir;
    const auto file = dir / "host.ini";
    IniFile ini;
    ini.set("profile", "A", "1");
    ASSERT_TRUE(ini.save(file));
    // A folder in the way of the rename makes the save fail; the old file must stay.
    const auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "x");
    ini.set("profile", "A", "2");
    EXPECT_FALSE(ini.save(blocked));
    IniFile back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.get("profile", "A"), "1");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              2);  // no temp files left
}

}  // namespace
}  // namespace rumo
