// The drawing file and the defaults file: sizes and header offsets read back by an independent
// struct reader, round trips, every older view version packed by that reader, the checksum and
// what it leaves out, refused and damaged files, and a save that fails half-way.
#include "drawing/drawing_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "drawing/draw_messages.h"
#include "platform/host/atomic_file.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

using FlatDoc = std::map<std::string, std::string>;

// The file as the independent reader sees it, "path" -> "value".
FlatDoc dwo_read_back(const std::string& path, bool withDrawing = true) {
    // The reader runs as a separate Python process and prints one "path=value" line for each
    // field. With "--no-drawing" it stops after the settings, which is what the defaults file
    // needs, as that file has no drawing part.
    const auto [text, status] = test::run_python(
        RUMO_DWO_STRUCT, "read '" + path + "'" + (withDrawing ? "" : " --no-drawing"));
    EXPECT_EQ(status, 0) << text;
    FlatDoc doc;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=', so a value may itself contain one. Lines without '=' are
        // dropped, and a key printed twice keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) doc[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return doc;
}

// A missing key is reported but does not end the test. The odd value -12345 then makes the
// caller's comparison fail too, instead of the end iterator being dereferenced.
double num(const FlatDoc& doc, const std::string& key) {
    const auto it = doc.find(key);
    EXPECT_NE(it, doc.end()) << key;
    return it == doc.end() ? -12345.0 : test::parse_number(it->second);
}

// Covers the whole 33-byte text field, NUL and tail included, so bytes left behind the NUL show up
// as a difference. The argument must point to at least 33 readable bytes.
std::string hex33(const char* text) {
    std::string out;
    char buf[3];
    for (int i = 0; i < 33; ++i) {
        // Without the cast a byte such as 0xD6 would be sign-extended where char is signed and
        // print as "ffffffd6", of which the three-byte buffer keeps just "ff".
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(text[i]));
        out += buf;
    }
    return out;
}

// Lets the Python side write a file that the C++ writer does not produce, such as one with old
// view versions or false counts. The path comes back even when the script fails, because ASSERT
// cannot be used in a function that returns a value.
std::string dwo_fixture(const test::TempDir& dir, const std::string& name) {
    const std::string path = (dir / (name + ".dwo")).string();
    const auto [text, status] =
        test::run_python(RUMO_DWO_STRUCT, "fixture " + name + " '" + path + "'");
    EXPECT_EQ(status, 0) << text;
    return path;
}

// Base of all the file tests: a project with three members, so member indexes 0 to 2 are valid,
// and an empty drawing on it. The project is declared before the drawing because Init gets its
// address; it is therefore built first and destroyed last.
class DrawingFile : public ::testing::Test {
  protected:
    DrawingFile() {
        test::fill_project(project, 3);
        drawing.Init(&project, 1);
    }

    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    test::TempDir dir;
    CProject project;
    CDrawing drawing;
};

TEST_F(DrawingFile, DefaultsFileHoldsTheHeaderAndTheDefaultSettings) {
    const std::string path = (dir / "RUMOZE.CFG").string();
    // A null drawing writes the header and the settings alone: 52 + 237 = 289 bytes.
    ASSERT_EQ(WriteDwoFile(path, nullptr), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 289u);
    const FlatDoc doc = dwo_read_back(path, false);
    EXPECT_EQ(doc.at("header.text"), "DWOFILE KV-RUMO/ZE V 1.00");
    EXPECT_EQ(doc.at("header.type"), "4000");
    EXPECT_EQ(doc.at("header.version"), "1");
    EXPECT_EQ(doc.at("header.at44"), "0");
    EXPECT_EQ(doc.at("header.at48"), "0");
    EXPECT_EQ(doc.at("settingsEnd"), "289");
    EXPECT_EQ(doc.at("end"), "289");
    // The defaults of the settings table, as the independent reader decodes them.
    const std::vector<std::pair<std::string, double>> defaults = {
        {"sectionLayer", 1},       {"labelLayer", 2},         {"dimLayer", 3},
        {"edgeViewColour", 3},     {"edgeCutColour", 3},      {"axisColour", 1},
        {"labelColour", 2},        {"headingColour", 3},      {"dimTextColour", 2},
        {"dimLineColour", 1},      {"labelTextHeight", 0.25}, {"headingTextHeight", 0.7},
        {"dimTextHeight", 0.25},   {"charWidth", 0.75},       {"charSpacing", 0.3},
        {"lineSpacing", 2.0},      {"dimStyle", 4},           {"axisLinetype", 1},
        {"viewScale", 1.0},        {"showAxes", 1},           {"heading.show", 1},
        {"heading.align", 0},      {"heading.underline", 2},  {"heading.distance", 1.0},
        {"dims.horSingle", 1},     {"dims.horTotal", 1},      {"dims.verSingle", 1},
        {"dims.verTotal", 1},      {"dims.horSide", 0},       {"dims.verSide", 2},
        {"dims.horDistance", 2.0}, {"dims.verDistance", 2.0}, {"dims.chainGap", 2.5},
        {"labels.show", 1},        {"labels.side", 0},        {"labels.align", 1},
        {"labels.distance", 0.25}};
    // Compared exactly, without a tolerance. Values such as 0.3 and 0.7 have no exact binary form,
    // so the reader has to print enough digits for the same double to come back.
    for (const auto& [key, value] : defaults) EXPECT_EQ(num(doc, "settings." + key), value) << key;
    // The initialiser fills the rest of the array with zeros, so hex33 gives 12 digits for the six
    // letters and then 54 zeros. The stored field must be zero behind its text as well.
    char normal[33] = "NORMAL";
    EXPECT_EQ(doc.at("settings.labelTextStyle"), hex33(normal));
    EXPECT_EQ(doc.at("settings.headingTextStyle"), hex33(normal));

    // Read back into changed settings: identical to the defaults again.
    g_settings.dimStyle = 9;
    // Two fields are moved off their defaults first; otherwise a read that did nothing would pass.
    g_settings.labels.distance = 7;
    ASSERT_EQ(ReadDwoFile(path, nullptr), 1);
    // Comparing the serialised bytes covers every field that Write puts out, including those not
    // in the table above.
    ByteWriter a, b;
    g_settings.Write(a);
    CDrawSettings().Write(b);
    EXPECT_EQ(a.bytes(), b.bytes());
    EXPECT_EQ(a.size(), SETTINGS_PART_SIZE);
    EXPECT_TRUE(messages.boxes.empty());
}

