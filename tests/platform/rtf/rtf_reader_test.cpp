// Documents of the writer read back by an independent reader: LibreOffice converts them, all in one
// call, to XHTML, and the tests find headings, every table cell in its row, umlauts, Greek signs
// and model names full of RTF control characters shown as typed.
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the tests are skipped, except under
// CI (CI set in the environment), where they fail.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_cover.h"
#include "platform/rtf/rtf_document.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;
using test::ReadBack;
using Table = test::OfficeTable;

// Names as a model may hold them.
const char* const kNastyNames[] = {
    "Dach}\\v {Hallo\\par", "{\\rtf1 \\b x}", "a\\'e4b", "\\u945?", "}}}{{{", "Träger \\cell\\row",
};

// The CSS rule of the span that holds exactly `text`, empty when there is none.
std::string style_of(const std::string& html, const std::string& text) {
    // Both angle brackets belong to the search, so the text must fill its span from end to end:
    // "rotwert" inside a longer span is not found. The first such span in the document counts.
    const size_t at = html.find(">" + text + "</span>");
    if (at == std::string::npos) return {};
    // Searching backwards from the text finds the nearest span opening before it, which is the
    // span's own tag and not that of an earlier one.
    const size_t open = html.rfind("<span class=\"", at);
    if (open == std::string::npos) return {};
    // 13 is the length of <span class=" including the quote, so the class name starts here and
    // runs to the next quote.
    const size_t from = open + 13;
    const std::string cls = html.substr(from, html.find('"', from) - from);
    // The " {" after the name keeps a short class name from matching a longer one that begins
    // alike, as T1 would match T10. This relies on the attribute holding a single class.
    const size_t rule = html.find("." + cls + " {");
    if (rule == std::string::npos) return {};
    // The rule comes back without its closing brace. An empty result from any of the exits above
    // makes the callers' find() return npos, so a missing span or rule fails their check.
    return html.substr(rule, html.find('}', rule) - rule);
}

// A 2 x 1 pixel PNG (red, blue), bytes written out by hand from the PNG format.
RtfPicture tiny_png(double w_cm, double h_cm) {
    const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B,
        0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
        0xCF, 0xC0, 0xC0, 0xC0, 0xC0, 0xF0, 0x1F, 0x00, 0x0A, 0xF9, 0x02, 0xFE, 0x4B, 0x2B, 0x7E,
        0x1B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The size in centimetres is handed over separately from the image bytes, so the same two
    // pixels serve for a 4.4 x 2.2 cm picture and for one given as 0 x 0.
    return RtfPicture{{std::begin(bytes), std::end(bytes)}, w_cm, h_cm};
}

