// The response spectra of the result document read back by LibreOffice: each flagged direction
// has a picture cell in the last column merged down its own rows (the reader joins the adjacent
// tables into one).
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the test is skipped, except under
// CI (CI set in the environment), where it fails.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_codes.h"
#include "output/protocol_chapters.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "tests/support/office_read_back.h"
#include "tests/support/office_suite.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// DIN 4149, two modes, all three directions; EN 1998 adds the three periods to the horizontal one.
void write_spectra_document(const fs::path& path, int code) {
    model_init(SYS_SPACE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_SPECTRA})) dbm_put(CHAP_DOKU, ++r, &rec);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.quake_code = code;
    s.quake_dirs = 7;
    s.nfreq_used = 2;
    s.importance = 1.0;
    s.vertical_share = 0.7;
    s.spectrum_en[0] = 2.5;
    s.spectrum_en[1] = 1.2;
    s.spectrum_en[2] = 0.2;
    s.spectrum_en[3] = 0.15;
    s.spectrum_en[4] = 0.5;
    s.spectrum_en[5] = 2.0;
    for (double& q : s.behaviour) q = 1.5;
    dbm_put(CHAP_RUMO, 1, &s);
    for (int i = 1; i <= 2; ++i) {
        DynaRecord d;
        d.freq = i;
        d.mass_ratio[0] = 0.4;
        dbm_put(CHAP_DYNA, i, &d);
    }
    rtf_register_protocol_chapters();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
    dbm_free_chapters();
}

// A load-case name that fills its field with RTF markup.
constexpr char kCaseName[] = "Wind}\\par{\\b links} Nord";
static_assert(sizeof kCaseName - 1 == sizeof StlbRecord::name);

// The equilibrium check of a load case whose run did not converge.
void write_name_document(const fs::path& path) {
    model_init(SYS_PLANE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_LB_EQUILIBRIUM}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    StlbRecord c;
    c.nr = 1;
    std::memcpy(c.name, kCaseName, sizeof c.name);
    c.sums[2] = 5.0;
    c.run_status = 2;
    c.sing_pos = 73;
    c.run_value = 1.25;
    dbm_put(CHAP_STLB, 1, &c);
    rtf_register_protocol_chapters();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
    dbm_free_chapters();
}

class ProtocolReader : public test::OfficeSuite<ProtocolReader> {
  public:
    static std::vector<std::string> write_documents(const fs::path& dir) {
        write_spectra_document(dir / "din.rtf", 0);
        write_spectra_document(dir / "en.rtf", 2);
        write_name_document(dir / "name.rtf");
        return {"din", "en", "name"};
    }

  protected:
};

struct ReaderRow {
    const char* name;
    // Per table the merged picture cells: the picture's row and the value rows beside it.
    std::vector<std::vector<int>> rowspans;
};

void PrintTo(const ReaderRow& row, std::ostream* os) {
    *os << row.name;
}

class SpectrumPictures : public ProtocolReader, public ::testing::WithParamInterface<ReaderRow> {};

TEST_P(SpectrumPictures, MergeDownEachDirectionsRows) {
    const test::ReadBack doc = read(GetParam().name);
    EXPECT_EQ(doc.images, 3);
    std::vector<std::vector<int>> spans;
    for (const auto& t : doc.rowspans)
        if (!t.empty()) spans.push_back(t);
    EXPECT_EQ(spans, GetParam().rowspans) << ::testing::PrintToString(doc.rowspans);
}

INSTANTIATE_TEST_SUITE_P(Codes, SpectrumPictures,
                         ::testing::Values(ReaderRow{"din", {{5, 5, 5}}},
                                           ReaderRow{"en", {{8, 5, 5}}}),
                         [](const ::testing::TestParamInfo<ReaderRow>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rumo

namespace rumo {
namespace {

// The name shows as typed and every cell stays in its row: 7 columns of a plane frame.
TEST_F(ProtocolReader, LoadCaseNameShowsAsTypedInItsCell) {
    const test::ReadBack doc = read("name");
    ASSERT_EQ(doc.tables.size(), 1u);
    EXPECT_EQ(doc.tables[0],
              (test::OfficeTable{{"Lastfall", "", "Σ FX", "Σ FZ", "Σ MY", ""},
                                 {"", "", "[kN]", "[kN]", "[kNm]", ""},
                                 {"1", kCaseName, "Σ Belastung", "0", "5", "0", ""},
                                 {"", "", "Konvergenz", "Stab", "7", "δN >", "1.250%"}}));
}

}  // namespace
}  // namespace rumo
