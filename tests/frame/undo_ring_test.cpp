// The undo ring driven through a store whose model is a marker text: save writes the marker into
// the model file and the section database (named by the store's own rule), load reads both back.
#include "frame/undo_ring.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "frame/position_names.h"
#include "platform/host/atomic_file.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {
namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MarkerStore final : public UndoStore {
  public:
    bool save_copy(const fs::path& path) override {
        ++saves;
        std::ofstream(path) << state;
        std::ofstream(section_db_path(path.string())) << "teq " << state;
        return true;
    }
    bool load(const fs::path& path) override {
        const std::string model = read_text(path);
        if (read_text(section_db_path(path.string())) != "teq " + model) return false;
        state = model;
        return true;
    }
    bool bind(const fs::path& path) override {
        bound = path;
        return true;
    }
    std::string state = "open";
    fs::path bound;
    int saves = 0;
};

class Ring : public ::testing::Test {
  protected:
    void SetUp() override {
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        names.position = dir / "pos";
        names.undo_base = dir / "undo" / "pos";
        fs::create_directories(dir / "undo");
    }

    void open(int levels) {
        ring.clear(names, levels);
        ASSERT_TRUE(ring.take_initial(store, names));
    }
    // Push k stores the marker "sk".
    void push() {
        store.state = "s" + std::to_string(++pushes);
        ASSERT_TRUE(ring.push(store, names));
    }

    // One line of the list: "05,04,03*,A".
    std::string listed() const {
        std::string s;
        for (const UndoEntry& e : ring.entries()) s += (s.empty() ? "" : ",") + e.text;
        return s;
    }

    // Every listed copy exists, and no other copy lies in the undo folder.
    void expect_listed_copies_only() const {
        size_t files = 0;
        for (const auto& f : fs::directory_iterator(dir / "undo"))
            if (f.path().extension() == ".~rmo") ++files;
        EXPECT_EQ(files, ring.entries().size()) << listed();
        for (const UndoEntry& e : ring.entries()) {
            EXPECT_TRUE(fs::exists(undo_model_copy(names.undo_base, e.copy))) << e.text;
            EXPECT_TRUE(fs::exists(undo_section_copy(names.undo_base, e.copy))) << e.text;
        }
    }

