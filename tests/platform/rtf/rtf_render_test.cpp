// Documents of the writer as LibreOffice shows them: its plain-text export holds the signs written
// in the Symbol font, and in its PDF the contents carry the pages of their headings and no cell of
// a table of narrow columns wraps onto a second line.
//
// Needs "soffice" (Debian libreoffice-writer-nogui) and "pdftotext" (poppler-utils). Without them
// the tests are skipped, except under CI (CI set in the environment), where they fail.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "tests/support/office_read_back.h"
#include "tests/support/office_render.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;
using test::PdfWord;

constexpr int kLongRows = 150;

// Signs of the Symbol font in body text and table cells, as the design checks write them.
void write_signs_document(const fs::path& path) {
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    RTFX_Paragraph(0, "{\\f2 S}{\\f2 s} / f{\\sub y,d} = 0.378 {\\f2 \xC2\xA3} 1.0");
    const double widths[] = {3.0, 3.0, 3.0};
    RTFX_BeginTable(3, widths);
    RTFX_CellText("\\b ( 1 {\\f2\xC3\x9E} 2 )");
    RTFX_CellText("\\qc\\f2 t");
    RTFX_CellText("{\\f2 g}{\\sub M} {\\f2 \xC2\xB9} {\\f2 \xC3\x96}2");
    RTFX_EndTable();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

// A table longer than a page between numbered headings, and the contents before them; column
// widths as narrow as the design checks give them.
void write_long_document(const fs::path& path) {
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, rtf_option_block({"toc"}).c_str()), 1);
    RTFX_Paragraph(1, "Eingabe");
    RTFX_Paragraph(2, "Knoten");
    const double head[] = {1.3, 1.4, 1.1, 0.3, 0.7, 1.0};
    RTFX_BeginTable(6, head);
    RTFX_RowStyle(1);
    for (const char* h : {"Knoten", "Stelle", "Quer-", "T", "\\b0\\fs16 max", "Komb."})
        RTFX_CellText(h);
    for (const char* h : {" ", "[m]", "schn.", " ", " ", "[cm\xC2\xB2/m]"}) RTFX_CellText(h);
    RTFX_RowStyle(0);
    for (int i = 1; i <= kLongRows; ++i) {
        RTFX_CellInt("\\cf16 @0", i);
        RTFX_CellDouble("@3", 0.125 * i);
        RTFX_CellInt("@0", i % 7 + 1);
        RTFX_CellText(i % 2 ? " B" : " H");
        RTFX_CellText("{\\f2 s}\\sub  V");
        RTFX_CellDouble("\\b @3", 1.0 / i);
    }
    RTFX_EndTable();
    RTFX_Paragraph(1, "Ergebnisse");
    RTFX_Paragraph(2, "Verformungen");
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

class RtfRenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        host_set_config_dir(dir_->path() / "config");
        if (test::find_soffice().empty() || test::find_pdftotext().empty()) return;
        write_signs_document(dir_->path() / "signs.rtf");
        write_long_document(dir_->path() / "long.rtf");
        rtf_set_tabbed_rows(false);
        write_long_document(dir_->path() / "long_cells.rtf");
        rtf_set_tabbed_rows(true);
        const fs::path out = dir_->path() / "out";
        if (!test::office_convert(dir_->path(), {dir_->path() / "signs.rtf"}, out,
                                  "txt:Text (encoded):UTF8") ||
            !test::office_convert(dir_->path(),
                                  {dir_->path() / "long.rtf", dir_->path() / "long_cells.rtf"}, out,
                                  "pdf"))
            return;
        text_ = new std::string(test::slurp_file(out / "signs.txt"));
        words_ = new std::vector<PdfWord>(test::pdf_words(out / "long.pdf", dir_->path()));
        cell_words_ =
            new std::vector<PdfWord>(test::pdf_words(out / "long_cells.pdf", dir_->path()));
        converted_ = true;
    }
    static void TearDownTestSuite() {
        delete text_;
        delete words_;
        delete cell_words_;
        delete dir_;
        text_ = nullptr;
        words_ = nullptr;
        cell_words_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!converted_) {
            if (std::getenv("CI"))
                FAIL() << "soffice and pdftotext (libreoffice-writer-nogui, poppler-utils) are "
                          "needed under CI";
            GTEST_SKIP() << "soffice or pdftotext not installed, or the conversion failed";
        }
    }

    static std::string log() { return test::slurp_file(dir_->path() / "soffice.log"); }

    static inline test::TempDir* dir_ = nullptr;
    static inline std::string* text_ = nullptr;
    static inline std::vector<PdfWord>* words_ = nullptr;
    static inline std::vector<PdfWord>* cell_words_ = nullptr;  // the same, a cell per column
    static inline bool converted_ = false;
};

