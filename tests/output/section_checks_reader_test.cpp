// The design checks per cross-section read back by LibreOffice (one conversion): every stress
// verification shows its picture once, in a cell merged down the header, value and verdict tables,
// and the governing values of each block keep their cells.
//
// Needs "soffice" (Debian libreoffice-writer-nogui); skipped without it, except under CI.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "output/section_checks.h"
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

// Two spans: member 1 a steel rectangle 4 x 10 cm of S235, 5 m under 20 kN/m; member 2 a C24
// rectangle 10 x 20 cm, 4 m under 2 kN/m. Each gives a normal-stress and a shear block.
void write_sections_document(const fs::path& path, std::vector<int>& handles) {
    dbm_free_chapters();
    model_init(SYS_PLANE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_LB_HEADING, 11000, 11350}))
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
    steel.extra1 = 0.9;
    steel.extra2 = 1.0;
    steel.extra3 = 0.5;
    std::memcpy(steel.name, "S235", 4);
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
    std::memcpy(timber.name, "C24", 3);
    dbm_put(CHAP_MATE, 2, &timber);

    const SectionObject shapes[2] = {make_solid_rectangle(4, 10), make_solid_rectangle(10, 20)};
    const char* names[2] = {"Flach 40x100", "KVH 100x200"};
    for (int nr : {1, 2}) {
        QuerRecord q;
        q.nr = nr;
        q.material = nr;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = section_object_add(shapes[nr - 1]);
        handles.push_back(q.pro[0]);
        std::memcpy(q.name, names[nr - 1], std::strlen(names[nr - 1]));
        SectionValues v;
        TEQEXT_GetValues(q.pro[0], v);
        q.IQT = IQT_RECTANGLE;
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
        l.x = l.y = m == 1 ? 20.0 : 2.0;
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
    list.section_view = 1;
    list.stress_step_member = 0.5;
    list.stress_step_section = 2.0;
    list.label_decimals = 2;
    dbm_put(CHAP_LIST, 1, &list);

    rtf_register_section_checks();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
}

class SectionChecksReader : public test::OfficeSuite<SectionChecksReader> {
  public:
    static std::vector<std::string> write_documents(const fs::path& dir) {
        std::vector<int> handles;
        write_sections_document(dir / "sections.rtf", handles);
        for (int h : handles) TEQ_PRO_Delete(h);
        dbm_free_chapters();
        return {"sections"};
    }

  protected:
    void SetUp() override {
        test::OfficeSuite<SectionChecksReader>::SetUp();
        if (IsSkipped() || HasFailure()) return;
        doc_ = read("sections");
    }

    // The stress blocks by their first rows (the reader joins tables that follow each other):
    // the rows whose second cell, after the picture's, names the member.
    std::vector<std::pair<size_t, size_t>> blocks() const {
        std::vector<std::pair<size_t, size_t>> out;
        for (size_t t = 0; t < doc_.tables.size(); ++t)
            for (size_t r = 0; r < doc_.tables[t].size(); ++r)
                if (doc_.tables[t][r].size() >= 2 && doc_.tables[t][r][1].starts_with("Stab "))
                    out.emplace_back(t, r);
        return out;
    }
    const std::vector<std::string>& row(std::pair<size_t, size_t> block, size_t offset) const {
        return doc_.tables[block.first][block.second + offset];
    }

    test::ReadBack doc_;
};

// Header (1 row), value table (6 rows) and verdict (1 row) of each block share the picture cell
// merged down all eight rows: two blocks of steel, two of timber, a picture each.
TEST_F(SectionChecksReader, PictureCellSpansHeaderValuesAndVerdict) {
    const auto b = blocks();
    ASSERT_EQ(b.size(), 4u) << doc_.html;
    for (const auto& block : b) {
        ASSERT_LE(block.second + 8, doc_.tables[block.first].size());
        EXPECT_EQ(row(block, 0).size(), 3u);   // picture, member, point
        EXPECT_EQ(row(block, 1).size(), 12u);  // three groups
        EXPECT_EQ(row(block, 7).size(), 5u);   // case, formula, "=", value, verdict
    }
    std::vector<int> spans;
    for (const auto& t : doc_.rowspans) spans.insert(spans.end(), t.begin(), t.end());
    EXPECT_EQ(spans, (std::vector<int>{8, 8, 8, 8}));
    EXPECT_EQ(doc_.images, 4);
}

// Span 1 of the continuous beam: the normal stress governs near the largest field moment and is
// beyond the limit, the shear at the first support.
TEST_F(SectionChecksReader, BlocksNameMemberPointAndCheck) {
    const auto b = blocks();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(row(b[0], 0)[1], "Stab 1, x = 2.000m Träger");
    EXPECT_EQ(row(b[0], 7)[0], "Lastf. 1 ⇒");
    EXPECT_EQ(row(b[0], 7)[1], "Σ σ / f y,d");
    EXPECT_EQ(row(b[0], 7)[4], "> 1.0");
    EXPECT_EQ(row(b[1], 0)[1], "Stab 1, x = 0.000m Träger");
    EXPECT_EQ(row(b[1], 7)[1], "Σ τ / f y,d * √ 3");
    EXPECT_EQ(row(b[2], 0)[2], "phiy-1 = 0.000°");
    EXPECT_EQ(row(b[3], 7)[4], "≤ 1.0");
}

TEST_F(SectionChecksReader, HeadingsNameTheFamiliesAndSections) {
    std::vector<std::string> headings;
    for (const std::string& l : doc_.lines)
        if (l.find("je Querschnitt") != std::string::npos || l.find("] ") != std::string::npos)
            headings.push_back(l);
    EXPECT_EQ(headings, (std::vector<std::string>{
                            "1.1.1 Nachweise für Stahl je Querschnitt (EN 1993)",
                            "[1] Flach 40x100",
                            "1.1.2 Nachweise für Holz je Querschnitt (EN 1995)",
                            "[2] KVH 100x200",
                        }));
}

}  // namespace
}  // namespace rumo
