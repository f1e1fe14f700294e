// Loading and saving a position: file paths, new models, the project section database, checks of
// what the file holds, progress, the round trip and failing saves.
#include "store/model_load.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/kept_sections.h"
#include "store/load_types.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/records.h"
#include "store/section_link.h"
#include "tests/store/model_load_support.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    // A file that cannot be opened gives an empty string, not an error, so two missing files would
    // compare as equal.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary that is destroyed at the end of this statement, so the bytes are
    // flushed and the file is closed before the caller goes on. An existing file of that name is
    // truncated first.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every record of every chapter, for comparing two models.
std::vector<std::vector<std::string>> snapshot() {
    std::vector<std::vector<std::string>> all;
    for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) {
        std::vector<std::string> records;
        const DbmChapter* c = dbm_store().chapter(ic);
        // The loop runs to mrec, the highest slot, and not to the number of records. An empty slot
        // is kept as an empty string, so that index irec - 1 still stands for record irec and a
        // hole that moves shows up as a difference.
        for (int irec = 1; c && irec <= c->mrec; ++irec) {
            const std::byte* r = dbm_store().record(ic, irec);
            records.push_back(
                r ? std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(c->lrec))
                  : std::string());
        }
        // A chapter without records still adds its empty list, which keeps index c equal to
        // chapter c + 1.
        all.push_back(std::move(records));
    }
    return all;
}

// A section database file holding one section "\Probe".
void make_section_db(const fs::path& path) {
    const int db = TEQ_DB_Open(path.string(), TEQ_DB_CREATE);
    // An ASSERT leaves only this helper when it fails. The calling test is marked as failed but
    // runs on.
    ASSERT_GE(db, 0);
    SectionEntry e;
    e.type = 1;
    e.data = {std::byte{1}, std::byte{2}};
    ASSERT_EQ(TEQ_DB_AddProject(db, "\\Probe", e), 0);
    ASSERT_EQ(TEQ_DB_Save(db, path.string()), 0);
    TEQ_DB_Close(db);
}

bool has_probe(int db) {
    SectionEntry e;
    // The entry is just a target for the call; the return code 0 is what says that the section
    // exists.
    return TEQ_DB_GetProject(db, "\\Probe", e) == 0;
}

using Snapshot = std::vector<std::vector<std::string>>;

// Names the first chapter and record where two models differ.
void expect_same_model(const Snapshot& got, const Snapshot& want) {
    // The loop below indexes both lists by chapter, so a different number of chapters has to end
    // the comparison here.
    ASSERT_EQ(got.size(), want.size());
    for (size_t c = 0; c < got.size(); ++c) {
        EXPECT_EQ(got[c].size(), want[c].size()) << "slots of chapter " << c + 1;
        // When the slot counts differ, that is reported above and the common slots are still
        // compared; the minimum keeps the index inside the shorter list.
        for (size_t r = 0; r < std::min(got[c].size(), want[c].size()); ++r)
            if (got[c][r] != want[c][r]) {
                // One difference is enough: the return avoids thousands of follow-up failures in
                // large chapters. The + 1 turns the vector index into the chapter and record
                // numbers, which start at 1.
                ADD_FAILURE() << "chapter " << c + 1 << " record " << r + 1 << " differs";
                return;
            }
    }
}

// Counts the file dialogs the program opens and cancels each.
struct CancelledDialogs final : FileDialogSink {
    // The object registers itself for as long as it lives. The destructor sets the sink to nullptr
    // and does not restore an earlier one, so two of these must not overlap.
    CancelledDialogs() { set_file_dialog_sink(this); }
    ~CancelledDialogs() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view title, std::string_view, std::string_view,
                   std::string&) override {
        // The title is copied because a string_view is good only as long as the caller's text.
        // Returning false with the path argument untouched is the cancel.
        titles.emplace_back(title);
        return false;
    }
    std::vector<std::string> titles;
};

// One object serves as both sinks and keeps the calls in their order, so that a test can check the
// first text, the last text and the whole sequence of positions after the load.
struct LoadStatus final : StatusBarSink, ProgressSink {
    void set_text(int part, int, std::string_view text) override {
        texts.push_back({part, std::string(text)});
    }
    // Nothing is recorded here, so a text that goes away is seen in texts only if it is done by
    // setting an empty text.
    void clear() override {}
    void set_position(int percent) override { positions.push_back(percent); }
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> positions;
};

using ModelLoad = test::LoaderFixture;

// The lines of a load's report: one thing in the singular, more in the plural; doubled numbers
// under the chapter's name a user knows.
struct ReportRow {
    // Becomes the last part of the test's name through the generator at the end of the suite, so
    // it must be unique among the rows and made of letters, digits or underscores.
    const char* name;
    // A row fills either this or unread. The one left as {} has an empty name and no bytes, and
    // the test then leaves it out of the report.
    ChapterLoad chapter;
    UnreadPart unread;
    std::string line;
};

// GoogleTest finds this function by argument-dependent lookup and prints the row by its name;
// otherwise it would fall back to a dump of the object's bytes.
void PrintTo(const ReportRow& row, std::ostream* out) {
    *out << row.name;
}

// The pointer to member lets one helper fill skipped, refused, lost or corrected. The reason is
// set in each case, so the rows for lost and corrected records also check that their lines do not
// show it.
ChapterLoad chapter_load(const char* name, int ChapterLoad::*count, int n) {
    ChapterLoad c;
    c.name = name;
    c.*count = n;
    c.reason = "Version 9 unbekannt";
    return c;
}

// The count and the list of numbers are independent: n is the number of records replaced, the text
// names the numbers concerned. Two records under "1, 3" are one for each number, but one number
// could also account for both.
ChapterLoad doubled_in(const char* name, int n, const char* numbers) {
    ChapterLoad c;
    c.name = name;
    c.doubled = n;
    c.doubled_numbers = numbers;
    return c;
}

// The chapter name stays empty, which makes the report speak of bytes belonging to no chapter.
UnreadPart unread_bytes(int64_t n) {
    UnreadPart p;
    p.bytes = n;
    return p;
}

// Here the bytes stay unset and the name decides: a known code such as STAB is shown as the user's
// word, an unknown one as it stands.
UnreadPart unread_entry(const char* name, int records, const char* reason) {
    UnreadPart p;
    p.chapter = name;
    p.records = records;
    p.reason = reason;
    return p;
}

class ReportLines : public ::testing::TestWithParam<ReportRow> {};

