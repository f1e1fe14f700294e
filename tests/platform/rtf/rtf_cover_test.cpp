// The cover page's project data: kept beside the position and filled into a template's marks.
#include "platform/rtf/rtf_cover.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

struct FillCase {
    const char* name;
    const char* rtf;
    const char* expected;
};

void PrintTo(const FillCase& row, std::ostream* os) {
    *os << row.name;
}

class CoverFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(CoverFill, MarksOfKnownFieldsTakeTheEscapedValue) {
    const CoverData data = {{"Projekt", "Halle Nord"},
                            {"Bauherr", "M\xC3\xBCller & {S\xC3\xB6hne}\\"}};
    EXPECT_EQ(cover_fill(GetParam().rtf, data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverFill,
    ::testing::Values(FillCase{"Plain", "Projekt: @Projekt@\\par", "Projekt: Halle Nord\\par"},
                      FillCase{"BracesBackslashAndUmlautsEscaped", "@Bauherr@",
                               "M\\'fcller & \\{S\\'f6hne\\}\\\\"},
                      FillCase{"UnsetFieldGivesNothing", "[@Datum@]", "[]"},
                      FillCase{"UnknownMarksStay", "a@b@ c@Projekt", "a@b@ c@Projekt"},
                      FillCase{"MarkAfterAnUnknownOne", "x@y@Projekt@", "x@yHalle Nord"},
                      FillCase{"TwoMarksInARow", "@Projekt@@Projekt@", "Halle NordHalle Nord"}),
    [](const auto& p) { return std::string(p.param.name); });

std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A project data file as another installation or an editor writes it, and what its fields read
// as: the file's encoding is decided once for all of it, so a Windows-1252 "ß°" (DF B0) stays
// "ß°" although the two bytes alone form a UTF-8 sign; the cover page prints what is shown.
struct ReadCase {
    const char* name;
    std::string file;
    std::string projekt;  // UTF-8
    std::string bauherr;  // UTF-8
    std::string printed;  // "@Projekt@|@Bauherr@" filled
};

void PrintTo(const ReadCase& row, std::ostream* os) {
    *os << row.name;
}

class CoverDataRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CoverDataRead, FieldsReadInTheFilesEncoding) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    put_file(path, GetParam().file);
    CoverData data;
    ASSERT_TRUE(cover_data_load(path, data));
    EXPECT_EQ(data["Projekt"], GetParam().projekt);
    EXPECT_EQ(data["Bauherr"], GetParam().bauherr);
    EXPECT_EQ(cover_fill("@Projekt@|@Bauherr@", data), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CoverDataRead,
    ::testing::Values(
        ReadCase{"Windows1252", "[Deckblatt]\r\nProjekt=Halle\r\nBauherr=M\xFCller Ma\xDF\xB0\r\n",
                 "Halle", "Müller Maß°", "Halle|M\\'fcller Ma\\'df\\'b0"},
        ReadCase{"Windows1252SharpSAndDegreeInAFieldOfTheirOwn",
                 "[Deckblatt]\nProjekt=Ma\xDF\xB0\nBauherr=M\xFCller\n", "Maß°", "Müller",
                 "Ma\\'df\\'b0|M\\'fcller"},
        ReadCase{"Windows1252UmlautDegreeSquare", "[Deckblatt]\nProjekt=\xFC\xB0\xB2\n", "ü°²", "",
                 "\\'fc\\'b0\\'b2|"},
        ReadCase{"Windows1252BytesF5ToFF", "[Deckblatt]\nBauherr=\xF5\xF8\xFC\xFF \x80\n", "",
                 "õøüÿ €", "|\\'f5\\'f8\\'fc\\'ff \\'80"},
        ReadCase{"Windows1252CutSequenceAtTheEnd", "[Deckblatt]\nProjekt=Stra\xC3\n", "StraÃ", "",
                 "Stra\\'c3|"},
        ReadCase{"Windows1252CutSequenceBeforeALetter", "[Deckblatt]\nProjekt=\xE2\x82x\n", "â‚x",
                 "", "\\'e2\\'82x|"},
        ReadCase{"Utf8", "[Deckblatt]\nProjekt=Halle\nBauherr=Müller Maß° Ω\n", "Halle",
                 "Müller Maß° Ω", "Halle|M\\'fcller Ma\\'df\\'b0 \\u937?"},
        ReadCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF[Deckblatt]\r\nBauherr=Müller Maß°\r\n", "",
                 "Müller Maß°", "|M\\'fcller Ma\\'df\\'b0"}),
    [](const auto& p) { return std::string(p.param.name); });

