#include "store/model_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

int32_t i32_at(const std::string& s, size_t off) {
    int32_t v;
    std::memcpy(&v, s.data() + off, 4);
    return v;
}

void set_i32(std::string& s, size_t off, int32_t v) {
    std::memcpy(s.data() + off, &v, 4);
}

// A record whose bytes tell chapter and number apart.
std::vector<char> record(int lrec, int ic, int nr) {
    std::vector<char> r(static_cast<size_t>(lrec));
    for (int i = 0; i < lrec; ++i) r[i] = static_cast<char>(ic * 31 + nr * 7 + i);
    std::memcpy(r.data(), &nr, 4);
    return r;
}

class ModelFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dbm_free_chapters();
        msg_out('I', "KV-RUMO");
    }
    void TearDown() override {
        dbf_read(-2, nullptr, nullptr);
        dbm_free_chapters();
        set_model_write_hook(nullptr);
        messages_reset();
    }

    // RUMO (288), KNOT (120) and STAB (200) with records 1, 2 and 5 in STAB.
    void small_model() {
        dbm_define(1, 3, 288, 10, 0, "RUMO");
        dbm_define(2, 2, 104, 100, 0, "KOSY");
        dbm_define(6, 3, 120, 100, 0, "KNOT");
        dbm_define(8, 3, 200, 100, 0, "STAB");
        dbm_put(1, 1, record(288, 1, 1).data());
        for (int nr : {1, 2, 3}) dbm_put(6, nr, record(120, 6, nr).data());
        for (int nr : {1, 2, 5}) dbm_put(8, nr, record(200, 8, nr).data());
    }

    test::TempDir dir;
    test::RecordingMessages messages;
};

TEST_F(ModelFileTest, LayoutOfAWrittenFile) {
    small_model();
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    const std::string f = slurp(path);
    ASSERT_EQ(f.size(), 128u + 288 + 3 * 120 + 3 * 200);
    EXPECT_EQ(f.substr(0, 8), "KV-RUMO ");
    EXPECT_EQ(i32_at(f, 8), 0);
    EXPECT_EQ(i32_at(f, 12), 3);  // KOSY holds no record and is not listed
    struct Row {
        const char* name;
        int nrec, offset, lrec, iver;
    } rows[] = {{"RUMO", 1, 128, 288, 3}, {"KNOT", 3, 416, 120, 3}, {"STAB", 3, 776, 200, 3}};
    for (int j = 0; j < 3; ++j) {
        const size_t e = 32 + 32 * static_cast<size_t>(j);
        EXPECT_EQ(std::string(f.data() + e, 8), std::string(rows[j].name) + std::string(4, '\0'));
        EXPECT_EQ(i32_at(f, e + 8), 0);
        EXPECT_EQ(i32_at(f, e + 12), 0);
        EXPECT_EQ(i32_at(f, e + 16), rows[j].nrec);
        EXPECT_EQ(i32_at(f, e + 20), rows[j].offset);
        EXPECT_EQ(i32_at(f, e + 24), rows[j].lrec);
        EXPECT_EQ(i32_at(f, e + 28), rows[j].iver);
    }
    const auto stab5 = record(200, 8, 5);
    EXPECT_EQ(f.substr(776 + 2 * 200, 200), std::string(stab5.begin(), stab5.end()));
}

TEST_F(ModelFileTest, WriteThenReadGivesTheSameRecords) {
    small_model();
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    ASSERT_EQ(dbf_read(-1, nullptr, path.c_str()), 1);
    // Chapters in any order, each find starting again at the directory.
    struct Row {
        const char* name;
        int lrec;
        int ic;
        std::vector<int> numbers;
    } rows[] = {{"STAB", 200, 8, {1, 2, 5}}, {"RUMO", 288, 1, {1}}, {"KNOT", 120, 6, {1, 2, 3}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(dbf_read(0, nullptr, r.name), 3);
        std::vector<char> buf(static_cast<size_t>(r.lrec));
        for (int nr : r.numbers) {
            ASSERT_EQ(dbf_read(r.lrec, buf.data(), nullptr), r.lrec);
            EXPECT_EQ(buf, record(r.lrec, r.ic, nr));
        }
        EXPECT_EQ(dbf_read(r.lrec, buf.data(), nullptr), 0);
    }
    EXPECT_EQ(dbf_read(0, nullptr, "KOSY"), 0);  // empty chapters are not written
    EXPECT_EQ(dbf_read(0, nullptr, "LAST"), 0);
    EXPECT_EQ(dbf_read(-2, nullptr, nullptr), 0);
    EXPECT_EQ(dbf_read(0, nullptr, "RUMO"), 0);  // closed
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ModelFileTest, ShortAndLongBuffers) {
    small_model();
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    ASSERT_EQ(dbf_read(-1, nullptr, path.c_str()), 1);
    ASSERT_EQ(dbf_read(0, nullptr, "KNOT"), 3);
    std::vector<char> small(60);
    ASSERT_EQ(dbf_read(60, small.data(), nullptr), 60);
    const auto one = record(120, 6, 1);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), one.begin()));
    std::vector<char> big(300, 'Q');
    ASSERT_EQ(dbf_read(300, big.data(), nullptr), 120);  // the next read starts at the next record
    const auto two = record(120, 6, 2);
    EXPECT_TRUE(std::equal(two.begin(), two.end(), big.begin()));
    EXPECT_EQ(big[120], 'Q');
    EXPECT_EQ(big[299], 'Q');
}

