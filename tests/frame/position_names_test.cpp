// Names of a position's files over a real folder: what the delete button may remove, what
// "Speichern unter..." takes along, and where the undo copies live.
#include "frame/position_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/position_lock.h"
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

TEST_P(DeleteButton, TakesNamesInTheFolderAndRefusesBlankOnes) {
    EXPECT_EQ(deletable_position_name(GetParam().typed), GetParam().accepted);
}

// Wildcard characters are part of a name: the files are chosen by rule, not by a pattern. A name
// never leads out of the dialog's folder.
INSTANTIATE_TEST_SUITE_P(
    Names, DeleteButton,
    ::testing::Values(TypedName{"Plain", "Halle1", true},
                      TypedName{"WithExtension", "Halle1.rmo", true}, TypedName{"Empty", "", false},
                      TypedName{"Blank", "   ", false}, TypedName{"Star", "*", true},
                      TypedName{"StarInName", "Hal*", true}, TypedName{"Question", "Halle?", true},
                      TypedName{"Bracket", "Halle[12]", true},
                      TypedName{"DotsInName", "Halle..1", true}, TypedName{"Parent", "..", false},
                      TypedName{"Here", ".", false}, TypedName{"UpAndOver", "../Halle1", false},
                      TypedName{"Below", "unter/Halle1", false},
                      TypedName{"Absolute", "/tmp/Halle1", false},
                      TypedName{"TrailingSlash", "Halle1/", false}),
    [](const ::testing::TestParamInfo<TypedName>& p) { return std::string(p.param.name); });

