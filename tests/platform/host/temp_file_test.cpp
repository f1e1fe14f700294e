#include "platform/host/temp_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "tests/support/killed_writer.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t temps_beside(const fs::path& dir) {
    size_t n = 0;
    for (const std::string& name : entries_of(dir))
        if (name.find(kTempInfix) != std::string::npos) ++n;
    return n;
}

TEST(KilledWrite, ItsTemporaryFileGoesWithTheNextWriteOfTheTarget) {
    test::TempDir dir;
    const fs::path target = dir / "Pos 1.dxf";
    for (int i = 0; i < 3; ++i)
        test::killed_while_writing([&](const std::function<void()>& stop) {
            AtomicFile file(target);
            file.write(std::string(3 << 20, 'x'));
            stop();
        });
    // Each write took away what the one killed before it had left.
    ASSERT_EQ(temps_beside(dir.path()), 1u) << "the last kill left no temporary file";
    ASSERT_TRUE(write_file_atomic(target, "drawing"));
    EXPECT_EQ(entries_of(dir.path()), std::set<std::string>{"Pos 1.dxf"});
    EXPECT_EQ(file_bytes(target), "drawing");
}

// Two programs in one folder: the temporary file of a write at work is locked, and neither a
// write of the same target nor a start on the position takes it away.
TEST(TemporaryFiles, AWriteAtWorkKeepsItsFile) {
    test::TempDir dir;
    const fs::path target = dir / "Halle.teq";
    AtomicFile first(target);
    ASSERT_TRUE(first.write("first"));
    remove_stale_position_temps(dir / "Halle.rmo");
    remove_stale_temps(target);
    ASSERT_TRUE(write_file_atomic(target, "second"));
    EXPECT_EQ(temps_beside(dir.path()), 1u);
    ASSERT_TRUE(first.commit()) << first.error();
    EXPECT_EQ(file_bytes(target), "first");
    EXPECT_EQ(entries_of(dir.path()), std::set<std::string>{"Halle.teq"});
}

// What a start on the position "Halle.rmo" does with one file beside it: only an abandoned
// temporary file of a target the programs write goes (every "~" companion is one: "Speichern
// unter" copies it), and only a plain file of this user with no other name.
enum class Made { plain, hard_link, locked, folder, link, other_owner };

struct SweepRow {
    const char* name;
    const char* file;
    Made made;
    bool goes;
};

void PrintTo(const SweepRow& row, std::ostream* os) {
    *os << row.name << " (" << row.file << ")";
}

constexpr SweepRow kSweepRows[] = {
    {"ModelFile", "Halle.rmo.~savAb3xYz", Made::plain, true},
    {"SectionDatabase", "Halle.teq.~savQ9w8e7", Made::plain, true},
    {"Drawing", "Halle.dwo.~savAbCdEf", Made::plain, true},
    {"DxfDrawing", "Halle.dxf.~sav000000", Made::plain, true},
    {"ModelBackup", "Halle.rmo.bak.~savb4ckup", Made::plain, true},
    {"PairJournal", "Halle.rmo.~pair.~savK2m9Qz", Made::plain, true},
    {"UndoCopy", "Halle~07.~teq.~savZZZZZZ", Made::plain, true},
    {"UndoJournal", "Halle~00.~rmo.~pair.~savK2m9Qz", Made::plain, true},
    {"MainDocument", "Halle.rtf.~savZZZZZZ", Made::plain, true},
    {"NamedDocument", "Halle~grafik.rtf.~savZZZZZZ", Made::plain, true},
    {"Picture", "Halle~3.bmp.~sav123abc", Made::plain, true},
    {"ReactionExport", "Halle~last.kvx.~savabcdef", Made::plain, true},
    {"MemberDesign", "Halle~BD-001.kvx.~savabcdef", Made::plain, true},
    {"GeneratorParameters", "Halle~lsw.gen.~savabcdef", Made::plain, true},
    {"PreviewPicture", "Halle.bmp.~savAbC123", Made::plain, true},
    {"SectionBackup", "Halle.teq.bak.~savAbC123", Made::plain, true},
    {"DynamicsProtocol", "Halle~dyna.txt.~savAbC123", Made::plain, true},
    {"CompanionCopiedUnderTheName", "Halle~notes.~savABCDEF", Made::plain, true},
    {"TextCopiedUnderTheName", "Halle~notes.txt.~savABCDEF", Made::plain, true},
    {"HiddenCopyOfTheUser", ".Halle.rtf.backup", Made::plain, false},
    {"HiddenFormOfASynchroniser", ".Halle.rtf.a1B2c3", Made::plain, false},
    {"TargetNotWrittenByUs", "Halle.txt.~savABCDEF", Made::plain, false},
    {"HardLink", "Halle.rmo.~savHard01", Made::hard_link, false},
    {"WriteAtWork", "Halle.teq.~savLive12", Made::locked, false},
    {"Folder", "Halle.dwo.~savFolder", Made::folder, false},
    {"Link", "Halle.dwo.~savLinked", Made::link, false},
    {"AnotherUsers", "Halle.rmo.~savOther1", Made::other_owner, false},
    {"ShortTail", "Halle.rmo.~savkurz", Made::plain, false},
    {"OddTail", "Halle.rmo.~sav12345!", Made::plain, false},
    {"AnotherPosition", "Hallen.rmo.~savAb3xYz", Made::plain, false},
    {"BackupOfABackup", "Halle.txt.~savAb3xYz.bak", Made::plain, false},
    {"TheTargetItself", "Halle.rmo", Made::plain, false},
};

