// Positions whose files are damaged or cannot be written: what the load says, what the next save
// does, and that the file on disk stays as it was. Also two programs on one position: a save in
// one survives a load in the other.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/system_reason.h"
#include "platform/sections_db/section_db.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "store/records.h"
#include "store/section_link.h"
#include "tests/store/model_load_support.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string dp_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void dp_put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Index of the directory entry named `name` in a model file's bytes, -1 when there is none.
int dp_entry(const std::string& file, const char* name) {
    int32_t n = 0;
    std::memcpy(&n, file.data() + 12, 4);
    for (int32_t j = 0; j < n; ++j)
        if (std::strncmp(file.data() + 32 + 32 * j, name, 4) == 0) return j;
    return -1;
}

void dp_set_i32(std::string& file, size_t at, int32_t v) {
    std::memcpy(file.data() + at, &v, 4);
}

std::string dp_all_boxes(const test::RecordingMessages& m) {
    std::string all;
    for (const auto& b : m.boxes) all += b.text + "\n---\n";
    return all;
}

// How a row spoils the position "Halle.rmo" of four nodes, three members and two loads.
struct BadFileRow {
    const char* name;
    std::function<void(const fs::path& pos, std::string& bytes)> spoil;
    bool loads;                      // the position still opens
    std::string says;                // in a box of the load, or the reason of a load that fails
    int nodes, members, loads_kept;  // what an opened position holds
    std::string save_says;  // the save refuses with this; empty: it asks and keeps a ".bak"
};

void PrintTo(const BadFileRow& row, std::ostream* out) {
    *out << row.name;
}

std::string dp_reason(int error) {
    return system_reason(error);
}

std::vector<BadFileRow> bad_file_rows() {
    return {
        {"FlippedChapterName",
         [](const fs::path&, std::string& b) { b[32 + 32 * dp_entry(b, "STAB")] ^= 0x10; }, true,
         "Kapitel CTAB: 3 Datensätze nicht gelesen (unbekannter Kapitelname)", 4, 0, 2, ""},
        {"DoubledChapter",
         [](const fs::path&, std::string& b) {
             std::memcpy(b.data() + 32 + 32 * dp_entry(b, "LAST"), "STAB", 4);
         },
         true, "Stäbe: 2 Datensätze nicht gelesen (Kapitel doppelt im Verzeichnis)", 4, 3, 0, ""},
        {"ChapterCountZero", [](const fs::path&, std::string& b) { dp_set_i32(b, 12, 0); }, true,
         "Bytes nach dem Kapitelverzeichnis gehören zu keinem Kapitel", 0, 0, 0, ""},
        {"VersionDoesNotFitRecordLength",
         [](const fs::path&, std::string& b) {
             dp_set_i32(b, static_cast<size_t>(32 + 32 * dp_entry(b, "KNOT") + 28), 2);
         },
         true, "Knoten: 4 Datensätze nicht gelesen (Version 2 passt nicht zur Datensatzlänge 120)",
         0, 3, 2, ""},
        {"ReadOnlyFile",
         [](const fs::path& pos, std::string&) { fs::permissions(pos, fs::perms(0444)); }, true, "",
         4, 3, 2, "ist schreibgeschützt"},
        {"LinkLoop",
         [](const fs::path& pos, std::string&) {
             fs::remove(pos);
             fs::create_symlink(pos.filename(), pos);
         },
         false, dp_reason(ELOOP), 0, 0, 0, dp_reason(ELOOP)},
        {"DanglingLink",
         [](const fs::path& pos, std::string&) {
             fs::remove(pos);
             fs::create_symlink("fehlt.rmo", pos);
         },
         false, dp_reason(ENOENT), 0, 0, 0, dp_reason(ENOENT)},
    };
}

class BadFile : public test::LoaderFixture, public ::testing::WithParamInterface<BadFileRow> {
  protected:
    fs::path pos() const { return dir_ / "Halle.rmo"; }

    void save_good_position() {
        ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
        for (int nr = 1; nr <= 4; ++nr) {
            KnotRecord k;
            k.nr = nr;
            k.x = nr;
            ASSERT_GT(dbm_put(CHAP_KNOT, nr, &k), 0);
        }
        for (int nr = 1; nr <= 3; ++nr) {
            StabRecord s;
            s.nr = nr;
            s.node_a = nr;
            s.node_b = nr + 1;
            ASSERT_GT(dbm_put(CHAP_STAB, nr, &s), 0);
        }
        for (int i = 0; i < 2; ++i) {
            LastRecord l;
            l.target_kind = LOAD_ON_NODE;
            l.target = 1;
            l.lc = 1;
            ASSERT_GT(dbm_put(CHAP_LAST, 0, &l), 0);
        }
        ASSERT_EQ(model_save(pos().c_str()), 1);
    }
};