TEST_P(ReportLines, CountAndNameTheChapter) {
    const ReportRow& row = GetParam();
    LoadReport report;
    // Pushing the unused default part as well would put an entry without a name into the report,
    // and the comparison is with exactly one line.
    if (!row.chapter.name.empty()) report.chapters.push_back(row.chapter);
    if (row.unread.bytes > 0 || !row.unread.chapter.empty()) report.unread.push_back(row.unread);
    // The comparison covers the whole text, so an additional line or a missing line end fails too.
    EXPECT_EQ(model_load_report_lines(report, true), row.line + "\n");
}

// A file cut short can end in any chapter: each is named as the user knows it, none by its code.
TEST(ReportLinesOfACutFile, NameEveryChapterOfTheModel) {
    for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) {
        // A new report for each chapter keeps the text to a single line, so the check of its
        // ending applies to this chapter.
        LoadReport report;
        ChapterLoad c;
        c.name = chapter_def(ic)->name;
        // The count of records read stays at its default, which gives "0 Datensätze gelesen, 1 am
        // Dateiende verloren": zero takes the plural.
        c.lost = 1;
        report.chapters.push_back(c);
        const std::string line = model_load_report_lines(report, false);
        EXPECT_TRUE(line.ends_with(": 0 Datensätze gelesen, 1 am Dateiende verloren\n")) << line;
        // A name without a translation is shown as it stands in the file, as the UnknownEntry row
        // expects. Finding the code in the line would therefore mean that a chapter, perhaps a
        // newly added one, has no user name yet.
        EXPECT_EQ(line.find(c.name), std::string::npos) << line;
    }
}

// Sets both counts, for the case where a chapter was partly read before the file ended: 1 and 3
// give "1 Datensatz gelesen, 3 am Dateiende verloren".
ChapterLoad lost_after(int read, int lost) {
    ChapterLoad c = chapter_load("LAST", &ChapterLoad::lost, lost);
    c.read = read;
    return c;
}

// Each row becomes a test of its own, for example
// Counts/ReportLines.CountAndNameTheChapter/OneSkipped, and can be run alone by that name.
INSTANTIATE_TEST_SUITE_P(
    Counts, ReportLines,
    ::testing::Values(
        ReportRow{"OneSkipped",
                  chapter_load("KNOT", &ChapterLoad::skipped, 1),
                  {},
                  "Knoten: 1 Datensatz nicht gelesen (Version 9 unbekannt)"},
        ReportRow{"TwoSkipped",
                  chapter_load("KNOT", &ChapterLoad::skipped, 2),
                  {},
                  "Knoten: 2 Datensätze nicht gelesen (Version 9 unbekannt)"},
        ReportRow{"OneRefused",
                  chapter_load("STAB", &ChapterLoad::refused, 1),
                  {},
                  "Stäbe: 1 Datensatz nicht gelesen (Version 9 unbekannt)"},
        ReportRow{"OneReadThenLost",
                  lost_after(1, 3),
                  {},
                  "Lasten: 1 Datensatz gelesen, 3 am Dateiende verloren"},
        ReportRow{"OutputSettingsCutOff",
                  chapter_load("LIST", &ChapterLoad::lost, 1),
                  {},
                  "Ausgabeeinstellungen: 0 Datensätze gelesen, 1 am Dateiende verloren"},
        ReportRow{"OneCorrected",
                  chapter_load("QUER", &ChapterLoad::corrected, 1),
                  {},
                  "Querschnitte: 1 Wert berichtigt"},
        ReportRow{"ThreeCorrected",
                  chapter_load("QUER", &ChapterLoad::corrected, 3),
                  {},
                  "Querschnitte: 3 Werte berichtigt"},
        ReportRow{"OneByteUnclaimed",
                  {},
                  unread_bytes(1),
                  "1 Byte nach dem Kapitelverzeichnis gehört zu keinem Kapitel und wurde nicht "
                  "gelesen"},
        // A name no chapter has can only be shown as it stands in the file.
        ReportRow{"UnknownEntry",
                  {},
                  unread_entry("XYZW", 2, "unbekannter Kapitelname"),
                  "Kapitel XYZW: 2 Datensätze nicht gelesen (unbekannter Kapitelname)"},
        ReportRow{"DoubledEntry",
                  {},
                  unread_entry("STAB", 4, "Kapitel doppelt im Verzeichnis"),
                  "Stäbe: 4 Datensätze nicht gelesen (Kapitel doppelt im Verzeichnis)"},
        ReportRow{"OldLoadCasesDoubled",
                  doubled_in("STEU", 1, "4"),
                  {},
                  "Lastfälle: Nummer 4 mehrfach, 1 Datensatz durch den letzten gleicher Nummer "
                  "ersetzt"},
        ReportRow{"GroupsDoubled",
                  doubled_in("AGRP", 2, "1, 3"),
                  {},
                  "Gruppen: Nummer 1, 3 mehrfach, 2 Datensätze durch den letzten gleicher Nummer "
                  "ersetzt"}),
    [](const ::testing::TestParamInfo<ReportRow>& row) { return std::string(row.param.name); });

TEST_F(ModelLoad, PathRules) {
    EXPECT_EQ(model_path_for_load("/p/Halle.kv1"), "/p/Halle.rdb");
    EXPECT_EQ(model_path_for_load("/p/Halle.kv1x"), "/p/Halle.rdb");
    EXPECT_EQ(model_path_for_load("/p/Halle.rmo"), "/p/Halle.rmo");
    // Just the extension of the file name counts; ".kv1" in a folder's name must stay.
    EXPECT_EQ(model_path_for_load("/p.kv1/Halle"), "/p.kv1/Halle");
    EXPECT_EQ(section_db_path("/p/Halle.rmo"), "/p/Halle.teq");
    EXPECT_EQ(section_db_path("/p/Halle.rdb"), "/p/Halle.teq");
    // The dot belongs to the folder, so the file has no extension and ".teq" is appended instead
    // of replacing what follows the dot.
    EXPECT_EQ(section_db_path("/p.x/Halle"), "/p.x/Halle.teq");
    // The tilde of a temporary file's extension is carried over, so the copy gets a database of
    // its own beside it and does not share the one of the position.
    EXPECT_EQ(section_db_path("/tmp/~03.~rmo"), "/tmp/~03.~teq");
    EXPECT_EQ(section_db_path("/p/Halle.r"), "/p/Halle.teq");
}