// The name "Löschen" is given: a name in the dialog's folder, or a path whose folder is that
// folder; never one of another folder or a folder itself.
TEST(DeleteButtonPath, APathIsTakenOnlyInTheDialogsFolder) {
    test::TempDir dir;
    fs::create_directories(dir / "unter");
    const std::string full = (dir / "Halle1").string();
    const struct {
        std::string typed;
        const char* name;  // in the folder; empty when refused
    } rows[] = {
        {"Halle1", "Halle1"},
        {full, "Halle1"},
        {full + ".rmo", "Halle1.rmo"},
        {"./Halle1", "Halle1"},
        {"../" + dir.path().filename().string() + "/Halle.2", "Halle.2"},
        {(dir / "unter" / ".." / "A~x").string(), "A~x"},
        {"unter/Halle1", ""},
        {(dir / "unter" / "Halle1").string(), ""},
        {"/tmp/rumo-nirgends/Halle1", ""},
        {"../Halle1", ""},
        {full + "/", ""},
        {dir.path().string(), ""},
        {"/", ""},
        {"   ", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(position_name_in_folder(dir.path(), row.typed), row.name) << row.typed;
}

// Which position each file of a folder belongs to: the one whose name it extends furthest. A
// position is a model file (any case, ".rmo" or ".rdb") or a live lock; a dead lock marks none.
// Every position's files (position_files) are read, and a file must be in its owner's alone.
TEST(FileOwner, TheFurthestPositionNameOwnsAFile) {
    test::TempDir dir;
    const char* const positions[] = {"A", "A.b", "A~x", "A~x~y", "Halle", "Halle.2", "N~z", "B"};
    for (const char* model : {"A.rmo", "A.b.rmo", "A~x.rmo", "A~x~y.RDB", "Halle.rmo",
                              "Halle.2.rmo", "B.rmo", "A~d.rmo.~lck"})
        std::ofstream(dir / model) << model;
    PositionLock lock;
    ASSERT_EQ(lock.acquire(dir / "N~z.rmo"), PositionLock::Result::taken);
    const struct {
        const char* file;
        const char* owner;  // empty: nobody's
    } rows[] = {
        {"A.teq", "A"},
        {"A~notes", "A"},
        {"A.b~notes", "A.b"},
        {"A.b.teq", "A.b"},
        {"A.b~x~y.kvx", "A.b"},
        {"A.b.c~n", "A.b"},
        {"A.c~notes", "A"},
        {"A~x.rtf", "A~x"},
        {"A~x~notes", "A~x"},
        {"A~x~z.rtf", "A~x"},
        {"A~x.b~n", "A~x"},
        {"A~x~y.rtf", "A~x~y"},
        {"A~x~y~00.~rmo", "A~x~y"},
        {"A~x.b.rtf", ""},
        {"A~d.rtf", "A"},
        {"A~d~00.~rmo", "A"},
        {"Halle~notes", "Halle"},
        {"Halle.2~notes", "Halle.2"},
        {"Halle.2.rtf", "Halle.2"},
        {"Halle.3~notes", "Halle"},
        {"N~z.rtf", "N~z"},
        {"N~z~00.~rmo", "N~z"},
        {"N~notes", ""},
        {"B~N~z.rtf", "B"},
        {"A.b.rmo.~savAb3xYz", ""},
    };
    for (const auto& row : rows) std::ofstream(dir / row.file) << row.file;
    for (const auto& row : rows) {
        std::vector<std::string> owners;
        for (const char* position : positions) {
            const std::vector<fs::path> files = position_files(dir / position);
            if (std::find(files.begin(), files.end(), dir / row.file) != files.end())
                owners.emplace_back(position);
        }
        EXPECT_EQ(owners,
                  *row.owner ? std::vector<std::string>{row.owner} : std::vector<std::string>{})
            << row.file;
        // Where it is another position's, that is the one a writer of A's names is told.
        if (!*row.owner) continue;
        EXPECT_EQ(claiming_position(dir / "A", dir / row.file),
                  std::string_view(row.file).starts_with("A") && std::string_view(row.owner) != "A"
                      ? dir / row.owner
                      : fs::path())
            << row.file;
    }
}

// A folder's contents (plain files; "dir:", "link:" and "fifo:" make the other kinds) and the
// names that the deletion of position "A" removes and "Speichern unter..." copies.
struct FolderCase {
    const char* name;
    std::vector<const char*> contents;
    std::vector<const char*> deleted;
    std::vector<const char*> copied;
};

void PrintTo(const FolderCase& row, std::ostream* os) {
    *os << row.name;
}

class PositionFolder : public ::testing::TestWithParam<FolderCase> {
  protected:
    void SetUp() override {
        for (std::string entry : GetParam().contents) {
            const size_t colon = entry.find(':');
            const std::string kind = colon == std::string::npos ? "" : entry.substr(0, colon);
            const fs::path p = dir / entry.substr(colon == std::string::npos ? 0 : colon + 1);
            if (kind == "dir")
                fs::create_directory(p);
            else if (kind == "link")
                fs::create_symlink(dir / "A.rmo", p);
            else if (kind == "fifo")
                ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            else
                std::ofstream(p) << entry;
        }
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
    static std::vector<std::string> sorted(const std::vector<const char*>& list) {
        std::vector<std::string> out(list.begin(), list.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    test::TempDir dir;
};

TEST_P(PositionFolder, DeletionAndSaveAsTakeOnlyThePositionsOwnFiles) {
    EXPECT_EQ(names(position_files(dir / "A")), sorted(GetParam().deleted));
    EXPECT_EQ(names(save_as_companions(dir / "A")), sorted(GetParam().copied));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PositionFolder,
    ::testing::Values(
        FolderCase{"NamesThatOnlyBeginAlike",
                   {"A.rmo", "A.teq", "A.gen", "A.bmp", "A.rtf", "A.txt", "A~last.kvx", "A~LK.rtf",
                    "A~Bericht.RTF", "A~shot.BMP", "A~BD-001.kvx", "A~notes", "A.old.rmo", "a.rmo",
                    "Aten.rmo", "A2.rmo", "other.rmo"},
                   {"A.rmo", "A.teq", "A.gen", "A.bmp", "A.rtf", "A.txt", "A~last.kvx", "A~LK.rtf",
                    "A~Bericht.RTF", "A~shot.BMP", "A~BD-001.kvx", "A~notes"},
                   {"A~last.kvx", "A~BD-001.kvx", "A~notes"}},
        FolderCase{"BesideAnotherPosition",
                   {"A.rmo", "A.rtf", "A~00.~rmo", "A~notes", "A~x.rmo", "A~x.rtf", "A~x.teq",
                    "A~x~00.~rmo", "A~x~00.~teq", "A~x~last.kvx", "A~x.rmo.~lck"},
                   {"A.rmo", "A.rtf", "A~00.~rmo", "A~notes"},
                   {"A~00.~rmo", "A~notes"}},
        FolderCase{"BesideAnOldDatabasePosition",
                   {"A.rmo", "A~y.RDB", "A~y.teq", "A~y~notes", "A~yz.kvx"},
                   {"A.rmo", "A~yz.kvx"},
                   {"A~yz.kvx"}},
        FolderCase{"PositionTwoLevelsDown",
                   {"A.rmo", "A~x.teq", "A~x~y.rmo", "A~x~y.rtf", "A~x~y~00.~rmo"},
                   {"A.rmo", "A~x.teq"},
                   {"A~x.teq"}},
        FolderCase{"TemporaryLockAndPairFiles",
                   {"A.rmo", "A.rmo.~lck", "A.rmo.~pair", "A.teq.~old", "A.rmo.~savXyZ789",
                    "A~notes", "A~notes.~savAbC123", "A~last.kvx.~savQ1w2E3", "A~00.~rmo.~pair",
                    "A~last.kvx.~old", "A~y.rmo.~lck"},
                   {"A.rmo", "A~notes", "A~00.~rmo.~pair", "A~last.kvx.~old"},
                   {"A~notes"}},
        FolderCase{"LinksFoldersAndPipes",
                   {"A.rmo", "link:A.teq", "link:A~last.kvx", "dir:A~folder", "dir:A.d",
                    "fifo:A~pipe.kvx", "fifo:A.gen"},
                   {"A.rmo"},
                   {}}),
    [](const ::testing::TestParamInfo<FolderCase>& p) { return std::string(p.param.name); });

// A new position has no model file until its first save: its live lock alone marks it, so its
// undo copies and documents are not the shorter name's. A lock file nobody holds marks nothing.
TEST(PositionFolderLocks, ALiveLockMarksANewPosition) {
    test::TempDir dir;
    for (const char* name : {"A.rmo", "A~x.rtf", "A~x~00.~rmo", "A~x~00.~teq", "A~notes"})
        std::ofstream(dir / name) << name;
    PositionLock lock;
    ASSERT_EQ(lock.acquire(dir / "A~x.rmo"), PositionLock::Result::taken);
    EXPECT_EQ(position_files(dir / "A"), (std::vector<fs::path>{dir / "A.rmo", dir / "A~notes"}));
    EXPECT_EQ(claiming_position(dir / "A", dir / "A~x.rtf"), dir / "A~x");
    lock.release();
    EXPECT_EQ(position_files(dir / "A").size(), 5u);
    EXPECT_TRUE(claiming_position(dir / "A", dir / "A~x.rtf").empty());
}

// Which other position a name of P's ("P~" + something) belongs to, whether it exists or not.
TEST(PositionFolderLocks, ClaimingPositionNamesTheLongestPosition) {
    test::TempDir dir;
    for (const char* name : {"P.rmo", "P~x.rmo", "P~x~y.RDB", "P~notes", "P~grafik.rtf", "P.b.rmo"})
        std::ofstream(dir / name) << name;
    const struct {
        const char* file;
        const char* claimant;
    } rows[] = {
        {"P~x.rtf", "P~x"},       {"P~x~y.rtf", "P~x~y"}, {"P~x~z.rtf", "P~x"},
        {"P~x~y~1.kvx", "P~x~y"}, {"P~grafik.rtf", ""},   {"P~1.rtf", ""},
        {"P~xy.rtf", ""},         {"P.rtf", ""},          {"Q~x.rtf", ""},
        {"P.b~notes", "P.b"},     {"P.b~x.rtf", "P.b"},   {"P.c~notes", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(claiming_position(dir / "P", dir / row.file),
                  *row.claimant ? dir / row.claimant : fs::path())
            << row.file;
}

// Whatever stands under a model file's name in any spelling makes a position, a folder or a
// dangling link too; a lock nobody holds and names that only begin like a model file do not.
TEST(PositionFolderLocks, AnyEntryUnderAModelNameClaims) {
    test::TempDir dir;
    for (const char* name : {"P.rmo", "P~m.rMo", "P~n.RdB", "P~r.RDb", "P~o.rmox", "P~p.rm",
                             "P~q.rmo.~lck", "P~s.rmo.~savAb3xYz"})
        std::ofstream(dir / name) << name;
    fs::create_directory(dir / "P~d.rmo");
    fs::create_symlink(dir / "gone", dir / "P~l.rdb");
    const struct {
        const char* file;
        const char* claimant;
    } rows[] = {
        {"P~m.rtf", "P~m"}, {"P~n~1.kvx", "P~n"}, {"P~r.teq", "P~r"},
        {"P~d.rtf", "P~d"}, {"P~l.kvx", "P~l"},   {"P~o.rtf", ""},
        {"P~p.rtf", ""},    {"P~q.rtf", ""},      {"P~s.rtf", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(claiming_position(dir / "P", dir / row.file),
                  *row.claimant ? dir / row.claimant : fs::path())
            << row.file;
}

// A document a user names for P: refused where its name is another position's, and the box names
// that position's model file (".rdb" where only that exists, ".rmo" for a new one with its lock).
TEST(PositionFolderLocks, DocumentOfAnotherPositionIsNamed) {
    test::TempDir dir;
    for (const char* name : {"P.rmo", "P~x.rmo", "P~y.rdb", "P~grafik.rtf", "P~x.rtf"})
        std::ofstream(dir / name) << name;
    PositionLock lock;
    ASSERT_EQ(lock.acquire(dir / "P~z.rmo"), PositionLock::Result::taken);
    const struct {
        const char* document;
        const char* model;  // of the position it belongs to, empty when it is P's
    } rows[] = {
        {"P~x.rtf", "P~x.rmo"}, {"P~x~1.rtf", "P~x.rmo"}, {"P~y.rtf", "P~y.rdb"},
        {"P~z.rtf", "P~z.rmo"}, {"P~grafik.rtf", ""},     {"P.rtf", ""},
        {"P~xy.rtf", ""},
    };
    for (const auto& row : rows) {
        const fs::path document = dir / row.document;
        EXPECT_EQ(other_position_document(dir / "P", document),
                  *row.model
                      ? "Das Dokument \"" + document.string() + "\" gehört zur Position \"" +
                            (dir / row.model).string() + "\"; bitte einen anderen Namen wählen."
                      : std::string())
            << row.document;
    }
}

// What "Speichern unter..." from P writes under the new name, and which of those names exist: the
// model file, the section database, P's companions (not its undo copies) and its ".gen". A
// companion whose new name belongs to another position is left behind.
struct SaveAsCase {
    const char* name;
    std::vector<const char*> contents;
    const char* target;  // the new model file
    const char* locked;  // a position whose lock is held (the target's, as the save takes it)
    std::vector<const char*> written;
    std::vector<const char*> existing;
    std::vector<const char*> refused;        // "companion>new name>model file of the position"
    std::vector<const char*> replaced = {};  // the new model file in another spelling
};

void PrintTo(const SaveAsCase& row, std::ostream* os) {
    *os << row.name;
}

class SaveAsFolder : public ::testing::TestWithParam<SaveAsCase> {};

TEST_P(SaveAsFolder, ListsEveryFileWrittenAndTheNamesTaken) {
    test::TempDir dir;
    const SaveAsCase& c = GetParam();
    for (const char* name : c.contents) std::ofstream(dir / name) << name;
    PositionLock lock;
    if (*c.locked) {
        ASSERT_EQ(lock.acquire(dir / c.locked), PositionLock::Result::taken);
    }
    const SaveAsFiles files = save_as_files(dir / "P", dir / c.target, true);
    const auto names = [&](const std::vector<fs::path>& list) {
        std::vector<std::string> out;
        for (const fs::path& p : list) {
            EXPECT_EQ(p.parent_path(), dir.path());
            out.push_back(p.filename().string());
        }
        return out;
    };
    EXPECT_EQ(names(files.written), std::vector<std::string>(c.written.begin(), c.written.end()));
    EXPECT_EQ(names(existing_files(files.written)),
              std::vector<std::string>(c.existing.begin(), c.existing.end()));
    std::vector<std::string> refused;
    for (const SaveAsFiles::Refused& r : files.refused)
        refused.push_back(r.file.filename().string() + ">" + r.target.filename().string() + ">" +
                          r.other.filename().string());
    EXPECT_EQ(refused, std::vector<std::string>(c.refused.begin(), c.refused.end()));
    EXPECT_EQ(names(files.replaced),
              std::vector<std::string>(c.replaced.begin(), c.replaced.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaveAsFolder,
    ::testing::Values(SaveAsCase{"UsersFilesWithoutModel",
                                 {"P.rmo", "P.teq", "P.gen", "P~notes", "P~00.~rmo", "P~00.~teq",
                                  "P~a.rtf", "Q.teq", "Q~notes", "Q~00.~rmo"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq", "Q~notes", "Q.gen"},
                                 {"Q.teq", "Q~notes"},
                                 {}},
                      SaveAsCase{"ExistingModel",
                                 {"P.rmo", "Q.rmo", "Q.rtf"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq"},
                                 {"Q.rmo"},
                                 {}},
                      SaveAsCase{"BesideTheOldPosition",
                                 {"P.rmo", "P~notes", "P~x.teq", "P~x~y.kvx"},
                                 "P~x.rmo",
                                 "P~x.rmo",
                                 {"P~x.rmo", "P~x.teq", "P~x~notes"},
                                 {"P~x.teq"},
                                 {}},
                      SaveAsCase{"NewNameOfYetAnotherPosition",
                                 {"P.rmo", "P~x.kvx", "P~notes", "Q~x.rmo", "Q~x.kvx"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq", "Q~notes"},
                                 {},
                                 {"P~x.kvx>Q~x.kvx>Q~x.rmo"}},
                      // The new name's companions by the furthest name: "Q~x~y" is Q~x's, and
                      // Q.b's files are no concern of Q.
                      SaveAsCase{"NewNameBesidePositionsItExtends",
                                 {"P.rmo", "P~x~y.kvx", "P~a.kvx", "P.b~n", "Q.b.rmo", "Q.b~a.kvx",
                                  "Q~x.rdb"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq", "Q~a.kvx"},
                                 {},
                                 {"P~x~y.kvx>Q~x~y.kvx>Q~x.rdb"}},
                      // "Q.RMO" and "Q.rdb" are Q's model file in other spellings: the copy,
                      // "Q.rmo", takes their place.
                      SaveAsCase{"ModelFileInOtherSpellings",
                                 {"P.rmo", "Q.RMO", "Q.rdb", "Q.rmo.txt", "Q~x.RMO"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq"},
                                 {},
                                 {},
                                 {"Q.RMO", "Q.rdb"}},
                      SaveAsCase{"OldDatabaseOfTheNewName",
                                 {"Q.Rdb"},
                                 "Q.rmo",
                                 "Q.rmo",
                                 {"Q.rmo", "Q.teq"},
                                 {},
                                 {},
                                 {"Q.Rdb"}}),
    [](const ::testing::TestParamInfo<SaveAsCase>& p) { return std::string(p.param.name); });

// The question names every file it would replace, one a line; a long list is cut with "…".
TEST(SaveAsQuestion, NamesTheFilesAndCutsALongList) {
    EXPECT_EQ(save_as_replace_question({"/p/Q.rmo", "/p/Q.teq"}),
              "Diese Dateien existieren bereits:\n/p/Q.rmo\n/p/Q.teq\n"
              "Sollen sie überschrieben werden?");
    std::vector<fs::path> many;
    for (size_t i = 0; i <= SAVE_AS_LISTED; ++i) many.push_back("/p/Q~" + std::to_string(i));
    const std::string text = save_as_replace_question(many);
    EXPECT_NE(text.find("/p/Q~" + std::to_string(SAVE_AS_LISTED - 1) + "\n…\nSollen"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("/p/Q~" + std::to_string(SAVE_AS_LISTED) + "\n"), std::string::npos)
        << text;
}

// The model file of a copy is the open position afterwards: never a name that opens as another.
TEST(SaveAsName, TheWrittenFileIsTheOpenedPosition) {
    const struct {
        const char* chosen;
        const char* written;
    } rows[] = {
        {"/p/Q", "/p/Q.rmo"},       {"/p/Q.rmo", "/p/Q.rmo"},         {"/p/Q.RMO", "/p/Q.rmo"},
        {"/p/Q.rdb", "/p/Q.rmo"},   {"/p/Halle.2", "/p/Halle.2.rmo"}, {"/p/Q.txt", "/p/Q.txt.rmo"},
        {"/p/.rmo", "/p/.rmo.rmo"},
    };
    for (const auto& row : rows) EXPECT_EQ(save_as_model_path(row.chosen), fs::path(row.written));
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

// The delete command's removal of a position's copies from the private folder: every copy number
// with what killed writes of them left, then the position's folder there; the copies of a position
// of the same name elsewhere, those beside the position and a file of the user stay.
TEST(UndoPlace, RemovingAPositionsPrivateCopiesTakesItsFolderWhenEmpty) {
    test::TempDir dir;
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all, fs::perm_options::replace);
    set_private_undo_root(dir / "private");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path a = dir / "a" / "Halle1.rmo";
    const fs::path b = dir / "b" / "Halle1.rmo";
    const fs::path a_base = undo_base_for(a, true);
    const fs::path b_base = undo_base_for(b, true);
    const auto make = [](const fs::path& base, const char* const suffixes[], size_t count) {
        for (size_t i = 0; i < count; ++i)
            std::ofstream(base.string() + suffixes[i], std::ios::binary) << "x";
    };
    const char* const copies[] = {"~00.~rmo",
                                  "~00.~teq",
                                  "~99.~rmo",
                                  "~99.~teq",
                                  "~07.~rmo.~old",
                                  "~03.~rmo.~savAb3xYz",
                                  "~00.~teq.~savQ9w8e7",
                                  "~42.~teq.~savK2m9Qz"};
    make(a_base, copies, std::size(copies));
    std::ofstream(a_base.string() + "~05.~rmo.~pair", std::ios::binary) << "rumo-pair 1\n1\n1\n";
    make(b_base, copies, 2);
    make(dir / "a" / "Halle1", copies, 2);

    remove_private_undo_copies(a);
    EXPECT_FALSE(fs::exists(fs::symlink_status(a_base.parent_path())));
    EXPECT_TRUE(fs::exists(b_base.string() + "~00.~rmo")) << "another position's copy";
    EXPECT_TRUE(fs::exists(dir / "a" / "Halle1~00.~rmo")) << "a copy beside the position";

    // A file that is not a copy stays, and so does the folder that holds it.
    make(b_base, copies, 2);
    std::ofstream(b_base.parent_path() / "Notizen.txt") << "meine";
    remove_private_undo_copies(b);
    EXPECT_FALSE(fs::exists(b_base.string() + "~00.~rmo"));
    EXPECT_EQ(std::distance(fs::directory_iterator(b_base.parent_path()), fs::directory_iterator()),
              1);

    // A position without copies there: nothing is made.
    remove_private_undo_copies(dir / "c" / "Halle1.rmo");
    EXPECT_FALSE(fs::exists(private_undo_folder(dir / "c" / "Halle1.rmo")));
    set_private_undo_root({});
}

TEST(UndoPlace, CopyNamesHaveTwoDigits) {
    EXPECT_EQ(undo_model_copy("/p/pos", 3), fs::path("/p/pos~03.~rmo"));
    EXPECT_EQ(undo_section_copy("/p/pos", 42), fs::path("/p/pos~42.~teq"));
    EXPECT_EQ(undo_model_copy("/p/pos", 0), fs::path("/p/pos~00.~rmo"));
}

}  // namespace
}  // namespace rumo
