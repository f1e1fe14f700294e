// The check of a steel connection's node: member-end forces in equilibrium at the nodes of a frame
// calculated by our engine, the result choices in their order, the document name and option
// block within their bounds, and the check document read back by LibreOffice.
#include "handover/steel_conn_report.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The style rules of the XHTML class of the first span that holds exactly `text`.
std::string span_style(const std::string& html, const std::string& text) {
    const std::regex span("<span class=\"([A-Za-z0-9_]+)\">" + text + "</span>");
    std::smatch m;
    if (!std::regex_search(html, m, span)) return {};
    const std::regex rule("\\." + m[1].str() + "\\s*\\{([^}]*)\\}");
    std::smatch r;
    return std::regex_search(html, r, rule) ? r[1].str() : std::string();
}

class SteelConnReport : public test::LinearFixture {
  protected:
    void SetUp() override {
        test::LinearFixture::SetUp();
        host_set_config_dir(dir_ / "config");
        RTFX_SetCurrentFile(("\"" + (dir_ / "pos.rmo").string() + "\"").c_str());
    }

    // A space frame: a portal 1-2-3-4 fixed at 1 and 4 with a cantilever 3-5 across, a line load
    // on the girder, a point force on the cantilever and a node force at 3. Node 2 is free and
    // unloaded.
    void portal() {
        section(1, test::Section{});
        gele(1, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 6, 0, 4);
        node(4, 6, 0, 0, 1);
        node(5, 6, 3, 4);
        member(1, 1, 2);
        member(2, 2, 3, 1, 0, 0, 30);
        member(3, 4, 3);
        member(4, 3, 5);
        member_line_load(2, 1, 2, -10);
        member_point_force(4, 1, 0.5, 3, 0, -5);
        node_force(3, 1, 5, 2, 0);
        ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    }

    test::TempDir dir_;
};

TEST_F(SteelConnReport, GlobalEndForcesAreInEquilibriumAtTheNodes) {
    portal();
    // Node 2: free and unloaded, the column's end and the girder's start meet.
    const ForceList free_node = steel_conn_list_forces(2, 0 * 100 + CAUSE_LB, true, -1);
    ASSERT_EQ(free_node.lines.size(), 3u);  // two members and the sum
    const ResultRecord r1 = member_result(1);
    double scale = 0;
    for (int i = 0; i < 24; ++i) scale = std::max(scale, std::fabs(r1.val[i]));
    ASSERT_GT(scale, 1.0);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(free_node.sums[static_cast<size_t>(c)], 0.0, 1e-9 * scale) << "component " << c;

    // Node 1: the column's start alone carries the support reaction.
    const ForceList base = steel_conn_list_forces(1, CAUSE_LB, true, -1);
    const ResultRecord reaction = node_result(1);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(base.sums[static_cast<size_t>(c)], reaction.val[6 + c], 1e-9 * scale)
            << "component " << c;

    // Node 3: three members and a node force of (5, 2, 0); the member ends push back on the node
    // with its opposite.
    const ForceList loaded = steel_conn_list_forces(3, CAUSE_LB, true, -1);
    const double load[6] = {-5, -2, 0, 0, 0, 0};
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(loaded.sums[static_cast<size_t>(c)], load[c], 1e-9 * scale) << c;
}

TEST_F(SteelConnReport, LocalForcesNegateTheEndsAndListTheMembersAtTheNode) {
    portal();
    const ForceList list = steel_conn_list_forces(2, CAUSE_LB, false, -1);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.marked_first, std::vector<int>{1});
    EXPECT_EQ(list.marked_other, std::vector<int>{-2});
    EXPECT_EQ(list.headers[1], "Nx ");
    EXPECT_EQ(list.lines[0].member, 1);
    EXPECT_FALSE(list.lines[0].start);
    const ResultRecord r = member_result(1);
    double f[6];
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    steel_conn_end_forces(s, false, r, false, f);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(f[c], -r.val[18 + c]);
    steel_conn_end_forces(s, true, r, false, f);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(f[c], r.val[6 + c]);
    // Without a cause only the member labels are listed.
    const ForceList bare = steel_conn_list_forces(2, -1, false, 2);
    EXPECT_EQ(bare.selected, 2);
    EXPECT_EQ(bare.lines[0].text.find('.'), std::string::npos) << bare.lines[0].text;
}

