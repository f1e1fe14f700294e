// Steel-connection position files from small structures of rolled profiles, read back by
// xmllint: file names, templates copied once and filled in place, the frame-corner plates, the
// cleats of a beam connection, the column base through our engine with its own section database,
// the threshold of the load groups, and the position's title as the free text.
#include "handover/steel_conn_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "handover/handover_files.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/xml/kvdom.h"
#include "store/section_link.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

bool have_xmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

std::string xpath(const fs::path& file, const std::string& expr) {
    std::string out =
        run_command("xmllint --xpath '" + expr + "' '" + file.string() + "' 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

double xnum(const fs::path& file, const std::string& expr) {
    // Read in the "C" form whatever the test's locale.
    double v = std::nan("");
    kvdom_parse_double(xpath(file, "string(" + expr + ")"), v);
    return v;
}

constexpr int IPE300 = 1;
constexpr int HEB200 = 2;
constexpr int PINNED = 2;

// Structures of IPE 300 and HEB 200 in S 235 on the position "pos.rmo" with the shipped
// templates; the published dimensions of IPE 300 are h 300, b 150, tw 7.1, tf 10.7, r 15 mm.
class ConnFiles : public test::LinearFixture {
  protected:
    void SetUp() override {
        test::LinearFixture::SetUp();
        host_set_config_dir(dir_ / "config");
        RTFX_SetCurrentFile(("\"" + (dir_ / "pos.rmo").string() + "\"").c_str());
        host_set_suite_value("vorlagendir", RUMO_TEMPLATE_SOURCE);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir_ / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        std::strcpy(m.name, "S 235");
        m.E = 210000;
        m.G = 81000;
        m.gamma = 78.5;
        m.gamma_m = 1.1;
        m.strength[0] = 235;
        dbm_put(CHAP_MATE, 1, &m);
        profile(IPE300, "IPE 300");
        profile(HEB200, "HEB 200");
        sections_update();
        gele(1, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::RIGID});
        gele(PINNED, {test::RIGID, test::RIGID, test::RIGID, test::RIGID, test::FREE, test::FREE});
        g_steel_conn_positions.fill({});
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        g_steel_conn_positions.fill({});
        test::LinearFixture::TearDown();
    }

    static void profile(int nr, const char* name) {
        QuerRecord q;
        q.nr = nr;
        q.material = 1;
        q.npro = 1;
        std::strcpy(q.name, name);
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, nr, &q);
    }
    // A member with the direction angles the program keeps in the record.
    static void bar(int nr, int a, int b, int quer = IPE300, int hinge_a = 0, int hinge_b = 0) {
        KnotRecord ka, kb;
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        const double dx = kb.x - ka.x, dy = kb.y - ka.y, dz = kb.z - ka.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        StabRecord s = member_record(nr, a, b, quer, hinge_a, hinge_b);
        s.nseg = 1;
        s.seg_len[0] = static_cast<float>(len);
        s.length = len;
        s.phi_y = -std::asin(dz / len);
        s.phi_z = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : 0;
        dbm_put(CHAP_STAB, nr, &s);
    }
    void build() {
        ListRecord list;
        list.tol_hinged = 5;
        list.tol_splice = 90;
        list.tol_corner = 45;
        steel_conn_build_ends(list, 0);
    }
    // A frame corner at node 2: HEB 200 column 1 up from node 1, IPE 300 girders 2 to +x and 3
    // to -x.
    void corner() {
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 5, 0, 4);
        node(4, -5, 0, 4);
        bar(1, 1, 2, HEB200);
        bar(2, 2, 3);
        bar(3, 2, 4);
        build();
    }

    test::TempDir dir_;
};

