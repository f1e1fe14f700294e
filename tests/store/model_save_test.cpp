// Saving a position and reading it back after faults: a file cut short, a save killed between
// its steps, and paths that are not plain files.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/records.h"
#include "store/section_link.h"
#include "tests/store/model_load_support.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The file offset of a chapter's first record, from the model file's directory.
int32_t chapter_offset(const std::string& file, const char* name) {
    int32_t n = 0;
    std::memcpy(&n, file.data() + 12, 4);
    for (int32_t j = 0; j < n; ++j) {
        const char* e = file.data() + 32 + 32 * j;
        if (std::strncmp(e, name, 4) != 0) continue;
        int32_t offset = 0;
        std::memcpy(&offset, e + 20, 4);
        return offset;
    }
    return -1;
}

std::vector<std::string> folder_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool any_box_has(const test::RecordingMessages& m, const std::string& part) {
    for (const auto& b : m.boxes)
        if (b.text.find(part) != std::string::npos) return true;
    return false;
}

class ModelSave : public test::LoaderFixture {
  protected:
    fs::path pos() const { return dir_ / "Halle.rmo"; }

    // A new model at the position with `nodes` nodes and the one section `section`, saved.
    void save_pair(int nodes, const char* section) {
        if (g_section_db.project < 0) {
            ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
        }
        for (int nr = 1; nr <= nodes; ++nr) {
            KnotRecord k;
            k.nr = nr;
            ASSERT_GT(dbm_put(CHAP_KNOT, nr, &k), 0);
        }
        set_section(section);
        ASSERT_EQ(model_save(pos().c_str()), 1);
    }
    static void set_section(const char* name) {
        for (const char* other : {"\\A", "\\B"}) TEQ_DB_DeleteProject(g_section_db.project, other);
        SectionEntry e;
        e.type = 1;
        e.data = {std::byte{7}};
        ASSERT_EQ(TEQ_DB_AddProject(g_section_db.project, name, e), 0);
    }
    // Loads the position again: (nodes, section name) of what it holds.
    std::pair<int, std::string> reload() {
        close_section_dbs();
        if (model_load(pos().c_str(), 0) < 0) return {-1, ""};
        SectionEntry e;
        std::string section;
        for (const char* name : {"\\A", "\\B"})
            if (TEQ_DB_GetProject(g_section_db.project, name, e) == 0) section += name + 1;
        return {dbm_nrec(CHAP_KNOT), section};
    }
};

// After a save under another name the open database belongs to the new files: saves without a
// name reach the copy and leave the first position alone; a missing file changes nothing.
TEST_F(ModelSave, BoundDatabaseFollowsTheSaveUnderAnotherName) {
    save_pair(2, "\\A");
    // An undo copy is written beside its model under the one name rule and binds nothing.
    const int before = g_section_db.project;
    ASSERT_EQ(model_save((dir_ / "Halle~03.~rmo").c_str()), 1);
    EXPECT_TRUE(fs::exists(dir_ / "Halle~03.~teq"));
    EXPECT_FALSE(fs::exists(dir_ / "Halle~03.teq"));
    const fs::path copy = dir_ / "Kopie.rmo";
    ASSERT_EQ(model_save(copy.c_str()), 1);
    EXPECT_EQ(g_section_db.project, before);
    const std::string first = file_bytes(dir_ / "Halle.teq");
    EXPECT_EQ(model_bind_section_db((dir_ / "fehlt.rmo").c_str()), -1);
    EXPECT_EQ(g_section_db.project, before);
    ASSERT_EQ(model_bind_section_db(copy.c_str()), 1);
    set_section("\\B");
    ASSERT_EQ(TEQ_DB_Save(g_section_db.project), 0);
    EXPECT_EQ(file_bytes(dir_ / "Halle.teq"), first);
    SectionEntry e;
    const int db = TEQ_DB_Open((dir_ / "Kopie.teq").string(), TEQ_DB_OPEN);
    EXPECT_EQ(TEQ_DB_GetProject(db, "\\B", e), 0);
    TEQ_DB_Close(db);
}