TEST_F(ModelLoad, Kv1OpensTheRdbAndTheTeqOfTheSameName) {
    position("old_indexed.rdb");
    make_section_db(dir_ / "old_indexed.teq");
    // The test sets up the .rdb and the .teq under this name, so the load works only if the .kv1
    // path is turned into the .rdb path first. The second argument 0 asks for loading; a system
    // type there asks for a new model.
    const int db = model_load((dir_ / "old_indexed.kv1").string().c_str(), 0);
    ASSERT_GE(db, 0);
    // The value returned is the handle of the project's section database, the same one that
    // g_section_db keeps for the rest of the program.
    EXPECT_EQ(db, g_section_db.project);
    EXPECT_TRUE(has_probe(db));
    EXPECT_DOUBLE_EQ(model_load_report().model_version, 9.80);

    // Below 9.81 the load-case name is not taken; the collective triple sets collective 0.
    StlbRecord lc;
    // A positive result means that the record exists and was copied out. The test needs ASSERT
    // here because the checks below would otherwise look at a default record.
    ASSERT_GT(dbm_get(CHAP_STLB, 2, &lc), 0);
    EXPECT_EQ(lc.output, 1);
    EXPECT_EQ(lc.name[0], '\0');
    KollRecord k;
    ASSERT_GT(dbm_get(CHAP_KOLL, 1, &k), 0);
    EXPECT_EQ(k.factor[0], 1.0);
    EXPECT_EQ(k.factor[1], 0.75);
    QuerRecord q;
    ASSERT_GT(dbm_get(CHAP_QUER, 5, &q), 0);
    EXPECT_EQ(q.IQT, 200);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
}

TEST_F(ModelLoad, NewGrillageModelWritesNoTeqBeforeSaving) {
    const fs::path rmo = dir_ / "Neu.rmo";
    const int db = model_load(rmo.string().c_str(), SYS_GRILLAGE);
    ASSERT_GE(db, 0);
    SystemRecord s;
    ASSERT_GT(dbm_get(CHAP_RUMO, 1, &s), 0);
    EXPECT_EQ(s.sys_type, SYS_GRILLAGE);
    EXPECT_EQ(s.current_group, -1);
    EXPECT_EQ(s.theory, -1);
    EXPECT_EQ(dbm_nrec(CHAP_AGRP), MAX_GROUPS);
    // The handle is valid although no file exists: the new database lives in memory until the
    // save.
    EXPECT_FALSE(fs::exists(dir_ / "Neu.teq"));

    ASSERT_EQ(model_save(rmo.string().c_str()), 1);
    EXPECT_TRUE(fs::exists(rmo));
    // Opening the file again shows that the save wrote a readable database and not just a file of
    // that name.
    const int reopened = TEQ_DB_Open((dir_ / "Neu.teq").string(), TEQ_DB_OPEN);
    EXPECT_GE(reopened, 0);
    TEQ_DB_Close(reopened);
}

TEST_F(ModelLoad, NewModelLeavesTheExistingTeqAloneUntilSaved) {
    const fs::path rmo = position("v2.rmo", "Halle.rmo");
    make_section_db(dir_ / "Halle.teq");
    const std::string before = read_bytes(dir_ / "Halle.teq");

    // The path names an existing model, but the system type makes it a new one. The old database
    // must then be neither taken over, which has_probe checks, nor overwritten, which the byte
    // comparison checks.
    ASSERT_GE(model_load(rmo.string().c_str(), SYS_SPACE_FRAME), 0);
    EXPECT_FALSE(has_probe(g_section_db.project));
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), before);
}

TEST_F(ModelLoad, WithoutPathTheCurrentPositionIsLoaded) {
    const fs::path rmo = position("v2.rmo", "Aktuell.rmo");
    // The current file is given as on a command line: a path in quotes followed by an option. The
    // load has to take the path out of the quotes and drop the "/p".
    RTFX_SetCurrentFile(("\"" + rmo.string() + "\" /p").c_str());
    ASSERT_GE(model_load(nullptr, 0), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);
    // Without a path the save goes to the current position too, and the database gets that
    // position's name.
    EXPECT_EQ(model_save(nullptr), 1);
    EXPECT_TRUE(fs::exists(dir_ / "Aktuell.teq"));
}

TEST_F(ModelLoad, MissingFileChangesNothing) {
    const fs::path rmo = position("v2.rmo");
    make_section_db(dir_ / "v2.teq");
    const int db = model_load(rmo.string().c_str(), 0);
    ASSERT_GE(db, 0);
    // Taken after a good load, as the state that both failing loads below have to leave as it is.
    const auto before = snapshot();

    EXPECT_EQ(model_load((dir_ / "fehlt.rmo").string().c_str(), 0), -1);
    // The handle must be the same and still open, so a failing load may not close the old database
    // before it knows that the new file can be read.
    EXPECT_EQ(g_section_db.project, db);
    EXPECT_TRUE(has_probe(db));
    expect_same_model(snapshot(), before);
    // Here the file exists and the system type 9 is what is refused, again before anything in
    // memory changes.
    EXPECT_EQ(model_load(rmo.string().c_str(), 9), -1);
    expect_same_model(snapshot(), before);
}

TEST_F(ModelLoad, UnreadableTeqIsKeptUntilTheUserAgrees) {
    const fs::path rmo = position("v2.rmo", "Halle.rmo");
    // Six bytes of text, which cannot be read as a database. The load still succeeds with a usable
    // handle and gives one warning that names the file.
    write_bytes(dir_ / "Halle.teq", "kaputt");
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_NE(messages_.boxes[0].text.find("Halle.teq"), std::string::npos);
    EXPECT_EQ(messages_.boxes[0].kind, BoxKind::warning);

    messages_.answer(0);
    // Answer 0 is No: the model is saved and the save counts as a success, while the unread
    // database keeps its bytes.
    EXPECT_EQ(model_save(rmo.string().c_str()), 1);
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), "kaputt");

    // Replaced on Yes, but kept as ".bak" first, as the question says; where a folder has the
    // backup's name nothing is replaced.
    fs::create_directories(dir_ / "Halle.teq.bak" / "inhalt");
    // The list is emptied so that the counts below cover the next save alone.
    messages_.boxes.clear();
    messages_.answer(1);
    // Two boxes come from this save: the question, answered Yes, and then the error that the
    // backup cannot be written. Without a backup the old database must not be replaced, so the
    // save fails.
    EXPECT_EQ(model_save(rmo.string().c_str()), -1);
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), "kaputt");
    // The folder has something in it, so it cannot be removed or replaced as an empty one could.
    // It must survive the attempt with its content.
    EXPECT_TRUE(fs::is_directory(dir_ / "Halle.teq.bak" / "inhalt"));
    ASSERT_EQ(messages_.boxes.size(), 2u);
    EXPECT_NE(messages_.boxes[1].text.find("Halle.teq.bak kann nicht gespeichert werden"),
              std::string::npos)
        << messages_.boxes[1].text;

    // Frees the backup's name, so that the same answer now leads to a replaced database.
    fs::remove_all(dir_ / "Halle.teq.bak");
    messages_.boxes.clear();
    messages_.answer(1);
    EXPECT_EQ(model_save(rmo.string().c_str()), 1);
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_NE(messages_.boxes[0].text.find("\n(Die alte Datei bleibt als " +
                                           (dir_ / "Halle.teq.bak").string() + " erhalten.)"),
              std::string::npos)
        << messages_.boxes[0].text;
    EXPECT_NE(read_bytes(dir_ / "Halle.teq"), "kaputt");
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq.bak"), "kaputt");
    // Once replaced, later saves do not ask again.
    const size_t boxes = messages_.boxes.size();
    // The answer is still set to Yes, so the unchanged number of boxes is what shows that the
    // question was not asked.
    EXPECT_EQ(model_save(rmo.string().c_str()), 1);
    EXPECT_EQ(messages_.boxes.size(), boxes);
}

