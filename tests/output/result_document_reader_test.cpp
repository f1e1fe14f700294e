// Result documents written by the builder, read back by LibreOffice (all in one conversion): the
// headings, notes and group notes it writes, the cells of the chapters' tables, a document whose
// run was cancelled in the middle of a table, the result and combination tables of a calculated
// cantilever with their governing values in red and bold, and the input-data chapters of a plane
// frame.
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the tests are skipped, except under
// CI (CI set in the environment), where they fail.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/combinations.h"
#include "output/combination_chapters.h"
#include "output/input_chapters.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "output/result_tables.h"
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

// A group name that fills its field and is full of RTF markup.
constexpr char kGroupName[] = "{Halle}\\par Nord";
// The text without its terminating zero is exactly as long as the record's field, so a copy of
// sizeof g.name leaves no zero in it. The note then has to stop at the field's end by itself. A
// field of another length stops the build here instead of letting memcpy read past the literal or
// cut the name.
static_assert(sizeof kGroupName - 1 == sizeof AgrpRecord::name);

// Starts as a space frame. A document that needs another system changes the header record
// afterwards.
void start_model(const std::vector<int32_t>& codes) {
    model_init(SYS_SPACE_FRAME);
    int r = 0;
    // The packed records go to consecutive numbers from 1, in the order of the codes, which is
    // also the order the document follows.
    for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
}

// Headings of the calculations and result sets with their notes, group notes and two tables.
void write_chapters_document(const fs::path& path) {
    // 11000, 522000, 13000 and 333000 each open a result set with a heading of its own, while
    // 11320 is an item within the set opened by 11000. The heading codes before them start the
    // numbered top-level chapters.
    start_model({OUT_INPUT_DATA, OUT_KOSY, OUT_LB_HEADING, 11000, 11320, OUT_NB_HEADING, 522000,
                 13000, 333000});
    // Reads the stored header, changes it and puts it back, so that the fields set by model_init
    // stay as they are.
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    // This switch brings the shear note under both the linear and the nonlinear heading, the next
    // one the stiffness note under the nonlinear heading alone.
    s.shear_def = 1;
    s.gamma_m_reduce = 1;
    // The group index counts from 0 while records count from 1. Index 4 therefore means record 5,
    // the one renamed below, and the notes print it as 005.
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
        // Cell text is taken as RTF, which lets \ql set the alignment. Text that must appear
        // literally has to pass through rtf_escape, or its braces and \par would change the
        // structure of the row.
        RTFX_CellText("\\ql " + rtf_escape("Dach}\\v {Hallo\\par"));
        RTFX_EndTable();
    };
    // Items are found by the last three digits of their code, so 11320 arrives here under key 320
    // with the full code as the second argument. The abbreviation in the first cell is the one the
    // builder set for the current result set, "Lastf." after 11000.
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
    // The writers are global. Emptying them keeps these lambdas from being called for the
    // documents written next.
    rtf_writers() = RtfWriters{};
}