// Takes one file through two readers: the Python one checks where each value lies, then the C++
// one checks that nothing is lost on the way back. Sheet and settings values differ from their
// defaults so that a skipped field is noticed.
TEST_F(DrawingFile, DrawingPartAndViewsReadBackIndependentlyAndRoundTrip) {
    g_settings.viewScale = 0.4;
    std::strcpy(g_settings.headingTextStyle, "ISO");
    drawing.format = 6;
    drawing.width = 50.04;
    drawing.originX = -3;
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1, 2})));
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {2}, 30)));
    const std::string path = (dir / "Pos.dwo").string();
    ASSERT_EQ(WriteDwoFile(path, &drawing), 1);
    // Header, settings, sheet, then each view with 12 bytes per member: 52 + 237 + 80 + 194 + 170
    // = 733. The first view has three members, the second one.
    EXPECT_EQ(std::filesystem::file_size(path), 52u + 237u + 80u + (158u + 36u) + (158u + 12u));
    // A successful save leaves the checksum of the saved state in g_drawingChecksum; a failed one
    // must not touch it, see AFailedSaveKeepsTheOldFileAndTheChecksum.
    EXPECT_EQ(g_drawingChecksum, drawing.Checksum());

    const FlatDoc doc = dwo_read_back(path);
    EXPECT_EQ(num(doc, "settings.viewScale"), 0.4);
    EXPECT_EQ(num(doc, "drawing.format"), 6);
    EXPECT_EQ(num(doc, "drawing.width"), 50.04);
    // The height and the snap radius are not set in this test, so these are the values a new
    // drawing starts with.
    EXPECT_EQ(num(doc, "drawing.height"), 42.0);
    EXPECT_EQ(num(doc, "drawing.originX"), -3);
    EXPECT_EQ(num(doc, "drawing.snapRadius"), 0.25);
    EXPECT_EQ(num(doc, "drawing.views.count"), 2);
    EXPECT_EQ(num(doc, "drawing.views.0.version"), 3);
    // The size of a view counts its member records: 158 + 3 * 12 = 194.
    EXPECT_EQ(num(doc, "drawing.views.0.bytes"), 158 + 36);
    EXPECT_EQ(num(doc, "drawing.views.0.position.0"), 3.5);
    EXPECT_EQ(num(doc, "drawing.views.0.position.1"), 7.25);
    EXPECT_EQ(num(doc, "drawing.views.0.shiftY"), -1.5);
    EXPECT_EQ(num(doc, "drawing.views.0.textFactor"), 1.25);
    EXPECT_EQ(num(doc, "drawing.views.0.projection"), 2);
    EXPECT_EQ(num(doc, "drawing.views.0.mirror"), 1);
    EXPECT_EQ(num(doc, "drawing.views.0.dims.horSide"), 2);
    EXPECT_EQ(num(doc, "drawing.views.0.labels.align"), 2);
    EXPECT_EQ(num(doc, "drawing.views.0.members.2.0"), 2);
    EXPECT_EQ(num(doc, "drawing.views.1.position.0"), 30);
    // The reader's position after the last view equals the file size, so no bytes follow the
    // drawing part.
    EXPECT_EQ(num(doc, "end"), num(doc, "size"));
    // Two readings of the checksum rule agree.
    EXPECT_EQ(num(doc, "checksum"), drawing.Checksum());

    // Our reader gives the same views, sheet and settings back.
    const CDrawSettings written = g_settings;
    // The settings are global and still hold what was written. Without this reset the view scale
    // of 0.4 would be found even if the read had skipped it; the default is 1.0.
    g_settings = CDrawSettings();
    CDrawing back;
    back.Init(&project, 1);
    ASSERT_EQ(ReadDwoFile(path, &back), 1);
    EXPECT_STREQ(g_settings.headingTextStyle, written.headingTextStyle);
    EXPECT_EQ(g_settings.viewScale, 0.4);
    ASSERT_EQ(back.GetViewCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(back.views[i].IsEqual(drawing.views[i])) << i;
    EXPECT_EQ(back.format, 6);
    EXPECT_EQ(back.width, 50.04);
    EXPECT_EQ(back.originX, -3);
    EXPECT_EQ(g_drawingChecksum, drawing.Checksum());
    // The checksum covers g_settings as well as the drawing, so it agrees only if both came back.
    EXPECT_EQ(back.Checksum(), drawing.Checksum());
}