// What a row's file gives on loading, and what the next save does with it; the file on disk never
// changes but through a save the user agreed to.
TEST_P(BadFile, IsReportedAndKeptAsItWas) {
    const BadFileRow& row = GetParam();
    save_good_position();
    std::string bytes = dp_bytes(pos());
    row.spoil(pos(), bytes);
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(pos(), ec))) dp_put(pos(), bytes);
    const std::string spoilt = fs::is_regular_file(pos(), ec) ? dp_bytes(pos()) : std::string();
    const auto link_target = [&] {
        std::error_code error;
        return fs::is_symlink(fs::symlink_status(pos(), error))
                   ? fs::read_symlink(pos(), error).string()
                   : std::string();
    };
    const std::string link = link_target();
    const auto mode = [&] {
        struct stat st {};
        return ::lstat(pos().c_str(), &st) == 0 ? st.st_mode : 0u;
    };
    const auto mode_before = mode();

    close_section_dbs();
    messages_.boxes.clear();
    const int db = model_load(pos().c_str(), 0);
    if (row.loads) {
        ASSERT_GE(db, 0);
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), row.nodes);
        EXPECT_EQ(dbm_nrec(CHAP_STAB), row.members);
        EXPECT_EQ(dbm_nrec(CHAP_LAST), row.loads_kept);
        if (!row.says.empty()) {
            EXPECT_NE(dp_all_boxes(messages_).find(row.says), std::string::npos)
                << dp_all_boxes(messages_);
        }
        EXPECT_EQ(model_load_report().complete(), row.says.empty());
    } else {
        EXPECT_EQ(db, -1);
        EXPECT_EQ(model_open_error(), row.says);
    }
    EXPECT_EQ(link_target(), link);
    if (!spoilt.empty()) {
        EXPECT_EQ(dp_bytes(pos()), spoilt);
    }

    const size_t asked = messages_.boxes.size();
    if (row.save_says.empty()) {
        // Like a file cut short: the save asks, and on No the damaged file stays as ".bak".
        messages_.answer(0);
        ASSERT_EQ(model_save(pos().c_str()), 1);
        ASSERT_GT(messages_.boxes.size(), asked);
        const auto& question = messages_.boxes[asked];
        EXPECT_EQ(question.kind, BoxKind::question);
        EXPECT_NE(question.text.find("unvollständig"), std::string::npos);
        EXPECT_NE(question.text.find(row.says), std::string::npos) << question.text;
        EXPECT_EQ(dp_bytes(dir_ / "Halle.rmo.bak"), spoilt);
    } else {
        EXPECT_EQ(model_save(pos().c_str()), -1);
        ASSERT_GT(messages_.boxes.size(), asked);
        const std::string& text = messages_.boxes.back().text;
        EXPECT_NE(text.find("kann nicht gespeichert werden"), std::string::npos) << text;
        EXPECT_NE(text.find(row.save_says), std::string::npos) << text;
        EXPECT_EQ(link_target(), link);
        EXPECT_EQ(mode(), mode_before);
        if (!spoilt.empty()) {
            EXPECT_EQ(dp_bytes(pos()), spoilt);
        }
        EXPECT_FALSE(fs::exists(dir_ / "fehlt.rmo"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile, ::testing::ValuesIn(bad_file_rows()),
                         [](const ::testing::TestParamInfo<BadFileRow>& p) {
                             return std::string(p.param.name);
                         });

// A file whose records give a number twice: the load keeps the later record, as it always did,
// and names the number; the next save asks, as after any other loss, and can keep the file.
struct Renumbered {
    const char* chapter;
    int index;  // of the record in the chapter's part of the file
    int32_t nr;
};

struct DoubledRow {
    const char* name;
    std::vector<Renumbered> changes;
    std::vector<std::string> lines;
    int nodes;  // after the load
};

void PrintTo(const DoubledRow& row, std::ostream* out) {
    *out << row.name;
}

const Renumbered kNode5{"KNOT", 5, 5}, kMember3{"STAB", 3, 3}, kSection1{"QUER", 1, 1},
    kLoadCase1{"STLB", 1, 1};
const std::string kNodeLine =
    "Knoten: Nummer 5 mehrfach, 1 Datensatz durch den letzten gleicher Nummer ersetzt";
const std::string kMemberLine =
    "Stäbe: Nummer 3 mehrfach, 1 Datensatz durch den letzten gleicher Nummer ersetzt";
const std::string kSectionLine =
    "Querschnitte: Nummer 1 mehrfach, 1 Datensatz durch den letzten gleicher Nummer ersetzt";
const std::string kLoadCaseLine =
    "Lastfälle: Nummer 1 mehrfach, 1 Datensatz durch den letzten gleicher Nummer ersetzt";

class DoubledNumbers : public test::LoaderFixture,
                       public ::testing::WithParamInterface<DoubledRow> {
  protected:
    fs::path pos() const { return dir_ / "Halle.rmo"; }
};

TEST_P(DoubledNumbers, AreNamedAndTheLaterRecordKept) {
    const DoubledRow& row = GetParam();
    // Six nodes, four members, two sections, two load cases, two collectives; each record tells
    // itself apart.
    ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
    for (int nr = 1; nr <= 6; ++nr) {
        KnotRecord k;
        k.nr = nr;
        k.x = nr;
        ASSERT_GT(dbm_put(CHAP_KNOT, nr, &k), 0);
    }
    for (int nr = 1; nr <= 4; ++nr) {
        StabRecord m;
        m.nr = nr;
        m.node_a = nr;
        m.node_b = nr + 1;
        ASSERT_GT(dbm_put(CHAP_STAB, nr, &m), 0);
    }
    for (int nr = 1; nr <= 2; ++nr) {
        QuerRecord q;
        q.nr = nr;
        q.dphi = 0.1 * nr;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        ASSERT_GT(dbm_put(CHAP_QUER, nr, &q), 0);
        StlbRecord lc;
        lc.nr = nr;
        std::snprintf(lc.name, sizeof lc.name, "LF%d", nr);
        ASSERT_GT(dbm_put(CHAP_STLB, nr, &lc), 0);
    }
    // Collectives 1 and 2 in records 2 and 3.
    for (int n = 1; n <= 2; ++n) {
        KollRecord koll;
        koll.nr = n + 1;
        koll.factor[0] = 1.0;
        koll.factor[n] = 1.5;
        ASSERT_GT(dbm_put(CHAP_KOLL, n + 1, &koll), 0);
    }
    ASSERT_EQ(model_save(pos().c_str()), 1);
    std::string bytes = dp_bytes(pos());
    for (const Renumbered& c : row.changes) {
        const int j = dp_entry(bytes, c.chapter);
        ASSERT_GE(j, 0) << c.chapter;
        int32_t offset = 0, lrec = 0;
        std::memcpy(&offset, bytes.data() + 32 + 32 * j + 20, 4);
        std::memcpy(&lrec, bytes.data() + 32 + 32 * j + 24, 4);
        dp_set_i32(bytes, static_cast<size_t>(offset + c.index * lrec), c.nr);
    }
    dp_put(pos(), bytes);

    close_section_dbs();
    messages_.boxes.clear();
    ASSERT_GE(model_load(pos().c_str(), 0), 0);
    const std::string boxes = dp_all_boxes(messages_);
    for (const std::string& line : row.lines)
        EXPECT_NE(boxes.find(line), std::string::npos) << boxes;
    ASSERT_EQ(messages_.boxes.size(), 1u) << "one warning names them all: " << boxes;
    EXPECT_FALSE(messages_.boxes[0].text.ends_with("\n")) << "no empty last line: " << boxes;
    EXPECT_FALSE(model_load_report().complete());

    // The later record under each doubled number, the others as they were.
    const auto changed = [&](const char* chapter) {
        return std::any_of(row.changes.begin(), row.changes.end(), [&](const Renumbered& c) {
            return std::strcmp(c.chapter, chapter) == 0;
        });
    };
    KnotRecord k;
    ASSERT_GT(dbm_get(CHAP_KNOT, 5, &k), 0);
    EXPECT_EQ(k.x, changed("KNOT") ? 6.0 : 5.0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), row.nodes);
    StabRecord m;
    ASSERT_GT(dbm_get(CHAP_STAB, 3, &m), 0);
    EXPECT_EQ(m.node_a, changed("STAB") ? 4 : 3);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), changed("STAB") ? 3 : 4);
    QuerRecord q;
    ASSERT_GT(dbm_get(CHAP_QUER, 1, &q), 0);
    EXPECT_DOUBLE_EQ(q.dphi, changed("QUER") ? 0.2 : 0.1);
    EXPECT_EQ(dbm_nrec(CHAP_QUER), changed("QUER") ? 1 : 2);
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    EXPECT_STREQ(lc.name, changed("STLB") ? "LF2" : "LF1");

    const size_t asked = messages_.boxes.size();
    messages_.answer(0);
    ASSERT_EQ(model_save(pos().c_str()), 1);
    ASSERT_GT(messages_.boxes.size(), asked);
    EXPECT_EQ(messages_.boxes[asked].kind, BoxKind::question);
    EXPECT_NE(messages_.boxes[asked].text.find(row.lines.front()), std::string::npos)
        << messages_.boxes[asked].text;
    EXPECT_EQ(dp_bytes(dir_ / "Halle.rmo.bak"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DoubledNumbers,
    ::testing::Values(
        DoubledRow{"Node", {kNode5}, {kNodeLine}, 5},
        DoubledRow{"Member", {kMember3}, {kMemberLine}, 6},
        DoubledRow{"Section", {kSection1}, {kSectionLine}, 6},
        DoubledRow{"LoadCase", {kLoadCase1}, {kLoadCaseLine}, 6},
        // Named by the collective's number, one less than its record's.
        DoubledRow{"Collective",
                   {{"KOLL", 1, 2}},
                   {"Lastkollektive: Nummer 1 mehrfach, 1 Datensatz durch den letzten gleicher "
                    "Nummer ersetzt"},
                   6},
        DoubledRow{"AllFour",
                   {kNode5, kMember3, kSection1, kLoadCase1},
                   {kNodeLine, kMemberLine, kSectionLine, kLoadCaseLine},
                   5},
        // Nodes 1, 2, 2, 5, 5, 5: each doubled number named once, every replaced record counted.
        DoubledRow{"TwiceTwoThriceFive",
                   {{"KNOT", 2, 2}, {"KNOT", 3, 5}, {"KNOT", 5, 5}},
                   {"Knoten: Nummer 2, 5 mehrfach, 3 Datensätze durch den letzten gleicher Nummer "
                    "ersetzt"},
                   3}),
    [](const ::testing::TestParamInfo<DoubledRow>& p) { return std::string(p.param.name); });

// Values no input path takes (here written by an older program or another tool) are named at the
// load and kept as read: the load is complete, and nothing is asked at the next save.
TEST_F(DoubledNumbers, ValuesPastTheInputLimitsAreNamedAndKept) {
    ASSERT_GE(model_load(pos().c_str(), SYS_SPACE_FRAME), 0);
    for (int nr = 1; nr <= 2; ++nr) {
        KnotRecord k;
        k.nr = nr;
        k.x = nr == 2 ? 1e300 : 0.0;
        k.z = nr == 1 ? -std::numeric_limits<double>::infinity() : 4.0;
        ASSERT_GT(dbm_put(CHAP_KNOT, nr, &k), 0);
    }
    ASSERT_EQ(model_save(pos().c_str()), 1);
    close_section_dbs();
    messages_.boxes.clear();
    ASSERT_GE(model_load(pos().c_str(), 0), 0);
    const std::string boxes = dp_all_boxes(messages_);
    ASSERT_EQ(messages_.boxes.size(), 1u) << boxes;
    EXPECT_EQ(messages_.boxes[0].kind, BoxKind::warning);
    for (const char* line :
         {"Werte außerhalb des zulässigen Bereichs:", "Knoten 1, z: -inf", "Knoten 2, x: 1e+300"})
        EXPECT_NE(boxes.find(line), std::string::npos) << boxes;
    EXPECT_TRUE(model_load_report().complete());
    KnotRecord k;
    ASSERT_GT(dbm_get(CHAP_KNOT, 2, &k), 0);
    EXPECT_EQ(k.x, 1e300);
}

// A file the program may not read names the reason. Root reads every file, so the load runs in a
// child that has given up root.
TEST_F(BadFile, UnreadableFileNamesTheReason) {
    save_good_position();
    fs::permissions(pos(), fs::perms::none);
    fs::permissions(dir_.path(), fs::perms(0755));
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        close_section_dbs();
        const int db = model_load(pos().c_str(), 0);
        const std::string why = db < 0 ? model_open_error() : std::string("opened");
        if (write(pipe_fds[1], why.data(), why.size()) < 0) _exit(3);
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(why, system_reason(EACCES));
    fs::permissions(pos(), fs::perms(0644));
}

// One program saves while another opens the same position: the opener leaves the saver's
// temporary files alone, and the save arrives whole.
TEST_F(BadFile, SaveInOneProgramSurvivesALoadInAnother) {
    save_good_position();
    KnotRecord k;
    k.nr = 5;
    ASSERT_GT(dbm_put(CHAP_KNOT, 5, &k), 0);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stops once both temporary files are complete, until the other program has loaded.
        set_commit_step_hook([&](CommitStep s) {
            if (s != CommitStep::written) return;
            char c = 'r';
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(4);
        });
        _exit(model_save(pos().c_str()) == 1 ? 0 : 5);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The saver holds the position's lock meanwhile.
    const auto holder = position_lock_holder(pos());
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, child);
    close_section_dbs();
    ASSERT_GE(model_load(pos().c_str(), 0), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4);         // the last complete state
    EXPECT_EQ(model_save(pos().c_str()), -1);  // while the other program holds it
    c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);

    close_section_dbs();
    ASSERT_GE(model_load(pos().c_str(), 0), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Halle.rmo", "Halle.teq"}));
}

}  // namespace
}  // namespace rumo