struct NameRow {
    const char* name;
    SteelConnEntry entry;
    const char* file;
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnFileNames : public ConnFiles, public ::testing::WithParamInterface<NameRow> {};

TEST_P(ConnFileNames, KindDigitAndOnePartPerSlot) {
    EXPECT_EQ(steel_conn_file_name(GetParam().entry), dir_ / GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConnFileNames,
    ::testing::Values(NameRow{"corner", {CONN_CORNER, {-5, -6, 3, 0}}, "pos~S1-5al-6ar-3eu.kvx"},
                      NameRow{
                          "corner_top", {CONN_CORNER, {-5, 0, 3, -4}}, "pos~S1-5al-3eu-4ao.kvx"},
                      NameRow{"splice", {CONN_SPLICE, {4, -5, 0, 0}}, "pos~S1-4el-5ar.kvx"},
                      NameRow{"splice_swapped", {CONN_SPLICE, {-5, 4, 0, 0}}, "pos~S1-5al-4er.kvx"},
                      NameRow{"beam", {CONN_BEAM, {-7, 0, 2, 0}}, "pos~S2-7al-2eu.kvx"},
                      NameRow{"base", {CONN_COLUMN_BASE, {0, 0, -1, 0}}, "pos~S3-1au.kvx"}),
    [](const ::testing::TestParamInfo<NameRow>& p) { return std::string(p.param.name); });

TEST_F(ConnFiles, FrameCornerPlatesFromThePublishedProfile) {
    corner();
    ASSERT_EQ(steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}}), 0);
    ASSERT_EQ(steel_conn_write_positions(0, "LB Lastfälle einzeln"), 1);
    const fs::path f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    ASSERT_TRUE(fs::exists(f));
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string corner = "/root/input/rahmenecke";
    EXPECT_EQ(xpath(f, "string(/root/input/steu/@bezeichnung)"), "K2: 2al-3ar-1eu");
    EXPECT_EQ(xpath(f, "string(/root/input/rumo/@typ)"), "3");
    EXPECT_EQ(xpath(f, "string(/root/input/rumo/@unten)"), "1");
    EXPECT_EQ(xpath(f, "name(/root/input/*[last()])"), "rumo");
    EXPECT_EQ(xpath(f, "string(" + corner + "/vorbelegung/@lr_typ)"), "1");
    EXPECT_EQ(xpath(f, "string(" + corner + "/steuerwerte/@anschl_anschluss)"), "0");
    // Girders at -90 and +90 degrees to the column: no inclination, G = 1.
    EXPECT_NEAR(xnum(f, corner + "/steuerwerte/@anschl_riegelneigung_l"), 0, 1e-9);
    EXPECT_NEAR(xnum(f, corner + "/steuerwerte/@anschl_riegelneigung_r"), 0, 1e-9);
    for (const char* g : {"linkerriegel", "rechterriegel"}) {
        const std::string girder = corner + "/" + g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@b1"), 150, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@t1"), 10.7, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@b2"), 150, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@t2"), 10.7, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@b3") + 2 * 10.7, 300, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@t3"), 7.1, 1e-6) << g;
        EXPECT_NEAR(xnum(f, girder + "/profil/@a"), 15, 1e-6) << g;
        // ueo = ceil(20 G); hp = ceil(h G) + 2 ueo; dp = max(15, tf); e3 = ceil(278.6 - 70);
        // a2 = ceil(10.7 + 35).
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@ueo)"), "20");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@ueu)"), "20");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@hp)"), "340");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@bp)"), "150");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@dp)"), "15");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@w1)"), "80");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@e3)"), "209");
        EXPECT_EQ(xpath(f, "string(" + girder + "/platte/@a2)"), "46");
        EXPECT_EQ(xpath(f, "string(" + girder + "/@schraubengroesse)"), "12");
        EXPECT_EQ(xpath(f, "string(" + girder + "/stahlwerte/@spez)"), "(1)S 235");
        EXPECT_EQ(xpath(f, "count(" + girder + "/stahlwerte/objekt/Eigenschaft)"), "8");
    }
    // HEB 200: b 200, tf 15, tw 9, h 200.
    EXPECT_NEAR(xnum(f, corner + "/stuetze/profil/@b1"), 200, 1e-6);
    EXPECT_NEAR(xnum(f, corner + "/stuetze/profil/@t3"), 9, 1e-6);
    EXPECT_EQ(xpath(f, "count(" + corner + "/stuetze/platte)"), "0");
    EXPECT_EQ(xpath(f, "string(" + corner + "/last/@beiwert_stahl)"), "1");
}