// A damaged database is said once per hand-over: rumo reads its position back quietly after
// the program it started had it, and the started program, told through the environment that the
// user chose to keep the database, neither says it nor asks at its save.
TEST_F(ModelLoad, AnUnreadableTeqSaidOnceIsNotSaidAgain) {
    const fs::path rmo = position("v2.rmo", "Halle.rmo");
    const std::string teq = (dir_ / "Halle.teq").string();
    write_bytes(teq, "kaputt");
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    ASSERT_EQ(messages_.boxes.size(), 1u);

    // Quiet applies to the message alone. The load still remembers that the database was not read,
    // and a save would still have to ask before replacing it.
    model_section_db_quiet(teq, true);
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    EXPECT_EQ(messages_.boxes.size(), 1u) << "read back quietly";
    EXPECT_TRUE(model_section_db_unread(rmo.string())) << "and still not replaced";
    model_section_db_quiet(teq, false);
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    EXPECT_EQ(messages_.boxes.size(), 2u) << "a later open says it again";

    // The name alone, as a user may export it, is no mark: the warning stays.
    ASSERT_EQ(setenv(SECTIONS_KEPT_VARIABLE, teq.c_str(), 1), 0);
    // The variable holds the bare path here. The third box shows that it was not taken for a mark.
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    EXPECT_EQ(messages_.boxes.size(), 3u) << "a name typed by hand is ignored";

    // The mark of the program that started this one (our parent) is honoured.
    const std::string made = sections_kept_mark(teq);
    // The text before the first colon is replaced by the parent's process number and the rest,
    // colon included, is kept. That makes the mark look as if the parent had made it, without
    // starting a second program for the test.
    const std::string mark = std::to_string(getppid()) + made.substr(made.find(':'));
    ASSERT_EQ(setenv(SECTIONS_KEPT_VARIABLE, mark.c_str(), 1), 0);
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    // Yes is set on purpose: if the save did ask, the database would be replaced and the last
    // check of the bytes would fail.
    messages_.answer(1);
    EXPECT_EQ(model_save(rmo.string().c_str()), 1);
    // The environment belongs to the whole process, so the variable is taken away before the
    // checks; later tests would otherwise load under this mark.
    unsetenv(SECTIONS_KEPT_VARIABLE);
    // The count was 3 before the marked load, so neither that load nor the save added a box. The
    // text after << is evaluated only on failure.
    EXPECT_EQ(messages_.boxes.size(), 3u) << messages_.boxes.back().text;
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), "kaputt");
}

// What did not load is remembered by file: loading another model file meanwhile (an undo copy)
// leaves the position's unread database and incomplete model file to the save's question.
TEST_F(ModelLoad, WhatDidNotLoadIsRememberedByFile) {
    const fs::path rmo = position("v2.rmo", "Halle.rmo");
    const std::string whole = read_bytes(rmo);
    // Dropping the last 40 bytes cuts the file short while its beginning can still be read, so the
    // load succeeds and marks the file as incomplete.
    write_bytes(rmo, whole.substr(0, whole.size() - 40));
    write_bytes(dir_ / "Halle.teq", "kaputt");
    const fs::path copy = position("v2.rmo", "Halle~01.~rmo");
    // This is the name that section_db_path gives for "Halle~01.~rmo", so the copy loads with a
    // readable database and a whole model file.
    make_section_db(dir_ / "Halle~01.~teq");
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    EXPECT_TRUE(model_section_db_unread(rmo.string()));
    EXPECT_TRUE(model_file_incomplete(rmo.string()));

    // The position was loaded first and the copy second. Had the state been one flag for the
    // latest load, the two checks of rmo below would now be false.
    ASSERT_GE(model_load(copy.string().c_str(), 0), 0);
    EXPECT_FALSE(model_section_db_unread(copy.string()));
    EXPECT_FALSE(model_file_incomplete(copy.string()));
    EXPECT_TRUE(model_section_db_unread(rmo.string()));
    EXPECT_TRUE(model_file_incomplete(rmo.string()));

    // Both questions answered No: the database stays, the model file is kept as ".bak".
    messages_.boxes.clear();
    messages_.answer(0);
    EXPECT_EQ(model_save(rmo.string().c_str()), 1);
    // The database's question comes first and the model file's second; the checks below rely on
    // that order.
    ASSERT_EQ(messages_.boxes.size(), 2u);
    EXPECT_NE(messages_.boxes[0].text.find("Halle.teq konnte beim Laden nicht gelesen werden"),
              std::string::npos)
        << messages_.boxes[0].text;
    EXPECT_NE(messages_.boxes[1].text.find("unvollständig"), std::string::npos)
        << messages_.boxes[1].text;
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), "kaputt");
    // The backup holds the shortened bytes, that is, what was on the disk before the save and not
    // the state in memory.
    EXPECT_EQ(read_bytes(dir_ / "Halle.rmo.bak"), whole.substr(0, whole.size() - 40));
    EXPECT_TRUE(model_section_db_unread(rmo.string())) << "still not replaced";
    EXPECT_FALSE(model_file_incomplete(rmo.string())) << "saved whole";
}

