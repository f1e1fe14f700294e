// Section database files: round trips through the file, folders and listings, replacing and
// deleting, bad paths, damaged and foreign files, and saves that fail.
#include "platform/sections_db/section_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

SectionEntry entry(int type, std::string_view bytes) {
    SectionEntry e;
    e.type = type;
    for (char c : bytes) e.data.push_back(static_cast<std::byte>(c));
    return e;
}

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every member of a folder as (kind, name).
std::vector<std::pair<int, std::string>> list(int db, std::string_view folder) {
    std::vector<std::pair<int, std::string>> out;
    std::string name;
    for (int k = TEQ_DB_GetFirstFolderMember(db, folder, name); k >= 0;
         k = TEQ_DB_GetNextFolderMember(db, name)) {
        out.emplace_back(k, name);
    }
    return out;
}

using Members = std::vector<std::pair<int, std::string>>;

// "Träger" in Windows-1252.
const std::string kTraeger = "Tr\xE4ger";

TEST(SectionDb, WrittenClosedReopenedReadsBackEqual) {
    test::TempDir dir;
    std::string path = (dir / "pos.teq").string();
    int db = TEQ_DB_Open(path, TEQ_DB_CREATE);
    ASSERT_GE(db, 0);
    SectionEntry ipe = entry(0, std::string("IPE\0"
                                            "200",
                                            7));
    SectionEntry own = entry(1, "");
    SectionEntry big = entry(2, std::string(100000, '\x7F'));
    EXPECT_EQ(TEQ_DB_MakeFolder(db, "\\IPE"), 0);
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\IPE\\IPE 200", ipe), 0);
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\" + kTraeger + "\\Kasten", big), 0);  // folder made
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\Eigener", own), 0);
    GraficOptions g{};
    EXPECT_EQ(TEQ_DB_GetGraficOptions(db, g), 0);
    EXPECT_EQ(g, GraficOptions{});
    g[0] = 1;
    g[32] = 0xF0, g[63] = 0x3F;
    EXPECT_EQ(TEQ_DB_SetGraficOptions(db, g), 0);
    EXPECT_FALSE(fs::exists(path)) << "nothing is written before a save";
    ASSERT_EQ(TEQ_DB_Save(db), 0) << TEQ_DB_LastError();
    EXPECT_EQ(TEQ_DB_Close(db), 0);

    int again = TEQ_DB_Open(path, TEQ_DB_OPEN);
    ASSERT_GE(again, 0) << TEQ_DB_LastError();
    EXPECT_NE(again, db) << "handles are not reused";
    SectionEntry got;
    ASSERT_EQ(TEQ_DB_GetProject(again, "\\IPE\\IPE 200", got), 0);
    EXPECT_EQ(got, ipe);
    ASSERT_EQ(TEQ_DB_GetProject(again, "\\" + kTraeger + "\\Kasten", got), 0);
    EXPECT_EQ(got, big);
    ASSERT_EQ(TEQ_DB_GetProject(again, "\\Eigener", got), 0);
    EXPECT_EQ(got, own);
    GraficOptions g2{};
    EXPECT_EQ(TEQ_DB_GetGraficOptions(again, g2), 0);
    EXPECT_EQ(g2, g);
    EXPECT_EQ(list(again, "\\"), (Members{{1, "IPE"}, {1, kTraeger}, {0, "Eigener"}}));
    EXPECT_EQ(list(again, "\\IPE"), (Members{{0, "IPE 200"}}));
    EXPECT_EQ(TEQ_DB_Close(again), 0);
    EXPECT_EQ(TEQ_DB_Close(again), -1);
    EXPECT_EQ(TEQ_DB_GetProject(again, "\\Eigener", got), -1);
}

TEST(SectionDb, ReopenModeReadsTheFileAsItIsNow) {
    test::TempDir dir;
    std::string path = (dir / "a.teq").string();
    int db = TEQ_DB_Open(path, TEQ_DB_CREATE);
    TEQ_DB_AddProject(db, "\\A", entry(0, "a"));
    ASSERT_EQ(TEQ_DB_Save(db), 0);
    // Changes after the save are dropped when the database is closed without saving.
    TEQ_DB_AddProject(db, "\\B", entry(0, "b"));
    TEQ_DB_Close(db);
    int re = TEQ_DB_Open(path, TEQ_DB_REOPEN);
    ASSERT_GE(re, 0);
    SectionEntry e;
    EXPECT_EQ(TEQ_DB_GetProject(re, "\\A", e), 0);
    EXPECT_EQ(TEQ_DB_GetProject(re, "\\B", e), -1);
    // Saving under another path leaves the database's own file alone.
    TEQ_DB_AddProject(re, "\\C", entry(0, "c"));
    ASSERT_EQ(TEQ_DB_Save(re, (dir / "copy.teq").string()), 0);
    TEQ_DB_Close(re);
    int own = TEQ_DB_Open(path, TEQ_DB_OPEN);
    int copy = TEQ_DB_Open((dir / "copy.teq").string(), TEQ_DB_OPEN);
    EXPECT_EQ(TEQ_DB_GetProject(own, "\\C", e), -1);
    EXPECT_EQ(TEQ_DB_GetProject(copy, "\\C", e), 0);
    TEQ_DB_Close(own);
    TEQ_DB_Close(copy);
    EXPECT_EQ(TEQ_DB_Open(path, 3), -1);
    EXPECT_EQ(TEQ_DB_Open((dir / "missing.teq").string(), TEQ_DB_OPEN), -1);
    EXPECT_NE(TEQ_DB_LastError().find("nicht gefunden"), std::string::npos);
}

