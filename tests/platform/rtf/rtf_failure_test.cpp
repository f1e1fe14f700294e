// Documents that cannot be written: what stands under the document's name, a file-size limit, and
// a temporary file swapped for a link. Each failure keeps the file as it was, leaves no temporary
// file, and names its reason through rtf_last_error.
#include "platform/rtf/rtf_document.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "platform/host/temp_file.h"
#include "tests/support/killed_writer.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RtfWriteFailure : public ::testing::Test {
  protected:
    void SetUp() override { host_set_config_dir(dir / "config"); }
    void TearDown() override { rtf_discard_document(); }
    test::TempDir dir;
};

struct RtfModeRow {
    const char* name;
    int mode;
};

void PrintTo(const RtfModeRow& row, std::ostream* os) {
    *os << row.name;
}
constexpr RtfModeRow kRtfModes[] = {
    {"New", RTFX_MODE_NEW}, {"Continue", RTFX_MODE_CONTINUE}, {"Pictures", RTFX_MODE_PICTURES}};

// A folder, a pipe nobody writes into or a link to an endless device under the document's name:
// in every mode the document is refused at once, nothing is read, and it stays as it was.
class RtfOddTarget : public RtfWriteFailure,
                     public ::testing::WithParamInterface<std::tuple<test::OddFile, RtfModeRow>> {};
TEST_P(RtfOddTarget, IsRefusedWithTheReason) {
    const auto [kind, mode] = GetParam();
    const fs::path path = dir / "p~grafik.rtf";
    test::make_odd_file(path, kind);
    EXPECT_EQ(RTFX_OpenDoc(path.c_str(), mode.mode, 1, 1, nullptr), 0);
    EXPECT_FALSE(rtf_document_open());
    EXPECT_EQ(rtf_last_error().file, path.string());
    EXPECT_EQ(rtf_last_error().reason, kNotPlainFile);
    EXPECT_TRUE(is_special_file(path));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"p~grafik.rtf"}));
}
INSTANTIATE_TEST_SUITE_P(Kinds, RtfOddTarget,
                         ::testing::Combine(::testing::ValuesIn(test::kOddFiles),
                                            ::testing::ValuesIn(kRtfModes)),
                         [](const auto& p) {
                             return test::odd_file_name(std::get<0>(p.param)) +
                                    std::get<1>(p.param).name;
                         });

// The reasons of opens that fail on an ordinary path.
struct RtfOpenRow {
    const char* name;
    const char* existing;  // contents of the file beforehand; nullptr: none
    bool missing_folder;
    int mode;
    std::string reason;
};

