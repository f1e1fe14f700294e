// The reinforced-concrete design chapter read back by LibreOffice, both documents in one
// conversion: the calculated beams with their error list, and the same document cancelled after
// the first member. Every data row keeps its 15 cells.
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the tests are skipped, except under
// CI (CI set in the environment), where they fail.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/concrete_design.h"
#include "output/concrete_design_chapter.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/messages.h"
#include "tests/output/concrete_beams.h"
#include "tests/support/office_read_back.h"
#include "tests/support/office_suite.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The real bending design, asking for a cancel as it starts; the cancel is taken at the walk's
// next member.
int cancelling_bending(const RcBendingInput* in, RcBendingResult* out) {
    status_out(STATUS_CANCEL);
    return MasqueCalc(in, out);
}

// Both beams, the circle's design failing with codes 3 and 10; `cancel` cancels the run in the
// first member.
void write_beams_document(const fs::path& path, bool cancel) {
    std::vector<int> handles;
    ASSERT_EQ(test::concrete_beams(true, handles), RUN_OK);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_LB_HEADING, 11000, 11360}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    rtf_register_concrete_design_chapter();
    if (cancel) rc_library().bending = cancelling_bending;
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    EXPECT_EQ(calc_thread(RUN_DOCUMENT), cancel ? RUN_CANCELLED : RUN_OK);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    rtf_writers() = RtfWriters{};
    rc_library() = RcLibrary{};
    status_cancel_reset();
    for (int h : handles) TEQ_PRO_Delete(h);
    dbm_free_chapters();
}

class ConcreteDesignReader : public test::OfficeSuite<ConcreteDesignReader> {
  public:
    static std::vector<std::string> write_documents(const fs::path& dir) {
        write_beams_document(dir / "beams.rtf", false);
        write_beams_document(dir / "cancelled.rtf", true);
        return {"beams", "cancelled"};
    }

  protected:
};

std::vector<std::vector<size_t>> shapes_of(const test::ReadBack& doc) {
    std::vector<std::vector<size_t>> shapes;
    for (const test::OfficeTable& t : doc.tables) {
        shapes.emplace_back();
        for (const auto& row : t) shapes.back().push_back(row.size());
    }
    return shapes;
}

// Legend, notes, then the head rows, and per member its object row and five points.
const std::vector<size_t> kLegend = {4, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2};
const std::vector<size_t> kFirstMember = {9, 14, 3, 15, 15, 15, 15, 15};

TEST_F(ConcreteDesignReader, EveryDataRowHasFifteenCellsAndTheErrorListExplainsItsCode) {
    const test::ReadBack doc = read("beams");
    std::vector<size_t> both = kFirstMember;
    both.insert(both.end(), {3, 15, 15, 15, 15, 15});
    EXPECT_EQ(shapes_of(doc), (std::vector<std::vector<size_t>>{kLegend, both, {2, 2, 2}}))
        << doc.html;
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"1 LB Lineare Berechnung",
                                                   "1.1 LB Lastfälle einzeln (charakteristische "
                                                   "Werte)",
                                                   "1.1.1 Stahlbetonbemessung (DIN EN 1992/NA)"}))
        << doc.html;
    ASSERT_EQ(doc.tables.size(), 3u);
    const test::OfficeTable& t = doc.tables[1];
    EXPECT_EQ(t[0], (std::vector<std::string>{"Stab", "Stelle", "Quer-", "Mate-", "AS,u", "AS,o",
                                              "aS,Vm", "aS,Vn", "aS,Mx"}));
    EXPECT_EQ(t[2], (std::vector<std::string>{"1", "( 1 ⇒ 2 )", test::kConcreteMemberName}));
    // At midspan of the circle: no shear design.
    EXPECT_EQ(std::vector<std::string>(t[11].begin(), t[11].begin() + 5),
              (std::vector<std::string>{"2", "3.000", "2", "K", "1"}));
    EXPECT_EQ(std::vector<std::string>(t[11].begin() + 9, t[11].end()),
              (std::vector<std::string>{"1", "[10]", "1", "[10]", "1", "[10]"}));
    // 300 kNm need more than 4 % of the circle's area: code 3, also when designed again.
    EXPECT_EQ(
        doc.tables[2],
        (test::OfficeTable{{"Fehler", "Ursache"},
                           {"[3]", "Querschnitt ist überbemessen (mue=maxmue)"},
                           {"[10]", "Bemessung ist für diesen Querschnittstyp nicht möglich"}}));
}

TEST_F(ConcreteDesignReader, CancelLeavesTheRowsOfTheFirstMemberAndNoErrorList) {
    const test::ReadBack doc = read("cancelled");
    EXPECT_EQ(shapes_of(doc), (std::vector<std::vector<size_t>>{kLegend, kFirstMember}))
        << doc.html;
}

}  // namespace
}  // namespace rumo