// Reads a file with views of versions 0 to 3. Fields that an old version did not store have to be
// filled in: the scale from the file's settings, the text factor with 1.0, and isBaseView from the
// projection.
TEST_F(DrawingFile, OlderViewVersionsFollowTheirOwnRules) {
    g_settings.viewScale = 7.0;  // the file's own settings must win
    const std::string path = dwo_fixture(dir, "old_versions");
    ASSERT_EQ(ReadDwoFile(path, &drawing), 1);
    EXPECT_EQ(g_settings.viewScale, 0.5);
    EXPECT_STREQ(g_settings.heading.text, "Alt");
    EXPECT_EQ(drawing.format, 3);
    EXPECT_EQ(drawing.orientation, 1);
    EXPECT_EQ(drawing.originY, -2.5);
    // Seven views stored; the one whose members are all beyond the project's three is gone.
    struct Want {
        double scale, textFactor;
        int isBaseView;
        std::vector<int> members;
    };
    // In file order, with the dropped view left out: six rows for seven stored views. A view with
    // some valid members keeps those; a view with none left is not added.
    const std::vector<Want> want = {
        {0.5, 1.0, 1, {0, 1}},   // version 0: scale of the file's settings, x-y view is base
        {4.0, 1.0, 0, {2}},      // version 1: scale stored
        {0.25, 0.8, 0, {0, 2}},  // version 2: text factor stored, y-z view
        {2.0, 2.0, 1, {1}},      // version 2, x-y view
        {5.0, 0.5, 1, {0}},      // version 3: isBaseView stored for an x-z view
        {2.0, 1.5, 1, {2}},      // version 3: the negative index dropped
    };
    // Has to stop the test on a mismatch, since the loop below indexes drawing.views by the rows
    // of the table.
    ASSERT_EQ(drawing.GetViewCount(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const CDrawingView& v = drawing.views[i];
        EXPECT_EQ(v.scale, want[i].scale) << i;
        EXPECT_EQ(v.textFactor, want[i].textFactor) << i;
        EXPECT_EQ(v.isBaseView, want[i].isBaseView) << i;
        EXPECT_EQ(v.undoLevel, -1);
        // A pointer cannot come from the file, so the reader has to set it to the drawing being
        // read, whatever the version of the view.
        EXPECT_EQ(v.drawing, &drawing);
        std::vector<int> members;
        for (const CViewMember& m : v.members) members.push_back(m.member);
        EXPECT_EQ(members, want[i].members) << i;
        EXPECT_EQ(v.position.x, 10.0);
        EXPECT_EQ(v.shiftX, 0.5);
    }
    // Marks are cleared in base views only.
    EXPECT_EQ(drawing.views[0].members[0].mark, 0);
    // View 5 is a base view too, according to the last row of the table.
    EXPECT_EQ(drawing.views[5].members[0].hot, 0);
    EXPECT_TRUE(messages.boxes.empty());
}

// Each row makes one change to a copy of the same drawing and states whether the checksum must
// move. Marks, the undo level and the z position have to stay out of it, or merely selecting
// something would count as a change to the drawing.
TEST_F(DrawingFile, ChecksumIgnoresMarksAndDepthButSeesEverythingElse) {
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1})));
    const int32_t base = drawing.Checksum();
    struct Change {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the settings
        // rows reach g_settings as a global.
        void (*apply)(CDrawing&);
        bool changes;
    };
    const Change rows[] = {
        {"member mark", [](CDrawing& d) { d.views[0].members[1].mark = 1; }, false},
        {"member hot", [](CDrawing& d) { d.views[0].members[0].hot = 5; }, false},
        {"view marks", [](CDrawing& d) { d.views[0].marked = d.views[0].hot = 1; }, false},
        {"position z", [](CDrawing& d) { d.views[0].position.z = 99; }, false},
        {"undo level", [](CDrawing& d) { d.views[0].undoLevel = 3; }, false},
        {"position x", [](CDrawing& d) { d.views[0].position.x += 0.5; }, true},
        {"heading", [](CDrawing& d) { d.views[0].heading.text[0] = 'X'; }, true},
        {"member",
         [](CDrawing& d) {
             d.views[0].AddViewMember(CViewMember{2, 0, 0});
         },
         true},
        {"member index", [](CDrawing& d) { d.views[0].members[0].member = 2; }, true},
        {"grid", [](CDrawing& d) { d.gridOn = 1; }, true},
        {"settings", [](CDrawing&) { g_settings.axisColour = 7; }, true},
        {"label style", [](CDrawing&) { g_settings.labelTextStyle[0] = 'M'; }, true},
    };
    for (const Change& row : rows) {
        CDrawing changed;
        // Init gets 0 here and 1 in the fixture. The rows expecting no change hold only because
        // this difference does not enter the checksum.
        changed.Init(&project, 0);
        changed.views = drawing.views;
        // The settings rows alter the global that Checksum reads. It is put back after each row,
        // otherwise the rows after "settings" would differ from the base for the wrong reason.
        const CDrawSettings keep = g_settings;
        row.apply(changed);
        EXPECT_EQ(changed.Checksum() != base, row.changes) << row.name;
        g_settings = keep;
    }
}

