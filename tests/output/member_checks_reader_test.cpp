// The design checks per member read back by LibreOffice (one conversion): a calculated steel beam
// beyond its limit and a timber beam, each chapter's tables with the right cells in every row, the
// utilisation above the limit red and bold, and the textbook's footnote.
//
// Needs "soffice" (Debian libreoffice-writer-nogui); skipped without it, except under CI.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "output/member_checks.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "tests/output/member_checks_document.h"
#include "tests/support/office_read_back.h"
#include "tests/support/office_suite.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

class MemberChecksReader : public test::OfficeSuite<MemberChecksReader> {
  public:
    static std::vector<std::string> write_documents(const fs::path& dir) {
        std::vector<int> handles;
        test::write_checks_document(dir / "checks.rtf", handles);
        for (int h : handles) TEQ_PRO_Delete(h);
        dbm_free_chapters();
        return {"checks"};
    }

  protected:
    void SetUp() override {
        test::OfficeSuite<MemberChecksReader>::SetUp();
        if (IsSkipped() || HasFailure()) return;
        doc_ = read("checks");
    }
    test::ReadBack doc_;
};

std::vector<std::vector<size_t>> shapes_of(const test::ReadBack& doc) {
    std::vector<std::vector<size_t>> shapes;
    for (const test::OfficeTable& t : doc.tables) {
        shapes.emplace_back();
        for (const auto& row : t) shapes.back().push_back(row.size());
    }
    return shapes;
}

TEST_F(MemberChecksReader, EveryRowKeepsItsCells) {
    EXPECT_EQ(shapes_of(doc_), (std::vector<std::vector<size_t>>{
                                   {5, 5, 5, 5, 5, 5, 5},   // steel legend
                                   {7, 10, 3, 10, 10, 10},  // steel checks
                                   {4, 4, 4, 4, 4},         // timber legend
                                   {8, 8},                  // service and duration classes
                                   {7, 11, 3, 11, 11, 11},  // timber checks
                               }))
        << doc_.html;
    ASSERT_EQ(doc_.tables.size(), 5u);
    EXPECT_EQ(doc_.tables[1][1], (std::vector<std::string>{"", "[m]", "schn.", "", "Nr.", "NX",
                                                           "VZ", "MY", "max", "S/R"}));
    EXPECT_EQ(doc_.tables[1][2], (std::vector<std::string>{"1", "( 1 ⇒ 2 )", "Träger"}));
    EXPECT_EQ(doc_.tables[1][4][8], "pl.");
    EXPECT_EQ(doc_.tables[1][3][8], "τ");
    EXPECT_EQ(doc_.tables[4][3][5], "1/0");
    EXPECT_EQ(doc_.tables[4][4][9], "σ");
}

TEST_F(MemberChecksReader, HeadingsNameTheDesignCodes) {
    std::vector<std::string> headings;
    for (const std::string& l : doc_.lines)
        if (l.find("Nachweise für") != std::string::npos) headings.push_back(l);
    EXPECT_EQ(headings, (std::vector<std::string>{"1.1.1 Nachweise für Stahl je Stab (EN 1993)",
                                                  "1.1.2 Nachweise für Holz je Stab (EN 1995)"}));
}

// The cells whose text is shown in red (colour 6) and bold, in document order.
std::vector<std::string> red_bold_cells(const std::string& html) {
    std::vector<std::string> out;
    const std::regex span(R"re(<span class="([A-Za-z0-9_]+)">([^<]*)</span>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), span);
         it != std::sregex_iterator(); ++it) {
        const std::string rule = "." + (*it)[1].str() + " {";
        const size_t at = html.find(rule);
        if (at == std::string::npos) continue;
        const std::string css = html.substr(at, html.find('}', at) - at);
        if (css.find("color:#ff0000") != std::string::npos &&
            css.find("font-weight:bold") != std::string::npos)
            out.push_back((*it)[2].str());
    }
    return out;
}

// A number as the document writes it, whatever the locale; NaN when it is none.
double reader_number(const std::string& text) {
    double v = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

TEST_F(MemberChecksReader, OnlyUtilisationsBeyondTheLimitAreRedAndBold) {
    ASSERT_EQ(doc_.tables.size(), 5u);
    std::vector<std::string> beyond;
    for (size_t t : {1u, 4u})
        for (size_t row = 3; row < doc_.tables[t].size(); ++row)
            if (reader_number(doc_.tables[t][row].back()) > 1.0)
                beyond.push_back(doc_.tables[t][row].back());
    EXPECT_GT(reader_number(doc_.tables[1][4][9]), 1.0);  // the steel span's middle
    EXPECT_EQ(red_bold_cells(doc_.html), beyond) << doc_.html;
}

TEST_F(MemberChecksReader, AuthorsAffiliationIsAFootnote) {
    const std::string anchor =
        "Kindmann<span class=\"\" title=\"Footnote: Lehrstuhl für Stahl- und Verbundbau, "
        "Ruhr-Universität Bochum\"><a href=\"#ftn1\"";
    EXPECT_NE(doc_.html.find(anchor), std::string::npos) << doc_.html;
    EXPECT_EQ(doc_.html.find("[@"), std::string::npos);
}

}  // namespace
}  // namespace rumo