// The list holds a single heading code and no chapter, so the result is the shortest document the
// builder writes.
void write_input_only_document(const fs::path& path) {
    start_model({OUT_INPUT_DATA});
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

// The member table's writer is cancelled after the first cell of its first row.
void write_cancelled_document(const fs::path& path) {
    // The heading code after the member chapter must not show up in the document, which proves
    // that the run ended inside the table.
    start_model({OUT_INPUT_DATA, OUT_STAB, OUT_LB_HEADING});
    rtf_writers().chapters[OUT_STAB] = [](int) {
        const double widths[] = {2.0, 3.0};
        RTFX_BeginTable(2, widths);
        RTFX_RowStyle(1);
        RTFX_CellText("Stab");
        RTFX_CellText("L [m]");
        RTFX_RowStyle(0);
        RTFX_CellInt("@0", 1);
        // This only requests the cancel. It takes effect at the cancelable status text on the next
        // line, so the 4.0 is never written and the second cell of the row stays empty.
        status_out(STATUS_CANCEL);
        status_out(STATUS_TEXT_CANCELABLE, 0, 0, "Stäbe");
        RTFX_CellDouble("@3", 4.0);
    };
    // The document runs as a job here, because calc_thread is what turns the cancel into the
    // result RUN_CANCELLED. The other documents call rtf_write_document directly.
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(calc_thread(RUN_DOCUMENT), RUN_CANCELLED);
    // Closing still succeeds after the cancel and leaves a file that the reader can open, with the
    // begun row completed.
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    rtf_writers() = RtfWriters{};
    // Takes back the cancel request, which would otherwise still be pending for the documents that
    // follow.
    status_cancel_reset();
}

// A member name that fills its field with RTF markup.
constexpr char kMemberName[] = "Rie}gel\\par{\\b}x";
// Same condition as for the group name: the markup fills the field to its last character with no
// zero behind it.
static_assert(sizeof kMemberName - 1 == sizeof StabRecord::name);

// A plane cantilever, 4 m, fixed at node 1, calculated: a permanent tip force of 10 kN (load case
// 1, action 1) and an imposed one of 5 kN (load case 2, action 2), combined by the Eurocode:
// 1.35 G + 1.5 Q at most, 1.35 G at least. Its reactions one by one and superposed, and its member
// forces.
void write_tables_document(const fs::path& path) {
    SystemRecord s;
    // Drops the records of the documents written before, so that only this cantilever is
    // calculated.
    dbm_free_chapters();
    model_init(SYS_PLANE_FRAME);
    int r = 0;
    // 11130 and 11320 are the reactions and member forces of the single load cases, 151000 opens
    // the superposed set and 151130 asks for its reactions. The set alone also brings two
    // chapters, the actions and their combinations, before the reactions.
    for (const DokuRecord& rec :
         output_list_pack({OUT_LB_HEADING, 11000, 11130, 11320, 151000, 151130}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    dbm_get(CHAP_RUMO, 1, &s);
    s.superposition = 3;
    s.gamma_g = 1.35;
    dbm_put(CHAP_RUMO, 1, &s);
    // The global header gets the same values as the stored record, so that both agree before the
    // calculation starts.
    g_calc_header = s;

    MateRecord m;
    m.nr = 1;
    m.kind = MAT_STEEL;
    m.E = 210000;
    m.G = 81000;
    dbm_put(CHAP_MATE, 1, &m);
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_STATIC;
    q.material = 1;
    q.npro = 1;
    q.Ax = 53.8;
    q.I1 = 8356;
    q.I2 = 604;
    q.Ix = 20.1;
    dbm_put(CHAP_QUER, 1, &q);
    GeleRecord g;
    g.nr = 1;
    // A spring value of -1 in every direction makes the support rigid: node 1 takes the whole
    // force and the clamping moment.
    for (double& v : g.spring) v = -1.0;
    dbm_put(CHAP_GELE, 1, &g);
    for (int n : {1, 2}) {
        KnotRecord k;
        k.nr = n;
        k.x = n == 1 ? 0.0 : 4.0;
        // The support is the number of a support type record. Node 2 has 0, no support, and is the
        // free end that carries the loads.
        k.support = n == 1 ? 1 : 0;
        dbm_put(CHAP_KNOT, n, &k);
    }
    StabRecord b;
    b.nr = 1;
    b.node_a = 1;
    b.node_b = 2;
    b.nseg = 1;
    // The one segment refers to cross-section 1, which in turn refers to material 1, so these
    // records have to agree in their numbers.
    b.seg_quer[0] = 1;
    std::memcpy(b.name, kMemberName, sizeof b.name);
    dbm_put(CHAP_STAB, 1, &b);
    for (int lc : {1, 2}) {
        LastRecord l;
        l.target_kind = LOAD_ON_NODE;
        l.target = 2;
        l.lc = lc;
        l.type = 5;
        // With the lever arm of 4 m the two forces give clamping moments of 10 * 4 = 40 kNm and 5
        // * 4 = 20 kNm, the values expected in the tables.
        l.z = lc == 1 ? 10.0 : 5.0;
        // Record number 0 appends. Both loads are kept, as the results of the two load cases show.
        dbm_put(CHAP_LAST, 0, &l);
    }
    lastfall_sync(0);
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
    // Each load case becomes an action of its own: the first permanent in load group 0, the second
    // of short duration in group 1. These settings decide how the cases are combined, and the
    // single results calculated above do not depend on them.
    for (int lc : {1, 2}) {
        StlbRecord c;
        dbm_get(CHAP_STLB, lc, &c);
        c.output = 1;
        c.action = lc;
        c.load_group = lc == 1 ? 0 : 1;
        c.kled = lc == 1 ? KLED_PERMANENT : KLED_SHORT;
        dbm_put(CHAP_STLB, lc, &c);
    }
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.at_discontinuities = 0;
    // With one division and no extra sections at discontinuities, the member forces appear just at
    // the two ends, 0.000 and 4.000 m.
    list.divisions = 1;
    dbm_put(CHAP_LIST, 1, &list);

    rtf_register_result_tables();
    rtf_register_combination_chapters();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
}

// The input-data chapters of a small plane frame with names in umlauts.
void write_input_document(const fs::path& path) {
    start_model({OUT_INPUT_DATA, OUT_KOSY, OUT_GELE, OUT_MATE, OUT_QUER, OUT_KNOT, OUT_KOPP,
                 OUT_STAB, OUT_MASS_DETERMINATION, OUT_NODE_MASSES});
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    // start_model has set up a space frame. The type, the number of degrees of freedom and their
    // active flags are taken together from the defaults of a plane frame, since they have to match
    // each other.
    const SystemRecord plane = default_system_record(SYS_PLANE_FRAME);
    s.sys_type = plane.sys_type;
    s.ndof = plane.ndof;
    std::copy(std::begin(plane.dof_active), std::end(plane.dof_active), s.dof_active);
    s.current_group = -1;
    dbm_put(CHAP_RUMO, 1, &s);
    KosyRecord c;
    c.nr = 1;
    c.phi_y = 15;
    dbm_put(CHAP_KOSY, 1, &c);
    GeleRecord g;
    g.nr = 1;
    for (double& v : g.spring) v = -1.0;
    dbm_put(CHAP_GELE, 1, &g);
    for (int nr : {1, 2, 3}) {
        MateRecord m;
        m.nr = nr;
        // The three kinds give a steel, a timber and a concrete table, each with its own set of
        // rows. The service class is set for timber alone, where it is printed as text.
        m.kind = nr == 1 ? 101 : nr == 2 ? 102 : 203;
        m.service_class = nr == 2 ? 1 : 0;
        m.gamma = nr == 1 ? 78.5 : nr == 2 ? 5.0 : 25.0;
        // The length suits each literal: five bytes take "S235" with its zero but "GL24h" without
        // one, and "C30/37" needs six.
        std::memcpy(m.name, nr == 1 ? "S235" : nr == 2 ? "GL24h" : "C30/37", nr == 3 ? 6 : 5);
        dbm_put(CHAP_MATE, nr, &m);
    }
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_STATIC;
    q.material = 1;
    q.Ax = 53.8;
    std::memcpy(q.name, "IPE 300", 7);
    dbm_put(CHAP_QUER, 1, &q);
    // A designed concrete rectangle of the section library, used by no member.
    QuerRecord r;
    r.nr = 2;
    r.IQT = IQT_RECTANGLE;
    r.material = 3;
    r.npro = 1;
    std::fill(std::begin(r.pro), std::end(r.pro), -1);
    // The section object is created outside the record, which holds only its handle. The other
    // places stay at -1, no part. The object must live until the document is written and is
    // deleted at the end of this function.
    r.pro[0] = section_object_add(make_solid_rectangle(30, 50));
    r.btyp = BTYP_DESIGN;
    // The strut angle appears in the shear reinforcement row as 40.0°, and the edge distances of
    // the next line as dn and dm of 4.0 cm.
    r.thet = 40.0f;
    r.brny = r.brnz = 4.0;
    dbm_put(CHAP_QUER, 2, &r);
    // Node 3 lies 3 m from node 2 along z, which gives the coupling between them its printed
    // length of 3.000.
    const double xyz[3][3] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}};
    // The masses add up to 0.5 + 0.2 = 0.7, printed as 70.0 kg in the table of node masses.
    const double masses[3] = {0, 0.5, 0.2};
    for (int n = 1; n <= 3; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = xyz[n - 1][0];
        k.z = xyz[n - 1][2];
        k.support = n == 1 ? 1 : 0;
        k.mass = masses[n - 1];
        dbm_put(CHAP_KNOT, n, &k);
    }
    KoppRecord k;
    k.nr = 1;
    k.node_a = 2;
    k.node_b = 3;
    // A negative hinge position brings the remark for a<0 below the couplings.
    k.hinge_pos = -1;
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and "d" is one. The 13 bytes are the 12 characters and the zero.
    std::memcpy(k.name,
                "Kopplung S\xFC"
                "d",
                13);
    dbm_put(CHAP_KOPP, 1, &k);
    StabRecord b;
    b.nr = 1;
    b.node_a = 1;
    b.node_b = 2;
    b.nseg = 2;
    // Two segments of 2 m make up the length of 4 m, and each gets a row of its own in the member
    // table.
    b.seg_len[0] = b.seg_len[1] = 2.0f;
    b.seg_quer[0] = b.seg_quer[1] = 1;
    b.length = 4.0;
    // The bytes are single-byte codes for ä and Ö, which the reader returns as UTF-8. Here no
    // split is needed, since "g" and "s" are not hex digits. The 10 bytes are the characters
    // without the zero.
    std::memcpy(b.name, "Tr\xE4ger \xD6st", 10);
    dbm_put(CHAP_STAB, 1, &b);
    DynaRecord d;
    dbm_put(CHAP_DYNA, 1, &d);

    rtf_register_input_chapters();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    rtf_writers() = RtfWriters{};
    // Only now may the section go, as its picture and values were needed while the document was
    // being written.
    TEQ_PRO_Delete(r.pro[0]);
}

// Passes itself to the base as template argument, so that the base can call write_documents of
// this class. The tests then share the one conversion and fetch their document by name through
// read().
class ResultDocumentReader : public test::OfficeSuite<ResultDocumentReader> {
  public:
    // The names returned are the file names without ".rtf" and are the ones the tests hand to
    // read(). A new document needs both its writer call and its name here.
    static std::vector<std::string> write_documents(const fs::path& dir) {
        write_input_only_document(dir / "input_only.rtf");
        write_chapters_document(dir / "chapters.rtf");
        write_cancelled_document(dir / "cancelled.rtf");
        write_tables_document(dir / "tables.rtf");
        write_input_document(dir / "input.rtf");
        // The store is global, so the last model is released before the tests start.
        dbm_free_chapters();
        return {"input_only", "chapters", "cancelled", "tables", "input"};
    }

  protected:
};

// A heading without any chapter below it must still be numbered and must not leave an empty table
// behind.
TEST_F(ResultDocumentReader, ListOfTheInputDataAloneIsOneHeading) {
    const test::ReadBack doc = read("input_only");
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"1 Eingabedaten"})) << doc.html;
    EXPECT_TRUE(doc.tables.empty());
}

