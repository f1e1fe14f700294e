// The mark of a kept section database: honoured only from the process that made it, for the very
// file it names as that file was then.
#include "store/kept_sections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The file's modification time set to `seconds` after the epoch.
void set_mtime(const fs::path& p, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// The same mark as if another process had made it.
std::string from_process(const std::string& mark, long pid) {
    return std::to_string(pid) + mark.substr(mark.find(':'));
}

// The mark without its field `index` (0 the process, 3 the size).
std::string without_field(const std::string& mark, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = mark.find(':', start) + 1;
    return mark.substr(0, start) + mark.substr(mark.find(':', start) + 1);
}

struct MarkRow {
    const char* name;
    // The value in the environment, given the position's damaged database and the mark this
    // process made for it; then what happens to the files before the started program looks.
    std::function<std::string(const fs::path& teq, const std::string& made)> value;
    std::function<void(const fs::path& teq)> meanwhile;
    bool honoured;
};

void PrintTo(const MarkRow& row, std::ostream* out) {
    *out << row.name;
}

const auto nothing = [](const fs::path&) {};
const auto as_made = [](const fs::path&, const std::string& made) { return made; };

std::vector<MarkRow> mark_rows() {
    return {
        {"MadeByTheParentForThisFile", as_made, nothing, true},
        {"MadeByAnotherProcess",
         [](const fs::path&, const std::string& made) {
             return from_process(made, static_cast<long>(::getppid()));
         },
         nothing, false},
        {"PathAloneAsTypedInAShell", [](const fs::path& teq, const std::string&) { return teq; },
         nothing, false},
        {"ForAnotherPosition",
         [](const fs::path& teq, const std::string&) {
             const fs::path other = teq.parent_path() / "Andere.teq";
             write_text(other, "kaputt");
             return sections_kept_mark(other.string());
         },
         nothing, false},
        {"ThroughASecondNameOfTheFile",
         [](const fs::path& teq, const std::string&) {
             const fs::path link = teq.parent_path() / "Zweitname.teq";
             fs::create_hard_link(teq, link);
             return sections_kept_mark(link.string());
         },
         nothing, false},
        {"FileRewrittenSince", as_made,
         [](const fs::path& teq) { write_text(teq, "anders kaputt"); }, false},
        {"FileTouchedSince", as_made, [](const fs::path& teq) { set_mtime(teq, 1000000000); },
         false},
        {"FileReplacedByACopy", as_made,
         [](const fs::path& teq) {
             // Same bytes and same time, another file.
             const fs::path copy = teq.string() + ".neu";
             fs::copy_file(teq, copy);
             set_mtime(copy, 1700000000);
             fs::rename(copy, teq);
         },
         false},
        {"FileGone", as_made, [](const fs::path& teq) { fs::remove(teq); }, false},
        {"Empty", [](const fs::path&, const std::string&) { return std::string(); }, nothing,
         false},
        {"Garbage", [](const fs::path&, const std::string&) { return std::string("ja bitte"); },
         nothing, false},
        {"SizeLeftOut",
         [](const fs::path&, const std::string& made) { return without_field(made, 3); }, nothing,
         false},
        {"NegativeProcess", [](const fs::path&, const std::string& made) { return "-" + made; },
         nothing, false},
        {"BlankBeforeAField",
         [](const fs::path&, const std::string& made) {
             return made.substr(0, made.find(':') + 1) + " " + made.substr(made.find(':') + 1);
         },
         nothing, false},
    };
}

class KeptSectionsMark : public ::testing::TestWithParam<MarkRow> {
  protected:
    test::TempDir dir_;
};

TEST_P(KeptSectionsMark, IsHonouredOnlyAsMade) {
    const MarkRow& row = GetParam();
    const fs::path teq = dir_ / "Halle.teq";
    write_text(teq, "kaputt");
    set_mtime(teq, 1700000000);
    const std::string made = sections_kept_mark(teq.string());
    ASSERT_FALSE(made.empty());
    const std::string value = row.value(teq, made);
    row.meanwhile(teq);
    EXPECT_EQ(sections_kept_mark_holds(value, teq.string(), static_cast<long>(::getpid())),
              row.honoured)
        << value;
}

INSTANTIATE_TEST_SUITE_P(Values, KeptSectionsMark, ::testing::ValuesIn(mark_rows()),
                         [](const ::testing::TestParamInfo<MarkRow>& p) {
                             return std::string(p.param.name);
                         });

// No mark is made for a file that is not there.
TEST(KeptSectionsMarkMaking, NoFileNoMark) {
    const test::TempDir dir;
    EXPECT_EQ(sections_kept_mark((dir / "fehlt.teq").string()), "");
}

}  // namespace
}  // namespace rumo