TEST_F(ModelFileTest, NewerChapterVersionIsSkippedWithItsMessage) {
    small_model();
    dbm_put(2, 1, record(104, 2, 1).data());
    dbm_define(2, 3, 104, 100, 0, "KOSY");  // a newer program wrote KOSY version 3
    dbm_put(2, 1, record(104, 2, 1).data());
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    dbm_define(2, 2, 104, 100, 0, "KOSY");  // this program writes version 2
    ASSERT_EQ(dbf_read(-1, nullptr, path.c_str()), 1);
    EXPECT_EQ(dbf_read(0, nullptr, "KOSY"), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "FEHLER: Kapitel KOSY konnte nicht gelesen werden,\nda es  mit einer neueren Version "
              "erstellt wurde!");
    std::vector<char> buf(200);
    EXPECT_EQ(dbf_read(200, buf.data(), nullptr), 0);
    EXPECT_EQ(dbf_read(0, nullptr, "STAB"), 3);
    EXPECT_EQ(dbf_read(200, buf.data(), nullptr), 200);
}

TEST_F(ModelFileTest, NotAModelFile) {
    const auto path = dir / "text.rmo";
    spit(path, "Dies ist keine Positionsdatei, sondern ein Text mit genug Bytes.");
    EXPECT_EQ(dbf_read(-1, nullptr, path.c_str()), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "FEHLER: keine RUMO-Datenbank!");
    EXPECT_EQ(dbf_read(-1, nullptr, (dir / "missing.rmo").c_str()), 0);
    EXPECT_EQ(messages.boxes.size(), 1u);  // a missing file gives no message
}

// A file beyond what the directory's offsets reach (here a good file grown sparse to 2.5 GB) is
// refused by its size, with the box or, for a caller that names it, the reason.
TEST_F(ModelFileTest, FileBeyondTwoGigabytesIsRefusedBySize) {
    small_model();
    const auto path = dir / "gross.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    std::filesystem::resize_file(path, std::uintmax_t{2500} << 20);
    EXPECT_EQ(dbf_read(-1, nullptr, path.c_str()), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "FEHLER: " + path.string() + " ist größer als 2 GB und wird nicht gelesen!");
    {
        DbfRefusalAsReason quiet;
        EXPECT_EQ(dbf_read(-1, nullptr, path.c_str()), 0);
    }
    EXPECT_EQ(dbf_open_error(), "Die Datei ist größer als 2 GB.");
    EXPECT_EQ(messages.boxes.size(), 1u);
}