class PositionSweep : public ::testing::TestWithParam<SweepRow> {};

TEST_P(PositionSweep, RemovesOnlyAbandonedTemporaryFilesOfItsTargets) {
    const SweepRow& row = GetParam();
    if (row.made == Made::other_owner && ::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to be made";
    test::TempDir dir;
    const fs::path file = dir / row.file;
    std::ofstream(dir / "Halle.rmo") << "model";
    int held = -1;
    switch (row.made) {
        case Made::plain:
        case Made::other_owner:
        case Made::locked:
            std::ofstream(file) << "x";
            break;
        case Made::hard_link:
            std::ofstream(dir / "Halle-Kopie.rmo") << "copy";
            fs::create_hard_link(dir / "Halle-Kopie.rmo", file);
            break;
        case Made::folder:
            fs::create_directory(file);
            break;
        case Made::link:
            fs::create_symlink(dir / "Halle.rmo", file);
            break;
    }
    if (row.made == Made::other_owner) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    }
    if (row.made == Made::locked) {
        // Held as a writer holds its file.
        held = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }

    remove_stale_position_temps(dir / "Halle.rmo");

    EXPECT_EQ(fs::exists(fs::symlink_status(file)), !row.goes);
    EXPECT_TRUE(fs::exists(dir / "Halle.rmo"));
    if (row.made == Made::hard_link) {
        EXPECT_EQ(file_bytes(dir / "Halle-Kopie.rmo"), "copy");
    }
    if (held >= 0) ::close(held);
}

INSTANTIATE_TEST_SUITE_P(Files, PositionSweep, ::testing::ValuesIn(kSweepRows),
                         [](const ::testing::TestParamInfo<SweepRow>& row) {
                             return std::string(row.param.name);
                         });

// The first write of a target takes away what writers of it that died left, but never a file of
// the user that only looks like such a leftover.
TEST(TemporaryFiles, AFirstWriteRemovesOnlyAbandonedFilesOfItsTarget) {
    test::TempDir dir;
    const fs::path target = dir / "Halle.rtf";
    std::ofstream(dir / "Halle.rtf.~savDead01") << "killed";
    std::ofstream(dir / ".Halle.rtf.backup") << "copy of the user";
    std::ofstream(dir / "Notizen.rtf") << "notes";
    fs::create_hard_link(dir / "Notizen.rtf", dir / "Halle.rtf.~savHard01");
    ASSERT_TRUE(write_file_atomic(target, "document"));
    EXPECT_EQ(entries_of(dir.path()),
              (std::set<std::string>{".Halle.rtf.backup", "Halle.rtf", "Halle.rtf.~savHard01",
                                     "Notizen.rtf"}));
}

// The private folder of the CAD buffer ("rumo-cad-XXXXXX") beside folders of that form that a
// new one finds: an abandoned one of ours goes, anything holding more than our file stays.
struct FolderRow {
    const char* name;
    const char* folder;
    std::vector<const char*> files;  // a name ending in '/' is a folder
    bool locked;
    bool goes;
};

void PrintTo(const FolderRow& row, std::ostream* os) {
    *os << row.name << " (" << row.folder << ")";
}

const FolderRow kFolderRows[] = {
    {"AbandonedOfOurs", "rumo-cad-Ab3xYz", {"BrixData.buf"}, false, true},
    {"AbandonedEmpty", "rumo-cad-Ab3xYz", {}, false, true},
    {"OfTheUserWithAFile", "rumo-cad-ABCDEF", {"notiz.txt"}, false, false},
    {"OursWithAFileOfTheUser", "rumo-cad-ABCDEF", {"BrixData.buf", "notiz.txt"}, false, false},
    {"WithAFolderInside", "rumo-cad-ABCDEF", {"Bilder/"}, false, false},
    {"InUse", "rumo-cad-Live12", {"BrixData.buf"}, true, false},
    {"OtherForm", "rumo-cad-ABCDEFG", {}, false, false},
};

