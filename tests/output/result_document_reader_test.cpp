// Result documents written by the builder, read back by LibreOffice (all in one conversion): the
// headings, notes and group notes it writes, the cells of the chapters' tables, and a document
// whose run was cancelled in the middle of a table.
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the tests are skipped, except under
// CI (CI set in the environment), where they fail.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A group name that fills its field and is full of RTF markup.
constexpr char kGroupName[] = "{Halle}\\par Nord";
static_assert(sizeof kGroupName - 1 == sizeof AgrpRecord::name);

void start_model(const std::vector<int32_t>& codes) {
    model_init(SYS_SPACE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
}

// Headings of the calculations and result sets with their notes, group notes and two tables.
void write_chapters_document(const fs::path& path) {
    start_model({OUT_INPUT_DATA, OUT_KOSY, OUT_LB_HEADING, 11000, 11320, OUT_NB_HEADING, 522000,
                 13000, 333000});
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.shear_def = 1;
    s.gamma_m_reduce = 1;
    s.current_group = 4;
    dbm_put(CHAP_RUMO, 1, &s);
    AgrpRecord g;
    dbm_get(CHAP_AGRP, 5, &g);
    std::memcpy(g.name, kGroupName, sizeof g.name);
    dbm_put(CHAP_AGRP, 5, &g);

    RtfWriters& w = rtf_writers();
    w.chapters[OUT_KOSY] = [](int) {
        rtf_group_note(0);
        const double widths[] = {2.0, 6.0};
        RTFX_BeginTable(2, widths);
        RTFX_RowStyle(1);
        RTFX_CellText("Nr");
        RTFX_CellText("\\ql Name");
        RTFX_RowStyle(0);
        RTFX_CellInt("@0", 1);
        RTFX_CellText("\\ql " + rtf_escape("Dach}\\v {Hallo\\par"));
        RTFX_EndTable();
    };
    w.items[320] = [](int, int code, int) {
        rtf_group_note(1);
        const double widths[] = {3.0, 3.0};
        RTFX_BeginTable(2, widths);
        RTFX_CellText(g_rtf_case_abbrev);
        RTFX_CellInt("@0", code);
        RTFX_EndTable();
    };
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
}

void write_input_only_document(const fs::path& path) {
    start_model({OUT_INPUT_DATA});
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

// The member table's writer is cancelled after the first cell of its first row.
void write_cancelled_document(const fs::path& path) {
    start_model({OUT_INPUT_DATA, OUT_STAB, OUT_LB_HEADING});
    rtf_writers().chapters[OUT_STAB] = [](int) {
        const double widths[] = {2.0, 3.0};
        RTFX_BeginTable(2, widths);
        RTFX_RowStyle(1);
        RTFX_CellText("Stab");
        RTFX_CellText("L [m]");
        RTFX_RowStyle(0);
        RTFX_CellInt("@0", 1);
        status_out(STATUS_CANCEL);
        status_out(STATUS_TEXT_CANCELABLE, 0, 0, "Stäbe");
        RTFX_CellDouble("@3", 4.0);
    };
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(calc_thread(RUN_DOCUMENT), RUN_CANCELLED);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    rtf_writers() = RtfWriters{};
    status_cancel_reset();
}

class ResultDocumentReader : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        host_set_config_dir(dir_->path() / "config");
        if (test::find_soffice().empty()) return;
        write_input_only_document(dir_->path() / "input_only.rtf");
        write_chapters_document(dir_->path() / "chapters.rtf");
        write_cancelled_document(dir_->path() / "cancelled.rtf");
        dbm_free_chapters();
        converted_ = test::office_convert_to_html(
            dir_->path(),
            {dir_->path() / "input_only.rtf", dir_->path() / "chapters.rtf",
             dir_->path() / "cancelled.rtf"},
            dir_->path() / "out");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!converted_) {
            if (std::getenv("CI"))
                FAIL() << "soffice (libreoffice-writer-nogui) is needed under CI";
            GTEST_SKIP() << "soffice not installed";
        }
    }
    static test::ReadBack read(const char* name) {
        const fs::path html = dir_->path() / "out" / (std::string(name) + ".html");
        EXPECT_TRUE(fs::exists(html)) << test::slurp_file(dir_->path() / "soffice.log");
        return test::office_read(dir_->path() / "out", name);
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline bool converted_ = false;
};

TEST_F(ResultDocumentReader, ListOfTheInputDataAloneIsOneHeading) {
    const test::ReadBack doc = read("input_only");
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"1 Eingabedaten"})) << doc.html;
    EXPECT_TRUE(doc.tables.empty());
}

TEST_F(ResultDocumentReader, HeadingsNotesAndGroupNotesShowInListOrder) {
    const test::ReadBack doc = read("chapters");
    const std::string group = std::string(" 005 ") + kGroupName + "!";
    const std::string shear =
        "Bei Querschnitten mit A1>0,bzw. A2>0 wurden die Schubverformungen berücksichtigt";
    EXPECT_EQ(doc.lines, (std::vector<std::string>{
                             "1 Eingabedaten",
                             "Die Ausgabe erfolgt nur für Gruppe" + group,
                             "2 LB Lineare Berechnung",
                             shear,
                             "2.1 LB Lastfälle einzeln (charakteristische Werte)",
                             "Die Auswertung erfolgt nur für Gruppe" + group,
                             "3 NB Nichtlineare Berechnung",
                             shear,
                             "Die Steifigkeit wurden mit 1 /γM abgemindert",
                             "3.1 NB Kollektive Gruppe F alternativ",
                             "3.2 DB Eigenfrequenzen einzeln",
                             "Alle Ergebnisse auch mit umgekehrtem Vorzeichen!",
                             "3.3 DB Antwortspektrum 3 (vertikal)",
                         }))
        << doc.html;
}

TEST_F(ResultDocumentReader, EveryCellOfTheChaptersTablesStaysInItsRow) {
    const test::ReadBack doc = read("chapters");
    EXPECT_EQ(doc.tables, (std::vector<test::OfficeTable>{
                              {{"Nr", "Name"}, {"1", "Dach}\\v {Hallo\\par"}},
                              {{"Lastf.", "11320"}},
                          }));
}

TEST_F(ResultDocumentReader, CancelInATableLeavesADocumentUpToItsLastCell) {
    const test::ReadBack doc = read("cancelled");
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"1 Eingabedaten"})) << doc.html;
    EXPECT_EQ(doc.tables, (std::vector<test::OfficeTable>{{{"Stab", "L [m]"}, {"1", ""}}}));
}

}  // namespace
}  // namespace rumo
