// The RTF writer's own rules: character escapes, number formats, escaping of model text, table
// shapes, picture merges, continued documents and the safe replacement of the file.
#include "platform/rtf/rtf_document.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_metrics.h"
#include "platform/rtf/rtf_text.h"
#include "platform/rtf/rtf_writer.h"
#include "tests/platform/rtf/rtf_check.h"
#include "tests/support/odd_files.h"
#include "tests/support/tabbed_row.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A 2 x 1 pixel PNG (red, blue), bytes written out by hand from the PNG format.
RtfPicture tiny_png(double w_cm, double h_cm) {
    const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B,
        0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
        0xCF, 0xC0, 0xC0, 0xC0, 0xC0, 0xF0, 0x1F, 0x00, 0x0A, 0xF9, 0x02, 0xFE, 0x4B, 0x2B, 0x7E,
        0x1B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return RtfPicture{{std::begin(bytes), std::end(bytes)}, w_cm, h_cm};
}

TEST(RtfText, FragmentsBecomeSevenBitRtf) {
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"umlaut", "Länge", "L\\'e4nge"},
        {"euro sign has its own byte", "€", "\\'80"},
        {"sharp s", "Maß", "Ma\\'df"},
        {"Greek outside the code page", "σ", "\\u963?"},
        {"above U+8000 is negative", "\xEF\xBC\x81", "\\u-255?"},
        {"beyond the BMP as surrogates", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
        {"Windows-1252 byte that is no UTF-8", std::string("L\xE4nge"), "L\\'e4nge"},
        // A byte that begins no well-formed UTF-8 sequence is one Windows-1252 character: the
        // bytes F5-FF begin none, and neither does a cut sequence.
        {"umlaut before degree and square", "\xFC\xB0\xB2", "\\'fc\\'b0\\'b2"},
        {"F5 before two continuation bytes", "\xF5\xB0\xB2", "\\'f5\\'b0\\'b2"},
        {"FF before three continuation bytes", "\xFF\x80\x80\x80", "\\'ff\\'80\\'80\\'80"},
        {"F8 as a five-byte lead", "x\xF8\x88\x80\x80\x80", "x\\'f8\\'88\\'80\\'80\\'80"},
        {"three-byte sequence cut at the end", "a\xE2\x82", "a\\'e2\\'82"},
        {"four-byte sequence cut before a letter", "\xF0\x9F\x98z", "\\'f0\\'9f\\'98z"},
        {"overlong two bytes", "\xC1\xBF", "\\'c1\\'bf"},
        {"surrogate", "\xED\xA0\x80", "\\'ed\\'a0\\'80"},
        {"well-formed UTF-8 after a stray byte", "\xFC\xC3\xBC", "\\'fc\\'fc"},
        {"symbol font signs become Unicode after their byte", "{\\f2 Þ} {\\f2 £}",
         "{\\f2 \\u8658\\'de} {\\f2 \\u8804\\'a3}"},
        {"markup passes", "\\b\\cf6 @3{\\sub n}\\b0 ", "\\b\\cf6 @3{\\sub n}\\b0 "},
        {"escaped braces pass", "a\\{b\\}c\\\\", "a\\{b\\}c\\\\"},
        {"stray closing brace dropped", "a}b", "ab"},
        {"open group closed", "{\\b x", "{\\b x}"},
        {"paragraph end becomes a line break", "a\\par b", "a\\line b"},
        {"cell and row ends dropped with their blanks", "a\\cell b\\row\\trowd c", "abc"},
        {"binary data refused", "\\bin5 abcde", "abcde"},
        {"line break and tab", "a\nb\tc", "a\\line b\\tab c"},
        {"control characters dropped",
         std::string("a\x01\x7F"
                     "b"),
         "ab"},
        {"broken hex escape dropped", "\\'zz", "zz"},
        {"hex escape kept", "\\'e4", "\\'e4"},
        {"lone backslash at the end", "a\\", "a"},
        {"percent signs are text", "%s %n %% %d", "%s %n %% %d"},
    };
    for (const Row& r : rows) EXPECT_EQ(rtf_encode_fragment(r.in), r.out) << r.name;
}

// The text a Unicode reader takes from 7-bit RTF: "\uN" gives U+N and skips its one fallback
// character ("\'hh" or a plain one); other control words show nothing.
std::u32string unicode_reading(std::string_view rtf) {
    std::u32string out;
    for (size_t i = 0; i < rtf.size();) {
        if (rtf[i] == '{' || rtf[i] == '}') {
            ++i;
        } else if (rtf[i] != '\\') {
            out += static_cast<char32_t>(static_cast<unsigned char>(rtf[i++]));
        } else if (rtf.substr(i, 2) == "\\u" && i + 2 < rtf.size() &&
                   (std::isdigit(static_cast<unsigned char>(rtf[i + 2])) || rtf[i + 2] == '-')) {
            size_t k = i + 3;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            const int n = std::stoi(std::string(rtf.substr(i + 2, k - i - 2)));
            out += static_cast<char32_t>(n < 0 ? n + 0x10000 : n);
            i = rtf.substr(k, 2) == "\\'" ? k + 4 : k + 1;
        } else if (rtf.substr(i, 2) == "\\'") {
            out += static_cast<char32_t>(std::stoi(std::string(rtf.substr(i + 2, 2)), nullptr, 16));
            i += 4;
        } else if (i + 1 < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            out += static_cast<char32_t>(rtf[i + 1]);
            i += 2;
        } else {
            size_t k = i + 1;
            while (k < rtf.size() && std::isalnum(static_cast<unsigned char>(rtf[k]))) ++k;
            i = k < rtf.size() && rtf[k] == ' ' ? k + 1 : k;
        }
    }
    return out;
}