// The writers return void because gtest's ASSERT macros need it. A failed ASSERT leaves just that
// writer; the suite set-up that called it goes on with the next document.
void write_input_document(const fs::path& path) {
    // The braces in the "@T" value and the umlaut in the title put special characters into the
    // options too. "toc" asks for the contents list that the heading test expects ahead of the
    // text.
    const std::string options =
        rtf_option_block({"Titel=Räumliches Stabwerk", "@T=Halle {Süd}", "toc"});
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, options.c_str()), 1);
    RTFX_Paragraph(1, "Eingabedaten");
    RTFX_Paragraph(2, "Knoten und Stäbe");
    RTFX_Paragraph(0, "Maße in m, Winkel in °, Kräfte in kN; Übersicht");
    const double widths[] = {1.5, 4.0, 2.5, 2.5};
    RTFX_BeginTable(4, widths);
    RTFX_RowStyle(1);
    RTFX_CellText("Stab");
    RTFX_CellText("\\ql Name");
    RTFX_CellText("L [m]");
    RTFX_CellText("{\\f2 a} [°]");
    RTFX_RowStyle(0);
    // Numbers the rows from 1 and also drives their values, so that each row differs: row 3 holds
    // 3, its name, 1.25 * 3 = 3.750 and -0.03. The expected table in the cell test is built with
    // the same count.
    int n = 1;
    for (const char* name : kNastyNames) {
        RTFX_CellInt("\\b @0", n);
        // Just the name is escaped. Escaping the whole string would turn the leading \ql into
        // visible text, and leaving the name raw would let its \cell\row or braces break up the
        // table.
        RTFX_CellText("\\ql " + rtf_escape(name));
        RTFX_CellDouble("@3", 1.25 * n);
        // One decimal brings the small negative values to the edge of rounding: -0.01 to -0.04
        // must show as 0.0 without a sign, -0.05 and -0.06 as -0.1.
        RTFX_CellDouble("\\cf6\\b @1", -0.01 * n);
        ++n;
    }
    // Sixteen bytes with no terminating zero, so the length has to be passed along. \xFC is ü in
    // Windows-1252 and no valid UTF-8 here; the field must read "Stütze {1} \par!".
    const char field[16] = {'S', 't', '\xFC', 't',  'z', 'e', ' ', '{',
                            '1', '}', ' ',    '\\', 'p', 'a', 'r', '!'};
    // The letter after the format's @0 is plain text, so the cell reads "7a".
    RTFX_CellInt("@0a", 7);
    RTFX_CellText("\\ql " + rtf_escape_field(field, sizeof field));
    RTFX_EndTable();  // a row of two cells, padded
    RTFX_Paragraph(3, "Zeichen");
    // The same letters appear inside and outside the Symbol font: Ö within {\f2 ...} has to become
    // a root sign, while the Ö after the group stays an umlaut.
    RTFX_Paragraph(0, "{\\f2 a b d e f g p q s S t x y} {\\f2 Þ Ö ¹ £ ¥} σ≈ε € ß Ä Ö Ü");
    // The last \f2 stands in no group and so holds to the end of the paragraph. The blank between
    // its two S is therefore set under the Symbol font as well.
    RTFX_Paragraph(0, "{\\f2 x }= 0.50, {\\f2 S s} \\f2 S S");
    // One closing brace too many, then a group left open. Passed on unbalanced, they would end the
    // document early or carry italics into what follows; the test wants "Broken markup and open"
    // and the later paragraphs intact.
    RTFX_Paragraph(0, "Broken {\\b markup} } and {\\i open");
    RTFX_Paragraph(0, "{\\cf16 grauwert} {\\cf2 blauwert} {\\cf6\\b rotwert}");
    RTFX_Paragraph(0,
                   "Nach dem Buch {\\i \"Tragf\u00e4higkeit\"} (Kindmann[@Ruhr-Universit\u00e4t "
                   "Bochum@], Frickel).");
    // A level 4 heading: the tests expect it without a number, and it is missing from the expected
    // contents list. The name's "}\v {" would end the group or hide text if it were not escaped.
    RTFX_Paragraph(4, "Nachweis für " + rtf_escape(kNastyNames[0]));
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

