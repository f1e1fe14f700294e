// Why a file beside a position cannot be replaced, as the programs say it: the real reason of a
// link that loops or leads nowhere, not "write-protected".
#include "platform/host/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

struct ReasonRow {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& file)> arrange;
    std::string
        says;  // after "Die Datei <file>", "{dir}" for the folder; empty: it may be replaced
};

void PrintTo(const ReasonRow& row, std::ostream* out) {
    *out << row.name;
}

class TargetReason : public ::testing::TestWithParam<ReasonRow> {};

TEST_P(TargetReason, NamesTheFileAndTheRealReason) {
    test::TempDir dir;
    const fs::path file = dir / "Halle.teq";
    GetParam().arrange(dir.path(), file);
    const std::string why = target_unwritable_reason(file);
    if (GetParam().says.empty()) {
        EXPECT_EQ(why, "");
    } else {
        std::string says = GetParam().says;
        if (const size_t at = says.find("{dir}"); at != std::string::npos)
            says.replace(at, 5, dir.path().string());
        EXPECT_EQ(why, "Die Datei " + file.string() + says);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TargetReason,
    ::testing::Values(
        ReasonRow{"Missing", [](const fs::path&, const fs::path&) {}, ""},
        ReasonRow{"PlainFile",
                  [](const fs::path&, const fs::path& file) { std::ofstream(file) << "db"; }, ""},
        ReasonRow{"WriteProtected",
                  [](const fs::path&, const fs::path& file) {
                      std::ofstream(file) << "db";
                      fs::permissions(file, fs::perms(0444));
                  },
                  " ist schreibgeschützt: Zugriff verweigert"},
        ReasonRow{"LinkLoop",
                  [](const fs::path& dir, const fs::path& file) {
                      fs::create_symlink(dir / "b.teq", file);
                      fs::create_symlink(file, dir / "b.teq");
                  },
                  " kann nicht ersetzt werden: Zu viele Ebenen aus symbolischen Verknüpfungen"},
        ReasonRow{"LinkToItself",
                  [](const fs::path&, const fs::path& file) { fs::create_symlink(file, file); },
                  " kann nicht ersetzt werden: Zu viele Ebenen aus symbolischen Verknüpfungen"},
        ReasonRow{"DanglingLink",
                  [](const fs::path& dir, const fs::path& file) {
                      fs::create_symlink(dir / "weg" / "Halle.teq", file);
                  },
                  " ist eine symbolische Verknüpfung auf die fehlende Datei {dir}/weg/Halle.teq"}),
    [](const ::testing::TestParamInfo<ReasonRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