// The position's title goes into the connection's free text as the document shows it: the
// record's Windows-1252 bytes, or a title this program's earlier build stored as UTF-8.
struct TitleRow {
    const char* name;
    const char* bytes;      // the LIST record's title
    const char* free_text;  // UTF-8 in the file
};

void PrintTo(const TitleRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnTitle : public ConnFiles, public ::testing::WithParamInterface<TitleRow> {};

TEST_P(ConnTitle, IsTheFreeTextAsShown) {
    corner();
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    std::snprintf(list.title, sizeof list.title, "%s", GetParam().bytes);
    dbm_put(CHAP_LIST, 1, &list);
    ASSERT_EQ(steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}}), 0);
    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    const fs::path f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    ASSERT_TRUE(fs::exists(f));
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(xpath(f, "string(/root/input/@freeText)"), GetParam().free_text);
}

INSTANTIATE_TEST_SUITE_P(Titles, ConnTitle,
                         ::testing::Values(TitleRow{"windows_1252", "Bauherr M\xFCller \x80\xB0",
                                                    "Bauherr Müller €°"},
                                           TitleRow{"utf8_of_an_earlier_build",
                                                    "Bauherr M\xC3\xBCller", "Bauherr Müller"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct SpliceRow {
    const char* name;
    double kink_deg;  // turn of the second member in the plane of bending
};

void PrintTo(const SpliceRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnSplice : public ConnFiles, public ::testing::WithParamInterface<SpliceRow> {};

TEST_P(ConnSplice, TheKinkIsTheLeftInclination) {
    const double k = GetParam().kink_deg * std::numbers::pi / 180;
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 3 + 3 * std::cos(k), 0, 3 * std::sin(k));
    bar(1, 1, 2);
    bar(2, 2, 3);
    build();
    steel_conn_add_position({CONN_SPLICE, {1, -2, 0, 0}});
    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    const fs::path f = dir_ / "pos~S1-1el-2ar.kvx";
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string c = "/root/input/rahmenecke";
    EXPECT_EQ(xpath(f, "string(/root/input/rumo/@typ)"), "2");
    EXPECT_EQ(xpath(f, "string(" + c + "/vorbelegung/@lr_typ)"), "4");
    EXPECT_NEAR(std::fabs(xnum(f, c + "/steuerwerte/@anschl_riegelneigung_l")), GetParam().kink_deg,
                1e-6);
    EXPECT_NEAR(xnum(f, c + "/steuerwerte/@anschl_riegelneigung_r"), 0, 1e-12);
    EXPECT_EQ(xpath(f, "count(" + c + "/stuetze/profil)"), "0");
}

INSTANTIATE_TEST_SUITE_P(Rows, ConnSplice,
                         ::testing::Values(SpliceRow{"straight", 0}, SpliceRow{"kink_10", 10}),
                         [](const ::testing::TestParamInfo<SpliceRow>& p) {
                             return std::string(p.param.name);
                         });

// Inclinations are angles in degrees: written to the tenth, as the dimensions are to the tenth of
// a millimetre, without the last bits of the arithmetic that turned them from radians
// ("15.000000000000007").
struct InclinationRow {
    const char* name;
    // Rise of the girders from the column top: the left slot's to +x, the right slot's to -x;
    // for a splice the kink of its second member in `left_deg`.
    double left_deg, right_deg;
    bool splice;
    const char* left_text;
    const char* right_text;
};

void PrintTo(const InclinationRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnInclination : public ConnFiles, public ::testing::WithParamInterface<InclinationRow> {};

TEST_P(ConnInclination, WrittenAsRoundNumbers) {
    const InclinationRow& row = GetParam();
    const double l = row.left_deg * std::numbers::pi / 180;
    const double r = row.right_deg * std::numbers::pi / 180;
    fs::path f;
    if (row.splice) {
        node(1, 0, 0, 0);
        node(2, 3, 0, 0);
        node(3, 3 + 3 * std::cos(l), 0, 3 * std::sin(l));
        bar(1, 1, 2);
        bar(2, 2, 3);
        build();
        steel_conn_add_position({CONN_SPLICE, {1, -2, 0, 0}});
        f = dir_ / "pos~S1-1el-2ar.kvx";
    } else {
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 5 * std::cos(l), 0, 4 + 5 * std::sin(l));
        node(4, -5 * std::cos(r), 0, 4 + 5 * std::sin(r));
        bar(1, 1, 2, HEB200);
        bar(2, 2, 3);
        bar(3, 2, 4);
        build();
        steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
        f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    }
    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string c = "/root/input/rahmenecke/steuerwerte/";
    EXPECT_EQ(xpath(f, "string(" + c + "@anschl_riegelneigung_l)"), row.left_text);
    EXPECT_EQ(xpath(f, "string(" + c + "@anschl_riegelneigung_r)"), row.right_text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConnInclination,
    ::testing::Values(InclinationRow{"corner_30_15", 30, 15, false, "30", "15"},
                      InclinationRow{"corner_level", 0, 0, false, "0", "0"},
                      InclinationRow{"corner_12_34", 12.34, 5.66, false, "12.3", "5.7"},
                      InclinationRow{"splice_kink_15", 15, 0, true, "-15", "0"},
                      InclinationRow{"splice_kink_7_5", 7.5, 0, true, "-7.5", "0"}),
    [](const ::testing::TestParamInfo<InclinationRow>& p) { return std::string(p.param.name); });

TEST_F(ConnFiles, ASecondRunFillsTheFileInPlace) {
    corner();
    steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    const fs::path f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    // The engineer's changes in the connection program, and elements of its own.
    int doc = KVDOM_OpenDoc(f.c_str());
    KvdomElement root = KVDOM_GetRootElement(doc);
    KvdomElement corner_e = KVDOM_FindFirstChild(KVDOM_FindFirstChild(root, "input"), "rahmenecke");
    KvdomElement left = KVDOM_FindFirstChild(corner_e, "linkerriegel");
    KVDOM_SetInt(KVDOM_FindFirstChild(left, "platte"), "hp", 400);
    KVDOM_SetInt(left, "schraubengroesse", 20);
    KVDOM_SetDouble(KVDOM_FindFirstChild(corner_e, "last"), "beiwert_stahl", 1.25);
    KVDOM_SetString(KVDOM_AddChildElement(corner_e, "eigenes"), "wert", "bleibt");
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);

    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string c = "/root/input/rahmenecke";
    EXPECT_EQ(xpath(f, "string(" + c + "/linkerriegel/platte/@hp)"), "400");
    EXPECT_EQ(xpath(f, "string(" + c + "/linkerriegel/@schraubengroesse)"), "20");
    EXPECT_EQ(xpath(f, "string(" + c + "/last/@beiwert_stahl)"), "1.25");
    EXPECT_EQ(xpath(f, "string(" + c + "/eigenes/@wert)"), "bleibt");
    EXPECT_EQ(xpath(f, "count(" + c + "/linkerriegel/profil)"), "1");
    EXPECT_EQ(xpath(f, "count(" + c + "/linkerriegel/stahlwerte)"), "1");
    EXPECT_EQ(xpath(f, "count(/root/input/rumo)"), "1");
    EXPECT_EQ(xpath(f, "name(/root/input/*[last()])"), "rumo");
}

TEST_F(ConnFiles, AMissingTemplateWarnsOncePerType) {
    corner();
    host_set_suite_value("vorlagendir", (dir_ / "leer").string());
    steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
    steel_conn_add_position({CONN_CORNER, {-2, 0, 1, 0}});
    steel_conn_add_position({CONN_SPLICE, {-2, -3, 0, 0}});
    EXPECT_EQ(steel_conn_write_positions(0, "x"), 0);
    int warnings = 0;
    for (const auto& b : boxes.boxes) warnings += b.text.find(" fehlt!") != std::string::npos;
    EXPECT_EQ(warnings, 2) << "frame corners and splices share the template, each warns once";
    EXPECT_FALSE(fs::exists(dir_ / "pos~S1-2al-3ar-1eu.kvx"));
}

// A folder, a pipe nobody writes into or a link to an endless device in place of the template
// or of the position file: nothing is read from it, nothing blocks, and the warning names the
// file and what stands there (a folder in place of the position is what stops its writing).
class ConnOddFile : public ConnFiles, public ::testing::WithParamInterface<test::OddFile> {
  protected:
    std::string warnings() const {
        std::string all;
        for (const auto& b : boxes.boxes) all += b.text + "\n";
        return all;
    }
};

TEST_P(ConnOddFile, InPlaceOfTheTemplate) {
    corner();
    const fs::path templates = dir_ / "vorlagen";
    fs::create_directories(templates);
    const fs::path file = templates / "KV-PLOX_S1 Vorbelegung.kvx";
    test::make_odd_file(file, GetParam());
    host_set_suite_value("vorlagendir", templates.string());
    steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
    EXPECT_EQ(steel_conn_write_positions(0, "x"), 0);
    EXPECT_NE(warnings().find(file.string() + ": " + kNotPlainFile), std::string::npos)
        << warnings();
    EXPECT_FALSE(fs::exists(dir_ / "pos~S1-2al-3ar-1eu.kvx"));
}

TEST_P(ConnOddFile, InPlaceOfThePosition) {
    corner();
    const fs::path f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    test::make_odd_file(f, GetParam());
    steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
    EXPECT_EQ(steel_conn_write_positions(0, "x"), 0);
    const std::string said =
        GetParam() == test::OddFile::folder
            ? handover_write_failure(f)
            : "Die Position kann nicht gelesen werden: " + f.string() + ": " + kNotPlainFile;
    EXPECT_NE(warnings().find(said), std::string::npos) << warnings();
    EXPECT_FALSE(fs::is_regular_file(f)) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnOddFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// A write that fails (a full disk, a file-size limit) names the position file and the system's
// reason, and leaves no file behind.
class ConnWriteFault : public ConnFiles, public ::testing::WithParamInterface<int> {
  protected:
    void TearDown() override {
        AtomicFile::set_write_hook(nullptr);
        ConnFiles::TearDown();
    }
};

TEST_P(ConnWriteFault, NamesTheSystemsReason) {
    corner();
    steel_conn_add_position({CONN_CORNER, {-2, -3, 1, 0}});
    const int error = GetParam();
    AtomicFile::set_write_hook([error](int, const void*, size_t) -> ssize_t {
        errno = error;
        return -1;
    });
    EXPECT_EQ(steel_conn_write_positions(0, "x"), 0);
    AtomicFile::set_write_hook(nullptr);
    const fs::path f = dir_ / "pos~S1-2al-3ar-1eu.kvx";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Die Datei " + f.string() + " kann nicht geschrieben werden: " +
                                       system_reason(error) + ".");
    EXPECT_FALSE(fs::exists(f));
}

INSTANTIATE_TEST_SUITE_P(Errors, ConnWriteFault, ::testing::Values(ENOSPC, EFBIG),
                         [](const auto& e) {
                             return std::string(e.param == ENOSPC ? "DiskFull" : "FileTooLarge");
                         });

TEST_F(ConnFiles, BeamOfTheMainGirdersOwnProfileIsNotchedByTheFlangeAndRadius) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 6, 0, 0);
    node(4, 3, 4, 0);
    bar(1, 1, 2);
    bar(2, 2, 3);
    bar(3, 2, 4, IPE300, PINNED);
    build();
    steel_conn_add_position({CONN_BEAM, {-3, 0, 1, 0}});
    ASSERT_EQ(steel_conn_write_positions(0, "x"), 1);
    const fs::path f = dir_ / "pos~S2-3al-1eu.kvx";
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string b = "/root/input/traegeranschluss/linkerquertraeger";
    EXPECT_EQ(xpath(f, "string(/root/input/steu/@bezeichnung)"), "K2: 3al-1em");
    EXPECT_EQ(xpath(f, "string(/root/input/traegeranschluss/steuerwerte/@anschl_anschluss)"), "1");
    EXPECT_NEAR(xnum(f, b + "/@ho"), 0, 1e-9);
    // e = 5 ceil((r + tf) / 5) = 5 ceil(25.7 / 5) = 30; n = 5 ceil((150 - 7.1) / 10) = 75.
    EXPECT_EQ(xpath(f, "string(" + b + "/@e)"), "30");
    EXPECT_EQ(xpath(f, "string(" + b + "/@ausklinkung)"), "4");
    EXPECT_EQ(xpath(f, "string(" + b + "/@a)"), "85");
    // lw = 5 floor(min(300 - 21.4 - 30, 300 - 60) / 5) = 240; ue = (300 - 60 - 240) / 2 = 0.
    EXPECT_EQ(xpath(f, "string(" + b + "/@lw)"), "240");
    EXPECT_NEAR(xnum(f, b + "/@ue"), 0, 1e-9);
    EXPECT_EQ(xpath(f, "string(" + b + "/@winkelserie)"), "LG");
    EXPECT_NEAR(xnum(f, "/root/input/traegeranschluss/haupttraeger/profil/@b3"), 278.6, 1e-6);
    EXPECT_EQ(xpath(f, "count(/root/input/traegeranschluss/rechterquertraeger/profil)"), "0");
}

TEST_F(ConnFiles, APositionWithoutItsMainGirderLeavesTheTemplateCopy) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    bar(1, 1, 2);
    build();
    const fs::path f = dir_ / "pos~S2-1al-9eu.kvx";
    EXPECT_EQ(steel_conn_write_beam(f, true, {-1, 0, 9, 0}, 0, "x"), 0);
    std::ofstream(f) << "<root/>";
    EXPECT_EQ(steel_conn_write_beam(f, true, {-1, 0, 9, 0}, 0, "x"), 0);
    std::ifstream in(f);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<root/>");
}