// A file cut off in the middle of its 16th load keeps the 15 whole loads and says how many are
// lost; the next save asks before it replaces the damaged file and keeps it on No.
TEST_F(ModelSave, TruncatedChapterKeepsItsWholeRecords) {
    ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
    for (int i = 0; i < 35; ++i) {
        LastRecord l;
        l.target_kind = LOAD_ON_NODE;
        l.target = 1;
        l.lc = 1;
        l.x = i + 1.0;
        ASSERT_GT(dbm_put(CHAP_LAST, 0, &l), 0);
    }
    ASSERT_EQ(model_save(pos().c_str()), 1);
    const std::string whole = file_bytes(pos());
    const int32_t last = chapter_offset(whole, "LAST");
    ASSERT_GT(last, 0);
    const std::string cut =
        whole.substr(0, static_cast<size_t>(last) + 15 * sizeof(LastRecord) + 50);

    struct Answer {
        const char* what;
        int answer;  // to "overwrite the damaged file?"
        bool kept_as_bak;
    };
    for (const Answer& row : {Answer{"overwrite", 1, false}, Answer{"keep", 0, true}}) {
        SCOPED_TRACE(row.what);
        put_file(pos(), cut);
        fs::remove(dir_ / "Halle.rmo.bak");
        close_section_dbs();
        ASSERT_GE(model_load(pos().c_str(), 0), 0);
        EXPECT_EQ(dbm_nrec(CHAP_LAST), 15);
        const ChapterLoad* c = model_load_report().find("LAST");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->stored, 15);
        EXPECT_EQ(c->lost, 20);
        EXPECT_TRUE(
            any_box_has(messages_, "Lasten: 15 Datensätze gelesen, 20 am Dateiende verloren"));
        for (int i = 1; i <= 15; ++i) {
            LastRecord l;
            ASSERT_GT(dbm_get(CHAP_LAST, i, &l), 0);
            EXPECT_EQ(l.x, i);
        }

        messages_.answer(row.answer);
        const size_t boxes = messages_.boxes.size();
        ASSERT_EQ(model_save(pos().c_str()), 1);
        ASSERT_GT(messages_.boxes.size(), boxes);
        EXPECT_EQ(messages_.boxes[boxes].kind, BoxKind::question);
        EXPECT_NE(messages_.boxes[boxes].text.find("unvollständig"), std::string::npos);
        EXPECT_EQ(fs::exists(dir_ / "Halle.rmo.bak"), row.kept_as_bak);
        if (row.kept_as_bak) {
            EXPECT_EQ(file_bytes(dir_ / "Halle.rmo.bak"), cut);
        }
        // Saved once, the position is whole again and the next save asks nothing.
        const size_t asked = messages_.boxes.size();
        ASSERT_EQ(model_save(pos().c_str()), 1);
        EXPECT_EQ(messages_.boxes.size(), asked);
        close_section_dbs();
        ASSERT_GE(model_load(pos().c_str(), 0), 0);
        EXPECT_EQ(dbm_nrec(CHAP_LAST), 15);
        EXPECT_EQ(model_load_report().lost(), 0);
    }
}

// What stands under the name of the backup a save keeps of a damaged file.
struct BackupRow {
    const char* name;
    std::function<void(const fs::path& bak, const fs::path& user_file)> plant;
    bool saved;  // the save goes on; else it stops with kNameTakenNotPlain
};

void PrintTo(const BackupRow& row, std::ostream* os) {
    *os << row.name;
}

class DamagedBackup : public ModelSave, public ::testing::WithParamInterface<BackupRow> {};