TEST_F(ResultDocumentReader, HeadingsNotesAndGroupNotesShowInListOrder) {
    const test::ReadBack doc = read("chapters");
    // The expected text holds the group name with its braces and \par unchanged. If the note did
    // not escape them, the reader would swallow them or break the line.
    const std::string group = std::string(" 005 ") + kGroupName + "!";
    const std::string shear =
        "Bei Querschnitten mit A1>0,bzw. A2>0 wurden die Schubverformungen berücksichtigt";
    // The lines leave out the cells of tables. 522000 names group F because the letters count from
    // A = 0, and 333000 names spectrum 3. The items write no heading here, so 2.1 is followed
    // directly by chapter 3.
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
    // Markup that got through unescaped would split the row or hide part of the text, so the
    // comparison covers the number of cells as well as their content.
    EXPECT_EQ(doc.tables, (std::vector<test::OfficeTable>{
                              {{"Nr", "Name"}, {"1", "Dach}\\v {Hallo\\par"}},
                              {{"Lastf.", "11320"}},
                          }));
}

TEST_F(ResultDocumentReader, CancelInATableLeavesADocumentUpToItsLastCell) {
    const test::ReadBack doc = read("cancelled");
    EXPECT_EQ(doc.lines, (std::vector<std::string>{"1 Eingabedaten"})) << doc.html;
    // The begun row is filled up to the width of the table: "1" was written before the cancel, and
    // the empty cell stands for the length that was not.
    EXPECT_EQ(doc.tables, (std::vector<test::OfficeTable>{{{"Stab", "L [m]"}, {"1", ""}}}));
}