void write_picture_document(const fs::path& path) {
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(1, "Spannungen");
    // The first width is negative in both arrays, which marks the picture column. The remaining
    // widths agree, 6.0 against 3 * 2.0, so the head and body rows end at the same right edge.
    const double head[] = {-4.5, 6.0};
    const double body[] = {-4.5, 2.0, 2.0, 2.0};
    RTFX_BeginTable(2, head);
    RTFX_InsertMetafile(tiny_png(4.4, 2.2));
    RTFX_RowStyle(5);
    RTFX_CellText("\\ql Querschnitt");
    // Begins new column widths without ending the table before. The reader must still see one
    // table, with the picture cell running on through the body rows.
    RTFX_BeginTable(4, body);
    RTFX_RowStyle(15);
    // Nine texts fill three rows of three, because the picture column of the four takes no text of
    // its own.
    for (const char* c : {"Punkt", "{\\f2 s}", "{\\f2 t}", "1", "2", "3", "4", "5", "6"})
        RTFX_CellText(c);
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

void write_continued_document(const fs::path& path, const fs::path& templates) {
    host_set_suite_value("vorlagendir", templates.string());
    // Each stream is a temporary that closes at the end of its statement, so both texts are on
    // disk before the first RTFX_OpenDoc.
    std::ofstream(templates / "Vortext.txt") << "Vorwort über {alles}\nZweite Zeile\n";
    std::ofstream(templates / "Endtext.txt") << "Ende des Dokuments\n";
    const std::string options = rtf_option_block({"dbl1", "ebl"});
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, options.c_str()), 1);
    RTFX_Paragraph(1, "Erster Lauf");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    // The first run has already closed the document with its end text. Continuing must put the new
    // part ahead of that text and go on counting, so this heading becomes number 2.
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, options.c_str()), 1);
    RTFX_Paragraph(1, "Zweiter Lauf");
    const double w[] = {3.0, 3.0};
    RTFX_BeginTable(2, w);
    RTFX_CellText("offen");  // the document is closed in the middle of a table
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    // Opened a third time, now without options. The end text still has to come last, after the
    // picture.
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_PICTURES, 1, 1, nullptr), 1);
    RTFX_Paragraph(4, "Grafik");
    RTFX_InsertPicture(tiny_png(0, 0), 16.0, 20.0);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

// A document another program began, whose font 2 is no Symbol font.
void write_foreign_document(const fs::path& path) {
    // Font 2 is Calibri here and "abc" is set in it. Continuing must leave that text in Latin
    // letters although the paragraphs added below use \f2 for Greek.
    std::ofstream(path, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
           "{\\f2\\fswiss\\fcharset0 Calibri;}}\n{\\colortbl;\\red0\\green0\\blue0;}\n"
           "\\pard Alter Text {\\f2 abc}\\par\n}\n";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr), 1);
    RTFX_Paragraph(1, "Fortsetzung");
    // \cf6 goes beyond the colour table written above, which defines one colour after the empty
    // default entry. The reader test checks the text of this line, not its colour.
    RTFX_Paragraph(0, "{\\f2 a b g} \\cf6 rot");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

// A new document on a style template whose cover page comes first.
void write_template_document(const fs::path& path, const fs::path& style) {
    std::ofstream(style, std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
           "Arial;}"
           "{\\f2\\fswiss Calibri;}}\n\\pard\\qc\\fs48 Statische Berechnung\\par\\pard\\qc "
           "B\\'fcro M\\'fcller\\par\n}\n";
    // Must be set before RTFX_OpenDoc, which begins the new document from the template, and is put
    // back afterwards because the next writers open documents in the same process.
    host_set_suite_value("Vorlage", style.string());
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(1, "System");
    RTFX_Paragraph(0, "{\\f2 S} N = 0");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    host_set_suite_value("Vorlage", "");
}

// A new document on a template whose cover page holds marks for the position's project data:
// saved by us, or (`data_file`) the bytes of a file that another installation wrote.
void write_cover_document(const fs::path& path, const fs::path& style,
                          const char* data_file = nullptr) {
    std::ofstream(style, std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman Times New Roman;}}\n"
           "\\pard\\qc\\fs48 @Projekt@\\par\\pard\\qc Bauherr: @Bauherr@\\par\n}\n";
    // Works on a copy, since replace_extension changes the path it is called on: covered.rtf gives
    // covered.rmo beside it.
    const fs::path position = fs::path(path).replace_extension(".rmo");
    // The position is passed as a quoted path followed by a switch, in the form of a command line.
    // It is set before cover_data_path() is asked for and before the document opens.
    RTFX_SetCurrentFile(("\"" + position.string() + "\" /p").c_str());
    // Binary mode keeps the given bytes and their \r\n as they are. Otherwise cover_data_save
    // writes the file, with & and braces in a value that must print as typed.
    if (data_file)
        std::ofstream(cover_data_path(), std::ios::binary) << data_file;
    else
        ASSERT_TRUE(cover_data_save(cover_data_path(),
                                    {{"Projekt", "Halle Nord"}, {"Bauherr", "Müller & {Söhne}"}}));
    host_set_suite_value("Vorlage", style.string());
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(1, "System");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    host_set_suite_value("Vorlage", "");
    RTFX_SetCurrentFile("");
}