void PrintTo(const RtfOpenRow& row, std::ostream* os) {
    *os << row.name;
}
class RtfRefusedOpen : public RtfWriteFailure, public ::testing::WithParamInterface<RtfOpenRow> {};
TEST_P(RtfRefusedOpen, SaysWhy) {
    const RtfOpenRow& r = GetParam();
    const fs::path path = (r.missing_folder ? dir / "fehlt" : dir.path()) / "d.rtf";
    if (r.existing) put_bytes(path, r.existing);
    EXPECT_EQ(RTFX_OpenDoc(path.c_str(), r.mode, 1, 1, nullptr), 0);
    EXPECT_EQ(rtf_last_error().file, path.string());
    EXPECT_EQ(rtf_last_error().reason, r.reason);
    if (r.existing) {
        EXPECT_EQ(bytes_of(path), r.existing);
    }
    EXPECT_EQ(names_in(dir.path()),
              r.existing ? std::vector<std::string>{"d.rtf"} : std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Rows, RtfRefusedOpen,
                         ::testing::Values(RtfOpenRow{"NoRtfToContinue", "Notizen des Anwenders",
                                                      false, RTFX_MODE_CONTINUE, kNotRtfDocument},
                                           RtfOpenRow{"NoRtfForPictures", "Notizen des Anwenders",
                                                      false, RTFX_MODE_PICTURES, kNotRtfDocument},
                                           RtfOpenRow{"MissingFolder", nullptr, true, RTFX_MODE_NEW,
                                                      system_reason(ENOENT)}),
                         [](const auto& p) { return std::string(p.param.name); });

// A success clears the reason of the failure before.
TEST_F(RtfWriteFailure, ASuccessClearsTheReason) {
    const fs::path odd = dir / "odd.rtf";
    test::make_odd_file(odd, test::OddFile::folder);
    ASSERT_EQ(RTFX_OpenDoc(odd.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 0);
    ASSERT_FALSE(rtf_last_error().reason.empty());
    ASSERT_EQ(RTFX_OpenDoc((dir / "gut.rtf").c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    EXPECT_TRUE(rtf_last_error().reason.empty());
    EXPECT_EQ(RTFX_CloseDoc(0), 1);
    EXPECT_TRUE(rtf_last_error().file.empty());
}

// Runs `body` in a child process whose files may grow to `limit` bytes at most; writes beyond
// fail with EFBIG (the signal is ignored, as the programs do). Returns what `body` returned.
std::string with_file_limit(rlim_t limit, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        const std::string out = body();
        if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

// A document larger than the file-size limit allows, new or continued: closing says so with the
// system's reason, the file keeps its old bytes and no temporary file is left.
class RtfFileLimit : public RtfWriteFailure, public ::testing::WithParamInterface<RtfModeRow> {};
TEST_P(RtfFileLimit, KeepsTheOldFileAndSaysWhy) {
    const fs::path path = dir / "d.rtf";
    const std::string old = "{\\rtf1\\ansi alter Text\\par}";
    put_bytes(path, old);
    const int mode = GetParam().mode;
    const std::string result = with_file_limit(32 * 1024, [&] {
        if (RTFX_OpenDoc(path.c_str(), mode, 1, 1, nullptr) != 1) return std::string("open failed");
        for (int i = 0; i < 2000; ++i)
            RTFX_Paragraph(0, "Eine Zeile Text, die das Dokument lang macht.");
        const int closed = RTFX_CloseDoc(0);
        return closed == 0 ? rtf_last_error().file + ": " + rtf_last_error().reason
                           : std::string("written");
    });
    EXPECT_EQ(result, path.string() + ": " + system_reason(EFBIG));
    EXPECT_EQ(bytes_of(path), old);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"d.rtf"}));
}
INSTANTIATE_TEST_SUITE_P(Modes, RtfFileLimit, ::testing::ValuesIn(kRtfModes),
                         [](const auto& p) { return std::string(p.param.name); });

// The contents are filled in through the temporary file's own descriptor: a link put in its
// place meanwhile does not lead the writer into another file.
TEST_F(RtfWriteFailure, ALinkInPlaceOfTheTemporaryFileIsNotWrittenThrough) {
    const fs::path path = dir / "d.rtf";
    const fs::path victim = dir / "fremd.txt";
    put_bytes(victim, "fremde Datei");
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, rtf_option_block({"toc"}).c_str()),
              1);
    RTFX_Paragraph(1, "Kapitel");
    fs::path temp;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("d.rtf.~sav")) temp = e.path();
    ASSERT_FALSE(temp.empty());
    const fs::path link = dir / "link";
    fs::create_symlink(victim, link);
    fs::rename(link, temp);
    RTFX_CloseDoc(0);
    EXPECT_EQ(bytes_of(victim), "fremde Datei");
}

// A document whose writer was killed leaves its temporary file, which goes with the next
// document of that name, in every mode; a document of another name keeps its own.
TEST_P(RtfFileLimit, AKilledWritersTemporaryFileGoesWithTheNextDocument) {
    const fs::path path = dir / "M.rtf";
    const fs::path other = dir / "N.rtf";
    for (const fs::path& target : {path, other})
        test::killed_while_writing([&](const std::function<void()>& stop) {
            if (RTFX_OpenDoc(target.c_str(), GetParam().mode, 1, 1, nullptr) != 1) return;
            for (int i = 0; i < 2000; ++i) RTFX_Paragraph(0, std::string(500, 'x').c_str());
            stop();
        });
    auto documents = [&] {
        std::vector<std::string> names = names_in(dir.path());
        std::erase_if(names, [](const std::string& n) { return n.find(".rtf") == n.npos; });
        return names;
    };
    ASSERT_EQ(documents().size(), 2u) << "the kills left no temporary file";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), GetParam().mode, 1, 1, nullptr), 1);
    RTFX_Paragraph(0, "Text");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const std::vector<std::string> names = documents();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "M.rtf");
    EXPECT_TRUE(names[1].starts_with("N.rtf" + std::string(kTempInfix))) << names[1];
}

}  // namespace
}  // namespace rumo
