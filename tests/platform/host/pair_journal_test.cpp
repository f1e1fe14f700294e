// The journal of a save of two files together, when something else stands under its name: a
// folder, a pipe nobody writes into or a link to an endless device is never read as a journal,
// so the start neither blocks nor runs away, and the pair and the odd file stay as they are.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string journal_test_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PairJournalOdd : public ::testing::TestWithParam<test::OddFile> {
  protected:
    test::TempDir dir;
};

TEST_P(PairJournalOdd, IsNotReadAndThePairStays) {
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "model";
    std::ofstream(pair[1], std::ios::binary) << "sections";
    test::make_odd_file(dir / "pos.rmo.~pair", GetParam());
    EXPECT_FALSE(recover_together(pair));
    EXPECT_EQ(journal_test_bytes(pair[0]), "model");
    EXPECT_EQ(journal_test_bytes(pair[1]), "sections");
    EXPECT_TRUE(is_special_file(dir / "pos.rmo.~pair")) << "it is none of ours: it stays";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PairJournalOdd, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// The same targets with a sound journal of ours and the older pair beside them: rolled back, so
// the refusal above is of the odd file and not of every journal.
TEST(PairJournal, OursIsReadAndRollsBack) {
    test::TempDir dir;
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "new model";
    std::ofstream(pair[1], std::ios::binary) << "new sections";
    std::ofstream(dir / "pos.rmo.~old", std::ios::binary) << "model";
    std::ofstream(dir / "pos.teq.~old", std::ios::binary) << "sections";
    std::ofstream(dir / "pos.rmo.~pair", std::ios::binary) << "rumo-pair 1\n1\n1\n";
    EXPECT_TRUE(recover_together(pair));
    EXPECT_EQ(journal_test_bytes(pair[0]), "model");
    EXPECT_EQ(journal_test_bytes(pair[1]), "sections");
    EXPECT_FALSE(fs::exists(dir / "pos.rmo.~pair"));
}

// A file under a name of the pair's save ("pos.teq.~old" kept from the old target, the journal
// "pos.rmo.~pair") at the start, after the renames of a save that died: only a leftover of ours
// goes (a plain file of this user, one link or a second name of its target alone, nobody holding
// it), and only a journal of ours rolls the pair back. Anything else stays, is said, and a save
// refuses to take its name.
enum class Kind {
    ours,         // a plain file of this user with one link
    target_twin,  // a second name of the target itself: kept, then killed before the rename
    other_twin,   // a second name of a file of the user
    other_user,   // a file of another user
    link,         // a symbolic link to a file of ours
    folder,
    users_text,  // a plain file of the user with other contents
    held,        // held locked, as a save at work holds its names
};

struct PairNameRow {
    const char* name;
    const char* file;
    Kind kind;
    bool goes;
    bool rolled_back;
    bool said;
};

void PrintTo(const PairNameRow& row, std::ostream* os) {
    *os << row.name << " (" << row.file << ")";
}

constexpr const char* kOld = "pos.teq.~old";
constexpr const char* kJournal = "pos.rmo.~pair";
constexpr const char* kJournalText = "rumo-pair 1\n1\n1\n";

constexpr PairNameRow kPairNameRows[] = {
    {"KeptOfOurs", kOld, Kind::ours, true, false, false},
    {"KeptAsSecondNameOfTheTarget", kOld, Kind::target_twin, true, false, false},
    {"SecondNameOfAnotherFile", kOld, Kind::other_twin, false, false, true},
    {"AnotherUsersKept", kOld, Kind::other_user, false, false, true},
    {"LinkAsKept", kOld, Kind::link, false, false, true},
    {"FolderAsKept", kOld, Kind::folder, false, false, true},
    {"KeptOfASaveAtWork", kOld, Kind::held, false, false, false},
    {"JournalOfOurs", kJournal, Kind::ours, true, true, false},
    {"UsersText", kJournal, Kind::users_text, false, false, true},
    {"JournalAsSecondNameOfAnotherFile", kJournal, Kind::other_twin, false, false, true},
    {"AnotherUsersJournal", kJournal, Kind::other_user, false, false, true},
    {"LinkToAJournal", kJournal, Kind::link, false, false, true},
    {"JournalOfASaveAtWork", kJournal, Kind::held, false, false, false},
};

class PairName : public ::testing::TestWithParam<PairNameRow> {
  protected:
    test::TempDir dir;
    int held = -1;
    void TearDown() override {
        if (held >= 0) ::close(held);
    }
};

TEST_P(PairName, GoesOnlyWhenItIsALeftoverOfOurs) {
    const PairNameRow& row = GetParam();
    if (row.kind == Kind::other_user && ::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to be made";
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "new model";
    std::ofstream(pair[1], std::ios::binary) << "new sections";
    const bool journal_row = std::string(row.file) == kJournal;
    if (journal_row) {
        // The older pair, kept by the save that died.
        std::ofstream(dir / "pos.rmo.~old", std::ios::binary) << "model";
        std::ofstream(dir / "pos.teq.~old", std::ios::binary) << "sections";
    }
    const fs::path file = dir / row.file;
    const std::string text = row.kind == Kind::users_text ? "meine Notizen\n"
                             : journal_row                ? kJournalText
                                                          : "sections";
    switch (row.kind) {
        case Kind::ours:
        case Kind::other_user:
        case Kind::users_text:
        case Kind::held:
            std::ofstream(file, std::ios::binary) << text;
            break;
        case Kind::target_twin:
            fs::create_hard_link(pair[1], file);
            break;
        case Kind::other_twin:
            std::ofstream(dir / "Notizen.txt", std::ios::binary) << text;
            fs::create_hard_link(dir / "Notizen.txt", file);
            break;
        case Kind::link:
            std::ofstream(dir / "Notizen.txt", std::ios::binary) << text;
            fs::create_symlink(dir / "Notizen.txt", file);
            break;
        case Kind::folder:
            fs::create_directory(file);
            break;
    }
    if (row.kind == Kind::other_user) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    }
    if (row.kind == Kind::held) {
        held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }

    test::RecordingMessages boxes;
    EXPECT_EQ(recover_together(pair), row.rolled_back);
    EXPECT_EQ(fs::exists(fs::symlink_status(file)), !row.goes);
    if (!row.goes && row.kind != Kind::folder) {
        EXPECT_EQ(journal_test_bytes(file), text) << "it stays as it was";
    }
    if (fs::exists(dir / "Notizen.txt")) {
        EXPECT_EQ(journal_test_bytes(dir / "Notizen.txt"), text);
    }
    EXPECT_EQ(journal_test_bytes(pair[0]), row.rolled_back ? "model" : "new model");
    EXPECT_EQ(journal_test_bytes(pair[1]), row.rolled_back ? "sections" : "new sections");
    if (journal_row && !row.goes) {
        EXPECT_TRUE(fs::exists(dir / "pos.rmo.~old")) << "not taken on the word of a stranger";
        EXPECT_TRUE(fs::exists(dir / "pos.teq.~old"));
    }
    if (row.said) {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Die Datei " + file.string() +
                                           " stammt nicht von KV-RUMO und bleibt unverändert.");
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    }

    // A save of the pair then takes the name only where the start took it.
    AtomicFile model(pair[0]), sections(pair[1]);
    ASSERT_TRUE(model.write("saved model") && sections.write("saved sections"));
    AtomicFile* files[] = {&model, &sections};
    std::string why;
    const bool saved = commit_together(files, &why);
    EXPECT_EQ(saved, row.goes) << why;
    if (!saved) {
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_EQ(fs::exists(fs::symlink_status(file)), true);
        if (row.kind != Kind::folder) {
            EXPECT_EQ(journal_test_bytes(file), text);
        }
        EXPECT_EQ(journal_test_bytes(pair[1]), row.rolled_back ? "sections" : "new sections");
    } else {
        EXPECT_EQ(journal_test_bytes(pair[1]), "saved sections");
        EXPECT_FALSE(fs::exists(dir / "pos.teq.~old"));
        EXPECT_FALSE(fs::exists(dir / kJournal));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PairName, ::testing::ValuesIn(kPairNameRows),
                         [](const ::testing::TestParamInfo<PairNameRow>& row) {
                             return std::string(row.param.name);
                         });

// A save at work holds its kept files and its journal: a recovery of the same pair meanwhile (in
// another program, or this one) takes nothing and puts nothing back, and the save ends whole.
TEST(PairJournal, ASaveAtWorkKeepsItsNamesFromARecovery) {
    test::TempDir dir;
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "model";
    std::ofstream(pair[1], std::ios::binary) << "sections";
    AtomicFile model(pair[0]), sections(pair[1]);
    ASSERT_TRUE(model.write("new model") && sections.write("new sections"));
    AtomicFile* files[] = {&model, &sections};
    int renamed = 0;
    bool recovered = true;
    set_commit_step_hook([&](CommitStep s) {
        if (s == CommitStep::renamed && ++renamed == 1) recovered = recover_together(pair);
    });
    test::RecordingMessages boxes;
    std::string why;
    const bool saved = commit_together(files, &why);
    set_commit_step_hook(nullptr);
    EXPECT_TRUE(saved) << why;
    EXPECT_FALSE(recovered) << "the recovery put the older model back under a save at work";
    EXPECT_EQ(journal_test_bytes(pair[0]), "new model");
    EXPECT_EQ(journal_test_bytes(pair[1]), "new sections");
    for (const char* left : {"pos.rmo.~old", "pos.teq.~old", "pos.rmo.~pair"}) {
        EXPECT_FALSE(fs::exists(dir / left)) << left;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace rumo