TEST(SectionDb, ReplaceKeepsThePlaceAndDeleteDuringAWalkIsSafe) {
    int db = TEQ_DB_Open("", TEQ_DB_CREATE);
    for (const char* n : {"\\A", "\\B", "\\C"}) TEQ_DB_AddProject(db, n, entry(0, n));
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\A", entry(5, "new")), 0);
    EXPECT_EQ(list(db, "\\"), (Members{{0, "A"}, {0, "B"}, {0, "C"}}));
    SectionEntry e;
    ASSERT_EQ(TEQ_DB_GetProject(db, "\\A", e), 0);
    EXPECT_EQ(e, entry(5, "new"));

    // The cleaning walk: delete an entry, start again from the first.
    std::string name;
    int deleted = 0;
    for (int k = TEQ_DB_GetFirstFolderMember(db, "\\", name); k >= 0;) {
        if (k == 0 && name != "B") {
            EXPECT_EQ(TEQ_DB_DeleteProject(db, "\\" + name), 0);
            ++deleted;
            k = TEQ_DB_GetFirstFolderMember(db, "\\", name);
        } else {
            k = TEQ_DB_GetNextFolderMember(db, name);
        }
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(list(db, "\\"), (Members{{0, "B"}}));
    EXPECT_EQ(TEQ_DB_DeleteProject(db, "\\A"), -1);
    EXPECT_EQ(TEQ_DB_GetFirstFolderMember(db, "\\Nirgends", name), -1);
    EXPECT_EQ(TEQ_DB_Save(db), -1) << "a created database without a path has no own file";
    TEQ_DB_Close(db);
}

TEST(SectionDb, FindFirstMemberSearchesRootThenFoldersInOrder) {
    int db = TEQ_DB_Open("", TEQ_DB_CREATE);
    TEQ_DB_MakeFolder(db, "\\LG");
    TEQ_DB_MakeFolder(db, "\\LU");
    TEQ_DB_AddProject(db, "\\LU\\X", entry(0, "lu"));
    TEQ_DB_AddProject(db, "\\LG\\X", entry(0, "lg"));
    TEQ_DB_AddProject(db, "\\LG\\Sub\\Y", entry(0, "y"));
    std::string path;
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "X", path), 0);
    EXPECT_EQ(path, "\\LG\\X");
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "\\Y", path), 0);
    EXPECT_EQ(path, "\\LG\\Sub\\Y");
    TEQ_DB_AddProject(db, "\\X", entry(0, "root"));
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "X", path), 0);
    EXPECT_EQ(path, "\\X");
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "LU\\X", path), 0);
    EXPECT_EQ(path, "\\LU\\X");
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "\\LU\\Y", path), -1);
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "Z", path), -1);
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "", path), -1);
    TEQ_DB_Close(db);
}

TEST(SectionDb, BadPathsAndHandlesChangeNothing) {
    int db = TEQ_DB_Open("", TEQ_DB_CREATE);
    const std::string bad[] = {
        "",
        "IPE 200",
        "\\",
        "\\\\A",
        "\\A\\",
        "\\A\\\\B",
        std::string("\\A\0B", 4),
        "\\" + std::string(256, 'x'),
    };
    SectionEntry e;
    for (const std::string& p : bad) {
        SCOPED_TRACE(p);
        EXPECT_EQ(TEQ_DB_AddProject(db, p, entry(0, "x")), -1);
        EXPECT_EQ(TEQ_DB_GetProject(db, p, e), -1);
        EXPECT_EQ(TEQ_DB_DeleteProject(db, p), -1);
        EXPECT_EQ(TEQ_DB_MakeFolder(db, p), -1);
    }
    EXPECT_EQ(list(db, "\\"), Members{});
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\" + std::string(255, 'x'), entry(0, "x")), 0);
    TEQ_DB_Close(db);
    for (int h : {-1, db, 1 << 30}) {
        EXPECT_EQ(TEQ_DB_AddProject(h, "\\A", entry(0, "x")), -1);
        EXPECT_EQ(TEQ_DB_Save(h, "/tmp/never.teq"), -1);
        GraficOptions g;
        EXPECT_EQ(TEQ_DB_SetGraficOptions(h, g), -1);
    }
}