struct NameRow {
    const char* name;
    const char* typed;
    const char* file;  // "" refused
    const char* why;   // part of the refusal
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class SteelConnReportName : public SteelConnReport,
                            public ::testing::WithParamInterface<NameRow> {};

TEST_P(SteelConnReportName, DocumentNamesStayInThePositionsFolder) {
    fs::path path;
    std::string why;
    const bool ok = steel_conn_report_path(GetParam().typed, path, &why);
    EXPECT_EQ(ok, *GetParam().file != '\0');
    if (ok) {
        EXPECT_EQ(path, dir_ / GetParam().file);
        EXPECT_TRUE(why.empty()) << why;
    } else {
        EXPECT_TRUE(path.empty());
        EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    }
}

// 31 characters are counted as the name is stored, one Windows-1252 byte each: 31 umlauts are
// 62 bytes of UTF-8 and still a name.
const std::string k31Umlauts = [] {
    std::string s;
    for (int i = 0; i < 31; ++i) s += "\xC3\xBC";
    return s;
}();
const std::string k31UmlautsFile = "pos~" + k31Umlauts + ".rtf";
const std::string k32Umlauts = k31Umlauts + "\xC3\xBC";

INSTANTIATE_TEST_SUITE_P(
    Rows, SteelConnReportName,
    ::testing::Values(
        NameRow{"node", "12", "pos~12.rtf", ""}, NameRow{"empty", "", "pos.rtf", ""},
        NameRow{"blanks", "   ", "pos.rtf", ""},
        NameRow{"words", "Knoten 5 neu", "pos~Knoten 5 neu.rtf", ""},
        NameRow{
            "umlauts_20",
            "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
            "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC",
            "pos~\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
            "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC.rtf",
            ""},
        NameRow{"umlauts_31", k31Umlauts.c_str(), k31UmlautsFile.c_str(), ""},
        NameRow{"euro", "\xE2\x82\xAC 5", "pos~\xE2\x82\xAC 5.rtf", ""},
        NameRow{"umlauts_32", k32Umlauts.c_str(), "", "32 Zeichen"},
        NameRow{"long", "12345678901234567890123456789012", "", "32 Zeichen"},
        NameRow{"omega", "K\xCE\xA9", "", "Das Zeichen \xE2\x80\x9E\xCE\xA9\xE2\x80\x9C"},
        NameRow{"slash", "a/b", "", "eines der Zeichen"},
        NameRow{"backslash", "a\\b", "", "eines der Zeichen"},
        NameRow{"parent", "..", "", "\xE2\x80\x9E..\xE2\x80\x9C"},
        NameRow{"colon", "c:x", "", "eines der Zeichen"},
        NameRow{"star", "x*", "", "eines der Zeichen"},
        NameRow{"tab", "a\tb", "", "eines der Zeichen"}),
    [](const ::testing::TestParamInfo<NameRow>& p) { return std::string(p.param.name); });

// A node's name that makes another position's document ("pos~7.rtf" beside a position "pos~7")
// is refused, and the reason names that position.
TEST_F(SteelConnReport, DocumentOfAnotherPositionIsRefused) {
    std::ofstream(dir_ / "pos~7.rmo") << "pos~7's model";
    fs::path path;
    std::string why;
    EXPECT_FALSE(steel_conn_report_path("7", path, &why));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(why, "Das Dokument \"" + (dir_ / "pos~7.rtf").string() + "\" gehört zur Position \"" +
                       (dir_ / "pos~7.rmo").string() + "\"; bitte einen anderen Namen wählen.");
    why.clear();
    EXPECT_TRUE(steel_conn_report_path("71", path, &why)) << why;
    EXPECT_EQ(path, dir_ / "pos~71.rtf");
}

TEST(SteelConnReportOptions, OptionBlockIsBounded) {
    const std::string block = steel_conn_option_block("KV-RUMO", "Halle 3");
    EXPECT_EQ(block, std::string("Titel=KV-RUMO\0@T=Halle 3\0\0", 26));
    const std::string long_title(400, 'x');
    const std::string cut = steel_conn_option_block(long_title, std::string(100, 'y'));
    EXPECT_LE(cut.size(), 259u);
    EXPECT_EQ(cut.substr(cut.size() - 2), std::string("\0\0", 2));
    EXPECT_NE(cut.find(std::string("\0@T=", 4)), std::string::npos);
    // A multi-byte character is never cut in half.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";
    const std::string u = steel_conn_option_block(umlauts, "");
    const size_t end = u.find('\0');
    EXPECT_EQ((end - 6) % 2, 0u);
}

TEST_F(SteelConnReport, ResultChoicesInTheirFixedOrder) {
    portal();
    StlbRecord l;
    dbm_get(CHAP_STLB, 1, &l);
    l.action = 1;
    dbm_put(CHAP_STLB, 1, &l);
    for (const auto& [nr, letter] : {std::pair{1, 2}, std::pair{2, 0}}) {
        StnbRecord c;
        c.nr = nr;
        c.letter = letter;
        c.nl_code = 1;
        dbm_put(CHAP_STNB, nr, &c);
    }
    edit_system([](SystemRecord& s) {
        s.n_evnb_coll = 2;
        s.superposition = 3;
    });
    const std::vector<ChoiceItem> items = steel_conn_result_choices();
    ASSERT_GE(items.size(), 7u);
    EXPECT_EQ(items[0].data, CHOICE_GEOMETRY);
    EXPECT_EQ(items[0].text, "Anschlussgeometrie");
    EXPECT_EQ(items[1].data, CHOICE_LB_SINGLE);
    EXPECT_EQ(items[1].text, "LB Lastfälle einzeln");
    size_t i = 2;
    for (int check = 0; items[i].data % 100 == CHOICE_LB_LADEX; ++i, ++check)
        EXPECT_EQ(items[i].data, check * 100 + 151);
    EXPECT_GT(i, 2u) << "the combination rule offers checks";
    std::vector<int> rest;
    for (; i < items.size(); ++i) rest.push_back(items[i].data);
    EXPECT_EQ(rest, (std::vector<int>{2, 202, 22, 222}));
    EXPECT_EQ(items.back().text, "NB Gruppe C alternativ");
    EXPECT_EQ(items[items.size() - 4].text, "NB Gruppe A Kollektive einzeln");

    const std::vector<ChoiceItem> causes = steel_conn_cause_items();
    ASSERT_FALSE(causes.empty());
    EXPECT_EQ(causes[0].data, CAUSE_LB);
    EXPECT_EQ(causes[0].text.rfind("LB: L1 = ", 0), 0u) << causes[0].text;
}

TEST_F(SteelConnReport, TheForceTableHasTheRowsOfTheEndWithTheMostRecords) {
    portal();
    // A second load case calculated for member 1 only: the girder's start has no record there.
    StabRecord girder;
    dbm_get(CHAP_STAB, 2, &girder);
    ResultRecord extra = member_result(1);
    extra.case_nr = 2;
    StlbRecord l;
    l.nr = 2;
    std::strcpy(l.name, "zweiter");
    dbm_put(CHAP_STLB, 2, &l);
    StabRecord column;
    dbm_get(CHAP_STAB, 1, &column);
    const int slot = dbm_mrec(CHAP_EVLB) + 1;
    ResultRecord first = member_result(1);
    dbm_put(CHAP_EVLB, slot, &first);
    dbm_put(CHAP_EVLB, slot + 1, &extra);
    column.res_first[RES_EVLB] = slot;
    dbm_put(CHAP_STAB, 1, &column);
    // The girder (the last end at node 2) now points at a record of another member.
    girder.res_first[RES_EVLB] = slot;
    dbm_put(CHAP_STAB, 2, &girder);

    const fs::path doc = dir_ / "pos~2.rtf";
    ASSERT_EQ(steel_conn_write_report(0, 2, 0, CHOICE_LB_SINGLE, "LB Lastfälle einzeln", doc), 1);
    const std::string rtf = test::slurp_file(doc);
    EXPECT_NE(rtf.find("L1"), std::string::npos);
    EXPECT_NE(rtf.find("L2"), std::string::npos) << "rows of the end with the most records";
}

TEST_F(SteelConnReport, CheckDocumentReadBackByLibreOffice) {
    portal();
    MateRecord m;
    dbm_get(CHAP_MATE, 1, &m);
    std::strcpy(m.name, "S\\235 {x}");
    dbm_put(CHAP_MATE, 1, &m);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    std::strcpy(list.title, "Halle {Nord}");
    dbm_put(CHAP_LIST, 1, &list);

    const fs::path forces = dir_ / "pos~2.rtf";
    ASSERT_EQ(steel_conn_write_report(0, 2, 1, CHOICE_LB_SINGLE, "LB Lastfälle einzeln", forces),
              1);
    const fs::path geometry = dir_ / "pos~geo.rtf";
    ASSERT_EQ(steel_conn_write_report(0, 2, 0, CHOICE_GEOMETRY, "Anschlussgeometrie", geometry), 1);
    StlbRecord l;
    dbm_get(CHAP_STLB, 1, &l);
    l.action = 1;
    dbm_put(CHAP_STLB, 1, &l);
    edit_system([](SystemRecord& s) { s.superposition = 3; });
    const fs::path extremes = dir_ / "pos~ext.rtf";
    ASSERT_EQ(steel_conn_write_report(0, 3, 0, 151, "LB Grundkombination", extremes), 1);

    if (test::find_soffice().empty()) GTEST_SKIP() << "no LibreOffice";
    const fs::path out = dir_ / "out";
    ASSERT_TRUE(test::office_convert_to_html(dir_ / "work", {forces, geometry, extremes}, out))
        << test::office_log(dir_ / "work");

    const test::ReadBack f = test::office_read(out, "pos~2");
    bool heading = false;
    for (const std::string& line : f.lines)
        heading =
            heading || line.find("Knoten 2 LB Lastfälle einzeln (global)") != std::string::npos;
    EXPECT_TRUE(heading) << ::testing::PrintToString(f.lines);
    ASSERT_GE(f.tables.size(), 1u);
    const test::OfficeTable& t = f.tables.back();
    // The heading row over the two columns, then the column heads, two member ends and the sum
    // row of a space frame: 8 cells each.
    size_t h = 0;
    while (h < t.size() && !(t[h].size() > 1 && t[h][1] == "Stab")) ++h;
    ASSERT_LT(h + 3, t.size()) << ::testing::PrintToString(t);
    EXPECT_EQ(t[h].size(), 8u);
    ASSERT_EQ(t[h + 1].size(), 8u) << ::testing::PrintToString(t);
    ASSERT_GE(t[h + 3].size(), 3u) << ::testing::PrintToString(t);
    EXPECT_EQ(t[h][2], "FXg [kN]");
    EXPECT_EQ(t[h + 1][0], "L1");
    EXPECT_EQ(t[h + 1][1], "1e");
    EXPECT_EQ(t[h + 2][1], "2a");
    EXPECT_EQ(t[h + 3][1], "\u03a3");
    // "{\\sub Xg}" is subscript text.
    EXPECT_NE(span_style(f.html, "Xg").find("sub"), std::string::npos) << span_style(f.html, "Xg");

    const test::ReadBack g = test::office_read(out, "pos~geo");
    ASSERT_GE(g.tables.size(), 1u);
    bool name_as_typed = false;
    for (const auto& row : g.tables.back())
        for (const std::string& cell : row) name_as_typed = name_as_typed || cell == "S\\235 {x}";
    EXPECT_TRUE(name_as_typed) << ::testing::PrintToString(g.tables.back());

    const test::ReadBack e = test::office_read(out, "pos~ext");
    // The governing member end and value of each extreme row: bold in colour 6 (red).
    const std::regex red_bold("\\.(T[0-9]+) \\{ color:#ff0000;[^}]*font-weight:bold;");
    bool governing = false;
    for (std::sregex_iterator it(e.html.begin(), e.html.end(), red_bold), end; it != end; ++it)
        governing =
            governing || std::regex_search(e.html, std::regex("<span class=\"" + (*it)[1].str() +
                                                              "\">-?[0-9]+\\.[0-9]{2}</span>"));
    EXPECT_TRUE(governing);
    bool extreme_row = false;
    for (const auto& row : e.tables.back())
        extreme_row = extreme_row || (!row.empty() && row[0].find(",max") != std::string::npos);
    EXPECT_TRUE(extreme_row) << ::testing::PrintToString(e.tables.back());
}

}  // namespace
}  // namespace rumo