// The rule checked here: word i is read little-endian, filled up with zeros if bytes are missing
// at the end, XORed with i, rotated left by i mod 32 and XORed into the sum. For the first case 1
// ^ 6 is 7 and 7 ^ 4 is 3.
TEST(DrawingChecksum, ChecksumAddByHand) {
    // Words 1, 2 and 3 (the last from one byte): 1 ^ rotl(2 ^ 1, 1) ^ rotl(3 ^ 2, 2) = 1 ^ 6 ^ 4.
    const uint8_t bytes[] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    uint32_t sum = 0;
    ChecksumAdd(bytes, sizeof bytes, sum);
    EXPECT_EQ(sum, 3u);
    // Word 33 turns by 1: 0x80000000 ^ 33 rotated left by one.
    std::vector<uint8_t> long_run(34 * 4, 0);
    // Byte 3 is the top byte of a little-endian word, so word 33 becomes 0x80000000. Its top bit
    // is set to show that the rotation brings it round to bit 0 instead of losing it.
    long_run[33 * 4 + 3] = 0x80;
    sum = 0;
    ChecksumAdd(long_run.data(), long_run.size(), sum);
    uint32_t want = 0;
    // The zero words still count through their index: word 1 gives 2, word 2 gives 8, and word 32
    // gives 32 because its rotation is back at 0. The condition avoids a shift by 32, which is
    // undefined for a 32-bit value.
    for (uint32_t i = 0; i < 33; ++i) want ^= (i << (i % 32)) | (i % 32 ? i >> (32 - i % 32) : 0);
    // 0x80000000 ^ 33 is 0x80000021; rotated left by one it is 0x43.
    want ^= ((0x80000000u ^ 33u) << 1) | ((0x80000000u ^ 33u) >> 31);
    EXPECT_EQ(sum, want);
}

// One field of the header is overwritten in an otherwise valid file. Offset 0 stands for the text
// at the start and leaves the value unused; the other offsets take the value as a 32-bit integer.
struct HeaderRow {
    std::string name;
    size_t offset;
    int32_t value;
    int message;  // 0 accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << row.name;
}

class DwoHeaderRows : public DrawingFile, public ::testing::WithParamInterface<HeaderRow> {};

// A refused file must have no effect beyond its message: settings and drawing stay as they were.
// An accepted one must deliver its single view without any message.
TEST_P(DwoHeaderRows, AcceptsOrRefusesWithItsMessage) {
    const HeaderRow& r = GetParam();
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {1})));
    std::string bytes = DwoFileBytes(&drawing);
    if (r.offset == 0) {
        // 14 letters and a NUL replace the start of the text; what is left of the old text stays
        // behind the NUL.
        std::memcpy(&bytes[0], "Something else\0", 15);
    } else {
        store_i32(reinterpret_cast<uint8_t*>(&bytes[r.offset]), r.value);
    }
    const std::string path = (dir / "h.dwo").string();
    test::spill_bytes(path, bytes);
    // Set after the bytes were made, so the file holds another value. If the header were checked
    // only after the settings had been read, the 11 would be gone.
    g_settings.dimStyle = 11;
    CDrawing target;
    target.Init(&project, 1);
    const int result = ReadDwoFile(path, &target);
    if (r.message == 0) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(target.GetViewCount(), 1);
        EXPECT_TRUE(messages.boxes.empty());
    } else {
        EXPECT_EQ(result, 0);
        // Must stop here when there is no box, since the next lines use the first one.
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, DrawString(r.message, path));
        EXPECT_EQ(messages.boxes[0].kind, BoxKind::error);
        EXPECT_EQ(g_settings.dimStyle, 11) << "settings taken over from a refused file";
        EXPECT_EQ(target.GetViewCount(), 0);
    }
}

// The type has to be 4000, the version 0 or 1, and the field at 44 zero; the text and the field at
// 48 are not checked. A nonzero field at 44 gives the same message as a wrong version. The row
// names become test names, in which GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drawing, DwoHeaderRows,
                         ::testing::Values(HeaderRow{"version_0", 40, 0, 0},
                                           HeaderRow{"other_text", 0, 0, 0},
                                           HeaderRow{"at48_ignored", 48, 77, 0},
                                           HeaderRow{"type_4001", 36, 4001, MSG_DWO_TYPE},
                                           HeaderRow{"version_2", 40, 2, MSG_DWO_VERSION},
                                           HeaderRow{"version_negative", 40, -1, MSG_DWO_VERSION},
                                           HeaderRow{"at44_set", 44, 1, MSG_DWO_VERSION}),
                         [](const ::testing::TestParamInfo<HeaderRow>& p) { return p.param.name; });