// The bytes of the Symbol font as the signs its code chart shows there, for readers that show
// no Symbol font: each is its Unicode character, with the byte only as the fallback.
TEST(RtfText, SymbolFontBytesAreWrittenAsTheirSigns) {
    struct Row {
        const char* name;
        std::string in;
        std::u32string shown;
    };
    const Row rows[] = {
        {"the check formula", "{\\f2 S}{\\f2 s} / f = 0.378 {\\f2 \xC2\xA3} 1.0",
         U"Σσ / f = 0.378 ≤ 1.0"},
        {"Greek of the checks", "{\\f2 s t g a f j x y p q d e b}", U"σ τ γ α φ ϕ ξ ψ π θ δ ε β"},
        {"signs above 0x7F as UTF-8", "{\\f2 \xC3\x9E \xC3\x96 \xC2\xB9 \xC2\xA5 \xC2\xB3}",
         U"⇒ √ ≠ ∞ ≥"},
        {"signs above 0x7F as hex escapes", "\\f2\\'de\\'d6\\'b9", U"⇒√≠"},
        {"control word without a blank", "( 1 {\\f2\xC3\x9E} 2 )", U"( 1 ⇒ 2 )"},
        {"digits and signs stay themselves", "{\\f2 (1+2)=3}", U"(1+2)=3"},
        {"the font lasts to the end of its group", "{\\f2 a}a", U"αa"},
        {"another font ends it", "\\f2 a\\f0 a", U"αa"},
        {"plain ends it", "\\f2 a\\plain a", U"αa"},
        {"without a group to the fragment's end", "\\qc\\f2 t", U"τ"},
        {"font 20 is no Symbol font", "{\\f20 a}", U"a"},
        {"Unicode text inside stays", "{\\f2 \xCF\x83}", U"σ"},
        {"escaped braces stay braces", "{\\f2 \\{\\}}", U"{}"},
    };
    for (const Row& r : rows) {
        const std::string rtf = rtf_encode_fragment(r.in);
        EXPECT_EQ(unicode_reading(rtf), r.shown) << r.name << ": " << rtf;
        // No Symbol byte is left that a reader would take from the Symbol font alone.
        EXPECT_FALSE(std::regex_search(rtf, std::regex(R"(\\f2 ?([a-zA-Z]|\\'))")))
            << r.name << ": " << rtf;
    }
    // A blank in the Symbol font goes into a group of the text font before it.
    EXPECT_EQ(rtf_encode_fragment("{\\f2 x }= 0.5"), "{\\f2 \\u958\\'78{\\f0  }}= 0.5");
    EXPECT_EQ(rtf_encode_fragment("\\f1 a\\f2 S\\'20s"),
              "\\f1 a\\f2 \\u931\\'53{\\f1  }\\u963\\'73");
    EXPECT_EQ(rtf_encode_fragment("\\f3{\\plain\\f2 S }"), "\\f3{\\plain\\f2 \\u931\\'53{\\f0  }}");
    // A reader without Unicode skips "\uN" and shows the Symbol byte after it.
    EXPECT_EQ(rtf_encode_fragment("{\\f2 s}"), "{\\f2 \\u963\\'73}");
}

TEST(RtfText, BracketedTextOfBodyParagraphsBecomesAFootnote) {
    EXPECT_EQ(rtf_encode_with_footnotes("Autor[@Universit\u00e4t@], Verlag"),
              "Autor{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs16{\\super\\chftn} "
              "Universit\\'e4t}, Verlag");
    EXPECT_EQ(rtf_encode_with_footnotes("a [@ open"), "a [@ open");
    EXPECT_EQ(rtf_encode_with_footnotes("[@}\\par{@]"),
              "{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs16{\\super\\chftn} \\line {}}");
}

TEST(RtfText, CellFormatsRoundLikePrintfAndIgnoreTheLocale) {
    struct Row {
        const char* format;
        double value;
        const char* out;
    };
    const Row rows[] = {
        {"@2", 0.005, "0.01"},  // 0.005 is stored as 0.005000000000000000104
        {"@2", 0.0123 * 1000, "12.30"},
        {"@0", 1250.4, "1250"},
        {"@2", -0.004, "0.00"},  // no "-0.00"
        {"@3", -1e-9, "0.000"},
        {"@2", -0.006, "-0.01"},
        {"\\b @0", 42, "\\b 42"},
        {"\\cf16 @3", 1.5, "\\cf16 1.500"},
        {"d{\\sub n} = @1cm", 2.26, "d{\\sub n} = 2.3cm"},
        {"\\b\\cf6 @3%", 0.5, "\\b\\cf6 0.500%"},
        {"@e5", 123.45, "1.23450e+02"},
        {"@0a", 7, "7a"},
        {"@0e", 12, "12e"},
        {"[@0] and @2", 3, "[3] and @2"},
        {"e-mail@ x", 1, "e-mail@ x"},
        {"no mark", 1, "no mark"},
        {"%s @0 %n", 5, "%s 5 %n"},
    };
    for (const Row& r : rows) EXPECT_EQ(rtf_format_number(r.format, r.value), r.out) << r.format;
}