TEST_F(ModelLoad, RecordNumbersOutsideTheChapterRangeAreSkipped) {
    ASSERT_GE(model_load(position("numbers.rmo").string().c_str(), 0), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    EXPECT_GT(dbm_get(CHAP_KNOT, 3, nullptr), 0);
    EXPECT_GT(dbm_get(CHAP_KNOT, MAX_OBJECT_NR, nullptr), 0);
    // mrec is the highest slot in use and not a count: with records 3 and MAX_OBJECT_NR it is
    // MAX_OBJECT_NR, while dbm_nrec gives 2. Both ends of the range are thus shown to be usable.
    EXPECT_EQ(dbm_store().chapter(CHAP_KNOT)->mrec, MAX_OBJECT_NR);
    const LoadReport& r = model_load_report();
    EXPECT_EQ(r.find("KNOT")->refused, 4);

    // Loads with a type, load case, target or member reference outside their ranges.
    EXPECT_EQ(r.find("LAST")->refused, 4);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 2);
    LastRecord node_load;
    ASSERT_GT(dbm_get(CHAP_LAST, 1, &node_load), 0);
    EXPECT_EQ(node_load.target_kind, LOAD_ON_NODE);
    // A reference belongs to loads on members; a load on a node carries 0.
    EXPECT_EQ(node_load.ref, 0);

    EXPECT_EQ(r.find("KOLL")->refused, 1);
    KollRecord k;
    // The slot after MAX_COLLECTIVES is still a valid one, so the limit for this chapter lies
    // above that constant.
    ASSERT_GT(dbm_get(CHAP_KOLL, MAX_COLLECTIVES + 1, &k), 0);
    EXPECT_EQ(k.kled, 0);
    StnbRecord n;
    ASSERT_GT(dbm_get(CHAP_STNB, 4, &n), 0);
    EXPECT_EQ(n.letter, STNB_LETTER_T);
    EXPECT_EQ(r.find("AGRP")->refused, 1);
    EXPECT_EQ(dbm_nrec(CHAP_AGRP), MAX_GROUPS);
    EXPECT_EQ(r.find("VIEW")->refused, 1);
    EXPECT_EQ(dbm_nrec(CHAP_VIEW), VIEW_COUNT);

    // One warning lists the chapters.
    ASSERT_EQ(messages_.boxes.size(), 1u);
    const std::string& text = messages_.boxes[0].text;
    // The line break before and the colon after each name tie the match to a whole name at the
    // start of a line, so a name inside another word or sentence does not count.
    for (const char* chapter :
         {"Knoten", "Lasten", "Lastkollektive", "NB Kollektive", "Gruppen", "Ansichten"})
        EXPECT_NE(text.find(std::string("\n") + chapter + ": "), std::string::npos) << chapter;
}

TEST_F(ModelLoad, MemberOfVersionThreeWithOneSlot) {
    ASSERT_GE(model_load(position("stab_v3_m1.rmo").string().c_str(), 0), 0);
    StabRecord s;
    ASSERT_GT(dbm_get(CHAP_STAB, 1, &s), 0);
    EXPECT_EQ(s.nseg, 1);
    EXPECT_EQ(s.seg_quer[0], 10);
    EXPECT_EQ(s.seg_len[0], 0.5f);
    // With one segment the second slot must be empty and not hold bytes that follow the slot in
    // the old record.
    EXPECT_EQ(s.seg_quer[1], 0);
    EXPECT_EQ(s.grp.bits[9], 0x2u);
    // The 112 trailing bytes start right after the one slot.
    const auto old = test::pattern(144, 137);
    // The old record has 144 bytes; less the 112 trailing ones that leaves 32, which is where
    // length begins. The bytes are compared because a test pattern read as a double need not be an
    // ordinary number.
    EXPECT_EQ(std::memcmp(&s.length, old.data() + 32, 8), 0);
}

TEST_F(ModelLoad, MemberOfVersionThreeWithABadLengthIsSkipped) {
    ASSERT_GE(model_load(position("stab_v3_bad.rmo").string().c_str(), 0), 0);
    // The bad record is refused on its own: the node of the same file is still read and the load
    // succeeds.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);
    EXPECT_EQ(model_load_report().find("STAB")->refused, 1);
}

TEST_F(ModelLoad, FileWithoutSystemRecord) {
    const fs::path rmo = position("no_rumo.rmo");
    EXPECT_EQ(model_file_version(rmo.string().c_str()), 0.0);
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    SystemRecord s;
    // The load supplies the missing record with defaults. The report keeps 0.0 as the version of
    // the file, while the record in memory carries the program's version.
    ASSERT_GT(dbm_get(CHAP_RUMO, 1, &s), 0);
    EXPECT_EQ(s.version, PROGRAM_VERSION);
    EXPECT_EQ(s.sys_type, SYS_SPACE_FRAME);
    EXPECT_EQ(model_load_report().model_version, 0.0);
}

TEST_F(ModelLoad, ModelFileVersion) {
    struct {
        const char* file;
        double version;
    } rows[] = {{"v1.rmo", 10.60}, {"v2.rmo", 11.5}, {"v3.rmo", 12.10}, {"old_indexed.rdb", 9.80}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(model_file_version(position(r.file).string().c_str()), r.version)
            << r.file;
    // A missing file, a null path and a file without a system record all give 0.0, so a caller
    // cannot tell them apart by this value.
    EXPECT_EQ(model_file_version((dir_ / "fehlt.rmo").string().c_str()), 0.0);
    EXPECT_EQ(model_file_version(nullptr), 0.0);
}

TEST_F(ModelLoad, ProgressAndStatusText) {
    LoadStatus status;
    // The same object is attached as status bar and as progress bar.
    status_attach(&status, &status);
    ASSERT_GE(model_load(position("v2.rmo").string().c_str(), 0), 0);
    // Detached before the checks, because the sinks are held by address and status ends with this
    // test.
    status_attach(nullptr, nullptr);
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.front().first, 0);
    EXPECT_EQ(status.texts.front().second, "Datenbank einlesen");
    // When loading ends, the text goes again.
    EXPECT_EQ(status.texts.back(), (std::pair<int, std::string>{0, ""}));
    // (i, 21) for i = 1..21, then (0, 21).
    std::vector<int> want;
    // The percentage is cut to an integer: step 1 gives 4, step 2 gives 9, step 21 gives 100. A
    // value equal to the last one is not expected twice; with 21 steps this does not happen, so 21
    // values and the final 0 make 22.
    for (int i = 1; i <= 21; ++i)
        if (want.empty() || want.back() != i * 100 / 21) want.push_back(i * 100 / 21);
    want.push_back(0);
    EXPECT_EQ(status.positions, want);
}

TEST_F(ModelLoad, GlobalDatabaseFromTheSuiteIsRemembered) {
    make_section_db(dir_ / "global.teq");
    host_set_suite_value("Profil2", (dir_ / "global.teq").string());
    CancelledDialogs dialogs;
    // The file need not exist, since the system type asks for a new model; the test is about the
    // global database alone.
    ASSERT_GE(model_load((dir_ / "a.rmo").string().c_str(), SYS_PLANE_FRAME), 0);
    EXPECT_GE(g_section_db.global, 0);
    EXPECT_TRUE(has_probe(g_section_db.global));
    EXPECT_EQ(host_get("getp/Profil2").value_or(""), (dir_ / "global.teq").string());
    EXPECT_TRUE(dialogs.titles.empty());

    // Closes the databases so that the next load has to look for the global one again and cannot
    // go on with the open handle.
    close_section_dbs();
    host_set_suite_value("Profil2", (dir_ / "fehlt.teq").string());
    // The remembered path is set to a missing file as well; otherwise the load could fall back on
    // the good path stored by the first part.
    host_set("setp/Profil2", (dir_ / "auch-fehlt.teq").string());
    ASSERT_GE(model_load((dir_ / "a.rmo").string().c_str(), SYS_PLANE_FRAME), 0);
    // Neither opens: the user is asked to choose one, and loading goes on after the cancel.
    ASSERT_EQ(dialogs.titles.size(), 1u);
    EXPECT_EQ(dialogs.titles[0], "Globale Querschnittsdatenbank");
    // A negative handle stands for no global database. The load above succeeded all the same.
    EXPECT_LT(g_section_db.global, 0);
}