TEST_F(DrawingFile, TheDrawingPartAloneReadsBackAndAShortOneChangesNothing) {
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 2})));
    drawing.gridSpacing = 2.5;
    ByteWriter part;
    drawing.Write(part);
    // 80 bytes for the sheet, 158 for the view and 2 * 12 for its members: 262.
    EXPECT_EQ(part.size(), DWO_SHEET_PART_SIZE + DWO_VIEW_SIZE + 24);
    CDrawing back;
    back.Init(&project, 1);
    ByteReader in(part.bytes().data(), part.size());
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_EQ(back.gridSpacing, 2.5);
    ASSERT_EQ(back.GetViewCount(), 1);
    EXPECT_TRUE(back.views[0].IsEqual(drawing.views[0]));
    // Cut inside the last member record: read as far as it goes, the member's index is there.
    CDrawing shortRead;
    shortRead.Init(&project, 1);
    ByteReader cut(part.bytes().data(), part.size() - 1);
    // A result of 0 reports that the part was short; it does not mean the drawing is untouched.
    // The grid spacing and the view read up to that point are already in it.
    EXPECT_EQ(shortRead.Read(cut), 0);
    EXPECT_EQ(shortRead.gridSpacing, 2.5);
    ASSERT_EQ(shortRead.GetViewCount(), 1);
    EXPECT_TRUE(shortRead.views[0].IsEqual(drawing.views[0]));
}

// Pins the message texts, including the space between the opening quote and the path in the first
// one. The expected strings contain umlauts, so the encoding of this source file matters.
TEST_F(DrawingFile, MessagesReadByteForByte) {
    EXPECT_EQ(DrawString(MSG_DWO_OPEN, "/p/a.dwo"),
              "Fehler beim Öffnen der RUMO/ZE-Datei\n\" /p/a.dwo\".");
    EXPECT_EQ(DrawString(MSG_DWO_TYPE, "x"),
              "Falscher Dateityp von \"x\"!\nDie Datei enthält keine RUMO/ZE-Daten.");
    EXPECT_EQ(DrawString(MSG_DWO_VERSION),
              "Die Datei kann nicht mit dieser Programmversion bearbeitet werden!");
    const std::string missing = (dir / "nope.dwo").string();
    // A file that cannot be opened gets a longer box than the bare text: the reason and the
    // consequence for the drawing are appended, each on a line of its own.
    EXPECT_EQ(ReadDwoFile(missing, &drawing), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    // The reason, and what follows for the drawing.
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_OPEN, missing) +
                                          "\nDatei oder Verzeichnis nicht gefunden"
                                          "\nDie Zeichnung beginnt mit der Grundansicht.");
}

// Offsets in a file of the settings below and two views: members {0, 1, 2} and {1}.
constexpr size_t kSettingsAt = DWO_HEADER_SIZE;
// 52 + 112 = 164. The field is a double, so a cut has to leave at least 172 bytes for it to be
// read.
constexpr size_t kCharWidthAt = kSettingsAt + 2 + 20 + 24 + 66;
// 52 + 237 = 289, the length of a defaults file.
constexpr size_t kSheetAt = kSettingsAt + SETTINGS_PART_SIZE;
// 289 + 80 = 369; the first member record of this view follows at 369 + 158 = 527.
constexpr size_t kView0At = kSheetAt + DWO_SHEET_PART_SIZE;
// 369 + 158 + 36 = 563.
constexpr size_t kView1At = kView0At + DWO_VIEW_SIZE + 3 * 12;
// 563 + 158 + 12 = 733, checked against the real file length in Stored().
constexpr size_t kTwoViewsEnd = kView1At + DWO_VIEW_SIZE + 12;

// Two fields serve as probes, charWidth in the settings and format in the sheet. Each has one
// value in the file and another in memory, so the value found afterwards tells on which side of
// the cut the field lay.
struct CutRow {
    std::string name;
    size_t length;     // bytes left of the file
    int result;        // 0 refused with message 2009
    double charWidth;  // 0.9 as stored, 0.6 as before the read
    int32_t format;    // 1 as stored, 4 as before the read
    int views;         // views read
    int lastMembers;   // members of the last view read
};

void PrintTo(const CutRow& row, std::ostream* os) {
    *os << row.name;
}

class DwoCutRows : public DrawingFile, public ::testing::WithParamInterface<CutRow> {
  protected:
    // Returns the complete file and leaves its content in the fixture's drawing for comparison.
    // The character width is 0.9 only while the bytes are made and 0.6 afterwards, so a width of
    // 0.9 after the read can only come from the file.
    std::string Stored() {
        drawing.format = 1;
        EXPECT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1, 2})));
        EXPECT_TRUE(drawing.AddView(test::sample_view(drawing, {1}, 12)));
        g_settings.charWidth = 0.9;
        const std::string bytes = DwoFileBytes(&drawing);
        EXPECT_EQ(bytes.size(), kTwoViewsEnd);
        g_settings.charWidth = 0.6;
        return bytes;
    }
};

