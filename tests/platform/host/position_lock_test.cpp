// The lock of a position: one holder at a time, who it is, and that a dead holder lets go.
#include "platform/host/position_lock.h"

#include <malloc.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/temp_file.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A lock kept for the whole run, as the programs keep the lock of their position. This file's
// statics are made before those of the library, so this one ends after them.
std::unique_ptr<PositionLock> g_kept_lock;

class PositionLockTest : public ::testing::Test {
  protected:
    fs::path pos() const { return dir / "Halle.rmo"; }
    test::TempDir dir;
};

TEST_F(PositionLockTest, OneHolderAtATimeAndItSaysWhoItIs) {
    PositionLock first, second;
    ASSERT_EQ(first.acquire(pos(), "rumod"), PositionLock::Result::taken);
    EXPECT_EQ(position_access(pos()), PositionAccess::own);
    // Spelt another way, the path names the same position.
    EXPECT_EQ(position_access(dir / "." / "Halle.rmo"), PositionAccess::own);

    ASSERT_EQ(second.acquire(pos(), "rumo"), PositionLock::Result::held_elsewhere);
    EXPECT_EQ(second.holder().program, "rumod");
    EXPECT_EQ(second.holder().pid, getpid());
    EXPECT_FALSE(second.holder().user.empty());
    const std::string text = lock_holder_text(second.holder());
    EXPECT_EQ(text.rfind("rumod (Prozess " + std::to_string(getpid()) + ", ", 0), 0u) << text;

    first.release();
    EXPECT_FALSE(fs::exists(position_lock_file(pos())));
    EXPECT_EQ(position_access(pos()), PositionAccess::free);
    EXPECT_FALSE(position_lock_holder(pos()).has_value());
    ASSERT_EQ(second.acquire(pos(), "rumo"), PositionLock::Result::taken);
    EXPECT_EQ(position_lock_holder(pos())->program, "rumo");
}

TEST_F(PositionLockTest, ReadOnlyMarkAndAFolderThatCannotHoldTheLock) {
    position_mark_read_only(pos(), true);
    EXPECT_EQ(position_access(pos()), PositionAccess::read_only);
    position_mark_read_only(pos(), false);
    EXPECT_EQ(position_access(pos()), PositionAccess::free);

    PositionLock lock;
    EXPECT_EQ(lock.acquire(dir / "fehlt" / "Halle.rmo"), PositionLock::Result::failed);
    EXPECT_NE(lock.error().find("Sperrdatei"), std::string::npos);
    EXPECT_FALSE(lock.held());
}

// A position open read-only keeps its model file in use: the file it read (through a link, or an
// old ".rdb" position's file) until it is no longer marked. The lock is of a kind apart from the
// saves' flock, which still take the file's name.
TEST_F(PositionLockTest, AReadOnlyOpenKeepsItsModelFileInUse) {
    for (const char* f : {"Halle.rmo", "Alt.rdb", "Frei.rmo"}) std::ofstream(dir / f) << f;
    fs::create_symlink(dir / "Halle.rmo", dir / "Zeiger.rmo");
    EXPECT_FALSE(position_model_in_use(dir / "Halle.rmo"));
    position_mark_read_only(dir / "Zeiger.rmo", true);
    position_mark_read_only(dir / "Alt.rmo", true);
    EXPECT_TRUE(position_model_in_use(dir / "Halle.rmo"));
    EXPECT_TRUE(position_model_in_use(dir / "Alt.rdb"));
    EXPECT_FALSE(position_model_in_use(dir / "Frei.rmo"));
    EXPECT_FALSE(position_model_in_use(dir / "Fehlt.rmo"));
    const int fd = take_abandoned(dir / "Halle.rmo");
    EXPECT_GE(fd, 0) << "a reader stands in the way of a save's lock";
    if (fd >= 0) close(fd);
    position_mark_read_only(dir / "Zeiger.rmo", false);
    position_mark_read_only(dir / "Alt.rmo", false);
    EXPECT_FALSE(position_model_in_use(dir / "Halle.rmo"));
    EXPECT_FALSE(position_model_in_use(dir / "Alt.rdb"));
}

// A position open under its lock keeps its model file in use too, through the link it was opened
// by from another folder; a save that replaces the file (alone or with its section database)
// moves the read lock onto the new one, and so does the first save of a new position. The lock
// goes with the position's lock.
TEST_F(PositionLockTest, AHeldPositionKeepsItsModelFileInUseAcrossSaves) {
    const fs::path here = dir / "hier", away = dir / "dort";
    fs::create_directories(here);
    fs::create_directories(away);
    std::ofstream(here / "Halle.rmo") << "alt";
    fs::create_symlink(here / "Halle.rmo", away / "Halle.rmo");
    PositionLock lock;
    ASSERT_EQ(lock.acquire(away / "Halle.rmo", "rumo"), PositionLock::Result::taken);
    EXPECT_FALSE(position_model_in_use(here / "Halle.rmo")) << "only where the program asks";
    lock.hold_model();
    EXPECT_TRUE(position_model_in_use(here / "Halle.rmo"));

    const auto inode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t first = inode(here / "Halle.rmo");
    {
        AtomicFile model(here / "Halle.rmo");
        ASSERT_TRUE(model.write(std::string("neu")) && model.commit()) << model.error();
    }
    ASSERT_NE(inode(here / "Halle.rmo"), first) << "the save made a new file";
    EXPECT_TRUE(position_model_in_use(here / "Halle.rmo"));
    {
        AtomicFile model(here / "Halle.rmo"), sections(here / "Halle.teq");
        ASSERT_TRUE(model.write(std::string("paar")) && sections.write(std::string("teq")));
        AtomicFile* files[] = {&model, &sections};
        std::string why;
        ASSERT_TRUE(commit_together(files, &why)) << why;
    }
    EXPECT_TRUE(position_model_in_use(here / "Halle.rmo"));
    EXPECT_FALSE(position_model_in_use(here / "Halle.teq"));

    PositionLock fresh;
    ASSERT_EQ(fresh.acquire(here / "Neu.rmo", "rumo"), PositionLock::Result::taken);
    fresh.hold_model();
    {
        AtomicFile model(here / "Neu.rmo");
        ASSERT_TRUE(model.write(std::string("neu")) && model.commit()) << model.error();
    }
    EXPECT_TRUE(position_model_in_use(here / "Neu.rmo"));

    lock.release();
    fresh.release();
    EXPECT_FALSE(position_model_in_use(here / "Halle.rmo"));
    EXPECT_FALSE(position_model_in_use(here / "Neu.rmo"));
}