// A model saved and loaded again equals the original, record for record. The models come from
// the old fixtures after one save in the current layout (the first save drops what the current
// layout has no place for, such as segment slots beyond a member's segment count).
TEST_F(ModelLoad, RoundTrip) {
    for (const char* file : {"v1.rmo", "v2.rmo", "v3.rmo", "old_indexed.rdb", "numbers.rmo"}) {
        // Adds the file's name to each failure inside the loop, which otherwise would not tell the
        // five fixtures apart.
        SCOPED_TRACE(file);
        ASSERT_GE(model_load(position(file).string().c_str(), 0), 0);
        const fs::path first = dir_ / "Erste.rmo";
        const fs::path second = dir_ / "Zweite.rmo";
        ASSERT_EQ(model_save(first.string().c_str()), 1);
        ASSERT_GE(model_load(first.string().c_str(), 0), 0);
        // The reference is taken from the first saved file and not from the fixture, since the
        // first save may drop old content.
        const auto original = snapshot();
        ASSERT_EQ(model_save(second.string().c_str()), 1);
        ASSERT_GE(model_load(second.string().c_str(), 0), 0);
        expect_same_model(snapshot(), original);
        const fs::path third = dir_ / "Dritte.rmo";
        ASSERT_EQ(model_save(third.string().c_str()), 1);
        // The strings are compared inside EXPECT_TRUE so that a failure prints this short text and
        // not two binary files.
        EXPECT_TRUE(read_bytes(third) == read_bytes(second)) << "the saved files differ";
    }
}

// Every chapter is in sort order after loading, the collectives and results included, and a saved
// file carries the version of the program that wrote it.
TEST_F(ModelLoad, ChaptersSortedAndVersionOfTheWriter) {
    for (const char* file : {"v1.rmo", "v2.rmo", "v3.rmo", "old_indexed.rdb", "numbers.rmo"}) {
        SCOPED_TRACE(file);
        ASSERT_GE(model_load(position(file).string().c_str(), 0), 0);
        for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) {
            const DbmChapter* c = dbm_store().chapter(ic);
            ASSERT_NE(c, nullptr) << ic;
            // nsrt is the number of records in the sort order; being equal to nrec, it says that
            // none was left out or added after the sort.
            EXPECT_EQ(c->nsrt, c->nrec) << "chapter " << ic;
            if (c->nrec > 0) {
                // The first record in sort order must be reachable. An empty chapter has none,
                // hence the condition.
                EXPECT_GT(dbm_sget(ic, 1, nullptr), 0) << "chapter " << ic;
            }
        }
        const fs::path saved = dir_ / "gespeichert.rmo";
        ASSERT_EQ(model_save(saved.string().c_str()), 1);
        // The fixtures carry versions such as 9.80 or 12.10, so the value can only come from the
        // save and not from the file that was loaded.
        EXPECT_DOUBLE_EQ(model_file_version(saved.string().c_str()), 12.23);
    }
}

// The records of a chapter in slot order with their record numbers.
std::vector<std::pair<int, std::string>> chapter_records(int ic) {
    std::vector<std::pair<int, std::string>> records;
    const DbmChapter* c = dbm_store().chapter(ic);
    // Unlike snapshot, this leaves empty slots out and puts the number beside the bytes. Two
    // chapters can then be compared in order even where a load closes the holes and numbers the
    // records anew.
    for (int irec = 1; c && irec <= c->mrec; ++irec)
        if (const std::byte* r = dbm_store().record(ic, irec))
            records.emplace_back(
                irec, std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(c->lrec)));
    return records;
}