// Every damaged form of a small file: no crash, no huge read, never a record from outside the file.
TEST_F(ModelFileTest, DamagedFilesNeverCrashOrReadOutside) {
    small_model();
    const auto good_path = dir / "good.rmo";
    ASSERT_EQ(dbm_write(good_path.c_str()), 1);
    const std::string good = slurp(good_path);

    std::vector<std::pair<std::string, std::string>> cases;
    for (size_t len : {size_t{8}, size_t{12}, size_t{31}, size_t{32}, size_t{100}, size_t{128},
                       size_t{500}, good.size() - 1})
        cases.push_back({"truncated to " + std::to_string(len), good.substr(0, len)});
    auto patched = [&](const char* what, size_t off, int32_t v) {
        std::string s = good;
        set_i32(s, off, v);
        cases.push_back({what, s});
    };
    patched("huge chapter count", 12, 0x7fffffff);
    patched("negative chapter count", 12, -5);
    patched("huge record count", 32 + 32 + 16, 0x7fffffff);
    patched("negative record count", 32 + 32 + 16, -1);
    patched("negative record length", 32 + 32 + 24, -200);
    patched("zero record length", 32 + 32 + 24, 0);
    patched("offset into the directory", 32 + 32 + 20, 40);
    patched("offset past the end", 32 + 32 + 20, 0x7fff0000);
    patched("negative offset", 32 + 32 + 20, -4);
    patched("version zero", 32 + 32 + 28, 0);

    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto path = dir / "bad.rmo";
        spit(path, bytes);
        if (dbf_read(-1, nullptr, path.c_str()) != 1) continue;
        for (const char* name : {"RUMO", "KNOT", "STAB"}) {
            const int v = dbf_read(0, nullptr, name);
            if (v == 0) continue;
            EXPECT_EQ(v, 3);
            std::vector<char> buf(400);
            int records = 0;
            while (dbf_read(400, buf.data(), nullptr) > 0) ASSERT_LT(++records, 4);
        }
        dbf_read(-2, nullptr, nullptr);
    }
    // Each damaged chapter was named in a message.
    bool named = false;
    for (const auto& b : messages.boxes) named = named || b.text.find("KNOT") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(ModelFileTest, FailedWriteKeepsTheOldFile) {
    small_model();
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    const std::string before = slurp(path);

    dbm_put(8, 9, record(200, 8, 9).data());
    struct Row {
        const char* what;
        int fail_after;  // writes that succeed first
        int result;      // what the failing write returns
        int err;
    } rows[] = {{"disk full at once", 0, -1, ENOSPC},
                {"disk full later", 1, -1, ENOSPC},
                {"zero bytes", 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int calls = 0;
        set_model_write_hook([&](int fd, const void* data, size_t size) -> ssize_t {
            if (calls++ >= r.fail_after) {
                errno = r.err;
                return r.result;
            }
            // A short write first, so the writer must continue where it stopped.
            return ::write(fd, data, size > 100 ? 100 : size);
        });
        EXPECT_EQ(dbm_write(path.c_str()), -1);
        EXPECT_FALSE(dbm_write_error().empty());
        EXPECT_EQ(slurp(path), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
    set_model_write_hook(nullptr);
    EXPECT_EQ(dbm_write((dir / "no" / "such.rmo").c_str()), -1);  // cannot be created
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    EXPECT_NE(slurp(path), before);
    EXPECT_TRUE(dbm_write_error().empty());
}

TEST_F(ModelFileTest, MessagesAreTranslated) {
    host_set_config_dir(dir / "config");
    loc_set_folder(dir / "loc");
    std::filesystem::create_directories(dir / "loc");
    spit(dir / "loc" / "rumo_i.englisch.loc",
         "[dbs_rumo]\n<FEHLER: keine RUMO-Datenbank!\n>ERROR: not a RUMO database!\n");
    ASSERT_TRUE(host_set("setp/LOC/Brix Eingabe", "englisch"));
    LOC_Clear();
    const auto path = dir / "text.rmo";
    spit(path, std::string(40, 'x'));
    EXPECT_EQ(dbf_read(-1, nullptr, path.c_str()), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "ERROR: not a RUMO database!");
    loc_set_folder({});
    host_set_config_dir(dir / "gone");
    LOC_Clear();
}

// The image a save would write, made in memory, is the file the save writes, read back: also
// where records were deleted or added later, so that the store's runs of records break up.
struct ImageCase {
    const char* name;
    void (*build)();
};

void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelImageTest : public ModelFileTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ModelImageTest, MemoryImageIsTheSavedFile) {
    GetParam().build();
    std::string image = "old contents";
    ASSERT_TRUE(model_file_bytes(dbm_store(), image));
    const auto path = dir / "pos.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    const std::string saved = slurp(path);
    ASSERT_EQ(image.size(), saved.size());
    EXPECT_TRUE(image == saved) << "first difference at byte "
                                << std::mismatch(image.begin(), image.end(), saved.begin()).first -
                                       image.begin();
}

void chapters_without_records() {
    dbm_define(1, 3, 288, 10, 0, "RUMO");
    dbm_define(6, 3, 120, 100, 0, "KNOT");
}

void small_chapters() {
    dbm_define(1, 3, 288, 10, 0, "RUMO");
    dbm_define(2, 2, 104, 100, 0, "KOSY");
    dbm_define(6, 3, 120, 100, 0, "KNOT");
    dbm_define(8, 4, 200, 100, 0, "STAB");
    dbm_put(1, 1, record(288, 1, 1).data());
    for (int nr : {1, 2, 3}) dbm_put(6, nr, record(120, 6, nr).data());
    for (int nr : {1, 2, 5}) dbm_put(8, nr, record(200, 8, nr).data());
}

void deleted_and_later_records() {
    dbm_define(6, 3, 120, 100, 0, "KNOT");
    dbm_define(8, 3, 200, 100, 0, "STAB");
    for (int nr = 1; nr <= 3000; ++nr) dbm_put(6, nr, record(120, 6, nr).data());
    for (int nr = 1; nr <= 3000; nr += 7) dbm_del(6, nr);
    for (int nr = 3000; nr >= 1; nr -= 3) dbm_put(8, nr, record(200, 8, nr).data());
    for (int nr = 1; nr <= 3000; nr += 7) dbm_put(6, nr, record(120, 6, nr + 1).data());
    dbm_put(6, 5000, record(120, 6, 5000).data());
}

void chapters_beyond_a_megabyte() {
    dbm_define(1, 3, 288, 10, 0, "RUMO");
    dbm_define(6, 3, 120, 100, 0, "KNOT");
    dbm_define(8, 3, 200, 100, 0, "STAB");
    dbm_put(1, 1, record(288, 1, 1).data());
    for (int nr = 1; nr <= 20000; ++nr) dbm_put(6, nr, record(120, 6, nr).data());
    for (int nr = 1; nr <= 12000; ++nr)
        if (nr % 5 != 0) dbm_put(8, nr, record(200, 8, nr).data());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ModelImageTest,
    ::testing::Values(ImageCase{"NoChapters", [] {}},
                      ImageCase{"ChaptersWithoutRecords", chapters_without_records},
                      ImageCase{"SmallChapters", small_chapters},
                      ImageCase{"DeletedAndLaterRecords", deleted_and_later_records},
                      ImageCase{"ChaptersBeyondAMegabyte", chapters_beyond_a_megabyte}),
    [](const ::testing::TestParamInfo<ImageCase>& c) { return std::string(c.param.name); });

// Chapters larger than the reader's blocks, with holes, read back record by record from a file
// cut at different places of the last chapter.
struct LargeCut {
    const char* name;
    int64_t stab_kept;  // bytes of STAB left in the file, -1 all
};

void PrintTo(const LargeCut& row, std::ostream* os) {
    *os << row.name;
}

class LargeFileTest : public ModelFileTest, public ::testing::WithParamInterface<LargeCut> {};

TEST_P(LargeFileTest, ReadsEveryWholeRecordInOrder) {
    dbm_define(6, 3, 120, 100, 0, "KNOT");
    dbm_define(8, 3, 200, 100, 0, "STAB");
    std::vector<int> knots, members;
    for (int nr = 1; nr <= 20000; ++nr)
        if (nr % 7 != 3) knots.push_back(nr);
    for (int nr = 1; nr <= 12000; ++nr)
        if (nr % 5 != 0 && nr != 11000) members.push_back(nr);
    for (int nr : knots) dbm_put(6, nr, record(120, 6, nr).data());
    for (int nr : members) dbm_put(8, nr, record(200, 8, nr).data());
    const auto path = dir / "large.rmo";
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    std::string bytes = slurp(path);
    const int64_t stab_offset = i32_at(bytes, 32 + 32 + 20);
    ASSERT_EQ(std::string(bytes.data() + 64, 4), "STAB");
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), stab_offset + 200 * int64_t(members.size()));
    if (GetParam().stab_kept >= 0) {
        bytes.resize(static_cast<size_t>(stab_offset + GetParam().stab_kept));
        spit(path, bytes);
    }
    const int whole = static_cast<int>(
        std::min<int64_t>(int64_t(members.size()), (int64_t(bytes.size()) - stab_offset) / 200));

    // Reads `count` records of a chapter (all when -1) and compares them with the numbers given.
    auto read = [](int lrec, int ic, const std::vector<int>& numbers, int count) {
        std::vector<char> buf(static_cast<size_t>(lrec));
        int got = 0;
        while ((count < 0 || got < count) && dbf_read(lrec, buf.data(), nullptr) == lrec) {
            if (got >= static_cast<int>(numbers.size()) || buf != record(lrec, ic, numbers[got]))
                return -1 - got;
            ++got;
        }
        return got;
    };
    ASSERT_EQ(dbf_read(-1, nullptr, path.c_str()), 1);
    // Half of KNOT, then STAB, then KNOT again from its start: each find starts afresh.
    ASSERT_EQ(dbf_read(0, nullptr, "KNOT"), 3);
    EXPECT_EQ(read(120, 6, knots, 10000), 10000);
    ASSERT_EQ(dbf_read(0, nullptr, "STAB"), 3);
    EXPECT_EQ(dbf_lost_records(), static_cast<int>(members.size()) - whole);
    EXPECT_EQ(read(200, 8, members, -1), whole);
    ASSERT_EQ(dbf_read(0, nullptr, "KNOT"), 3);
    EXPECT_EQ(dbf_lost_records(), 0);
    EXPECT_EQ(read(120, 6, knots, -1), static_cast<int>(knots.size()));
    EXPECT_TRUE(messages.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, LargeFileTest,
    ::testing::Values(LargeCut{"Whole", -1}, LargeCut{"AtTheEndOfTheFirstBlock", 5242 * 200},
                      LargeCut{"InsideARecordOfTheSecondBlock", 7000 * 200 + 77},
                      LargeCut{"InsideTheFirstRecord", 150}),
    [](const ::testing::TestParamInfo<LargeCut>& cut) { return std::string(cut.param.name); });

class IndexedFileTest : public ModelFileTest {
  protected:
    std::string fixture(const char* name) {
        return std::string(RUMO_TEST_DATA_DIR) + "/model_file/" + name;
    }
};

TEST_F(IndexedFileTest, ReadsChaptersAsVersionOne) {
    ASSERT_EQ(dbf_read(-1, nullptr, fixture("indexed_good.kv1").c_str()), 1);
    char buf[400];
    ASSERT_EQ(dbf_read(0, nullptr, "KNOT"), 1);
    std::vector<std::pair<int, double>> knots;
    while (dbf_read(40, buf, nullptr) == 1) {
        int32_t nr;
        double x;
        std::memcpy(&nr, buf, 4);
        std::memcpy(&x, buf + 24, 8);
        knots.push_back({nr, x});
    }
    EXPECT_EQ(knots, (std::vector<std::pair<int, double>>{{1, 0.0}, {2, 2.5}, {7, 5.0}}));
    ASSERT_EQ(dbf_read(0, nullptr, "STAB"), 1);
    int records = 0;
    while (dbf_read(400, buf, nullptr) == 1) ++records;  // a buffer above the payload is cut to it
    EXPECT_EQ(records, 2);
    EXPECT_EQ(dbf_read(0, nullptr, "LAST"), 0);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(IndexedFileTest, TooOldDatabasesNameBothVersions) {
    struct Row {
        const char* file;
        const char* text;
    } rows[] = {
        {"indexed_old_model.kv1",
         "FEHLER: RUMO-Datenbank kann nicht geöffnet werden!\n2.0 vorhanden:\tVersion 9.50\n2.0 "
         "erforderlich:\tVersion 9.75 oder höher\n"},
        {"indexed_old_format.kv1",
         "FEHLER: RUMO-Datenbank kann nicht geöffnet werden!\n1.5 vorhanden:\tVersion 10.00\n2.0 "
         "erforderlich:\tVersion 9.75 oder höher\n"},
    };
    for (const Row& r : rows) {
        messages.boxes.clear();
        EXPECT_EQ(dbf_read(-1, nullptr, fixture(r.file).c_str()), 0) << r.file;
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, r.text);
    }
}

TEST_F(IndexedFileTest, BrokenRingsEndWithAMessage) {
    // The directory ring breaks behind "KNOT": chapters before the break are found, a search
    // that runs into it ends with a message.
    for (const char* f : {"indexed_dir_broken.kv1", "indexed_dir_loop.kv1"}) {
        SCOPED_TRACE(f);
        messages.boxes.clear();
        ASSERT_EQ(dbf_read(-1, nullptr, fixture(f).c_str()), 1);
        EXPECT_EQ(dbf_read(0, nullptr, "KNOT"), 1);
        EXPECT_EQ(dbf_read(0, nullptr, "LAST"), 0);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_NE(messages.boxes[0].text.find("LAST"), std::string::npos);
    }
    // A data ring that never comes back is read once per block, then reported.
    ASSERT_EQ(dbf_read(-1, nullptr, fixture("indexed_data_loop.kv1").c_str()), 1);
    ASSERT_EQ(dbf_read(0, nullptr, "KNOT"), 1);
    char buf[40];
    int records = 0;
    while (dbf_read(40, buf, nullptr) == 1) ASSERT_LT(++records, 10);
    EXPECT_EQ(records, 3);
    EXPECT_FALSE(messages.boxes.empty());
}

}  // namespace
}  // namespace rumo
