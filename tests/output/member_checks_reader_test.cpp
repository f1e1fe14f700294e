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
#include "tests/support/office_read_back.h"
#include "tests/support/office_suite.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A beam over two spans: member 1 a welded I of IPE 200's plates in S235 (gamma_M 1.0), 5 m
// under 40 kN/m, far beyond its limit; member 2 a C24 rectangle 10 x 20 cm, 4 m under 2 kN/m.
void write_checks_document(const fs::path& path, std::vector<int>& handles) {
    dbm_free_chapters();
    model_init(SYS_PLANE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_LB_HEADING, 11000, 11341, 11342}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.norm = 100;
    dbm_put(CHAP_RUMO, 1, &s);
    g_calc_header = s;

    MateRecord steel;
    steel.nr = 1;
    steel.kind = 101;
    steel.E = 210000;
    steel.G = 81000;
    steel.gamma_m = 1.0;
    steel.strength[0] = 235;
    steel.extra1 = 1.0;
    steel.extra2 = 1.0;
    steel.extra3 = 0.5;
    dbm_put(CHAP_MATE, 1, &steel);
    MateRecord timber;
    timber.nr = 2;
    timber.kind = 102;
    timber.E = 11000;
    timber.G = 690;
    timber.gamma_m = 1.3;
    const double strengths[4] = {14.5, 21.0, 24.0, 4.0};
    std::copy(strengths, strengths + 4, timber.strength);
    timber.extra1 = 0.5;
    timber.extra2 = 1.0;
    timber.extra3 = 0.7;
    timber.service_class = 1;
    dbm_put(CHAP_MATE, 2, &timber);

    const SectionObject shapes[2] = {make_welded_i(10, 0.85, 10, 0.85, 20, 0.56),
                                     make_solid_rectangle(10, 20)};
    for (int nr : {1, 2}) {
        QuerRecord q;
        q.nr = nr;
        q.material = nr;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = section_object_add(shapes[nr - 1]);
        handles.push_back(q.pro[0]);
        SectionValues v;
        TEQEXT_GetValues(q.pro[0], v);
        double angle = 0;
        q.IQT = TEQEXT_GetInfo(q.pro[0], angle);
        q.Ax = v.v[SV_AREA];
        q.I1 = v.v[SV_I1];
        q.I2 = v.v[SV_I2];
        q.Ix = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        dbm_put(CHAP_QUER, nr, &q);
    }
    GeleRecord pin, roller;
    pin.nr = 1;
    roller.nr = 2;
    pin.spring[0] = pin.spring[2] = roller.spring[2] = -1.0;
    dbm_put(CHAP_GELE, 1, &pin);
    dbm_put(CHAP_GELE, 2, &roller);
    const double xs[3] = {0, 5, 9};
    for (int n = 1; n <= 3; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = xs[n - 1];
        k.support = n == 1 ? 1 : 2;
        dbm_put(CHAP_KNOT, n, &k);
    }
    for (int m = 1; m <= 2; ++m) {
        StabRecord b;
        b.nr = m;
        b.node_a = m;
        b.node_b = m + 1;
        b.nseg = 1;
        b.seg_quer[0] = m;
        std::memcpy(b.name, m == 1 ? "Tr\xE4ger" : "Pfette", 6);
        dbm_put(CHAP_STAB, m, &b);
        LastRecord l;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = m;
        l.lc = 1;
        l.type = 18;
        l.x = l.y = m == 1 ? 40.0 : 2.0;
        l.ref = 8;
        dbm_put(CHAP_LAST, 0, &l);
    }
    lastfall_sync(0);
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
    StlbRecord c;
    dbm_get(CHAP_STLB, 1, &c);
    c.output = 1;
    dbm_put(CHAP_STLB, 1, &c);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.at_discontinuities = 0;
    list.divisions = 2;
    list.stress_step_section = 2.0;
    dbm_put(CHAP_LIST, 1, &list);

    rtf_register_member_checks();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
}

class MemberChecksReader : public test::OfficeSuite<MemberChecksReader> {
  public:
    static std::vector<std::string> write_documents(const fs::path& dir) {
        std::vector<int> handles;
        write_checks_document(dir / "checks.rtf", handles);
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
