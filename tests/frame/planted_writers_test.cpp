// Files the frame writes beside a position, with something planted under the target's name: a
// link to a user's file is replaced, never written through; one to a write-protected file is
// refused with the reason and the file keeps its mode; a pipe is refused with the reason, without
// blocking, and stays; a write that fails says the file and the reason and leaves the old target.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "frame/position_names.h"
#include "frame/test_settings.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string pw_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Writer {
    const char* name;
    // The file it writes for the position `pos`.
    std::function<fs::path(const fs::path& pos)> target;
    // Writes it; false with `why` on failure.
    std::function<bool(const fs::path& pos, std::string& why)> write;
};

void PrintTo(const Writer& row, std::ostream* os) {
    *os << row.name;
}

const Writer kWriters[] = {
    {"StoreDump",
     [](const fs::path& pos) {
         return fs::path(pos.string().substr(0, pos.string().size() - 4) + "~dump.txt");
     },
     [](const fs::path& pos, std::string& why) {
         RTFX_SetCurrentFile(pos.c_str());
         model_init(SYS_SPACE_FRAME);
         return test_dump_write(&why);
     }},
    {"CopyOfACompanion",
     [](const fs::path& pos) { return fs::path(pos.parent_path() / "Kopie~notiz.txt"); },
     [](const fs::path& pos, std::string& why) {
         const fs::path from = pos.parent_path() / "Halle~notiz.txt";
         std::ofstream(from, std::ios::binary) << "RUMO notes";
         return copy_file_replacing(from, pos.parent_path() / "Kopie~notiz.txt", &why);
     }},
};

enum class Plant { link_to_users_file, link_to_protected_file, fifo, failed_write };

void PrintTo(Plant plant, std::ostream* os) {
    static const char* const names[] = {"link to a user's file", "link to a protected file", "fifo",
                                        "failed write"};
    *os << names[static_cast<int>(plant)];
}

class PlantedTarget : public ::testing::TestWithParam<std::tuple<Writer, Plant>> {
  protected:
    void TearDown() override { AtomicFile::set_write_hook(nullptr); }
    test::TempDir dir;
};

TEST_P(PlantedTarget, IsReplacedOrTheFailureSaysTheFileAndWhy) {
    const auto& [writer, plant] = GetParam();
    const fs::path pos = dir / "Halle.rmo";
    const fs::path target = writer.target(pos);
    const fs::path user_file = dir / "Brief.txt";
    std::ofstream(user_file, std::ios::binary) << "Sehr geehrte Damen und Herren";
    const fs::perms mode =
        plant == Plant::link_to_protected_file ? fs::perms(0444) : fs::perms(0644);
    fs::permissions(user_file, mode);
    std::string why;
    bool written = false;
    switch (plant) {
        case Plant::link_to_users_file:
        case Plant::link_to_protected_file:
            fs::create_symlink(user_file, target);
            written = writer.write(pos, why);
            break;
        case Plant::fifo:
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            written = writer.write(pos, why);
            break;
        case Plant::failed_write:
            std::ofstream(target, std::ios::binary) << "older";
            AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
                errno = EIO;
                return -1;
            });
            written = writer.write(pos, why);
            AtomicFile::set_write_hook(nullptr);
            break;
    }
    EXPECT_EQ(pw_bytes(user_file), "Sehr geehrte Damen und Herren");
    EXPECT_EQ(fs::status(user_file).permissions(), mode);
    if (plant == Plant::failed_write) {
        EXPECT_FALSE(written);
        EXPECT_NE(why.find(target.string()), std::string::npos) << why;
        EXPECT_NE(why.find(system_reason(EIO)), std::string::npos) << why;
        EXPECT_EQ(pw_bytes(target), "older");
    } else if (plant == Plant::link_to_protected_file) {
        // What the link leads to is write-protected: refused, with the reason.
        EXPECT_FALSE(written);
        EXPECT_EQ(why, "Die Datei " + target.string() +
                           " ist schreibgeschützt: " + system_reason(EACCES));
        EXPECT_TRUE(fs::is_symlink(target));
    } else if (plant == Plant::fifo) {
        EXPECT_FALSE(written);
        EXPECT_NE(why.find(target.string()), std::string::npos) << why;
        EXPECT_NE(why.find(kNotPlainFile), std::string::npos) << why;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
    } else {
        EXPECT_TRUE(written) << why;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "replaced, a file now";
        EXPECT_NE(pw_bytes(target).find("RUMO"), std::string::npos);
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".~sav"), std::string::npos)
            << "a temporary file is left: " << e.path();
}

std::string planted_name(const ::testing::TestParamInfo<std::tuple<Writer, Plant>>& p) {
    static const char* const plants[] = {"LinkToAUsersFile", "LinkToAProtectedFile", "Fifo",
                                         "FailedWrite"};
    return std::string(std::get<0>(p.param).name) + plants[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(Writers, PlantedTarget,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(Plant::link_to_users_file,
                                                              Plant::link_to_protected_file,
                                                              Plant::fifo, Plant::failed_write)),
                         planted_name);

}  // namespace
}  // namespace rumo
