// Names of a position's files over a real folder: what the delete button may remove, what
// "Speichern unter..." takes along, and where the undo copies live.
#include "frame/position_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {
namespace fs = std::filesystem;

struct TypedName {
    const char* name;
    const char* typed;
    bool accepted;
};

void PrintTo(const TypedName& row, std::ostream* os) {
    *os << row.name;
}

class DeleteButton : public ::testing::TestWithParam<TypedName> {};

TEST_P(DeleteButton, RefusesBlankNamesAndWildcards) {
    EXPECT_EQ(deletable_position_name(GetParam().typed), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeleteButton,
    ::testing::Values(TypedName{"Plain", "Halle1", true},
                      TypedName{"WithExtension", "Halle1.rmo", true}, TypedName{"Empty", "", false},
                      TypedName{"Blank", "   ", false}, TypedName{"Star", "*", false},
                      TypedName{"StarInName", "Hal*", false},
                      TypedName{"Question", "Halle?", false},
                      TypedName{"Bracket", "Halle[12]", false}),
    [](const ::testing::TestParamInfo<TypedName>& p) { return std::string(p.param.name); });

class PositionFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"pos.rmo", "pos.teq", "pos.gen", "pos.bmp", "pos.rtf", "pos~last.kvx", "pos~LK.rtf",
              "pos~Bericht.RTF", "pos~shot.BMP", "pos~BD-001.kvx", "pos.old.rmo", "POS.rmo",
              "posten.rmo", "pos2.rmo", "other.rmo"})
            std::ofstream(dir / name) << name;
        fs::create_directory(dir / "pos~folder");
    }
    std::vector<std::string> names(const std::vector<fs::path>& files) const {
        std::vector<std::string> out;
        for (const fs::path& p : files) {
            EXPECT_EQ(p.parent_path(), dir.path());
            out.push_back(p.filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    test::TempDir dir;
};

TEST_F(PositionFolder, DeletionTakesOnlyThePositionsOwnFiles) {
    EXPECT_EQ(names(position_files(dir / "pos")),
              (std::vector<std::string>{"pos.bmp", "pos.gen", "pos.rmo", "pos.rtf", "pos.teq",
                                        "pos~BD-001.kvx", "pos~Bericht.RTF", "pos~LK.rtf",
                                        "pos~last.kvx", "pos~shot.BMP"}));
}

TEST_F(PositionFolder, SaveAsTakesExchangeFilesButNoDocumentsOrPictures) {
    EXPECT_EQ(names(save_as_companions(dir / "pos")),
              (std::vector<std::string>{"pos~BD-001.kvx", "pos~last.kvx"}));
}

struct PlaceCase {
    const char* name;
    const char* chosen;  // relative to the test's folder, or as typed when `relative`
    PositionPlace place;
    bool relative = false;
};

void PrintTo(const PlaceCase& row, std::ostream* os) {
    *os << row.name;
}

class ChosenPosition : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ChosenPosition, LeadsToAFileANewPositionOrAMissingFolder) {
    test::TempDir dir;
    std::ofstream(dir / "da.rmo") << "x";
    std::ofstream(dir / "alt.rdb") << "x";
    std::ofstream(dir / "datei") << "x";
    const PlaceCase& c = GetParam();
    EXPECT_EQ(position_place(c.relative ? fs::path(c.chosen) : dir / c.chosen), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChosenPosition,
    ::testing::Values(PlaceCase{"Existing", "da.rmo", PositionPlace::existing},
                      PlaceCase{"OldDatabaseAsKv1", "alt.kv1", PositionPlace::existing},
                      PlaceCase{"NewInTheFolder", "neu.rmo", PositionPlace::new_position},
                      PlaceCase{"NewWithoutFolder", "rumo-keine-solche-datei.rmo",
                                PositionPlace::new_position, true},
                      PlaceCase{"FolderMissing", "fehlt/neu.rmo", PositionPlace::folder_missing},
                      PlaceCase{"FolderIsAFile", "datei/neu.rmo", PositionPlace::folder_missing}),
    [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

// Without settings of the suite, "Speichern als Vorbelegung" has a folder the build made, in which
// it may write.
TEST(DefaultsTemplate, BuiltFolderWithoutSuiteSettings) {
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    bool configured = false;
    const fs::path model_template = defaults_template(dir / "position", &configured);
    host_set_config_dir(dir / "gone");
    EXPECT_TRUE(configured);
    EXPECT_EQ(model_template.filename(), "KV-RUMO Vorbelegung.rmo");
    EXPECT_TRUE(fs::is_directory(model_template.parent_path())) << model_template;
    EXPECT_EQ(::access(model_template.parent_path().c_str(), W_OK), 0) << model_template;
}

TEST(UndoPlace, BesideThePositionOrInAPrivateFolderPerPosition) {
    test::TempDir dir;
    set_private_undo_root(dir / "private");
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all, fs::perm_options::replace);

    EXPECT_EQ(undo_base_for(dir / "a" / "Halle1.rmo", false), dir / "a" / "Halle1");
    const fs::path a = undo_base_for(dir / "a" / "Halle1.rmo", true);
    const fs::path b = undo_base_for(dir / "b" / "Halle1.rmo", true);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.filename(), "Halle1");
    EXPECT_EQ(a.parent_path().parent_path(), dir / "private");
    EXPECT_EQ(a, undo_base_for(dir / "a" / "Halle1.rmo", true));
    struct stat st {};
    ASSERT_EQ(::stat(a.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A folder others may enter is not used: the copies stay beside the position.
    fs::permissions(a.parent_path(), fs::perms::group_all, fs::perm_options::add);
    EXPECT_EQ(undo_base_for(dir / "a" / "Halle1.rmo", true), dir / "a" / "Halle1");
    set_private_undo_root({});
}

TEST(UndoPlace, CopyNamesHaveTwoDigits) {
    EXPECT_EQ(undo_model_copy("/p/pos", 3), fs::path("/p/pos~03.~rmo"));
    EXPECT_EQ(undo_section_copy("/p/pos", 42), fs::path("/p/pos~42.~teq"));
    EXPECT_EQ(undo_model_copy("/p/pos", 0), fs::path("/p/pos~00.~rmo"));
}

}  // namespace
}  // namespace rumo