// Something other than a plain file in the lock file's place: no lock, and the reason names the
// lock file and what stands there, which stays as it was.
struct UnusableLockCase {
    const char* name;
    void (*arrange)(const fs::path& lock_file, const fs::path& dir);
    const char* reason;  // after "Die Sperrdatei <file>"; "%s" stands for the test's folder
};

void PrintTo(const UnusableLockCase& row, std::ostream* os) {
    *os << row.name;
}

class UnusableLockFile : public PositionLockTest,
                         public ::testing::WithParamInterface<UnusableLockCase> {};

TEST_P(UnusableLockFile, FailsWithTheReason) {
    const UnusableLockCase& c = GetParam();
    const fs::path file = position_lock_file(pos());
    c.arrange(file, dir.path());
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);
    PositionLock lock;
    EXPECT_EQ(lock.acquire(pos(), "rumo"), PositionLock::Result::failed);
    EXPECT_FALSE(lock.held());
    std::string reason = c.reason;
    if (const size_t at = reason.find("%s"); at != std::string::npos)
        reason.replace(at, 2, dir.path().string());
    EXPECT_EQ(lock.error(), "Die Sperrdatei " + file.string() + reason);
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnusableLockFile,
    ::testing::Values(
        UnusableLockCase{"Folder",
                         [](const fs::path& f, const fs::path&) { fs::create_directory(f); },
                         " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)."},
        UnusableLockCase{
            "Fifo",
            [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
            " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)."},
        UnusableLockCase{"LinkToAFile",
                         [](const fs::path& f, const fs::path& d) {
                             std::ofstream(d / "ziel") << "x";
                             fs::create_symlink(d / "ziel", f);
                         },
                         " ist eine symbolische Verknüpfung auf %s/ziel, keine gewöhnliche Datei."},
        UnusableLockCase{
            "LinkToDevZero",
            [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
            " ist eine symbolische Verknüpfung auf /dev/zero, keine gewöhnliche Datei."},
        UnusableLockCase{
            "LinkThatLoops", [](const fs::path& f, const fs::path&) { fs::create_symlink(f, f); },
            " ist eine symbolische Verknüpfung auf %s/Halle.rmo.~lck, keine gewöhnliche "
            "Datei."}),
    [](const ::testing::TestParamInfo<UnusableLockCase>& p) { return std::string(p.param.name); });

// A lock file left behind by a holder that died means nothing: the kernel let go of its lock.
TEST_F(PositionLockTest, AHolderThatDiesLetsGo) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PositionLock lock;
        const char c = lock.acquire(pos(), "rumoze") == PositionLock::Result::taken ? 't' : 'f';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 't');
    EXPECT_EQ(position_access(pos()), PositionAccess::other);
    PositionLock mine;
    ASSERT_EQ(mine.acquire(pos()), PositionLock::Result::held_elsewhere);
    EXPECT_EQ(mine.holder().program, "rumoze");
    EXPECT_EQ(mine.holder().pid, child);

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(fs::exists(position_lock_file(pos())));
    EXPECT_EQ(position_access(pos()), PositionAccess::free);
    ASSERT_EQ(mine.acquire(pos(), "rumo"), PositionLock::Result::taken);
    std::ifstream in(position_lock_file(pos()));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("pid=" + std::to_string(getpid())), std::string::npos) << text;
}

// A lock that the program keeps to its end lets go while the program's statics end, whatever
// their order: the table of held positions outlives them. The run goes on in a process of its
// own that ends through exit(); freed memory is filled with a pattern there, so that a look into
// an ended table fails at once instead of reading what was left in it.
TEST(PositionLockAtExit, ALockKeptToTheEndLetsGoAfterTheStaticsEnded) {
    // The child process runs this test again: it finds the parent's folder in the environment.
    constexpr const char* kFolder = "RUMO_KEPT_LOCK_FOLDER";
    const char* given = std::getenv(kFolder);
    std::optional<test::TempDir> dir;
    if (!given) {
        dir.emplace();
        ::setenv(kFolder, dir->path().c_str(), 1);
    }
    const fs::path file = fs::path(given ? given : dir->path().c_str()) / "Halle.rmo";
    // The child is a started copy of this program (not a fork of this process), so that it ends
    // through exit() as the programs do.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::mallopt(M_PERTURB, 0xA5);
            g_kept_lock = std::make_unique<PositionLock>();
            if (g_kept_lock->acquire(file, "rumo") != PositionLock::Result::taken) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    if (given) return;
    ::unsetenv(kFolder);
    EXPECT_FALSE(fs::exists(position_lock_file(file))) << "the lock file went with the lock";
}

}  // namespace
}  // namespace rumo