// Texts of the spans that the reader shows red and bold, in document order.
std::vector<std::string> red_bold_texts(const std::string& html) {
    std::vector<std::string> out;
    // A span names just a class, while colour and weight stand in the style rule of that class.
    // Spans with other elements inside do not match, as the text may not contain "<".
    const std::regex span(R"re(<span class="([A-Za-z0-9_]+)">([^<]*)</span>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), span);
         it != std::sregex_iterator(); ++it) {
        // The blank and the brace after the name keep a class T1 from finding the rule of T10.
        const std::string rule = "." + (*it)[1].str() + " {";
        const size_t at = html.find(rule);
        // A class without a rule cannot be shown to be red and bold, so its span is passed over.
        if (at == std::string::npos) continue;
        const std::string css = html.substr(at, html.find('}', at) - at);
        if (css.find("color:#ff0000") != std::string::npos &&
            css.find("font-weight:bold") != std::string::npos)
            out.push_back((*it)[2].str());
    }
    return out;
}

TEST_F(ResultDocumentReader, ResultTablesShowTheirHeadingsAndEveryCellInItsRow) {
    const test::ReadBack doc = read("tables");
    const std::string global = "Die Ergebnisse sind bezogen auf das globale Koordinatensystem";
    EXPECT_EQ(doc.lines, (std::vector<std::string>{
                             "1 LB Lineare Berechnung",
                             "1.1 LB Lastfälle einzeln (charakteristische Werte)",
                             "1.1.1 Lagerreaktionen global",
                             global,
                             "1.1.2 Stabschnittgrößen",
                             "1.2 LB GZT ständig/vorübergehend",
                             "1.2.1 Einwirkungen nach EN 1991",
                             "1.2.2 Kombinationen der Einwirkungen",
                             "1.2.3 Lagerreaktionen global",
                             global,
                         }))
        << doc.html;
    // A head row has one cell fewer than a value row, because the cause covers two columns: the
    // number and the place for "max" or "min", which stays empty for single load cases.
    const test::OfficeTable reactions_head = {{"Knoten", "Ursache", "AXG", "AZG", "MYG"},
                                              {"", "Lastf.", "[kN]", "[kN]", "[kNm]"}};
    // Stops the test when tables are missing, since the lines below index them.
    ASSERT_EQ(doc.tables.size(), 5u) << doc.html;
    EXPECT_EQ(doc.tables[0], (test::OfficeTable{reactions_head[0],
                                                reactions_head[1],
                                                {"1", "1", "", "0.00", "10.00", "-40.00"},
                                                {"1", "2", "", "0.00", "5.00", "-20.00"}}));
    // The member's name has a row of its own and comes back with its markup intact. The moment
    // falls from -40 at the clamped end to 0 at the tip, while the shear force stays at 10.
    EXPECT_EQ(doc.tables[1], (test::OfficeTable{{"Stab", "Stelle", "Lastf.", "NX", "VZ", "MY"},
                                                {"", "[m]", "", "[kN]", "[kN]", "[kNm]"},
                                                {"1", "( 1 ⇒ 2 )", kMemberName},
                                                {"1", "0.000", "1", "", "0.00", "10.00", "-40.00"},
                                                {"1", "0.000", "2", "", "0.00", "5.00", "-20.00"},
                                                {"1", "4.000", "1", "", "0.00", "10.00", "0.00"},
                                                {"1", "4.000", "2", "", "0.00", "5.00", "0.00"}}));
    // Duration and group reflect what was set for the two load cases, and the 1.35 of the first
    // action is gamma_g of the header.
    EXPECT_EQ(
        doc.tables[2],
        (test::OfficeTable{
            {"Nr.", "Dauer", "Gruppe", "Kategorie", "ψ 0", "ψ 1", "ψ 2", "γ sup"},
            {"1", "ständig", "ständig", "ständige Einwirkung", "1.00", "1.00", "1.00", "1.35"},
            {"2", "kurz", "veränderlich additiv", "Nutzlast Kat. A: Wohnflächen", "0.70", "0.50",
             "0.30", "1.50"}}));
    // A combination takes the duration of its shortest action, so the first is "kurz" because of
    // action 2, the second "ständig".
    EXPECT_EQ(doc.tables[3], (test::OfficeTable{{"Nr.", "Dauer", "Faktor * [Einwirkung]"},
                                                {"1", "kurz", "1.35*[1] +1.50*[2]"},
                                                {"2", "ständig", "1.35*[1]"}}));
    // 1.35 G + 1.5 Q and 1.35 G govern: Az 21.0 and 13.5 kN, My -54 and -84 kNm.
    EXPECT_EQ(doc.tables[4], (test::OfficeTable{{reactions_head[0],
                                                 {"", "Komb.", "[kN]", "[kN]", "[kNm]"},
                                                 {"1", "1", "max", "0.00", "21.00", "-84.00"},
                                                 {"1", "2", "min", "0.00", "13.50", "-54.00"},
                                                 {"1", "2", "max", "0.00", "13.50", "-54.00"},
                                                 {"1", "1", "min", "0.00", "21.00", "-84.00"}}}));
    // One value in each row is marked, the one the row was chosen for. The values that merely
    // accompany it stay plain, although 21.00 and -84.00 occur in two rows.
    EXPECT_EQ(red_bold_texts(doc.html),
              (std::vector<std::string>{"21.00", "13.50", "-54.00", "-84.00"}));
}