TEST_P(DwoCutRows, IsReadAsFarAsItGoes) {
    const CutRow& r = GetParam();
    const std::string bytes = Stored();
    const std::string path = (dir / "cut.dwo").string();
    test::spill_bytes(path, bytes.substr(0, r.length));
    CDrawing target;
    target.Init(&project, 1);
    // The counterpart of the 0.6 above: the file holds format 1.
    target.format = 4;
    EXPECT_EQ(ReadDwoFile(path, &target), r.result);
    // Every cut in the table gives exactly one message, an error or a warning.
    ASSERT_EQ(messages.boxes.size(), 1u);
    if (r.result == 0) {
        EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_TYPE, path));
    } else {
        EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
        EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_INCOMPLETE, path));
        EXPECT_NE(messages.boxes[0].text.find("unvollständig"), std::string::npos);
        // After an incomplete read the checksum is that of what was actually taken over, not of
        // the file as it was once written.
        EXPECT_EQ(g_drawingChecksum, target.Checksum());
    }
    // The state of the last read is kept for the path. WriteDwoFile relies on it to ask before it
    // replaces a file of which a part was not read.
    EXPECT_FALSE(DwoFileReadFully(path));
    EXPECT_EQ(g_settings.charWidth, r.charWidth);
    EXPECT_EQ(target.format, r.format);
    // Stops on a mismatch, because the members are then looked up in view r.views - 1 of the
    // stored drawing.
    ASSERT_EQ(target.GetViewCount(), r.views);
    if (r.views > 0) {
        const CDrawingView& last = target.views.back();
        EXPECT_EQ(last.GetMemberCount(), r.lastMembers);
        // What was read is what was stored.
        for (int i = 0; i < r.lastMembers; ++i)
            EXPECT_EQ(last.members[static_cast<size_t>(i)].member,
                      drawing.views[static_cast<size_t>(r.views - 1)]
                          .members[static_cast<size_t>(i)]
                          .member);
        EXPECT_EQ(last.position.x, drawing.views[static_cast<size_t>(r.views - 1)].position.x);
    }
}

// The file type lies in bytes 36 to 39, so 39 bytes are refused and 40 are read as far as they go.
// A field counts only when whole: 7 of the 8 bytes of charWidth leave 0.6. A view without one
// member index is dropped; 16 bytes of member records hold one full record and the index of the
// next, hence two members. The last row cuts 4 of the final 12 bytes and still gets that member's
// index.
INSTANTIATE_TEST_SUITE_P(
    Drawing, DwoCutRows,
    ::testing::Values(
        CutRow{"empty", 0, 0, 0.6, 4, 0, 0}, CutRow{"before_the_file_type", 39, 0, 0.6, 4, 0, 0},
        CutRow{"after_the_file_type", 40, 1, 0.6, 4, 0, 0},
        CutRow{"inside_charWidth", kCharWidthAt + 7, 1, 0.6, 4, 0, 0},
        CutRow{"after_charWidth", kCharWidthAt + 8, 1, 0.9, 4, 0, 0},
        CutRow{"after_the_format", kSheetAt + 6, 1, 0.9, 1, 0, 0},
        CutRow{"before_the_first_member", kView0At + DWO_VIEW_SIZE, 1, 0.9, 1, 0, 0},
        CutRow{"inside_the_first_member", kView0At + DWO_VIEW_SIZE + 3, 1, 0.9, 1, 0, 0},
        CutRow{"after_two_member_indexes", kView0At + DWO_VIEW_SIZE + 16, 1, 0.9, 1, 1, 2},
        CutRow{"inside_the_second_view", kView1At + 40, 1, 0.9, 1, 1, 3},
        CutRow{"last_4_bytes", kTwoViewsEnd - 4, 1, 0.9, 1, 2, 1}),
    [](const ::testing::TestParamInfo<CutRow>& p) { return p.param.name; });

// Tries each length from 0 up to one byte short of the full file, in memory, to find cuts that the
// chosen rows above do not cover.
TEST_F(DrawingFile, NoCutCrashesOrHangsAndEveryCutSaysSo) {
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1, 2})));
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {1}, 12)));
    const std::string bytes = DwoFileBytes(&drawing);
    for (size_t n = 0; n < bytes.size(); ++n) {
        CDrawing target;
        target.Init(&project, 1);
        // Emptied for each length, so that the count below belongs to this one read.
        messages.boxes.clear();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const int result = ReadDwoBytes(std::span(data, n), "t.dwo", &target);
        // The same limit as in the rows above: the header must reach to the end of the file type
        // at byte 40.
        ASSERT_EQ(result, n < 40 ? 0 : 1) << n;
        ASSERT_EQ(messages.boxes.size(), 1u) << n;
        EXPECT_EQ(messages.boxes[0].text,
                  DrawString(result ? MSG_DWO_INCOMPLETE : MSG_DWO_TYPE, "t.dwo"))
            << n;
        // Views read are the stored ones, each cut at most at its end.
        ASSERT_LE(target.GetViewCount(), 2) << n;
        for (int v = 0; v < target.GetViewCount(); ++v) {
            const auto& got = target.views[static_cast<size_t>(v)].members;
            const auto& want = drawing.views[static_cast<size_t>(v)].members;
            ASSERT_LE(got.size(), want.size()) << n;
            for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].member, want[k].member) << n;
        }
    }
    // The defaults file alone is complete after 289 bytes and says nothing.
    messages.boxes.clear();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // With a null drawing the end of the settings is the end of the data. The loop above read the
    // same 289 bytes with a drawing and got the message that the file is incomplete.
    EXPECT_EQ(ReadDwoBytes(std::span(data, 289), "t.cfg", nullptr), 1);
    EXPECT_TRUE(messages.boxes.empty());
}