class AbandonedFolder : public ::testing::TestWithParam<FolderRow> {};

TEST_P(AbandonedFolder, GoesOnlyWithNothingButOurFileInIt) {
    const FolderRow& row = GetParam();
    test::TempDir dir;
    const fs::path folder = dir / row.folder;
    fs::create_directory(folder);
    for (const char* name : row.files) {
        const std::string n = name;
        if (n.ends_with('/'))
            fs::create_directory(folder / n.substr(0, n.size() - 1));
        else
            std::ofstream(folder / n) << "x";
    }
    int held = -1;
    if (row.locked) {
        held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    fs::path made;
    {
        TempFolder mine;
        ASSERT_TRUE(mine.create(dir.path(), "rumo-cad-", {"BrixData.buf"}));
        made = mine.path();
        std::ofstream(made / "BrixData.buf") << "records";
        EXPECT_EQ(fs::exists(folder), !row.goes);
        if (!row.goes) {
            for (const char* name : row.files) {
                std::string n = name;
                if (n.ends_with('/')) n.pop_back();
                EXPECT_TRUE(fs::exists(folder / n)) << n;
            }
        }
    }
    EXPECT_FALSE(fs::exists(made)) << "the folder in use goes at the end with its file";
    if (held >= 0) ::close(held);
}

INSTANTIATE_TEST_SUITE_P(Folders, AbandonedFolder, ::testing::ValuesIn(kFolderRows),
                         [](const ::testing::TestParamInfo<FolderRow>& row) {
                             return std::string(row.param.name);
                         });

// A program's own folder that the user put a file into meanwhile is left with that file.
TEST(AbandonedFolder, OurOwnFolderKeepsAFileOfTheUserAtTheEnd) {
    test::TempDir dir;
    fs::path made;
    {
        TempFolder mine;
        ASSERT_TRUE(mine.create(dir.path(), "rumo-cad-", {"BrixData.buf"}));
        made = mine.path();
        std::ofstream(made / "BrixData.buf") << "records";
        std::ofstream(made / "notiz.txt") << "notes";
    }
    EXPECT_EQ(entries_of(made), std::set<std::string>{"notiz.txt"});
}

// The journal of an undo copy's pair is written through a temporary file of its own.
TEST(TemporaryFiles, AKilledJournalsTemporaryFileGoesWithItsCopy) {
    test::TempDir dir;
    const fs::path copy = dir / "pos~03.~rmo";
    test::killed_while_writing([&](const std::function<void()>& stop) {
        AtomicFile journal(copy.string() + ".~pair");
        journal.write("rumo-pair 1\n1\n");
        stop();
    });
    ASSERT_EQ(temps_beside(dir.path()), 1u);
    const fs::path both[] = {copy, fs::path(copy.string() + ".~pair")};
    remove_stale_temps(both);
    EXPECT_TRUE(entries_of(dir.path()).empty());
}

class WriteOntoOddName : public ::testing::TestWithParam<test::OddFile> {};

// A folder, a pipe or a link to a device under the target's name is refused at once with the
// reason and left as it was; no temporary file is left.
TEST_P(WriteOntoOddName, IsRefusedWithTheReasonAndLeavesItAlone) {
    test::TempDir dir;
    const fs::path target = dir / "~last.kvx";
    test::make_odd_file(target, GetParam());
    const fs::file_type before = fs::symlink_status(target).type();
    std::string why;
    EXPECT_FALSE(write_file_atomic(target, "<kvx/>", &why));
    EXPECT_NE(why.find(target.string()), std::string::npos) << why;
    const std::string reason =
        GetParam() == test::OddFile::folder ? system_reason(EISDIR) : std::string(kNotPlainFile);
    EXPECT_NE(why.find(reason), std::string::npos) << why;
    EXPECT_EQ(fs::symlink_status(target).type(), before);
    EXPECT_EQ(temps_beside(dir.path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteOntoOddName, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& row) {
                             return test::odd_file_name(row.param);
                         });

// A pipe put under the name while the file was written is not replaced either.
TEST(WriteOntoOddName, APipePutInPlaceMeanwhileIsNotReplaced) {
    test::TempDir dir;
    const fs::path target = dir / "host.ini";
    AtomicFile file(target);
    ASSERT_TRUE(file.write("[getp]\n"));
    test::make_odd_file(target, test::OddFile::fifo);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.reason(), kNotPlainFile);
    EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace rumo