TEST_F(RtfRenderTest, TextExportShowsTheSignsOfTheSymbolFont) {
    const std::string& text = *text_;
    for (const char* shown : {"Σσ / fy,d = 0.378 ≤ 1.0", "( 1 ⇒ 2 )", "τ", "γM ≠ √2"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text << log();
    // No sign is left in the private-use codes a Symbol font would need to show it.
    EXPECT_EQ(text.find("\xEF\x80"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\x81"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\x82"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\x83"), std::string::npos) << text;
}

// The lines of the PDF, with the page each is on.
std::vector<std::vector<PdfWord>> long_lines(const std::vector<PdfWord>& words) {
    std::vector<std::vector<PdfWord>> lines;
    for (auto& line : test::pdf_lines(words))
        if (test::line_text(line).rfind("Seite ", 0) != 0) lines.push_back(line);  // footer
    return lines;
}

TEST_F(RtfRenderTest, EveryRowOfANarrowTableIsOneLine) {
    const auto lines = long_lines(*words_);
    int rows = 0;
    double height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string text = test::line_text(lines[i]);
        if (text.find("σ") == std::string::npos) continue;
        ++rows;
        // every cell of the row on this line: number, place, section, letter, sign, value
        EXPECT_GE(lines[i].size(), 6u) << text;
        if (i + 1 < lines.size() && lines[i + 1].front().page == lines[i].front().page &&
            test::line_text(lines[i + 1]).find("σ") != std::string::npos) {
            const double step = lines[i + 1].front().y0 - lines[i].front().y0;
            if (height == 0) height = step;
            EXPECT_NEAR(step, height, 0.5) << text;
        }
    }
    EXPECT_EQ(rows, kLongRows);
    // The heading rows keep each heading whole on their line ("Komb.", "[cm²/m]" do not wrap).
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(test::line_text(line));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Knoten Stelle Quer- T max Komb."),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "[m] schn. [cm²/m]"), texts.end());
    // 9 pt text: a row of one line is less than two lines high
    EXPECT_GT(height, 9.0);
    EXPECT_LT(height, 18.0);
}

// A long table's rows, each one cell with its texts at tab stops, print every word where the same
// rows with a cell per column print it.
TEST_F(RtfRenderTest, ALongTablePrintsItsWordsWhereItsCellsWould) {
    const std::vector<PdfWord>& tabbed = *words_;
    const std::vector<PdfWord>& cells = *cell_words_;
    ASSERT_GT(cells.size(), static_cast<size_t>(6 * kLongRows));
    ASSERT_EQ(tabbed.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(tabbed[i].text, cells[i].text) << "word " << i;
        EXPECT_EQ(tabbed[i].page, cells[i].page) << cells[i].text;
        EXPECT_NEAR(tabbed[i].x0, cells[i].x0, 0.3)
            << cells[i].text << " on page " << cells[i].page;
        EXPECT_NEAR(tabbed[i].x1, cells[i].x1, 0.3)
            << cells[i].text << " on page " << cells[i].page;
        EXPECT_NEAR(tabbed[i].y0, cells[i].y0, 0.3)
            << cells[i].text << " on page " << cells[i].page;
        if (HasFailure()) break;
    }
}

TEST_F(RtfRenderTest, ContentsCarryThePagesOfTheirHeadings) {
    const auto lines = long_lines(*words_);
    // Where each heading stands in the body, after the contents.
    std::map<std::string, int> body_page;
    std::map<std::string, std::string> contents;
    bool in_contents = false;
    for (const auto& line : lines) {
        const std::string text = test::line_text(line);
        if (text == "Inhaltsverzeichnis") {
            in_contents = true;
            continue;
        }
        for (const char* h : {"1 Eingabe", "1.1 Knoten", "2 Ergebnisse", "2.1 Verformungen"}) {
            if (text.rfind(h, 0) != 0) continue;
            if (in_contents && !contents.count(h)) {
                contents[h] = text;
            } else {
                in_contents = false;
                body_page[h] = line.front().page;
            }
        }
    }
    ASSERT_EQ(body_page.size(), 4u);
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_GE(body_page["2 Ergebnisse"], 3);
    for (const auto& [h, page] : body_page) {
        const std::string& entry = contents[h];
        const size_t number = entry.find_last_of(' ');
        ASSERT_NE(number, std::string::npos) << entry;
        EXPECT_EQ(entry.substr(number + 1), std::to_string(page)) << entry;
    }
}

}  // namespace
}  // namespace rumo