TEST_F(ConnFiles, ColumnBaseThroughOurEngine) {
    // A cantilever column of IPE 300 along +z, 4 m, fixed at its foot, with a horizontal tip load
    // H = 10 kN in x and a vertical one P = 30 kN downwards. By hand: base shear H, base moment
    // H L = 40 kNm, normal force P.
    const double L = 4, H = 10, P = 30;
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, L);
    bar(1, 1, 2);
    node_force(2, 1, H, 0, -P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    StlbRecord lc;
    dbm_get(CHAP_STLB, 1, &lc);
    lc.action = 1;
    dbm_put(CHAP_STLB, 1, &lc);
    build();
    steel_conn_add_position({CONN_COLUMN_BASE, {0, 0, -1, 0}});
    // The load cases of action 1 as alternatives.
    ASSERT_EQ(steel_conn_write_positions(141, "Einwirkung 1"), 1);
    const fs::path f = dir_ / "pos~S3-1au.kvx";
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const std::string base = "/root/input/fusspunkte";
    EXPECT_EQ(xpath(f, "string(/root/input/steu/@bezeichnung)"), "K1: 1a");
    EXPECT_EQ(xpath(f, "string(/root/input/steu/@vorbelegung)"), "0");
    EXPECT_EQ(xpath(f, "string(/root/input/rumo/@typ)"), "0");
    EXPECT_EQ(xpath(f, "string(" + base + "/stuetze/profil/@nummer)"), "IPE 300");
    EXPECT_EQ(xpath(f, "string(" + base + "/stuetze/profil/@serie)"), "kv-rumo");
    // The plate 30 mm wider than the profile in both directions.
    EXPECT_NEAR(xnum(f, base + "/platte/@frei_a"), 330, 1e-6);
    EXPECT_NEAR(xnum(f, base + "/platte/@frei_b"), 180, 1e-6);
    EXPECT_EQ(xpath(f, "string(" + base + "/last/@designfaktor)"), "1");

    // N is minus the vertical support reaction as our engine stores it: P.
    const ResultRecord reaction = node_result(1);
    const std::string n_max = base + "/last/lastgruppe[@lf=1]";
    EXPECT_NEAR(xnum(f, n_max + "/@nd"), -reaction.val[6 + 2], 1e-9);
    EXPECT_NEAR(xnum(f, n_max + "/@nd"), P, 1e-6);
    EXPECT_EQ(xpath(f, "string(" + n_max + "/@bez)"), "Nx+ Einwirkung 1");
    // Shear along the column's z axis and the moment about its y axis: H and H L.
    EXPECT_NEAR(std::fabs(xnum(f, n_max + "/@vz")), H, 1e-6);
    EXPECT_NEAR(std::fabs(xnum(f, n_max + "/@my")), H * L, 1e-6);
    EXPECT_NEAR(xnum(f, n_max + "/@vy"), 0, 1e-6);
    EXPECT_NEAR(xnum(f, n_max + "/@mz"), 0, 1e-6);
    // Only N, Vz and My carry load groups; each column writes its maximum and its minimum.
    EXPECT_EQ(xpath(f, "count(" + base + "/last/lastgruppe)"), "6");
    EXPECT_EQ(xpath(f, "count(" + base + "/last/lastgruppe[@lf=3 or @lf=4 or @lf=7 or @lf=8])"),
              "0");

    // The section database beside the file holds the profile under the name the file gives.
    const int db = TEQ_DB_Open((dir_ / "pos~S3-1au.teq").string(), TEQ_DB_OPEN);
    ASSERT_GE(db, 0) << TEQ_DB_LastError();
    SectionEntry entry;
    EXPECT_EQ(TEQ_DB_GetProject(db, "\\kv-rumo\\IPE 300", entry), 0);
    TEQ_DB_Close(db);
}