TEST(RtfText, ModelTextIsEscapedAndBounded) {
    EXPECT_EQ(rtf_escape("Dach}\\v {Hallo\\par"), "Dach\\}\\\\v \\{Hallo\\\\par");
    EXPECT_EQ(rtf_escape("a\tb\nc"), "abc");
    // A full field has no terminator: exactly its 16 bytes are read, in Windows-1252.
    const char field[20] = {'T', '\xE4', 'g', 'e', 'r', ' ',  'I', 'P', 'E', ' ',
                            '3', '0',    '0', '{', '}', '\\', 'X', 'Y', 'Z', '\0'};
    EXPECT_EQ(rtf_escape_field(field, 16), "Täger IPE 300\\{\\}\\\\");
    EXPECT_EQ(rtf_encode_fragment(rtf_escape_field(field, 16)), "T\\'e4ger IPE 300\\{\\}\\\\");
}

TEST(RtfText, OurFontsAndColoursMoveBehindThoseOfAnotherDocument) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Fonts shifted by 5; our colour N becomes 10 + N - 1, the automatic colour 0 stays.
    const Row rows[] = {
        {"{\\f2 a}", "{\\f7 a}"},
        {"\\plain\\f0\\fs18 x", "\\plain\\f5\\fs18 x"},
        {"\\cf6\\b 1.0\\cf0 ", "\\cf15\\b 1.0\\cf0 "},
        {"\\clcbpat17\\cellx100", "\\clcbpat26\\cellx100"},
        {"a\\\\f2 b\\'e4", "a\\\\f2 b\\'e4"},  // an escaped backslash is text
        {"\\fcharset2\\fs24", "\\fcharset2\\fs24"},
    };
    for (const Row& r : rows) EXPECT_EQ(rtf_remap_tables(r.in, 5, 10), r.out) << r.in;
}

TEST(RtfText, OptionBlockEndsWithAnEmptyText) {
    const std::string block = rtf_option_block({"Titel=A", "@T=B"});
    EXPECT_EQ(block, std::string("Titel=A\0@T=B\0\0", 14));
}

class RtfDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override { host_set_config_dir(dir / "config"); }
    void TearDown() override { rtf_discard_document(); }

    test::TempDir dir;
};

TEST_F(RtfDocumentTest, RowsEndByThemselvesAndArePaddedWhereTheyEndEarly) {
    const auto path = dir / "t.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double three[] = {2.0, 3.0, 4.0};
    const double two[] = {5.5, 4.0};
    RTFX_BeginTable(3, three);
    RTFX_RowStyle(1);
    RTFX_CellText("a");
    RTFX_CellText("b");
    RTFX_CellText("c");  // row 1 ends here by itself
    RTFX_EndRow();       // no cell yet: nothing
    RTFX_RowStyle(0);
    RTFX_CellInt("@0", 1);  // row 2, padded by the next layout
    RTFX_BeginTable(2, two);
    RTFX_CellDouble("@2", 1.0);
    RTFX_EndRow();  // row 3, padded
    RTFX_CellText("x");
    RTFX_EndTable();  // row 4, padded
    ASSERT_EQ(RTFX_CloseDoc(0), 1);

    const std::string rtf = slurp(path);
    const test::RtfCheck check = test::check_rtf(rtf);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.rows, 4);
    EXPECT_EQ(count(rtf, "\\trhdr"), 1u);
    EXPECT_EQ(count(rtf, "\\cellx1134"), 2u);  // 2 cm, both layouts of 3 columns
    EXPECT_EQ(count(rtf, "\\cellx3119"), 2u);  // 5.5 cm, both rows of 2 columns
}

// A written table row: its cell edges, and each cell's text with the font size and weight the row
// begins it in.
struct WrittenRow {
    std::vector<int> edges;
    std::vector<std::string> cells;
    std::vector<bool> bold;
    bool header = false;
    bool tabbed = false;  // one cell with the texts at tab stops
};

std::vector<WrittenRow> written_rows(const std::string& rtf) {
    std::vector<WrittenRow> rows;
    for (size_t at = rtf.find("\\trowd"); at != std::string::npos;
         at = rtf.find("\\trowd", at + 1)) {
        WrittenRow row;
        const size_t end = rtf.find("\\row\n", at);
        const std::string text = rtf.substr(at, end - at);
        row.header = text.find("\\trhdr") != std::string::npos;
        const size_t line = text.find('\n') + 1;
        if (std::string_view(text).substr(line).starts_with(test::kTabbedRowStart)) {
            test::TabbedCells one;
            const size_t cell = text.find("\\cell\n", line);
            const int right = std::stoi(text.substr(text.find("\\cellx") + 6));
            if (cell != std::string::npos &&
                test::read_tabbed_row(std::string_view(text).substr(line, cell - line), right,
                                      one)) {
                row.edges = one.edges;
                row.cells = one.cells;
                row.bold.assign(one.cells.size(), one.bold);
                row.tabbed = true;
            }
            rows.push_back(row);
            continue;
        }
        for (size_t x = text.find("\\cellx"); x != std::string::npos;
             x = text.find("\\cellx", x + 1))
            row.edges.push_back(std::stoi(text.substr(x + 6)));
        // Data cells: with the paragraph start, or going on in the format of the cell before.
        const std::string prefix = "\\pard\\plain\\intbl\\qr\\f0\\fs18";
        bool bold = false;
        for (size_t c = text.find('\n') + 1; c < text.size();) {
            const size_t stop = text.find("\\cell\n", c);
            if (stop == std::string::npos) break;
            std::string cell = text.substr(c, stop - c);
            c = stop + 6;
            if (cell.starts_with(prefix)) {
                cell.erase(0, prefix.size());
                bold = cell.starts_with("\\b ");
                cell.erase(0, bold ? 3 : 1);
            } else if (cell.starts_with("\\pard")) {
                continue;  // a picture column's cell
            }
            row.cells.push_back(cell);
            row.bold.push_back(bold);
        }
        rows.push_back(row);
    }
    return rows;
}