// Every row keeps its cells; umlauts and the Symbol font's letters read as typed.
TEST_F(ResultDocumentReader, InputChaptersKeepTheirCellsUmlautsAndGreekLetters) {
    // Not const, because tables are taken out further down.
    test::ReadBack doc = read("input");
    std::vector<std::vector<size_t>> shapes;
    for (const test::OfficeTable& t : doc.tables) {
        shapes.emplace_back();
        for (const auto& row : t) shapes.back().push_back(row.size());
    }
    // The tables come in the order of the output list, with one table for each material and each
    // cross-section. Counting the cells first finds lost, merged or split cells anywhere, before
    // single texts are compared.
    EXPECT_EQ(shapes, (std::vector<std::vector<size_t>>{
                          {2, 2, 2},                    // coordinate systems
                          {4, 4, 7},                    // support types
                          {5, 10, 10, 10, 10, 10},      // steel
                          {5, 10, 10, 10, 10, 10},      // timber
                          {5, 10, 10, 10, 10, 10, 10},  // concrete
                          // Head, value table: a section given by its values.
                          {5, 5, 12, 12, 12},
                          // Head, the library's block (the picture beside eight cells a row, two
                          // rows of reinforcement data), reinforcement table.
                          {5, 5, 9, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6},
                          {5, 5, 5, 5},        // nodes
                          {6, 8, 8},           // couplings
                          {6, 11, 2, 11, 11},  // members
                          {6, 6, 6, 6, 6, 6},  // mass determination
                          {10, 10, 1},         // node masses
                      }))
        << doc.html;
    ASSERT_EQ(doc.tables.size(), 12u);
    // 53.8 cm² of 78.5 kN/m³: 0.42 kN/m; 30 x 50 cm of 25 kN/m³: 1500 cm², 3.75 kN/m.
    EXPECT_EQ(doc.tables[5][2], (std::vector<std::string>{"g", "=", "0.42", "kN/m", "AX", "=",
                                                          "53.8", "cm2", "IX", "=", "0.0", "cm4"}));
    EXPECT_EQ(doc.tables[6][0],
              (std::vector<std::string>{"Querschnitt", "2", "Rechteck", "Zug + Druck", ""}));
    EXPECT_EQ(doc.tables[6][2], (std::vector<std::string>{"", "g", "=", "3.750", "kN/m", "AX", "=",
                                                          "1500.00", "cm2"}));
    EXPECT_EQ(doc.tables[6][11],
              (std::vector<std::string>{"Längsbewehrung:", "unsymmetrisch", "Aso ≠ Asu",
                                        "Randabstand", "dn = 4.0cm", "dm = 4.0cm"}));
    // The angle for shear is the one set in the record. The one for torsion was left alone and
    // shows 45.0°.
    EXPECT_EQ(doc.tables[6][12],
              (std::vector<std::string>{"Schubbewehrung:", "Druckstrebe", "für Querkraft",
                                        "θ = 40.0°", "für Torsion", "θ = 45.0°"}));
    // Takes out the concrete table and both cross-section tables, indexes 4 to 6. From here on 4
    // is the nodes, 5 the couplings, 6 the members, 7 the mass determination and 8 the node
    // masses.
    doc.tables.erase(doc.tables.begin() + 4, doc.tables.begin() + 7);
    EXPECT_EQ(doc.tables[0][1][1], "αY[°]");
    EXPECT_EQ(doc.tables[2][3][1], "α T");
    EXPECT_EQ(doc.tables[2][4], (std::vector<std::string>{"spezif. Gewicht", "γ", "=", "78.50",
                                                          "kN/m3", "", "", "", "", ""}));
    EXPECT_EQ(doc.tables[3][5][5], "NKL1: Feuchte 5-15%");
    EXPECT_EQ(doc.tables[5][0][3], "Länge");
    // The length 3.000 follows from the coordinates of nodes 2 and 3, and -1.000 is the hinge
    // position as entered.
    EXPECT_EQ(doc.tables[5][2], (std::vector<std::string>{"1", "Kopplung Süd", "2", "3", "3.000",
                                                          "-1.000", "0", "0"}));
    EXPECT_EQ(doc.tables[6][1][8], "Σ L [m]");
    EXPECT_EQ(doc.tables[6][2], (std::vector<std::string>{"1", "Träger Öst"}));
    // 53.8 cm² of 78.5 kN/m³ over 4 m: 0.4223 kN/m, 168.9 kg.
    EXPECT_EQ(doc.tables[7][2], (std::vector<std::string>{"1", "Statische Werte", "IPE 300",
                                                          "konstant", "4.000", "168.9"}));
    EXPECT_EQ(doc.tables[8][2][0], "Gesamtmasse: Σ m = 70.0 kg");
    EXPECT_NE(std::find(doc.lines.begin(), doc.lines.end(),
                        "=> für a<0 wird die Länge der Kopplung vernachlässigt!"),
              doc.lines.end());
}

}  // namespace
}  // namespace rumo