struct GroupRow {
    const char* name;
    double value;
    bool written;
};

void PrintTo(const GroupRow& row, std::ostream* os) {
    *os << row.name;
}

class ConnLoadGroups : public ConnFiles, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(ConnLoadGroups, ValuesFromOneHundredthAreWritten) {
    // A beam connection with one nonlinear collective of group A whose shear is the row's value.
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 3, 4, 0);
    bar(1, 1, 2);
    bar(2, 2, 3, IPE300, PINNED);
    StnbRecord c;
    c.nr = 1;
    c.nl_code = 1;
    dbm_put(CHAP_STNB, 1, &c);
    edit_system([](SystemRecord& s) { s.n_evnb_coll = 1; });
    ResultRecord r;
    r.source = RESULT_NONLINEAR;
    r.kind = RESULT_MEMBER;
    r.obj = 2;
    r.case_nr = 1;
    r.val[6 + 2] = GetParam().value;  // Vz at the start
    dbm_put(CHAP_EVNB, 1, &r);
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    s.res_first[RES_EVNB] = 1;
    dbm_put(CHAP_STAB, 2, &s);
    build();
    steel_conn_add_position({CONN_BEAM, {-2, 0, 1, 0}});
    ASSERT_EQ(steel_conn_write_positions(22, "NB Gruppe A alternativ"), 1);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    const fs::path f = dir_ / "pos~S2-2al-1eu.kvx";
    const std::string groups = "/root/input/traegeranschluss/last/lastgruppe";
    EXPECT_EQ(xpath(f, "count(" + groups + ")"), GetParam().written ? "2" : "0");
    if (GetParam().written) {
        EXPECT_EQ(xpath(f, "string(" + groups + "[1]/@bez)"), "Vzl+ NB Gruppe A alternativ");
        EXPECT_NEAR(xnum(f, groups + "[1]/@vl"), GetParam().value, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConnLoadGroups,
    ::testing::Values(GroupRow{"below", 0.009, false}, GroupRow{"just_below", 0.00999, false},
                      GroupRow{"at", 0.01, true}, GroupRow{"negative_at", -0.01, true}),
    [](const ::testing::TestParamInfo<GroupRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