    // Runs "p<count>" pushes, "s<index>" selections and "r" restores, checking the copies after
    // each step.
    void run(const std::string& script) {
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            const int n = op.size() > 1 ? std::stoi(op.substr(1)) : 1;
            if (op[0] == 'p') {
                for (int i = 0; i < n; ++i) push();
            } else if (op[0] == 's') {
                ring.select(n);
            } else if (op[0] == 'r') {
                ASSERT_TRUE(ring.restore(store, names)) << op;
            }
            expect_listed_copies_only();
        }
    }

    void TearDown() override { messages_reset(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    UndoNames names;
    MarkerStore store;
    UndoRing ring;
    int pushes = 0;
};

std::string countdown(int from, int to) {
    std::string s;
    for (int k = from; k >= to; --k)
        s += (s.empty() ? "" : ",") + std::string(k < 10 ? "0" : "") + std::to_string(k);
    return s;
}

struct RingCase {
    const char* name;
    int levels;
    const char* script;
    std::string list;
    int selection;
    const char* state;  // the model's marker afterwards
};

void PrintTo(const RingCase& row, std::ostream* os) {
    *os << row.name;
}

class RingScript : public Ring, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingScript, ListsAndNumbers) {
    const RingCase& c = GetParam();
    open(c.levels);
    run(c.script);
    EXPECT_EQ(listed(), c.list);
    EXPECT_EQ(ring.selection(), c.selection);
    EXPECT_EQ(store.state, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingScript,
    ::testing::Values(
        RingCase{"OpenedHoldsOnlyA", 100, "", "A*", 0, "open"},
        RingCase{"NinetyNinePushes", 100, "p99", "99*," + countdown(98, 1) + ",A", 0, "s99"},
        RingCase{"HundredthPushOverwritesCopyOne", 100, "p100", "01*," + countdown(99, 2) + ",A", 0,
                 "s100"},
        RingCase{"SmallRingWraps", 5, "p6", "02*,01,04,03,A", 0, "s6"},
        RingCase{"RestoreMarksAndPreselectsTheNextOlder", 100, "p5 s2 r", "05,04,03*,02,01,A", 3,
                 "s3"},
        RingCase{"RestoreStepsFurtherBack", 100, "p5 s2 r r", "05,04,03,02*,01,A", 4, "s2"},
        RingCase{"PushAfterRestoringTheThirdNewest", 100, "p5 s2 r p", "04*,03,02,01,A", 0, "s6"},
        RingCase{"RestoreOfAThenPush", 100, "p3 s3 r p", "01*,A", 0, "s4"},
        RingCase{"PushAfterRestoreAcrossTheWrap", 5, "p6 s3 r p", "04*,03,A", 0, "s7"}),
    [](const ::testing::TestParamInfo<RingCase>& p) { return std::string(p.param.name); });

TEST_F(Ring, RestoreWritesThePositionsFilesAndBindsTheSectionDatabase) {
    open(100);
    run("p3 s1 r");
    EXPECT_EQ(store.state, "s2");
    EXPECT_EQ(read_text(names.model()), "s2");
    EXPECT_EQ(read_text(names.sections()), "teq s2");
    EXPECT_EQ(store.bound, names.model());
}

// A copy that vanished or cannot be read leaves the model, the list and the position's files as
// they were, and says so.
TEST_F(Ring, RestoreChecksTheCopyBeforeAnythingChanges) {
    open(100);
    run("p3");
    std::ofstream(names.model()) << "saved";
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& model, const fs::path& sections);
    };
    const Damage damages[] = {
        {"section copy missing", [](const fs::path&, const fs::path& s) { fs::remove(s); }},
        {"model copy missing", [](const fs::path& m, const fs::path&) { fs::remove(m); }},
        {"copy unreadable", [](const fs::path&, const fs::path& s) { std::ofstream(s) << "x"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        open(100);
        run("p3");
        d.apply(undo_model_copy(names.undo_base, 2), undo_section_copy(names.undo_base, 2));
        const std::string before = listed();
        boxes.boxes.clear();
        ring.select(1);
        EXPECT_FALSE(ring.restore(store, names));
        EXPECT_EQ(store.state, "s" + std::to_string(pushes));
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(read_text(names.model()), "saved");
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
}

TEST_F(Ring, BackToTheSavedStateAndClear) {
    open(100);
    run("p2");
    ASSERT_TRUE(ring.back_to_saved(store, names, true));
    EXPECT_EQ(store.state, "open");
    EXPECT_EQ(read_text(names.model()), "open");
    EXPECT_EQ(listed(), "02,01,A*");

    ring.clear(names, 100);
    EXPECT_EQ(listed(), "");
    EXPECT_TRUE(fs::is_empty(dir / "undo"));
}

TEST_F(Ring, ClearRemovesCopiesOfALargerFormerRing) {
    open(100);
    run("p20");
    ring.clear(names, 5);
    EXPECT_TRUE(fs::is_empty(dir / "undo"));
    EXPECT_EQ(ring.levels(), 5);
}

// What a program killed while writing a copy left beside the copies goes with them; other files
// of the position, and copies of another position, stay.
TEST_F(Ring, ClearRemovesWhatAKilledWriteOfACopyLeft) {
    const fs::path undo = dir / "undo";
    const char* const left[] = {"pos~00.~rmo.~savAb3xYz",
                                "pos~00.~teq.~savQ9w8e7",
                                "pos~07.~rmo.~old",
                                "pos~99.~teq.~sav123456",
                                "pos~00.~rmo",
                                "pos~03.~rmo.~pair.~savK2m9Qz"};
    const char* const kept[] = {"pos~notiz.txt", "pos~00.~rmo.txt", "pos~00.~rmo.~savkurz",
                                "other~00.~rmo.~savAb3xYz", "pos.rmo.~savAb3xYz"};
    for (const char* name : left) std::ofstream(undo / name) << "x";
    for (const char* name : kept) std::ofstream(undo / name) << "x";
    ring.clear(names, 100);
    for (const char* name : left) EXPECT_FALSE(fs::exists(undo / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(undo / name)) << name;
}

// Under the name of a copy's journal ("pos~NN.~rmo.~pair") the reset takes only a leftover journal
// of the pair's save, as that save itself would; a file of the user stays byte for byte and is said
// in one box, a journal that a save at work holds stays unsaid.
struct JournalRow {
    const char* name;
    const char* text;
    enum Made { plain, second_name, held } made;
    bool goes;
    bool said;
};

void PrintTo(const JournalRow& row, std::ostream* os) {
    *os << row.name;
}

class CopyJournal : public Ring, public ::testing::WithParamInterface<JournalRow> {};

TEST_P(CopyJournal, GoesOnlyAsALeftoverOfTheProgram) {
    const JournalRow& row = GetParam();
    open(100);
    run("p3");
    const fs::path journal = undo_model_copy(names.undo_base, 3).string() + ".~pair";
    const fs::path notes = dir / "Notizen.txt";
    if (row.made == JournalRow::second_name) {
        std::ofstream(notes, std::ios::binary) << row.text;
        fs::create_hard_link(notes, journal);
    } else {
        std::ofstream(journal, std::ios::binary) << row.text;
    }
    int holder = -1;
    if (row.made == JournalRow::held) {
        holder = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    boxes.boxes.clear();
    ring.clear(names, 100);
    if (holder >= 0) ::close(holder);
    EXPECT_EQ(listed(), "");
    EXPECT_FALSE(fs::exists(undo_model_copy(names.undo_base, 3)));
    EXPECT_EQ(fs::exists(journal), !row.goes);
    if (!row.goes) {
        EXPECT_EQ(read_text(journal), row.text) << "it stays as it was";
    }
    if (row.said) {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Die Datei " + journal.string() +
                                           " stammt nicht von KV-RUMO und bleibt unverändert.");
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyJournal,
    ::testing::Values(
        JournalRow{"OfThePair", "rumo-pair 1\n1\n1\n", JournalRow::plain, true, false},
        JournalRow{"OfTheModelCopyAlone", "rumo-pair 1\n0\n", JournalRow::plain, true, false},
        JournalRow{"UsersText", "Meine Notizen zur Sicherung\n", JournalRow::plain, false, true},
        JournalRow{"HeadWithoutFlags", "rumo-pair 1\n", JournalRow::plain, false, true},
        JournalRow{"SecondNameOfAUsersFile", "rumo-pair 1\n1\n1\n", JournalRow::second_name, false,
                   true},
        JournalRow{"HeldByASaveAtWork", "rumo-pair 1\n1\n1\n", JournalRow::held, false, false}),
    [](const ::testing::TestParamInfo<JournalRow>& p) { return std::string(p.param.name); });

// A ring whose copies live in the private folder: its reset removes the position's folder there
// once that is empty, and only that folder, never what else it holds.
TEST_F(Ring, ClearRemovesThePositionsEmptyPrivateFolder) {
    fs::create_directories(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all, fs::perm_options::replace);
    set_private_undo_root(dir / "private");
    fs::create_directories(dir / "a");
    names = {dir / "a" / "Halle1", undo_base_for(dir / "a" / "Halle1.rmo", true)};
    const fs::path own = names.undo_base.parent_path();
    ASSERT_EQ(own, private_undo_folder(dir / "a" / "Halle1.rmo"));
    ASSERT_EQ(own.parent_path(), dir / "private");

    // What a killed write of a copy left there goes too.
    std::ofstream(undo_model_copy(names.undo_base, 2).string() + ".~savAb3xYz") << "x";
    open(100);
    for (int i = 0; i < 3; ++i) push();
    EXPECT_EQ(listed(), "03*,02,01,A");
    ring.clear(names, 100);
    EXPECT_FALSE(fs::exists(fs::symlink_status(own)));
    EXPECT_TRUE(fs::is_directory(dir / "private"));
    EXPECT_TRUE(fs::is_directory(dir / "a"));

    // The next copy makes the folder again; a file that is not a copy keeps it, and itself.
    open(100);
    push();
    EXPECT_TRUE(fs::exists(undo_model_copy(names.undo_base, 1)));
    std::ofstream(own / "Notizen.txt") << "meine";
    ring.clear(names, 100);
    EXPECT_EQ(read_text(own / "Notizen.txt"), "meine");
    EXPECT_EQ(std::distance(fs::directory_iterator(own), fs::directory_iterator()), 1);
    set_private_undo_root({});
}

// A copy that cannot be written (here: the file-size limit) is reported once with the system's
// reason; the ring stays empty and no part of the copy is left.
TEST_F(Ring, AFailedFirstCopyNamesTheReason) {
    std::ofstream(names.model()) << "model";
    std::ofstream(names.sections()) << "teq model";
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = EFBIG;
        return -1;
    });
    ring.clear(names, 10);
    const bool taken = ring.take_initial(store, names);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_FALSE(taken);
    EXPECT_EQ(listed(), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Der Bearbeitungsstand kann nicht gesichert werden"),
              std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("kann nicht geschrieben werden: Datei zu groß"),
              std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_TRUE(fs::is_empty(dir / "undo"));
}

// Writing a copy back into the position's files fails (here: the file-size limit): restore and
// the return to the saved state each say so once with the file and the system's reason, and the
// position's files stay as they were.
TEST_F(Ring, AFailedWriteBackNamesTheReason) {
    const struct {
        const char* name;
        std::function<bool()> act;
        const char* says;
    } rows[] = {
        {"restore",
         [this] {
             ring.select(1);
             return ring.restore(store, names);
         },
         "können nicht überschrieben werden"},
        {"back to saved", [this] { return ring.back_to_saved(store, names, false); },
         "kann nicht zurückgeschrieben werden"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(100);
        run("p3");
        std::ofstream(names.model()) << "saved";
        boxes.boxes.clear();
        AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
            errno = EFBIG;
            return -1;
        });
        row.act();
        AtomicFile::set_write_hook(nullptr);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find(row.says), std::string::npos) << boxes.boxes[0].text;
        EXPECT_NE(boxes.boxes[0].text.find(names.model().string() +
                                           " kann nicht geschrieben werden: Datei zu groß"),
                  std::string::npos)
            << boxes.boxes[0].text;
        EXPECT_EQ(read_text(names.model()), "saved");
    }
}

// After a save, copy 00 follows the position's files from the bytes read for the save question:
// files it holds already (by their stamps) are neither compared nor written again, also where the
// store wrote part of it; files a save replaced are copied from those bytes.
struct FollowCase {
    const char* name;
    bool sections;                         // the position has its section database at the open
    void (*save)(const UndoNames& names);  // what the save wrote, nothing when null
    const char* model;                     // copy 00 afterwards
    const char* teq;
    bool written;  // copy 00 written again
};

class FollowSaved : public Ring, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowSaved, FromTheBytesRead) {
    const FollowCase& c = GetParam();
    std::ofstream(names.model()) << "open";
    if (c.sections) std::ofstream(names.sections()) << "teq open";
    open(100);
    run("p2");
    if (c.save) c.save(names);
    // The store's model has moved on since: copy 00 never takes it while the files hold copy 00.
    store.state = "later";
    SavedFiles files;
    std::string model, sections;
    for (auto [file, path, bytes] : {std::tuple{&files.model, names.model(), &model},
                                     std::tuple{&files.sections, names.sections(), &sections}}) {
        file->stamp = file_stamp(path);
        if (file->stamp.kind != FileStamp::Kind::plain) continue;
        *bytes = read_text(path);
        file->bytes = bytes;
    }
    const fs::path copy = undo_model_copy(names.undo_base, 0);
    const fs::path teq = undo_section_copy(names.undo_base, 0);
    const auto inode = [](const fs::path& p) { return file_stamp(p).ino; };
    const auto before = std::pair{inode(copy), inode(teq)};
    const int saves = store.saves;
    ASSERT_TRUE(ring.follow_saved(store, names, files));
    EXPECT_EQ(read_text(copy), c.model);
    EXPECT_EQ(read_text(teq), c.teq);
    EXPECT_EQ(std::pair(inode(copy), inode(teq)) != before || store.saves != saves, c.written);
    EXPECT_EQ(listed(), "02*,01,A");
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowSaved,
    ::testing::Values(FollowCase{"PairUnchanged", true, nullptr, "open", "teq open", false},
                      FollowCase{"ModelAloneUnchanged", false, nullptr, "open", "teq open", false},
                      FollowCase{"ModelReplacedAtTheSameSize", true,
                                 [](const UndoNames& n) {
                                     ASSERT_TRUE(write_file_atomic(n.model(), "save"));
                                 },
                                 "save", "teq open", true},
                      FollowCase{"PairReplaced", true,
                                 [](const UndoNames& n) {
                                     ASSERT_TRUE(write_file_atomic(n.model(), "saved"));
                                     ASSERT_TRUE(write_file_atomic(n.sections(), "teq saved"));
                                 },
                                 "saved", "teq saved", true},
                      FollowCase{"SectionsWrittenBesideAModelAlone", false,
                                 [](const UndoNames& n) {
                                     ASSERT_TRUE(write_file_atomic(n.sections(), "teq saved"));
                                 },
                                 "open", "teq saved", true},
                      FollowCase{"ModelWrittenBesideSectionsAlone", true,
                                 [](const UndoNames& n) {
                                     ASSERT_TRUE(write_file_atomic(n.model(), "saved"));
                                     fs::remove(n.sections());
                                 },
                                 "saved", "teq later", true}),
    [](const ::testing::TestParamInfo<FollowCase>& p) { return std::string(p.param.name); });