// The backup of a file that did not load completely: a folder or pipe under its name stops the
// save with the reason and leaves the position as it was; a link there is replaced by the
// backup, and the user's file it led to stays untouched.
TEST_P(DamagedBackup, IsKeptBesideThePositionOrTheSaveStopsWithTheReason) {
    const BackupRow& row = GetParam();
    ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
    for (int i = 0; i < 10; ++i) {
        LastRecord l;
        l.target_kind = LOAD_ON_NODE;
        l.target = 1;
        l.lc = 1;
        l.x = i + 1.0;
        ASSERT_GT(dbm_put(CHAP_LAST, 0, &l), 0);
    }
    ASSERT_EQ(model_save(pos().c_str()), 1);
    const std::string whole = file_bytes(pos());
    const int32_t last = chapter_offset(whole, "LAST");
    ASSERT_GT(last, 0);
    const std::string cut = whole.substr(0, static_cast<size_t>(last) + 5 * sizeof(LastRecord) + 9);
    put_file(pos(), cut);
    const fs::path bak = dir_ / "Halle.rmo.bak";
    const fs::path user_file = dir_ / "Brief.txt";
    put_file(user_file, "Sehr geehrte Damen und Herren");
    row.plant(bak, user_file);
    close_section_dbs();
    ASSERT_GE(model_load(pos().c_str(), 0), 0);

    messages_.answer(0);  // No: keep the damaged file as ".bak"
    const size_t asked = messages_.boxes.size();
    EXPECT_EQ(model_save(pos().c_str()), row.saved ? 1 : -1);
    EXPECT_EQ(file_bytes(user_file), "Sehr geehrte Damen und Herren");
    if (row.saved) {
        EXPECT_FALSE(fs::is_symlink(bak));
        EXPECT_EQ(file_bytes(bak), cut);
        EXPECT_NE(file_bytes(pos()), cut);
        return;
    }
    EXPECT_EQ(file_bytes(pos()), cut);
    ASSERT_EQ(messages_.boxes.size(), asked + 2) << "the question and one message";
    const std::string& text = messages_.boxes.back().text;
    EXPECT_NE(text.find(bak.string() + " kann nicht gespeichert werden"), std::string::npos)
        << text;
    EXPECT_NE(text.find(kNameTakenNotPlain), std::string::npos) << text;
    EXPECT_FALSE(fs::is_regular_file(bak));
}

INSTANTIATE_TEST_SUITE_P(
    Backups, DamagedBackup,
    ::testing::Values(BackupRow{"Folder",
                                [](const fs::path& bak, const fs::path&) {
                                    fs::create_directories(bak / "inhalt");
                                },
                                false},
                      BackupRow{"Fifo",
                                [](const fs::path& bak, const fs::path&) {
                                    ASSERT_EQ(::mkfifo(bak.c_str(), 0644), 0);
                                },
                                false},
                      BackupRow{"LinkToAUsersFile",
                                [](const fs::path& bak, const fs::path& user_file) {
                                    fs::create_symlink(user_file, bak);
                                },
                                true}),
    [](const ::testing::TestParamInfo<BackupRow>& p) { return std::string(p.param.name); });

// Where the save of pair B over pair A stops: a kill at each step, or a failed write.
struct StopRow {
    const char* name;
    CommitStep step;  // the step at which the program dies
    int occurrence;   // of that step (renames happen once per file)
    bool fail_teq;    // instead: writing the section database fails
    bool fail_rmo;    // instead: writing the model file fails
    bool new_pair;    // which pair must be found afterwards
};

void PrintTo(const StopRow& row, std::ostream* os) {
    *os << row.name;
}

class PairSave : public ModelSave, public ::testing::WithParamInterface<StopRow> {};