// Cells as narrow as the design-check tables give them: each is widened to its text and the
// padding on both sides, the edge a heading shares with the rows below moves with them, columns
// with room to spare keep their width, and all rows end at one edge.
TEST_F(RtfDocumentTest, CellsAreAsWideAsTheirTextAndRowsEndTogether) {
    const auto path = dir / "fit.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double head[] = {1.3, 1.4, 1.7};
    const double data[] = {1.3, 0.3, 1.1, 0.7, 1.0};
    const double object[] = {1.3, 4.0, 9.0};
    RTFX_BeginTable(3, head);
    RTFX_RowStyle(1);
    for (const char* t : {"Stab", "Quer-", "\\qc\\b0\\fs16 Ausnutzung"}) RTFX_CellText(t);
    RTFX_BeginTable(5, data);
    for (const char* t : {" ", "T", "schn.", "\\b0\\fs16 max", "[cm\xC2\xB2/m]"}) RTFX_CellText(t);
    RTFX_BeginTable(3, object);
    RTFX_RowStyle(3);
    for (const char* t : {"\\b 1", "\\b ( 1 {\\f2\xC3\x9E} 2 )", "\\b Tr\xC3\xA4ger"})
        RTFX_CellText(t);
    RTFX_BeginTable(5, data);
    RTFX_RowStyle(0);
    for (const char* t : {"12", "B", "1", "{\\f2 s}\\sub  V", "\\b 0.847"}) RTFX_CellText(t);
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);

    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    const std::vector<WrittenRow> rows = written_rows(rtf);
    ASSERT_EQ(rows.size(), 4u);
    for (const WrittenRow& row : rows) {
        ASSERT_EQ(row.cells.size(), row.edges.size());
        int left = 0;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const int text = rtf_fragment_width(row.cells[c], 18, row.bold[c]);
            EXPECT_GE(row.edges[c] - left, text + 2 * 70) << row.cells[c];
            left = row.edges[c];
        }
        EXPECT_EQ(row.edges.back(), rows[0].edges.back());
    }
    const std::vector<int>& d = rows[3].edges;
    EXPECT_EQ(rows[1].edges, d);  // the data layout's heading row
    EXPECT_EQ(d[0], 737);         // 1.3 cm was room enough
    EXPECT_GT(d[1] - d[0], 170);  // 0.3 cm was too narrow for "T" and "B"
    EXPECT_EQ(rows[0].edges[0], d[0]);
    EXPECT_EQ(rows[2].edges[0], d[0]);
    EXPECT_EQ(rows[0].edges[1], d[2]);  // "Quer-" spans the letter and the section
    // The object row's name keeps what it needs, not the 9 cm it asked for.
    EXPECT_LT(rows[2].edges.back(), 737 + 4 * 567 + 9 * 567);
    EXPECT_TRUE(rows[0].header);
    EXPECT_TRUE(rows[1].header);
    EXPECT_FALSE(rows[2].header);
    EXPECT_FALSE(rows[3].header);
}

// A table whose texts need more than the text width takes it from columns with room to spare,
// and one that cannot fit shrinks to the text width.
TEST_F(RtfDocumentTest, WideTablesStayWithinTheTextWidth) {
    const auto path = dir / "wide.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double spare[] = {8.0, 0.5, 7.0};
    RTFX_BeginTable(3, spare);
    RTFX_CellText("a");
    RTFX_CellText("Ausnutzung und Querschnitt");  // about 4.5 cm at 9 pt
    RTFX_CellText("b");
    RTFX_EndTable();
    const double tight[] = {4.0, 4.0, 4.0, 4.0};
    RTFX_BeginTable(4, tight);
    for (int i = 0; i < 4; ++i) RTFX_CellText("Ausnutzung und Querschnitt und Stab");
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const std::vector<WrittenRow> rows = written_rows(slurp(path));
    ASSERT_EQ(rows.size(), 2u);
    // 15.5 cm asked for, 2.5 cm more needed: the wide columns give back to the text width.
    const std::vector<int>& e = rows[0].edges;
    int left = 0;
    for (size_t c = 0; c < e.size(); ++c) {
        EXPECT_GE(e[c] - left, rtf_fragment_width(rows[0].cells[c], 18, false) + 140) << c;
        left = e[c];
    }
    EXPECT_EQ(e.back(), 9354);
    EXPECT_EQ(rows[1].edges.back(), 9354);  // A4 less the margins
}

TEST_F(RtfDocumentTest, PictureColumnMergesDownTheRowsAcrossLayouts) {
    const auto path = dir / "p.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    const double head[] = {-5.0, 6.0};
    const double body[] = {-5.0, 2.0, 2.0, 2.0};
    RTFX_BeginTable(2, head);
    RTFX_InsertMetafile(tiny_png(4.4, 3.6));  // before the first cell
    RTFX_RowStyle(5);
    RTFX_CellText("Kopf");
    RTFX_BeginTable(4, body);
    for (int i = 0; i < 6; ++i) RTFX_CellInt("@0", i);
    RTFX_EndTable();
    // A second table whose picture column is last gets its own merge.
    const double spectrum[] = {2.0, 2.0, -9.0};
    RTFX_BeginTable(3, spectrum);
    RTFX_CellText(" ");
    RTFX_CellText(" ");
    RTFX_InsertMetafile(tiny_png(20.0, 10.0));  // after the first row: shrunk into 9 cm
    RTFX_CellText(" ");
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);

    const std::string rtf = slurp(path);
    const test::RtfCheck check = test::check_rtf(rtf);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.rows, 5);
    EXPECT_EQ(check.first_merges, 2);
    EXPECT_EQ(check.merged, 3);
    EXPECT_EQ(count(rtf, "\\pngblip"), 2u);
    EXPECT_NE(rtf.find("\\picwgoal2495\\pichgoal2041"), std::string::npos);  // 4.4 x 3.6 cm
    // 9 cm less the cell's margins: 8.75 cm wide, half as high.
    EXPECT_NE(rtf.find("\\picwgoal4961\\pichgoal2481"), std::string::npos);
}