// What the user did not change keeps its bytes: comments, blank lines, other sections and
// unknown names, the line ends, the byte-order mark and the fields' own bytes.
TEST(CoverData, AFieldIsWrittenInTheFilesEncodingAndEverythingElseKeepsItsBytes) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    const std::string head = "; von Hand\r\n[Deckblatt]\r\nProjekt = Halle S\xFC\x64\r\n";
    const std::string tail = "Datum=1.2.2026\r\n\r\n[Andere]\r\nx=\xE4\r\n";
    const std::string before = head + "Bauherr=M\xFCller Ma\xDF\xB0\r\n" + tail;
    put_file(path, before);

    CoverData shown;
    ASSERT_TRUE(cover_data_load(path, shown));
    ASSERT_TRUE(cover_data_save(path, shown)) << "every field as it was read";
    EXPECT_EQ(file_bytes(path), before);
    ASSERT_TRUE(cover_data_save(path, {})) << "nothing changed";
    EXPECT_EQ(file_bytes(path), before);

    ASSERT_TRUE(cover_data_save(path, {{"Projekt", "Halle Süd"}, {"Bauherr", "Maß & Söhne €"}}));
    EXPECT_EQ(file_bytes(path), head + "Bauherr=Ma\xDF & S\xF6hne \x80\r\n" + tail);

    // A character Windows-1252 lacks: refused by name, the file as it was.
    const std::string kept = file_bytes(path);
    std::string why;
    CoverRefusal refused;
    EXPECT_FALSE(cover_data_save(path, {{"Datum", "2.2.2026"}, {"Bauherr", "M\xC3\xBCller Ω"}},
                                 &why, &refused));
    EXPECT_EQ(refused.key, "Bauherr");
    EXPECT_EQ(refused.character, "Ω");
    EXPECT_EQ(file_bytes(path), kept);

    // A UTF-8 file with its byte-order mark takes the character as UTF-8.
    const std::string utf8 = "\xEF\xBB\xBF[Deckblatt]\nProjekt=Maß°\nBauherr=Müller\n";
    put_file(path, utf8);
    ASSERT_TRUE(cover_data_save(path, {{"Projekt", "Maß°"}, {"Bauherr", "Müller Ω"}}));
    EXPECT_EQ(file_bytes(path), "\xEF\xBB\xBF[Deckblatt]\nProjekt=Maß°\nBauherr=Müller Ω\n");
}

// A Windows-1252 file whose only byte that is no UTF-8 goes with a change would read as UTF-8
// next time ("Maß°" as a sign of U+07F0): it becomes UTF-8 as a whole, each text as it was.
TEST(CoverData, AWindowsFileThatWouldReadAsUtf8AfterAChangeBecomesUtf8) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    put_file(path, "[Deckblatt]\nProjekt=Ma\xDF\xB0\nBauherr=M\xFCller\n");
    ASSERT_TRUE(cover_data_save(path, {{"Bauherr", "Meier"}}));
    EXPECT_EQ(file_bytes(path), "[Deckblatt]\nProjekt=Maß°\nBauherr=Meier\n");
    CoverData back;
    ASSERT_TRUE(cover_data_load(path, back));
    EXPECT_EQ(back["Projekt"], "Maß°");
}

// A new file is UTF-8 and holds the fields that have a text; without one nothing is written.
TEST(CoverData, ANewFileHoldsTheFieldsWithAText) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    ASSERT_TRUE(cover_data_save(path, {{"Projekt", ""}, {"Bauherr", ""}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(cover_data_save(path, {{"Projekt", ""}, {"Bauherr", "Müller Ω"}}));
    EXPECT_EQ(file_bytes(path), "[Deckblatt]\nBauherr=Müller Ω\n");
}

TEST(CoverData, PathFollowsTheOpenPosition) {
    RTFX_SetCurrentFile("\"/data/Projekt A/halle.rmo\" /p");
    EXPECT_EQ(cover_data_path(), std::filesystem::path("/data/Projekt A/halle.dbl"));
}

TEST(CoverData, RoundTripAndAFailedSaveKeepsTheLastGoodFile) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    CoverData missing;
    EXPECT_TRUE(cover_data_load(path, missing)) << "no file yet is no error";
    EXPECT_TRUE(missing.empty());

    const CoverData data = {
        {"Projekt", "  Halle = Nord  "}, {"Datum", "15.12.2026"}, {"Bemerkung", "not a field"}};
    ASSERT_TRUE(cover_data_save(path, data));
    CoverData back;
    ASSERT_TRUE(cover_data_load(path, back));
    EXPECT_EQ(back.at("Projekt"), "  Halle = Nord  ");
    EXPECT_EQ(back.at("Datum"), "15.12.2026");
    EXPECT_EQ(back.count("Bemerkung"), 0u);

    // A folder in the file's place cannot be replaced: the save fails and says so.
    const auto blocked = dir.path() / "blocked.dbl";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(cover_data_save(blocked, data));
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
}

}  // namespace
}  // namespace rumo