TEST_P(PairSave, AlwaysLeavesAConsistentPair) {
    const StopRow& row = GetParam();
    save_pair(1, "\\A");
    KnotRecord k;
    k.nr = 2;
    ASSERT_GT(dbm_put(CHAP_KNOT, 2, &k), 0);
    set_section("\\B");

    if (row.fail_teq || row.fail_rmo) {
        const char* failing = row.fail_teq ? ".teq" : ".rmo";
        set_model_write_hook([failing](int fd, const void* data, size_t size) -> ssize_t {
            char link[512] = {};
            const std::string proc = "/proc/self/fd/" + std::to_string(fd);
            if (readlink(proc.c_str(), link, sizeof link - 1) > 0 &&
                std::strstr(link, failing) != nullptr) {
                errno = EIO;
                return -1;
            }
            return ::write(fd, data, size);
        });
        EXPECT_EQ(model_save(pos().c_str()), -1);
        set_model_write_hook(nullptr);
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            set_commit_step_hook([&](CommitStep s) {
                if (s == row.step && ++seen == row.occurrence) _exit(0);
            });
            model_save(pos().c_str());
            _exit(3);  // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the save never reached this step";
    }

    const auto [nodes, section] = reload();
    if (row.new_pair) {
        EXPECT_EQ(nodes, 2);
        EXPECT_EQ(section, "B");
    } else {
        EXPECT_EQ(nodes, 1);
        EXPECT_EQ(section, "A");
    }
    // Journal, kept old files and temporary files are all gone once the position was opened.
    EXPECT_EQ(folder_names(dir_.path()), (std::vector<std::string>{"Halle.rmo", "Halle.teq"}));
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, PairSave,
    ::testing::Values(StopRow{"BothWritten", CommitStep::written, 1, false, false, false},
                      StopRow{"OldKept", CommitStep::kept_old, 1, false, false, false},
                      StopRow{"JournalWritten", CommitStep::journal, 1, false, false, false},
                      StopRow{"ModelRenamed", CommitStep::renamed, 1, false, false, false},
                      StopRow{"BothRenamed", CommitStep::renamed, 2, false, false, false},
                      StopRow{"Committed", CommitStep::committed, 1, false, false, true},
                      StopRow{"Done", CommitStep::done, 1, false, false, true},
                      StopRow{"SectionWriteFails", CommitStep::done, 0, true, false, false},
                      StopRow{"ModelWriteFails", CommitStep::done, 0, false, true, false}),
    [](const ::testing::TestParamInfo<StopRow>& p) { return std::string(p.param.name); });

// Paths that are not plain files are refused at once with a message, never read (a pipe would
// block the reader until someone writes into it).
struct SpecialRow {
    const char* name;
    const char* which;  // "rmo", "teq" or "ini"
    bool fifo;          // else a folder
};

void PrintTo(const SpecialRow& row, std::ostream* os) {
    *os << row.name;
}

class SpecialFile : public ModelSave, public ::testing::WithParamInterface<SpecialRow> {};

TEST_P(SpecialFile, IsRefusedWithAMessage) {
    const SpecialRow& row = GetParam();
    save_pair(1, "\\A");
    close_section_dbs();
    const fs::path ini = dir_ / "cfg" / "host.ini";
    fs::create_directories(ini.parent_path());
    const fs::path target = std::string(row.which) == "rmo"   ? pos()
                            : std::string(row.which) == "teq" ? dir_ / "Halle.teq"
                                                              : ini;
    fs::remove(target);
    if (row.fifo) {
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    } else {
        fs::create_directory(target);
    }

    messages_.boxes.clear();
    if (target == ini) {
        host_set_config_dir(ini.parent_path());
        RTFX_InitHost();
        EXPECT_FALSE(host_get("getp/Test").has_value());
    } else {
        const int db = model_load(pos().c_str(), 0);
        // Without its section database the position still opens, with a new empty one.
        EXPECT_EQ(db >= 0, target != pos());
    }
    EXPECT_TRUE(any_box_has(messages_, "keine gewöhnliche Datei")) << target;
    EXPECT_TRUE(any_box_has(messages_, target.string())) << target;
}

INSTANTIATE_TEST_SUITE_P(Paths, SpecialFile,
                         ::testing::Values(SpecialRow{"PositionIsAPipe", "rmo", true},
                                           SpecialRow{"PositionIsAFolder", "rmo", false},
                                           SpecialRow{"SectionDatabaseIsAPipe", "teq", true},
                                           SpecialRow{"SettingsFileIsAPipe", "ini", true}),
                         [](const ::testing::TestParamInfo<SpecialRow>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rumo