TEST_F(Ring, MoveTakesEveryCopyAlong) {
    open(100);
    run("p3");
    const fs::path other = dir / "temp" / "pos";
    fs::create_directories(other.parent_path());
    ring.move(names.undo_base, other);
    names.undo_base = other;
    EXPECT_TRUE(fs::is_empty(dir / "undo"));
    for (const UndoEntry& e : ring.entries()) {
        EXPECT_TRUE(fs::exists(undo_model_copy(other, e.copy))) << e.text;
        EXPECT_TRUE(fs::exists(undo_section_copy(other, e.copy))) << e.text;
    }
}

// Two positions of the same name in different folders, each with its own ring (two instances of
// the program), keep their copies in the private folder apart.
TEST_F(Ring, PositionsOfTheSameNameKeepTheirOwnCopies) {
    fs::create_directories(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all, fs::perm_options::replace);
    set_private_undo_root(dir / "private");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const UndoNames a{dir / "a" / "Halle1", undo_base_for(dir / "a" / "Halle1.rmo", true)};
    const UndoNames b{dir / "b" / "Halle1", undo_base_for(dir / "b" / "Halle1.rmo", true)};
    UndoRing first, second;
    MarkerStore other;
    first.clear(a, 100);
    ASSERT_TRUE(first.take_initial(store, a));
    store.state = "a1";
    ASSERT_TRUE(first.push(store, a));
    other.state = "b-open";
    second.clear(b, 100);
    ASSERT_TRUE(second.take_initial(other, b));
    other.state = "b1";
    ASSERT_TRUE(second.push(other, b));
    second.clear(b, 100);

    store.state = "a2";
    first.select(1);
    ASSERT_TRUE(first.restore(store, a));
    EXPECT_EQ(store.state, "open");
    EXPECT_EQ(read_text(undo_model_copy(a.undo_base, 1)), "a1");
    set_private_undo_root({});
}

