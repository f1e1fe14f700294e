#include "platform/host/temp_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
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

// What a start on the position "Halle.rmo" removes and what it leaves: only abandoned files of
// our own naming that belong to that position.
TEST(TemporaryFiles, AStartOnThePositionRemovesOnlyItsAbandonedTemporaryFiles) {
    test::TempDir dir;
    const std::set<std::string> abandoned = {
        "Halle.rmo.~savAb3xYz",       "Halle.teq.~savQ9w8e7",  "Halle.dxf.~sav000000",
        "Halle~00.~rmo.~pair.~savK2m9Qz", "Halle~grafik.rtf.~savZZZZZZ",
        ".Halle.rtf.a1B2c3",            ".Halle~Statik.rtf.XyZ123"};
    const std::set<std::string> kept = {
        "Halle.rmo",           "Halle.rmo.~savkurz",   "Halle.rmo.~sav12345!", "Hallen.rmo.~savAb3xYz",
        "Other.rmo.~savAb3xYz", "Halle.txt.~savAb3xYz.bak", ".Halle.txt.a1B2c3", "Halle.rtf.a1B2c3"};
    for (const auto& set : {abandoned, kept})
        for (const std::string& name : set) std::ofstream(dir / name) << "x";
    fs::create_directory(dir / "Halle.dwo.~savFolder");
    fs::create_symlink(dir / "Halle.rmo", dir / "Halle.dwo.~savLinked");
    // One held by a writer at work (its lock taken as a writer takes it).
    const int held = ::open((dir / "Halle.teq.~savLive12").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    remove_stale_position_temps(dir / "Halle.rmo");

    std::set<std::string> expected = kept;
    expected.insert({"Halle.dwo.~savFolder", "Halle.dwo.~savLinked", "Halle.teq.~savLive12"});
    EXPECT_EQ(entries_of(dir.path()), expected);
    ::close(held);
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