// A saved database with one entry, as bytes.
std::string saved_bytes(const test::TempDir& dir) {
    std::string path = (dir / "good.teq").string();
    int db = TEQ_DB_Open(path, TEQ_DB_CREATE);
    TEQ_DB_AddProject(db, "\\IPE\\IPE 200", entry(0, std::string(3000, 'q')));
    EXPECT_EQ(TEQ_DB_Save(db), 0);
    TEQ_DB_Close(db);
    return read_bytes(path);
}

// Runs SQL on a file with SQLite itself, to make files that are valid SQLite but not ours.
void sql_file(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SectionDb, DamagedOrForeignFilesGiveAMessage) {
    test::TempDir dir;
    std::string good = saved_bytes(dir);
    ASSERT_GT(good.size(), 4096u);
    std::string flipped_header = good;
    flipped_header[0] ^= 0x20;  // "SQLite format 3" magic
    std::string broken_page = good;
    broken_page[100] = '\x55';  // the first page's b-tree header
    std::string newer = good;

    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", "Datei leer"},
        {"text", "IPE 200;28.5;1943\n", "Datei beschädigt"},
        {"magic", flipped_header, "Datei beschädigt"},
        {"truncated", good.substr(0, good.size() / 2), "Datei beschädigt"},
        {"page header", broken_page, "Datei beschädigt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = dir / (std::string(c.name) + ".teq");
        write_bytes(p, c.bytes);
        EXPECT_EQ(TEQ_DB_Open(p.string(), TEQ_DB_OPEN), -1);
        EXPECT_EQ(TEQ_DB_LastError(), "Querschnittsdatenbank \"" + p.string() +
                                          "\" kann nicht geöffnet werden: " + c.why);
        EXPECT_EQ(read_bytes(p), c.bytes) << "a file that fails to open is left as it was";
    }

    struct SqlCase {
        const char* name;
        const char* sql;
        const char* why;
    };
    const SqlCase sql_cases[] = {
        {"foreign", "CREATE TABLE t(x)", "keine Querschnittsdatenbank"},
        {"newer", "UPDATE teq_meta SET value = '2' WHERE key = 'format'",
         "Format 2 wird nicht unterstützt"},
        {"trigger", "CREATE TRIGGER t AFTER INSERT ON teq_section BEGIN DELETE FROM teq_meta; END",
         "keine Querschnittsdatenbank"},
        {"altered", "ALTER TABLE teq_section ADD COLUMN extra", "keine Querschnittsdatenbank"},
        {"grafic", "DELETE FROM teq_meta WHERE key = 'grafic'", "Datei beschädigt"},
    };
    for (const SqlCase& c : sql_cases) {
        SCOPED_TRACE(c.name);
        fs::path p = dir / (std::string(c.name) + ".teq");
        if (std::string(c.name) == "foreign") {
            sql_file(p, c.sql);
        } else {
            write_bytes(p, good);
            sql_file(p, c.sql);
        }
        EXPECT_EQ(TEQ_DB_Open(p.string(), TEQ_DB_OPEN), -1);
        EXPECT_EQ(TEQ_DB_LastError(), "Querschnittsdatenbank \"" + p.string() +
                                          "\" kann nicht geöffnet werden: " + c.why);
    }
}

TEST(SectionDb, AFailedSaveKeepsTheLastGoodFile) {
    test::TempDir dir;
    std::string path = (dir / "pos.teq").string();
    int db = TEQ_DB_Open(path, TEQ_DB_CREATE);
    TEQ_DB_AddProject(db, "\\A", entry(0, "first"));
    ASSERT_EQ(TEQ_DB_Save(db), 0);
    std::string before = read_bytes(path);

    TEQ_DB_AddProject(db, "\\B", entry(0, std::string(50000, 'b')));
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_EQ(TEQ_DB_Save(db), -1);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(TEQ_DB_LastError().rfind(
                  "Querschnittsdatenbank \"" + path + "\" kann nicht gespeichert werden: ", 0),
              0u)
        << TEQ_DB_LastError();
    EXPECT_EQ(read_bytes(path), before);
    for (const auto& f : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(f.path().filename(), "pos.teq") << "no temporary file is left behind";
    }
    // The database itself is still whole and saves once the disk has room again.
    ASSERT_EQ(TEQ_DB_Save(db), 0);
    TEQ_DB_Close(db);
    int re = TEQ_DB_Open(path, TEQ_DB_OPEN);
    SectionEntry e;
    EXPECT_EQ(TEQ_DB_GetProject(re, "\\B", e), 0);
    TEQ_DB_Close(re);
}

// A folder, a pipe or a link to /dev/zero as the database file: refused at once with the reason,
// never blocking and never read without end.
class OddSectionFile : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(OddSectionFile, IsRefusedWithTheReason) {
    test::TempDir dir;
    const fs::path path = dir / "Halle.teq";
    test::make_odd_file(path, GetParam());
    EXPECT_EQ(TEQ_DB_Open(path.string(), TEQ_DB_OPEN), -1);
    EXPECT_NE(TEQ_DB_LastError().find(kNotPlainFile), std::string::npos) << TEQ_DB_LastError();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSectionFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

}  // namespace
}  // namespace rumo