TEST_F(RtfDocumentTest, PicturesOutsideTablesFitTheirBox) {
    const auto path = dir / "g.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_PICTURES, 1, 1, nullptr), 1);
    RTFX_InsertPicture(tiny_png(0, 0), 16.0, 20.0);           // 2:1 into 16 x 20 cm: 16 x 8
    RTFX_InsertBitmapRes(tiny_png(0, 0), 5.5, 0.0, 10.5, 0);  // 10.5 wide at 5.5 cm
    RTFX_InsertMetafile(RtfPicture{{1, 2, 3}, 1.0, 1.0});     // no PNG: left out
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok);
    EXPECT_NE(rtf.find("\\picw2\\pich1\\picwgoal9072\\pichgoal4536"), std::string::npos);
    EXPECT_NE(rtf.find("\\li3119 {\\pict\\pngblip\\picw2\\pich1\\picwgoal5954\\pichgoal2977"),
              std::string::npos);
    EXPECT_EQ(count(rtf, "\\pngblip"), 2u);
}

TEST_F(RtfDocumentTest, ContinuedDocumentGoesOnWithItsNumbering) {
    const auto path = dir / "c.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(1, "Eins");
    RTFX_Paragraph(2, "Eins Eins");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    for (int mode : {RTFX_MODE_CONTINUE, RTFX_MODE_PICTURES}) {
        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), mode, 1, 1, nullptr), 1);
        RTFX_Paragraph(2, mode == RTFX_MODE_CONTINUE ? "Eins Zwei" : "Eins Drei");
        RTFX_Paragraph(1, mode == RTFX_MODE_CONTINUE ? "Zwei" : "Drei");
        ASSERT_EQ(RTFX_CloseDoc(0), 1);
    }
    const std::string rtf = slurp(path);
    const test::RtfCheck check = test::check_rtf(rtf);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(count(rtf, "\\fonttbl"), 1u);
    for (const char* heading : {"1  Eins\\par", "1.1  Eins Eins\\par", "1.2  Eins Zwei\\par",
                                "2  Zwei\\par", "2.1  Eins Drei\\par", "3  Drei\\par"})
        EXPECT_NE(rtf.find(heading), std::string::npos) << heading;
}

// The state a continued document carries is read from a file: numbers out of range start the
// counter again, and a counter at its bound stays there instead of overflowing.
TEST_F(RtfDocumentTest, StoredHeadingStateIsBounded) {
    const struct {
        const char* state;
        const char* next;  // the heading that follows
    } rows[] = {
        {"2147483647 0 0 0 1", "1  Weiter\\par"}, {"99999999999999 0 0 0 1", "1  Weiter\\par"},
        {"-7 0 0 0 1", "1  Weiter\\par"},         {"99999 0 0 0 1", "99999  Weiter\\par"},
        {"4 2147483647 0 0 1", "5  Weiter\\par"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        const auto path = dir / "s.rtf";
        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
        RTFX_Paragraph(1, "Anfang");
        ASSERT_EQ(RTFX_CloseDoc(0), 1);
        std::string rtf = slurp(path);
        const std::string mark = "{\\*\\rumostate ";
        const size_t at = rtf.rfind(mark);
        ASSERT_NE(at, std::string::npos);
        const size_t end = rtf.find('}', at);
        rtf.replace(at + mark.size(), end - at - mark.size(), row.state);
        std::ofstream(path, std::ios::binary) << rtf;

        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr), 1);
        RTFX_Paragraph(1, "Weiter");
        ASSERT_EQ(RTFX_CloseDoc(0), 1);
        const std::string out = slurp(path);
        EXPECT_NE(out.find(row.next), std::string::npos);
        const test::RtfCheck check = test::check_rtf(out);
        EXPECT_TRUE(check.ok) << check.problem;
    }
}

TEST_F(RtfDocumentTest, ContentsListTheHeadingsOfEveryPart) {
    const auto path = dir / "toc.rtf";
    const std::string options = rtf_option_block({"toc"});
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, options.c_str()), 1);
    RTFX_Paragraph(1, "Eingabe");
    RTFX_Paragraph(4, "Knoten 1");  // object headings stay out of the contents
    RTFX_Paragraph(0, "{\\pard\\plain \\s1\\keepn no heading");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr), 1);
    RTFX_Paragraph(2, "Ergebnisse {\\b fett}");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);

    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    const size_t begin = rtf.find("{\\*\\rumotoc}");
    const size_t end = rtf.find("{\\*\\rumotocend}");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string contents = rtf.substr(begin, end - begin);
    // Each line ends in a reference to the page of its heading's bookmark.
    EXPECT_NE(contents.find("\\b 1  Eingabe\\tab {\\field{\\*\\fldinst PAGEREF _TocH1 \\\\h}"),
              std::string::npos)
        << contents;
    EXPECT_NE(contents.find(" 1.1  Ergebnisse {\\b fett}\\tab {\\field{\\*\\fldinst PAGEREF "
                            "_TocH1_1 \\\\h}"),
              std::string::npos)
        << contents;
    EXPECT_NE(rtf.find("{\\*\\bkmkstart _TocH1}{\\*\\bkmkend _TocH1}1  Eingabe\\par}"),
              std::string::npos);
    EXPECT_NE(rtf.find("{\\*\\bkmkstart _TocH1_1}{\\*\\bkmkend _TocH1_1}1.1  Ergebnisse"),
              std::string::npos);
    EXPECT_EQ(contents.find("Knoten"), std::string::npos);
    EXPECT_EQ(contents.find("no heading"), std::string::npos);
}