// The case: a drawing of six views with its last four bytes cut.
TEST_F(DrawingFile, ACutDrawingIsReadAndKeptAsBakWhenTheUserAgrees) {
    // Members run {0, 1}, {1, 2}, {2, 0} and round again, and the x position goes from 3.5 to 8.5,
    // so no two views are the same.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {i % 3, (i + 1) % 3}, 3.5 + i)));
    const std::string path = (dir / "Pos.dwo").string();
    ASSERT_EQ(WriteDwoFile(path, &drawing), 1);
    std::string cut = test::slurp_bytes(path);
    // Takes the end of the last member record. Its index comes first in the 12 bytes and survives,
    // which is why all six views still compare equal.
    cut.resize(cut.size() - 4);
    test::spill_bytes(path, cut);

    CDrawing back;
    back.Init(&project, 1);
    ASSERT_EQ(ReadDwoFile(path, &back), 1);
    ASSERT_EQ(back.GetViewCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(
            back.views[static_cast<size_t>(i)].IsEqual(drawing.views[static_cast<size_t>(i)]))
            << i;
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_INCOMPLETE, path));

    // No: the file stays as it is, and nothing beside it.
    messages.boxes.clear();
    messages.answer(0);
    // Declining returns 0 like a failed save, so a caller must not treat the drawing as stored.
    EXPECT_EQ(WriteDwoFile(path, &back), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_REPLACE_UNREAD, path));
    EXPECT_NE(messages.boxes[0].text.find(path + ".bak"), std::string::npos);
    EXPECT_EQ(test::slurp_bytes(path), cut);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

    // Yes: the old file is kept as ".bak", the new one is complete.
    messages.boxes.clear();
    messages.answer(1);
    EXPECT_EQ(WriteDwoFile(path, &back), 1);
    EXPECT_EQ(test::slurp_bytes(path + ".bak"), cut);
    // The drawing read back carries everything the original had, so the new file is byte for byte
    // the uncut one, including the four bytes that were missing.
    EXPECT_EQ(test::slurp_bytes(path), DwoFileBytes(&drawing));
    // A successful save also clears the mark left by the incomplete read, and this is what keeps
    // the following save silent.
    EXPECT_TRUE(DwoFileReadFully(path));
    // The next save asks no more.
    messages.boxes.clear();
    EXPECT_EQ(WriteDwoFile(path, &back), 1);
    EXPECT_TRUE(messages.boxes.empty());
}

// A refused file leaves the new drawing empty, so saving it would put an empty drawing over data
// that was never read. The same question as for a cut file stands before that.
TEST_F(DrawingFile, ARefusedDrawingIsNotReplacedWithoutAsking) {
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1})));
    std::string bytes = DwoFileBytes(&drawing);
    // Offset 36 holds the file type; with 4001 the whole file is refused although the rest of it
    // is valid.
    store_i32(reinterpret_cast<uint8_t*>(&bytes[36]), 4001);
    const std::string path = (dir / "Other.dwo").string();
    test::spill_bytes(path, bytes);
    CDrawing fresh;
    fresh.Init(&project, 1);
    EXPECT_EQ(ReadDwoFile(path, &fresh), 0);
    EXPECT_FALSE(DwoFileReadFully(path));
    messages.boxes.clear();
    EXPECT_EQ(WriteDwoFile(path, &fresh), 0);  // no answer given: No
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(test::slurp_bytes(path), bytes);
    messages.answer(1);
    EXPECT_EQ(WriteDwoFile(path, &fresh), 1);
    EXPECT_EQ(test::slurp_bytes(path + ".bak"), bytes);
}

// Something in the place of the backup "<name>.bak" when a drawing read incompletely is replaced:
// a link to a user's file is replaced by the copy and what it led to is not written; a folder,
// pipe or link to a device stays, is named as the reason and stops the save. The copy is a new
// file, so nothing blocks.
struct BackupRow {
    const char* name;
    const char* kind;  // "link", "folder", "fifo", "device" (a link to /dev/null)
    bool saves;
};

void PrintTo(const BackupRow& row, std::ostream* os) {
    *os << row.name;
}

// Joins the drawing fixture with the row parameter, as TEST_P needs both.
class DwoBackupRows : public DrawingFile, public ::testing::WithParamInterface<BackupRow> {};

// The drawing is saved, cut and read again, so that saving has to make a backup. Only then is the
// obstacle put at the backup's name and the save repeated with the answer yes.
TEST_P(DwoBackupRows, KeepsTheUsersFilesAndSaysWhy) {
    namespace fs = std::filesystem;
    const BackupRow& row = GetParam();
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1})));
    const std::string path = (dir / "Pos.dwo").string();
    const std::string bak = path + ".bak";
    ASSERT_EQ(WriteDwoFile(path, &drawing), 1);
    std::string cut = test::slurp_bytes(path);
    cut.resize(cut.size() - 4);
    test::spill_bytes(path, cut);
    // This read marks the path as incomplete; without it WriteDwoFile would neither ask nor make a
    // backup. Its warning is cleared further down, before the boxes are counted.
    ASSERT_EQ(ReadDwoFile(path, &drawing), 1);
    const std::string user = (dir / "Brief.txt").string();
    test::spill_bytes(user, "the user's letter");
    const std::string kind = row.kind;
    if (kind == "link") fs::create_symlink(user, bak);
    if (kind == "folder") fs::create_directory(bak);
    if (kind == "fifo") {
        // Opening a pipe for writing normally waits until somebody reads from it, so a save that
        // opened this name for its copy could hang the test.
        ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
    }
    if (kind == "device") fs::create_symlink("/dev/null", bak);
    messages.boxes.clear();
    messages.answer(1);
    EXPECT_EQ(WriteDwoFile(path, &drawing), row.saves ? 1 : 0);
    // Checked for every row. For the link it shows that the copy was not written through to the
    // file it led to.
    EXPECT_EQ(test::slurp_bytes(user), "the user's letter");
    if (row.saves) {
        ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.back().text;
        // is_symlink looks at the name itself and does not follow it, so the backup is now a file
        // of its own.
        EXPECT_FALSE(fs::is_symlink(bak));
        EXPECT_EQ(test::slurp_bytes(bak), cut);
        EXPECT_EQ(test::slurp_bytes(path), DwoFileBytes(&drawing));
        return;
    }
    // The question first, then the error. The yes alone does not let the save go on; the copy has
    // to succeed before the drawing file is touched.
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[1].kind, BoxKind::error);
    EXPECT_EQ(messages.boxes[1].text, "Die Sicherungskopie \"" + bak +
                                          "\" kann nicht angelegt werden.\n" + kNameTakenNotPlain +
                                          "\nDie Zeichnungsdatei wurde nicht überschrieben.");
    // The incomplete file is still the only copy of its data, so it must be unchanged when no
    // backup could be made.
    EXPECT_EQ(test::slurp_bytes(path), cut);
    if (kind == "folder") {
        // symlink_status does not follow links, so this and the next check see the object at the
        // name itself.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(bak)));
    }
    if (kind == "fifo") {
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(bak)));
    }
    if (kind == "device") {
        EXPECT_EQ(fs::read_symlink(bak), "/dev/null");
    }
}