// Writes and converts all documents once for the suite, as starting the office program is slow;
// the tests then just read the HTML. dir_ and converted_ are static because gtest builds a new
// fixture object for each test.
class RtfReaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        host_set_config_dir(dir_->path() / "config");
        // Leaves converted_ false without writing anything; SetUp then decides between skipping
        // and failing.
        if (test::find_soffice().empty()) return;
        fs::create_directories(dir_->path() / "templates");
        write_input_document(dir_->path() / "input.rtf");
        write_picture_document(dir_->path() / "pictures.rtf");
        write_continued_document(dir_->path() / "continued.rtf", dir_->path() / "templates");
        write_foreign_document(dir_->path() / "foreign.rtf");
        write_template_document(dir_->path() / "styled.rtf",
                                dir_->path() / "templates" / "Vorlage.rtf");
        write_cover_document(dir_->path() / "covered.rtf",
                             dir_->path() / "templates" / "Deckblatt.rtf");
        // The d of "Süd" is written \x64 because a hex escape takes in all hex digits that follow:
        // \xFCd would be read as one number. Reuses the Deckblatt.rtf of the call before, which is
        // written again with the same contents.
        write_cover_document(dir_->path() / "covered_1252.rtf",
                             dir_->path() / "templates" / "Deckblatt.rtf",
                             "[Deckblatt]\r\nProjekt=Halle S\xFC\x64\r\nBauherr=M\xFCller "
                             "Ma\xDF\xB0\r\n");
        std::vector<fs::path> documents;
        for (const char* name : {"input.rtf", "pictures.rtf", "continued.rtf", "foreign.rtf",
                                 "styled.rtf", "covered.rtf", "covered_1252.rtf"})
            documents.push_back(dir_->path() / name);
        // A failed conversion also leaves converted_ false, but with soffice present SetUp reports
        // it as a failure with the converter's log.
        if (!test::office_convert_to_html(dir_->path(), documents, dir_->path() / "out")) return;
        converted_ = true;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The order decides the outcome: converted documents let the test run, an installed but
    // failing soffice is an error everywhere, and a missing one is an error under CI and a skip
    // elsewhere. After FAIL or GTEST_SKIP here gtest does not run the test body, so the tests need
    // no check of their own.
    void SetUp() override {
        if (converted_) return;
        if (!test::find_soffice().empty())
            FAIL() << "LibreOffice did not convert the documents:\n"
                   << test::office_log(dir_->path());
        if (std::getenv("CI")) FAIL() << "soffice (libreoffice-writer-nogui) is needed under CI";
        GTEST_SKIP() << "soffice not installed";
    }

    static ReadBack read(const char* name) {
        const fs::path html = dir_->path() / "out" / (std::string(name) + ".html");
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The log shows why the converter left the file out.
        EXPECT_TRUE(fs::exists(html)) << html << "\n" << test::office_log(dir_->path());
        return test::office_parse(test::slurp_file(html));
    }

    // A pointer, so that the folder is made and removed with the suite and not at program start
    // and exit.
    static inline test::TempDir* dir_ = nullptr;
    static inline bool converted_ = false;
};