// A model with records in every chapter, built in the form a load leaves them in (so that its
// first save is already what every later save writes): holes in the numbers of object chapters
// and of the free-slot loads, a result chapter larger than the reader's 1 MB blocks, and chapters
// sorted by keys other than their record numbers.
void build_every_chapter() {
    model_init(SYS_SPACE_FRAME);
    SystemRecord sys = default_system_record(SYS_SPACE_FRAME);
    sys.half_band = 77;
    sys.self_weight = 12.5;
    sys.n_evn1_coll = 1;  // as the loader counts them from the results below
    sys.n_evnb_coll = 2;
    dbm_put(CHAP_RUMO, 1, &sys);
    // The numbers leave holes and include the highest one allowed, so a load that limits the range
    // one too low would refuse a record. In the chapters with numbered objects, nr equals the slot
    // it is put into.
    for (int nr : {1, 4, 9, MAX_KOSY_NR}) {
        KosyRecord k;
        k.nr = nr;
        k.phi_z = 7.5 * nr;
        k.rot[4] = 1;
        dbm_put(CHAP_KOSY, nr, &k);
    }
    for (int nr : {2, 3}) {
        GeleRecord g;
        g.nr = nr;
        g.one_sided[2] = -1;
        g.spring[1] = 1e4 * nr;
        g.flex[1] = 1e-4 / nr;
        dbm_put(CHAP_GELE, nr, &g);
    }
    for (int nr : {1, 5}) {
        MateRecord m;
        m.nr = nr;
        m.kind = MAT_STEEL;
        set_field_text(m.name, sizeof m.name, nr == 1 ? "S 235" : "S 355");
        m.E = 210000;
        m.G = 81000;
        m.strength[0] = nr == 1 ? 235 : 355;
        m.extra1 = m.extra2 = 1;
        m.extra3 = 0.5;
        dbm_put(CHAP_MATE, nr, &m);
    }
    for (int nr : {3, 8, MAX_QUER_NR}) {
        QuerRecord q;
        q.nr = nr;
        q.IQT = IQT_RECTANGLE;
        // Refers to material 1 from the loop above.
        q.material = 1;
        set_field_text(q.name, sizeof q.name, "\\Rechteck " + std::to_string(nr));
        q.Ax = 10.0 * nr;
        q.I1 = 3.5 * nr;
        // Section 8 uses the full number of positions and the others one, which covers both a full
        // and a nearly empty list.
        q.npro = nr == 8 ? SECTION_POSITIONS : 1;
        for (int32_t& h : q.pro) h = -1;
        q.btyp = BTYP_SEPARATE_EDGES | BTYP_DESIGN;
        q.brny = 3;
        q.brnz = 4;
        dbm_put(CHAP_QUER, nr, &q);
    }
    for (int nr = 1; nr <= 3000; ++nr) {
        // Leaves out 3, 10, 17 and so on up to 2999: 429 holes, so 2571 of the 3000 nodes remain.
        if (nr % 7 == 3) continue;
        KnotRecord k;
        k.nr = nr;
        k.support = nr <= 10 ? 2 : 0;
        // The nodes lie in rows of 50. Node 53 gets x = 3 * 2.5 = 7.5 and, as 53 / 50 is an
        // integer division giving 1, z = 3.0.
        k.x = (nr % 50) * 2.5;
        k.y = -0.25 * nr;
        k.z = (nr / 50) * 3.0;
        k.res_first[RES_EVLB] = nr;
        k.grp.set_member(nr % 300, false);
        dbm_put(CHAP_KNOT, nr, &k);
    }
    for (int nr : {2, 6}) {
        KoppRecord k;
        k.nr = nr;
        k.node_a = nr;
        k.node_b = nr + 1;
        k.hinge = 3;
        k.hinge_pos = 0.5;
        set_field_text(k.name, sizeof k.name, "K" + std::to_string(nr));
        k.grp.set_member(7, false);
        dbm_put(CHAP_KOPP, nr, &k);
    }
    for (int nr = 1; nr <= 2000; ++nr) {
        // Each fifth number stays free, which leaves 1600 of the 2000 members.
        if (nr % 5 == 0) continue;
        StabRecord s;
        s.nr = nr;
        s.node_a = nr;
        s.node_b = 3001 - nr;
        // Runs through 1 to MAX_SEGMENTS, so members with one slot and with the full number both
        // occur.
        s.nseg = 1 + nr % MAX_SEGMENTS;
        // Slots beyond nseg stay empty: a save has no place for them, and the bytes after the load
        // would differ from those built here. The sections used, 3 and 8, both exist above.
        for (int k = 0; k < s.nseg; ++k) {
            s.seg_quer[k] = k % 2 == 0 ? 3 : 8;
            s.seg_len[k] = 0.5f * static_cast<float>(k + 1);
        }
        s.length = 4.0 + nr % 3;
        s.phi_x = 0.01 * nr;
        set_field_text(s.name, sizeof s.name, "Stab " + std::to_string(nr));
        dbm_put(CHAP_STAB, nr, &s);
    }
    for (int i = 0; i < 1500; ++i) {
        LastRecord l;
        // Each third load acts on a node, 500 of the 1500. For i = 4 the load acts on member 5 in
        // load case 2; for i = 3 it acts on node 4 in load case 1.
        l.target_kind = i % 3 == 0 ? LOAD_ON_NODE : LOAD_ON_MEMBER;
        l.target = 1 + i;
        l.lc = 1 + i % 3;
        l.type = i % LOAD_TYPE_COUNT;
        // The reference starts at 1 for members and must be 0 for nodes, in line with what the
        // loader accepts.
        l.ref = l.target_kind == LOAD_ON_MEMBER ? 1 + i % LOAD_REF_COUNT : 0;
        l.z = -0.5 * i;
        // Number 0 leaves the choice of the slot to the store.
        dbm_put(CHAP_LAST, 0, &l);
    }
    // Holes at the start, in the middle and next to the end leave 1496 loads. The loader closes
    // them, so the record in slot 3 comes back as number 1.
    for (int irec : {1, 2, 700, 1499}) dbm_del(CHAP_LAST, irec);
    // Gives collectives 1 and 4; the missing 2 and 3 are holes again.
    for (int n : {0, 3}) {
        KollRecord k;
        k.nr = n + 1;
        k.kled = 2;
        k.factor[0] = 1;
        k.factor[1] = 1.35;
        // Index MAX_LOAD_CASES is the entry for the last load case, as index 0 is used as well.
        k.factor[MAX_LOAD_CASES] = 1.5;
        dbm_put(CHAP_KOLL, n + 1, &k);
    }
    for (int nr : {1, 2, 7}) {
        StlbRecord s;
        s.nr = nr;
        s.output = 1;
        set_field_text(s.name, sizeof s.name, "Lastfall " + std::to_string(nr));
        s.sums[2] = -100.0 * nr;
        s.run_status = 1;
        s.action = nr == 7 ? -1 : 3;
        s.kled = 1;
        dbm_put(CHAP_STLB, nr, &s);
    }
    for (int nr : {1, 2}) {
        StnbRecord s;
        s.nr = nr;
        s.output = 1;
        s.factor_reached = -1.0;
        s.letter = STNB_LETTER_T;
        dbm_put(CHAP_STNB, nr, &s);
    }
    for (int mode = 1; mode <= 5; ++mode) {
        DynaRecord d;
        d.freq = 1.5 * mode;
        d.omega2 = d.freq * d.freq;
        dbm_put(CHAP_DYNA, 0, &d);
    }
    // Results of `cases` cases, each for nodes 1..`nodes`.
    auto results = [](int ic, int source, int cases, int nodes) {
        for (int c = 1; c <= cases; ++c)
            for (int nr = 1; nr <= nodes; ++nr) {
                ResultRecord r;
                // The values depend on the node and the case, so swapped or repeated records are
                // noticed: node 10 in case 2 gets -0.02 and 1.0.
                r.source = source;
                r.case_nr = c;
                r.kind = RESULT_NODE;
                r.obj = nr;
                r.val[DOF_UZ] = -1e-3 * nr * c;
                r.val[25] = 0.5 * c;
                dbm_put(ic, 0, &r);
            }
    };
    // 6000 * 224 = 1,344,000 bytes is more than the 1,048,576 of one block, so the reader has to
    // join records from at least two blocks.
    results(CHAP_EVLB, RESULT_LINEAR, 3, 2000);  // 6000 records of 224 bytes
    // One case here and two in the next chapter match n_evn1_coll = 1 and n_evnb_coll = 2 in the
    // system record. With other numbers the loader's own count would change that record and the
    // comparison would fail.
    results(CHAP_EVN1, RESULT_NONLINEAR, 1, 40);
    results(CHAP_EVNB, RESULT_NONLINEAR, 2, 40);
    results(CHAP_EVDB, RESULT_DYNAMIC, 6, 40);
    AgrpRecord group;
    group.nr = 4;
    set_field_text(group.name, sizeof group.name, "Dach");
    group.state = GROUP_SOME_IN;
    dbm_put(CHAP_AGRP, 4, &group);
    for (int i = 0; i < 2; ++i) {
        DokuRecord d;
        d.code[0] = 100000 + i;
        d.code[1] = 2001000;
        dbm_put(CHAP_DOKU, 0, &d);
    }
    // Sorting comes last because the order must cover the final records; a later put or delete
    // would leave the chapter in another state than a load does.
    ASSERT_GT(dbm_sort(CHAP_KNOT, "r8:24 r8:32 i4:0 "), 0);
    ASSERT_GT(dbm_sort(CHAP_STAB, "i4:8 i4:4 i4:0 "), 0);
    ASSERT_GT(dbm_sort(CHAP_LAST, "i4:8 "), 0);
}