// "saves" is true only for the link to an ordinary file; the other three give the same reason in
// their message.
INSTANTIATE_TEST_SUITE_P(Drawing, DwoBackupRows,
                         ::testing::Values(BackupRow{"LinkToAUserFile", "link", true},
                                           BackupRow{"Folder", "folder", false},
                                           BackupRow{"Fifo", "fifo", false},
                                           BackupRow{"LinkToADevice", "device", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DrawingFile, HostileCountsAndNamesWithoutNul) {
    struct Row {
        const char* fixture;
        int result;
        int views;
    };
    // Counts beyond the bytes: the file ends early and is read as far as it goes.
    for (const Row& row : {Row{"huge_views", 1, 1}, Row{"huge_members", 1, 1},
                           Row{"negative_views", 1, 0}, Row{"no_nul", 1, 1}}) {
        messages.boxes.clear();
        const std::string path = dwo_fixture(dir, row.fixture);
        CDrawing target;
        target.Init(&project, 1);
        EXPECT_EQ(ReadDwoFile(path, &target), row.result) << row.fixture;
        // A huge count must end at the end of the data and not lead to that many entries. A
        // negative count is taken as no views, without a message.
        EXPECT_EQ(target.GetViewCount(), row.views) << row.fixture;
        const bool cut = std::string(row.fixture).starts_with("huge");
        EXPECT_EQ(messages.boxes.size(), cut ? 1u : 0u) << row.fixture;
        if (std::string(row.fixture) == "no_nul") {
            // The text fields have 33 bytes. If all are filled in the file, the reader still has
            // to leave a NUL in the last one, so the length is 32 and strlen stays within the
            // field.
            EXPECT_EQ(std::strlen(target.views[0].heading.text), 32u);
            EXPECT_EQ(std::strlen(g_settings.labelTextStyle), 32u);
        }
    }
}

TEST_F(DrawingFile, AFailedSaveKeepsTheOldFileAndTheChecksum) {
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {0, 1, 2})));
    const std::string path = (dir / "Pos.dwo").string();
    ASSERT_EQ(WriteDwoFile(path, &drawing), 1);
    const std::string before = test::slurp_bytes(path);
    const int32_t saved = g_drawingChecksum;

    // Makes the drawing differ from the file, so that a new file or a new checksum could be told
    // from the old one.
    ASSERT_TRUE(drawing.AddView(test::sample_view(drawing, {2}, 40)));
    // The disk fills after the first 100 bytes of the new file.
    size_t written = 0;
    // A write that would pass 100 bytes in total fails as a whole with ENOSPC. If the writer hands
    // over the 733 bytes in one piece, the first call already fails and nothing is written.
    AtomicFile::set_write_hook([&written](int fd, const void* data, size_t size) -> ssize_t {
        if (written + size > 100) {
            errno = ENOSPC;
            return -1;
        }
        written += size;
        return ::write(fd, data, size);
    });
    const int result = WriteDwoFile(path, &drawing);
    // The hook is static and refers to the local counter, so it has to go before this function
    // ends. It is removed ahead of the checks because a failing ASSERT returns at once.
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(result, 0);
    // The old content is complete, so the new bytes cannot have gone straight into this file.
    EXPECT_EQ(test::slurp_bytes(path), before);
    // The checksum still belongs to the drawing with one view, so the second view continues to
    // count as not saved.
    EXPECT_EQ(g_drawingChecksum, saved);
    ASSERT_EQ(messages.boxes.size(), 1u);
    // Saving uses the same opening line as a failed read, followed by the system's reason; the
    // sentence about starting with a basic view belongs to reading alone.
    EXPECT_EQ(messages.boxes[0].text,
              "Fehler beim Öffnen der RUMO/ZE-Datei\n\" " + path + "\".\nDie Datei " + path +
                  " kann nicht geschrieben werden: Auf dem Gerät ist kein Speicherplatz mehr "
                  "verfügbar");
    // Nothing but the file is left in the folder.
    int files = 0;
    // Counts every entry, hidden ones included, so a temporary file left by the failed save would
    // make it two.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace rumo