TEST_F(RtfReaderTest, HeadingsAreNumberedListedInTheContentsAndKeepTheirUmlauts) {
    const ReadBack doc = read("input");
    // The first four lines are the contents list, the next ones the text itself, so the headings
    // come up twice.
    const std::vector<std::string> expected = {
        "Inhaltsverzeichnis",
        "1 Eingabedaten",
        "1.1 Knoten und Stäbe",
        "1.1.1 Zeichen",
        "1 Eingabedaten",
        "1.1 Knoten und Stäbe",
        "Maße in m, Winkel in °, Kräfte in kN; Übersicht",
    };
    ASSERT_GE(doc.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(doc.lines.begin(), doc.lines.begin() + expected.size()),
              expected);
    // Once in the contents and once as the heading, which follows the table and so lies beyond the
    // lines compared above.
    EXPECT_EQ(std::count(doc.lines.begin(), doc.lines.end(), "1.1.1 Zeichen"), 2);
}

TEST_F(RtfReaderTest, EveryCellStaysInItsRowAndNamesShowAsTyped) {
    const ReadBack doc = read("input");
    ASSERT_EQ(doc.tables.size(), 1u);
    Table expected = {{"Stab", "Name", "L [m]", "α [°]"}};
    int n = 1;
    const char* lengths[] = {"1.250", "2.500", "3.750", "5.000", "6.250", "7.500"};
    const char* values[] = {"0.0", "0.0", "0.0", "0.0", "-0.1", "-0.1"};  // never "-0.0"
    for (const char* name : kNastyNames) {
        // Compares with the raw name, so escaping in the writer and reading in LibreOffice
        // together must give back each character.
        expected.push_back({std::to_string(n), name, lengths[n - 1], values[n - 1]});
        ++n;
    }
    // The writer filled two of the four cells; the empty ones must be there so that the row keeps
    // its width.
    expected.push_back({"7a", "Stütze {1} \\par!", "", ""});
    EXPECT_EQ(doc.tables[0], expected);
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(),
                        std::string("Nachweis für ") + kNastyNames[0]),
              doc.lines.end());
}

TEST_F(RtfReaderTest, SymbolFontLettersBecomeGreekSigns) {
    const ReadBack doc = read("input");
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(),
                        "α β δ ε φ γ π θ σ Σ τ ξ ψ ⇒ √ ≠ ≤ ∞ σ≈ε € ß Ä Ö Ü"),
              doc.lines.end())
        << doc.html;
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(), "Broken markup and open"),
              doc.lines.end());
}

// A blank written in the Symbol font reaches the reader as a private-use sign (U+F020), which
// shows as a box where no Symbol font is installed; blanks between Symbol letters are plain blanks.
TEST_F(RtfReaderTest, BlanksBetweenSymbolLettersArePlainBlanks) {
    const ReadBack doc = read("input");
    // The same sign in the three spellings HTML allows: its UTF-8 bytes, a hexadecimal reference
    // and a decimal one (0xF020 = 61472).
    EXPECT_EQ(doc.html.find("\xEF\x80\xA0"), std::string::npos) << doc.html;
    EXPECT_EQ(doc.html.find("&#xf020;"), std::string::npos);
    EXPECT_EQ(doc.html.find("&#61472;"), std::string::npos);
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(), "ξ = 0.50, Σ σ Σ Σ"), doc.lines.end())
        << doc.html;
}