// Saving a model, loading the file and saving it again gives the same bytes, and the load gives
// the same records: under the same numbers where the number is the object's, in the same order
// where the loader numbers them.
TEST_F(ModelLoad, SaveLoadSaveGivesTheSameBytes) {
    build_every_chapter();
    std::vector<std::vector<std::pair<int, std::string>>> built;
    // Taken before writing, because model_read replaces the contents of the store.
    for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) built.push_back(chapter_records(ic));
    const fs::path first = dir_ / "Erste.rmo";
    const fs::path second = dir_ / "Zweite.rmo";
    // The test uses dbm_write and model_read directly instead of model_save and model_load, so it
    // is about the model file and sets up no section database.
    ASSERT_EQ(dbm_write(first.string().c_str()), 1);
    ASSERT_EQ(model_read(first.string().c_str()), 1);
    EXPECT_TRUE(messages_.boxes.empty()) << messages_.boxes.front().text;
    EXPECT_TRUE(model_load_report().complete());
    for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) {
        SCOPED_TRACE(chapter_def(ic)->name);
        const auto loaded = chapter_records(ic);
        const auto& want = built[static_cast<size_t>(ic - 1)];
        // Ends the test on a different count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(loaded.size(), want.size());
        const NumberRule rule = chapter_def(ic)->rule;
        // Under these two rules the number is no property of the object: the loaded records are
        // expected as 1, 2, 3 and so on without holes. For the other rules the number must be the
        // one it was built with.
        const bool renumbered = rule == NUMBER_RUNNING || rule == NUMBER_FREE_SLOT;
        for (size_t i = 0; i < loaded.size(); ++i) {
            ASSERT_EQ(loaded[i].first, renumbered ? static_cast<int>(i) + 1 : want[i].first);
            // Compared as a truth value so that a failure names the record and does not print its
            // raw bytes.
            ASSERT_TRUE(loaded[i].second == want[i].second) << "record " << loaded[i].first;
        }
    }
    ASSERT_EQ(dbm_write(second.string().c_str()), 1);
    const std::string bytes = read_bytes(first);
    int32_t chapters = 0;
    // The number of chapters is a 32-bit integer at byte 12 of the file; memcpy reads it without
    // regard to alignment.
    std::memcpy(&chapters, bytes.data() + 12, sizeof chapters);
    EXPECT_EQ(chapters, CHAPTER_COUNT);
    // 2 << 20 is 2,097,152 bytes. The check makes sure that the model is still large enough to
    // need several blocks, should someone reduce it.
    EXPECT_GT(bytes.size(), size_t{2} << 20);
    EXPECT_TRUE(read_bytes(second) == bytes) << "the saved files differ";
}

// A save into a folder that cannot hold it reports the failure.
TEST_F(ModelLoad, SaveIntoAMissingFolderFails) {
    ASSERT_GE(model_load(position("v2.rmo").string().c_str(), 0), 0);
    // "Datei" is a plain file, so no path below it can be created, whatever rights the user
    // running the tests has.
    write_bytes(dir_ / "Datei", "x");
    const size_t boxes = messages_.boxes.size();
    EXPECT_EQ(model_save((dir_ / "Datei" / "Halle.rmo").string().c_str()), -1);
    // Exactly one new box, which names the model file that could not be written.
    ASSERT_EQ(messages_.boxes.size(), boxes + 1);
    EXPECT_NE(messages_.boxes.back().text.find("Halle.rmo"), std::string::npos);
}

// The name of the file behind a descriptor, for hooks that fail one file only.
std::string fd_path(int fd) {
    char link[PATH_MAX] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length. On failure the result is empty; the hook below then finds no ".teq" in it and lets
    // the write through.
    const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

TEST_F(ModelLoad, FullDiskKeepsTheLastGoodFiles) {
    const fs::path rmo = position("v2.rmo", "Halle.rmo");
    ASSERT_GE(model_load(rmo.string().c_str(), 0), 0);
    // Creates the good pair of files that the two failing saves below must leave untouched.
    ASSERT_EQ(model_save(rmo.string().c_str()), 1);
    const std::string good_rmo = read_bytes(rmo);
    const std::string good_teq = read_bytes(dir_ / "Halle.teq");

    KnotRecord k;
    k.nr = 77;
    // Changes the model in memory, so that a file replaced by mistake would differ from the good
    // one.
    ASSERT_GT(dbm_put(CHAP_KNOT, 77, &k), 0);
    set_model_write_hook([](int, const void*, size_t) -> ssize_t {
        // Imitates write on a full disk: errno is set and -1 returned, for whichever file is being
        // written.
        errno = ENOSPC;
        return -1;
    });
    EXPECT_EQ(model_save(rmo.string().c_str()), -1);
    EXPECT_EQ(read_bytes(rmo), good_rmo);
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), good_teq);

    // Only the section database fails: the result and the message say so.
    set_model_write_hook([](int fd, const void* data, size_t size) -> ssize_t {
        // Searches the whole path, so a temporary name with something added after ".teq" is caught
        // too.
        if (fd_path(fd).find(".teq") != std::string::npos) {
            errno = ENOSPC;
            return -1;
        }
        // Other files are really written, so the model file's own write succeeds and just the
        // database stands in the way.
        return ::write(fd, data, size);
    });
    SectionEntry e;
    e.type = 2;
    // The new section makes the database in memory differ from the file, so that the byte
    // comparison below could notice a replaced database.
    ASSERT_EQ(TEQ_DB_AddProject(g_section_db.project, "\\Neu", e), 0);
    const size_t boxes = messages_.boxes.size();
    EXPECT_EQ(model_save(rmo.string().c_str()), -1);
    ASSERT_EQ(messages_.boxes.size(), boxes + 1);
    EXPECT_NE(messages_.boxes.back().text.find("Querschnittsdatenbank"), std::string::npos);
    EXPECT_EQ(read_bytes(dir_ / "Halle.teq"), good_teq);
    // The model file is not replaced either: the pair stays one save.
    EXPECT_EQ(read_bytes(rmo), good_rmo);
    // The hook is shared by the whole process; left in place it would make the saves of later
    // tests fail.
    set_model_write_hook(nullptr);
}

}  // namespace
}  // namespace rumo