// A folder, a pipe or a link to /dev/zero where the ring expects a copy or the position's file:
// the ring neither blocks nor runs away nor throws, says why when it cannot keep its copy, and
// the position's own plain files stay as they were.
enum class OddPlace { initial_model, initial_sections, position_sections };

std::string odd_place_name(OddPlace place) {
    switch (place) {
        case OddPlace::initial_model:
            return "CopyZeroModel";
        case OddPlace::initial_sections:
            return "CopyZeroSections";
        case OddPlace::position_sections:
            return "PositionSections";
    }
    return "Unknown";
}

void PrintTo(OddPlace place, std::ostream* os) {
    *os << odd_place_name(place);
}

class OddBesideTheRing : public Ring,
                         public ::testing::WithParamInterface<std::tuple<OddPlace, test::OddFile>> {
};

TEST_P(OddBesideTheRing, NeitherBlocksNorChangesThePosition) {
    const auto [place, kind] = GetParam();
    std::ofstream(names.model()) << "open";
    std::ofstream(names.sections()) << "teq open";
    ring.clear(names, 100);
    const fs::path odd = place == OddPlace::initial_model ? undo_model_copy(names.undo_base, 0)
                         : place == OddPlace::initial_sections
                             ? undo_section_copy(names.undo_base, 0)
                             : names.sections();
    if (place == OddPlace::position_sections) {
        ASSERT_TRUE(ring.take_initial(store, names));
        store.state = "changed";
    }
    test::make_odd_file(odd, kind);
    if (kind == test::OddFile::folder) std::ofstream(odd / "inhalt") << "x";
    boxes.boxes.clear();
    if (place == OddPlace::position_sections) {
        // The saved state goes back over whatever stands at the position's name, or is refused.
        ring.back_to_saved(store, names, false);
        EXPECT_EQ(read_text(names.model()), "open");
    } else {
        const bool kept = ring.take_initial(store, names);
        EXPECT_EQ(boxes.boxes.size(), kept ? 0u : 1u);
        EXPECT_EQ(read_text(names.model()), "open");
        EXPECT_EQ(read_text(names.sections()), "teq open");
    }
    fs::remove_all(odd);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddBesideTheRing,
    ::testing::Combine(::testing::Values(OddPlace::initial_model, OddPlace::initial_sections,
                                         OddPlace::position_sections),
                       ::testing::ValuesIn(test::kOddFiles)),
    [](const ::testing::TestParamInfo<std::tuple<OddPlace, test::OddFile>>& p) {
        return odd_place_name(std::get<0>(p.param)) + test::odd_file_name(std::get<1>(p.param));
    });

TEST(UndoLevels, ClampedToTwoToHundred) {
    const std::pair<int, int> rows[] = {{-5, 2},  {0, 2},     {1, 2},     {2, 2},
                                        {50, 50}, {100, 100}, {101, 100}, {1 << 30, 100}};
    for (const auto& [in, out] : rows) EXPECT_EQ(clamp_undo_levels(in), out) << in;
}

}  // namespace
}  // namespace rumo