TEST_F(RtfDocumentTest, ContinuingAnotherProgramsDocumentAddsOurFontsAndColoursOnce) {
    const auto path = dir / "word.rtf";
    spit(path,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
         "{\\f2\\fswiss\\fcharset0 "
         "Calibri;}}\n{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
         "\\pard Alter Text {\\f2 Calibri}\\par\n}\n");
    for (int part = 0; part < 2; ++part) {
        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr), 1);
        RTFX_Paragraph(0, "{\\f2 a} \\cf6 rot");
        ASSERT_EQ(RTFX_CloseDoc(0), 1);
    }
    const std::string rtf = slurp(path);
    const test::RtfCheck check = test::check_rtf(rtf);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(count(rtf, "Symbol;"), 1u);
    EXPECT_NE(rtf.find("{\\f5\\ftech\\fcharset2 Symbol;}}"), std::string::npos);
    EXPECT_EQ(count(rtf, "{\\f5 \\u945\\'61} \\cf8 rot"), 2u);  // 3 colours there: ours start at 3
    EXPECT_NE(rtf.find("{\\f2 Calibri}"), std::string::npos);
    EXPECT_EQ(count(rtf, "\\red230\\green230\\blue230;"), 1u);
}

TEST_F(RtfDocumentTest, NewDocumentsBeginWithTheStyleTemplate) {
    const auto style = dir / "Vorlage.rtf";
    const std::string template_text =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1 Arial;}{\\f2 Calibri;}}"
        "{\\header\\pard Firma X\\par}\\pard\\qc Deckblatt\\page\\par\n}";
    spit(style, template_text);
    host_set_suite_value("Vorlage", style.string());
    const auto path = dir / "t.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1,
                           rtf_option_block({"Titel=T", "toc"}).c_str()),
              1);
    RTFX_Paragraph(1, "{\\f2 a}");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}")) << rtf;
    EXPECT_EQ(count(rtf, "\\header"), 1u);  // the template's page header, not ours
    EXPECT_NE(rtf.find("Deckblatt\\page\\par"), std::string::npos);
    EXPECT_NE(rtf.find("{\\f5\\ftech\\fcharset2 Symbol;}"), std::string::npos);
    EXPECT_NE(rtf.find("1  {\\f5 \\u945\\'61}\\par}"), std::string::npos);
    // our font 0 behind its three
    EXPECT_NE(
        rtf.find("{\\*\\rumotoc}\n{\\pard\\plain\\li0\\sa40\\tqr\\tldot\\tx9354\\f3\\fs20\\b 1  "
                 "{\\f5 \\u945\\'61}"),
        std::string::npos);
    EXPECT_EQ(slurp(style), template_text);

    // A template that is no RTF is passed over.
    spit(style, "not RTF");
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    EXPECT_TRUE(slurp(path).starts_with("{\\rtf1\\ansi\\ansicpg1252"));
}

// The preface and the end text are read as UTF-8 or as Windows-1252, each file as a whole: a
// Windows-1252 "Maß°" prints as written, not as the sign its two bytes form in UTF-8, and a
// byte-order mark prints nothing.
TEST_F(RtfDocumentTest, PrefaceAndEndTextAreReadInTheirFilesEncoding) {
    host_set_suite_value("vorlagendir", dir.path().string());
    spit(dir / "Vortext.txt", "Vorwort Ma\xDF\xB0\r\nM\xFCller \x80\r\n");
    spit(dir / "Endtext.txt",
         "\xEF\xBB\xBF"
         "Ende Ma\xC3\x9F\xC2\xB0\n");
    const auto path = dir / "t.rtf";
    ASSERT_EQ(
        RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, rtf_option_block({"dbl1", "ebl"}).c_str()),
        1);
    RTFX_Paragraph(1, "System");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    host_set_suite_value("vorlagendir", "");
    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    EXPECT_NE(rtf.find("Vorwort Ma\\'df\\'b0\\par}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("M\\'fcller \\'80\\par}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" Ende Ma\\'df\\'b0\\par}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\u2032"), std::string::npos) << "U+07F0 in place of \"ß°\"";
    EXPECT_EQ(rtf.find("\\u-257"), std::string::npos) << "the byte-order mark";
}