TEST_F(RtfReaderTest, PictureColumnIsOneCellDownTheRows) {
    const ReadBack doc = read("pictures");
    ASSERT_EQ(doc.tables.size(), 1u);
    const Table& t = doc.tables[0];
    ASSERT_EQ(t.size(), 4u);
    // The first row alone has the empty cell that holds the picture. The later rows list three
    // cells, because the spanning cell already covers their first column.
    EXPECT_EQ(t[0], (std::vector<std::string>{"", "Querschnitt"}));
    EXPECT_EQ(t[1], (std::vector<std::string>{"Punkt", "σ", "τ"}));
    EXPECT_EQ(t[2], (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(t[3], (std::vector<std::string>{"4", "5", "6"}));
    // One head row and three body rows make the span of 4.
    EXPECT_EQ(doc.rowspans[0], (std::vector<int>{4}));
    EXPECT_EQ(doc.images, 1);
}

TEST_F(RtfReaderTest, ContinuedDocumentHasItsPartsInOrderAndTheEndTextOnce) {
    const ReadBack doc = read("continued");
    const std::vector<std::string> expected = {
        "Vorwort über {alles}", "Zweite Zeile", "1 Erster Lauf",
        "2 Zweiter Lauf",       "Grafik",       "Ende des Dokuments"};
    // Blank lines are dropped, so the check covers the order and number of the texts and not the
    // spacing between parts. Comparing the whole list also shows that the end text is not
    // repeated.
    std::vector<std::string> lines;
    for (const std::string& l : doc.lines)
        if (!l.empty()) lines.push_back(l);
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(doc.tables.size(), 1u);
    EXPECT_EQ(doc.tables[0], (Table{{"offen", ""}}));
    EXPECT_NE(doc.html.find("<img"), std::string::npos);
}

TEST_F(RtfReaderTest, AnotherProgramsDocumentGoesOnWithOurSymbolFont) {
    const ReadBack doc = read("foreign");
    // "abc" and "α β γ" were both written with \f2: the old text keeps its Calibri, the new one
    // gets a Symbol font.
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"Alter Text abc", "1 Fortsetzung", "α β γ rot"}))
        << doc.html;
}

TEST_F(RtfReaderTest, NewDocumentBeginsWithTheTemplatesCoverPage) {
    const ReadBack doc = read("styled");
    // The template's font 2 is Calibri as well, yet the S written with \f2 must come out as Σ.
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"Statische Berechnung", "Büro Müller",
                                                   "1 System", "Σ N = 0"}))
        << doc.html;
}

TEST_F(RtfReaderTest, CoverPageShowsTheProjectDataOfThePosition) {
    const ReadBack doc = read("covered");
    EXPECT_EQ(doc.lines,
              (std::vector<std::string>{"Halle Nord", "Bauherr: Müller & {Söhne}", "1 System"}))
        << doc.html;
}

// Project data in Windows-1252, as another installation or an editor writes them: "ß°" prints as
// written, not as the sign that its two bytes form in UTF-8.
TEST_F(RtfReaderTest, CoverPageShowsWindows1252ProjectDataAsWritten) {
    const ReadBack doc = read("covered_1252");
    EXPECT_EQ(doc.lines,
              (std::vector<std::string>{"Halle Süd", "Bauherr: Müller Maß°", "1 System"}))
        << doc.html;
}

TEST_F(RtfReaderTest, ColoursSixSixteenAndTwoAreRedGreyAndBlue) {
    const ReadBack doc = read("input");
    EXPECT_NE(style_of(doc.html, "rotwert").find("color:#ff0000"), std::string::npos);
    EXPECT_NE(style_of(doc.html, "rotwert").find("font-weight:bold"), std::string::npos);
    EXPECT_NE(style_of(doc.html, "grauwert").find("color:#c0c0c0"), std::string::npos);
    EXPECT_NE(style_of(doc.html, "blauwert").find("color:#0000ff"), std::string::npos);
    // Rows 5 and 6 both show -0.1; style_of takes the first. The colour and weight come from
    // markup in the cell's number format, so this also covers formats passed to RTFX_CellDouble.
    const std::string governing = style_of(doc.html, "-0.1");  // "\\cf6\\b @1" cells
    EXPECT_NE(governing.find("color:#ff0000"), std::string::npos) << governing;
    EXPECT_NE(governing.find("font-weight:bold"), std::string::npos) << governing;
}

TEST_F(RtfReaderTest, BracketedAffiliationBecomesAFootnote) {
    const ReadBack doc = read("input");
    EXPECT_NE(doc.html.find("Footnote: Ruhr-Universität Bochum"), std::string::npos);
    // The footnote's text must also stand as a line of its own behind its number, without the [@
    // and @] marks.
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(), "1 Ruhr-Universität Bochum"),
              doc.lines.end());
}

}  // namespace
}  // namespace rumo
