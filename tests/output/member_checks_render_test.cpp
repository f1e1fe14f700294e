// The steel design checks per member as LibreOffice lays them out in a PDF: every row of the
// table is one line high (no type letter, "max" or value wraps), and the values stand right
// under their headings.
//
// Needs "soffice" (Debian libreoffice-writer-nogui) and "pdftotext" (poppler-utils); skipped
// without them, except under CI.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/sections/teq.h"
#include "store/record_store.h"
#include "tests/output/member_checks_document.h"
#include "tests/support/office_read_back.h"
#include "tests/support/office_render.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;
using test::PdfWord;
using Line = std::vector<PdfWord>;

constexpr int kDivisions = 10;  // 11 points along each member

class MemberChecksRender : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        host_set_config_dir(dir_->path() / "config");
        if (test::find_soffice().empty() || test::find_pdftotext().empty()) return;
        std::vector<int> handles;
        test::write_checks_document(dir_->path() / "steel.rtf", handles, kDivisions);
        for (int h : handles) TEQ_PRO_Delete(h);
        dbm_free_chapters();
        const fs::path out = dir_->path() / "out";
        if (!test::office_convert(dir_->path(), {dir_->path() / "steel.rtf"}, out, "pdf")) return;
        lines_ = new std::vector<Line>(
            test::pdf_lines(test::pdf_words(out / "steel.pdf", dir_->path())));
    }
    static void TearDownTestSuite() {
        delete lines_;
        delete dir_;
        lines_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!lines_ || lines_->empty()) {
            if (std::getenv("CI"))
                FAIL() << "soffice and pdftotext (libreoffice-writer-nogui, poppler-utils) are "
                          "needed under CI";
            GTEST_SKIP() << "soffice or pdftotext not installed, or the conversion failed";
        }
    }

    // The lines of the steel table: from its first heading row to the timber chapter.
    static std::vector<Line> steel_table() {
        std::vector<Line> out;
        bool in = false;
        for (const Line& line : *lines_) {
            const std::string text = test::line_text(line);
            if (text.rfind("Stab Stelle", 0) == 0) in = true;
            if (text.find("Nachweise für Holz") != std::string::npos) break;
            if (in) out.push_back(line);
        }
        return out;
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline std::vector<Line>* lines_ = nullptr;
};

// The word that begins with `text` in a line, or nullptr.
const PdfWord* word(const Line& line, const std::string& text) {
    for (const PdfWord& w : line)
        if (w.text.rfind(text, 0) == 0) return &w;
    return nullptr;
}

TEST_F(MemberChecksRender, EveryRowIsOneLine) {
    const std::vector<Line> table = steel_table();
    // two heading rows, the member's row, one row per point
    ASSERT_EQ(table.size(), 3u + kDivisions + 1) << [&] {
        std::string all;
        for (const Line& l : table) all += test::line_text(l) + "\n";
        return all;
    }();
    EXPECT_EQ(test::line_text(table[2]), "1 ( 1 ⇒ 2 ) Träger");
    double step = 0;
    for (size_t i = 3; i < table.size(); ++i) {
        const std::string text = test::line_text(table[i]);
        // member, place, section, letter, case, N, V, M, check, utilisation on one line
        EXPECT_GE(table[i].size(), 10u) << text;
        EXPECT_EQ(table[i][3].text, "B") << text;
        if (i + 1 < table.size() && table[i + 1].front().page == table[i].front().page) {
            const double s = table[i + 1].front().y0 - table[i].front().y0;
            if (step == 0) step = s;
            EXPECT_NEAR(s, step, 0.5) << text;
        }
    }
    EXPECT_GT(step, 9.0);  // 9 pt text: more than one line, less than two
    EXPECT_LT(step, 18.0);
}

TEST_F(MemberChecksRender, ValuesStandUnderTheirHeadings) {
    const std::vector<Line> table = steel_table();
    ASSERT_GE(table.size(), 4u);
    const Line& units = table[1];
    // Right-aligned columns: a heading and the values below end at the same place.
    // Columns are counted from the left, the utilisation from the right (a check sign with a
    // subscript is two words).
    const struct {
        const char* heading;
        int column;  // -1: the last word
    } columns[] = {{"[m]", 1}, {"schn.", 2}, {"Nr.", 4}, {"S/R", -1}};
    for (const auto& c : columns) {
        const PdfWord* h = word(units, c.heading);
        ASSERT_NE(h, nullptr) << c.heading << " in " << test::line_text(units);
        for (size_t i = 3; i < table.size(); ++i) {
            ASSERT_GT(table[i].size(), 4u) << test::line_text(table[i]);
            const PdfWord& value =
                c.column < 0 ? table[i].back() : table[i][static_cast<size_t>(c.column)];
            EXPECT_NEAR(value.x1, h->x1, 1.0) << c.heading << ": " << test::line_text(table[i]);
        }
    }
}

}  // namespace
}  // namespace rumo