// A folder, a pipe or a link to /dev/zero as the chosen style template: passed over at once.
class OddStyleTemplate : public RtfDocumentTest,
                         public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(OddStyleTemplate, IsPassedOver) {
    const auto style = dir / "Vorlage.rtf";
    test::make_odd_file(style, GetParam());
    host_set_suite_value("Vorlage", style.string());
    const auto path = dir / "t.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    EXPECT_TRUE(slurp(path).starts_with("{\\rtf1\\ansi\\ansicpg1252"));
    host_set_suite_value("Vorlage", "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddStyleTemplate, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

TEST_F(RtfDocumentTest, NothingIsWrittenOverTheFileUntilTheDocumentCloses) {
    const auto path = dir / "keep.rtf";
    spit(path, "{\\rtf1 old}");
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(0, "neu");
    EXPECT_EQ(slurp(path), "{\\rtf1 old}");
    EXPECT_EQ(rtf_discard_document(), 1);  // abandoned: the old file stays
    EXPECT_EQ(slurp(path), "{\\rtf1 old}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              1);                    // no temporary left
    EXPECT_EQ(RTFX_CloseDoc(0), 0);  // nothing open
}

TEST_F(RtfDocumentTest, RefusedOpensWriteNothing) {
    const auto path = dir / "x.rtf";
    EXPECT_EQ(RTFX_OpenDoc((dir / "missing" / "x.rtf").c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    spit(path, "plain text, no RTF");
    EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr), 0);
    EXPECT_EQ(slurp(path), "plain text, no RTF");
    EXPECT_EQ(RTFX_OpenDoc(path.c_str(), 2, 1, 1, nullptr), 0);  // no such mode
    ASSERT_EQ(RTFX_OpenDoc((dir / "a.rtf").c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    EXPECT_EQ(RTFX_OpenDoc((dir / "b.rtf").c_str(), RTFX_MODE_NEW, 1, 1, nullptr),
              0);  // one at a time
    EXPECT_EQ(RTFX_CloseDoc(0), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.rtf"));
}

TEST_F(RtfDocumentTest, AFailedCloseIsReportedAndLeavesNoFile) {
    const auto folder = dir / "gone";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(RTFX_OpenDoc((folder / "d.rtf").c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(0, "Text");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(RTFX_CloseDoc(0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(RtfDocumentTest, ClosingInTheMiddleOfATableLeavesValidRtf) {
    const auto path = dir / "cut.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double w[] = {-3.0, 2.0, 2.0, 2.0};
    RTFX_BeginTable(4, w);
    RTFX_InsertMetafile(tiny_png(3, 3));
    RTFX_CellText("{\\b unclosed");
    RTFX_CellText("a}}}b");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const test::RtfCheck check = test::check_rtf(slurp(path));
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.rows, 1);
}

// Readers take time growing with the square of a table's cells: a long table is written as a run of
// tables of at most 50 rows, split before an object row once a piece has 30, each beginning with
// the header rows again (marked to repeat on a new page). Every row is written once, in order.
// A table of `rows` body rows as the result tables write them: a header of two rows, object rows
// shaded, texts left, centred and right, formats of their own, Symbol letters and a colour.
void write_result_table(int rows) {
    const double head[] = {1.5, 2.5, 2.0, 2.0, 2.5};
    const double object[] = {1.5, 4.5};
    RTFX_BeginTable(5, head);
    RTFX_RowStyle(1);
    for (const char* t : {"STAB", "\\ql Name", "\\qc Art", "x", "{\\f2 s}\\sub  V"})
        RTFX_CellText(t);
    for (const char* t : {" ", " ", " ", "[m]", "[N/mm\xC2\xB2]"}) RTFX_CellText(t);
    for (int r = 1; r <= rows; ++r) {
        if (r % 10 == 1) {
            RTFX_BeginTable(2, object);
            RTFX_RowStyle(3);
            RTFX_CellInt("\\b @0", r);
            RTFX_CellText("\\ql \\b Riegel {Süd}");
            RTFX_BeginTable(5, head);
            RTFX_RowStyle(0);
        }
        RTFX_CellInt("\\cf16 @0", r);
        RTFX_CellText(r % 3 ? "\\ql Pfette" : "");
        RTFX_CellText("\\qc " + std::string(r % 2 ? "B" : "H"));
        RTFX_CellDouble("@3", 0.125 * r);
        RTFX_CellDouble("\\cf6\\b @2", -1.0 / r);
    }
    RTFX_EndTable();
}

// Rows of a long table come out as one cell each, with the same texts, formats, borders and
// shading, and their texts where the cells would have them; short tables keep their cells.
TEST_F(RtfDocumentTest, RowsOfALongTableAreOneCellWithTheTextsAtTheCellsPlaces) {
    std::string written[2];
    for (const bool tabbed : {true, false}) {
        rtf_set_tabbed_rows(tabbed);
        const auto path = dir / (tabbed ? "tabbed.rtf" : "cells.rtf");
        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
        write_result_table(20);  // short: cells
        write_result_table(120);
        ASSERT_EQ(RTFX_CloseDoc(0), 1);
        written[tabbed ? 0 : 1] = slurp(path);
    }
    rtf_set_tabbed_rows(true);
    for (const std::string& rtf : written)
        EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    const std::vector<WrittenRow> tabbed = written_rows(written[0]),
                                  cells = written_rows(written[1]);
    ASSERT_EQ(tabbed.size(), cells.size());
    size_t one_cell = 0;
    for (size_t r = 0; r < tabbed.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(tabbed[r].tabbed, r >= 24) << "the first table has 2 + 2 + 20 rows";
        EXPECT_FALSE(cells[r].tabbed);
        EXPECT_EQ(tabbed[r].cells, cells[r].cells);
        EXPECT_EQ(tabbed[r].bold, cells[r].bold);
        EXPECT_EQ(tabbed[r].header, cells[r].header);
        ASSERT_EQ(tabbed[r].edges.size(), cells[r].edges.size());
        for (size_t c = 0; c < cells[r].edges.size(); ++c)
            if (tabbed[r].edges[c] >= 0) {
                // a centred text lies half a twip off the middle of an odd width
                EXPECT_NEAR(tabbed[r].edges[c], cells[r].edges[c], 1) << "cell " << c;
            }
        one_cell += tabbed[r].tabbed;
    }
    EXPECT_GT(one_cell, 100u);
    // Borders and shading go with the row: the header's rule below, the object rows' grey.
    EXPECT_EQ(count(written[0], "\\clcbpat17\\cellx"), 16u);  // 2 x 2 cells, 12 rows of one
    EXPECT_NE(written[0].find("\\trhdr\\clbrdrb\\brdrs\\brdrw10\\cellx"), std::string::npos);
}

// Rows of a long table that keep a cell per column: one paragraph cannot hold them as written.
struct KeptRow {
    const char* name;
    const char* text;  // of the second cell of one row among 60
    bool fit;          // columns fitted to their texts
};

void PrintTo(const KeptRow& row, std::ostream* os) {
    *os << row.name;
}

class RtfKeptRows : public RtfDocumentTest, public ::testing::WithParamInterface<KeptRow> {};

TEST_P(RtfKeptRows, KeepTheirCells) {
    const KeptRow& p = GetParam();
    rtf_set_fit_columns(p.fit);
    const auto path = dir / "kept.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double widths[] = {1.5, 1.5, 1.5};
    RTFX_BeginTable(3, widths);
    for (int r = 1; r <= 60; ++r) {
        RTFX_CellInt("@0", r);
        RTFX_CellText(r == 30 ? p.text : "x");
        RTFX_CellText("y");
    }
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_set_fit_columns(true);
    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    const std::vector<WrittenRow> rows = written_rows(rtf);
    ASSERT_EQ(rows.size(), 60u);
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].tabbed, r != 29) << "row " << r + 1;
    EXPECT_EQ(rows[29].edges.size(), 3u);
    EXPECT_EQ(rows[29].cells[1], p.text);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RtfKeptRows,
    ::testing::Values(KeptRow{"LineBreak", "oben\\line unten", true},
                      KeptRow{"TextWiderThanItsColumn",
                              "Stabendgelenk mit Federsteifigkeit in allen Richtungen", false},
                      KeptRow{"ATabOfItsOwn", "a\\tab b", true}),
    [](const ::testing::TestParamInfo<KeptRow>& i) { return std::string(i.param.name); });

struct PieceRow {
    const char* name;
    int groups;  // object rows, each followed by `per_group` data rows; 0: data rows only
    int per_group;
    std::vector<size_t> pieces;  // body rows per piece
};

void PrintTo(const PieceRow& row, std::ostream* os) {
    *os << row.name;
}

class RtfTablePieces : public RtfDocumentTest, public ::testing::WithParamInterface<PieceRow> {};

TEST_P(RtfTablePieces, LongTablesAreSplitWithTheirHeaderRows) {
    const PieceRow& p = GetParam();
    const auto path = dir / "long.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const double head[] = {2.0, 2.0, 2.0, 2.0};
    const double object[] = {2.0, 6.0};
    RTFX_BeginTable(4, head);
    RTFX_RowStyle(1);
    for (const char* t : {"Stab", "x", "N", "M"}) RTFX_CellText(t);
    for (const char* t : {" ", "[m]", "[kN]", "[kNm]"}) RTFX_CellText(t);
    std::vector<std::vector<std::string>> body;
    auto data_row = [&body](int n) {
        RTFX_RowStyle(0);
        body.push_back({std::to_string(n), "\\cf16 1.0", "2.5", "-3.5"});
        for (const std::string& t : body.back()) RTFX_CellText(t);
    };
    int n = 0;
    if (p.groups == 0) {
        for (int r = 0; r < p.per_group; ++r) data_row(++n);
    }
    for (int g = 0; g < p.groups; ++g) {
        RTFX_BeginTable(2, object);
        RTFX_RowStyle(3);
        body.push_back({"\\b " + std::to_string(g + 1), "\\b Riegel"});
        for (const std::string& t : body.back()) RTFX_CellText(t);
        RTFX_BeginTable(4, head);
        for (int r = 0; r < p.per_group; ++r) data_row(++n);
    }
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);

    const std::string rtf = slurp(path);
    EXPECT_TRUE(test::check_rtf(rtf).ok) << test::check_rtf(rtf).problem;
    std::vector<std::vector<std::string>> rows_seen;
    std::vector<size_t> pieces;
    const std::string gap = "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n";
    size_t from = 0;
    while (from < rtf.size()) {
        size_t to = rtf.find(gap, from);
        if (to == std::string::npos) to = rtf.size();
        const std::vector<WrittenRow> rows = written_rows(rtf.substr(from, to - from));
        ASSERT_GE(rows.size(), 2u);
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].header, r < 2) << "piece " << pieces.size() << " row " << r;
            if (r < 2)
                EXPECT_EQ(rows[r].cells[0], r == 0 ? "Stab" : " ");
            else
                rows_seen.push_back(rows[r].cells);
        }
        pieces.push_back(rows.size() - 2);
        from = to == rtf.size() ? to : to + gap.size();
    }
    EXPECT_EQ(pieces, p.pieces);
    EXPECT_EQ(rows_seen, body);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RtfTablePieces,
    ::testing::Values(PieceRow{"ShortTableStaysWhole", 0, 50, {50}},
                      PieceRow{"DataRowsInFifties", 0, 120, {50, 50, 20}},
                      PieceRow{"SplitBeforeTheObjectRowAfterThirty", 12, 9, {30, 30, 30, 30}},
                      PieceRow{"LongGroupsSplitInside", 2, 79, {50, 30, 50, 30}}),
    [](const ::testing::TestParamInfo<PieceRow>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rumo
