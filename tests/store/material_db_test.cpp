// The material database: the shipped standard document against the published design-code tables,
// parent defaults and priorities, broken documents, the user document's location, and the refill
// of a model's materials; under the "C" and a comma-decimal locale.
#include "store/material_db.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class LocaleGuard {
  public:
    LocaleGuard() : c_(std::setlocale(LC_ALL, nullptr)), cpp_(std::locale()) {}
    ~LocaleGuard() {
        std::setlocale(LC_ALL, c_.c_str());
        std::locale::global(cpp_);
    }
    bool german() {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
            return false;
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return std::string(probe) == "1,5";
    }

  private:
    std::string c_;
    std::locale cpp_;
};

class MaterialDb : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
    }
    void TearDown() override {
        matdb_open(0);
        messages_reset();
        host_set_config_dir(dir / "gone");
    }

    // The shipped documents: the common folder is the resources folder of the source tree.
    void use_shipped() { host_set_suite_value("common", RUMO_RESOURCES_DIR); }

    // Test documents in a common folder of their own.
    void use_fixture(const std::string& standard, const std::string& user = "") {
        fs::create_directories(dir / "common");
        if (!standard.empty()) write_file(dir / "common" / MATDB_STANDARD_DOC, standard);
        if (!user.empty()) write_file(dir / "common" / MATDB_USER_DOC, user);
        host_set_suite_value("common", (dir / "common").string());
    }

    static MateRecord get(int key, const char* name, const char* rebar, int* result = nullptr) {
        MateRecord r;
        r.nr = 77;
        const int rc = matdb_get(key, name, rebar, r);
        if (result) *result = rc;
        return r;
    }

    test::TempDir dir;
    test::RecordingMessages messages;
};

// The kind of a material found by its name in the shipped database (an old file's material).
TEST_F(MaterialDb, KindByName) {
    use_shipped();
    const struct {
        const char* name;
        int kind;
    } rows[] = {{"S355", MAT_STEEL},
                {"S 235", MAT_STEEL},
                {"C24", MAT_TIMBER},
                {"GL 28h", MAT_TIMBER},
                {"C30/37", MAT_CONCRETE},
                {"B500B", MAT_REBAR},
                {"EN AW-6060 T6", MAT_ALUMINIUM},
                {"Unbekannt", -7},
                {"", -7}};
    for (const auto& r : rows) EXPECT_EQ(matdb_kind_of(r.name, -7), r.kind) << r.name;
    // Opened for the lookups only: closed again when they are done.
    EXPECT_NE(g_matdb_docs[0], 0);
    matdb_lookup_done();
    EXPECT_EQ(g_matdb_docs[0], 0);
    // Documents the caller opened stay open.
    matdb_open(1);
    EXPECT_EQ(matdb_kind_of("S450", 0), MAT_STEEL);
    matdb_lookup_done();
    EXPECT_NE(g_matdb_docs[0], 0);
}

TEST_F(MaterialDb, KindTableTexts) {
    struct Row {
        int key, what;
        const char* text;
    };
    const Row rows[] = {
        {1103, 2, "EC2 NA (DE)"},
        {1103, 0, "Beton"},
        {999, 3, ""},
        {201, 3, "DIN 18800"},
        {301, 2, "SIA 263:2003"},
        {304, 3, "EN 1999"},
        {211, 0, "Stahl"},
        {211, 1, "Betonstahl"},
        {2, 1, "Natur- u. Brettschichtholz"},
        {5, 0, ""},
        {1104, 3, "DIN EN 1999/NA"},
        {1101, 4, ""},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(matkind_text(r.key, r.what), r.text) << r.key << "/" << r.what;
}

// Expected values typed from the published tables, not from the document.
struct Expect {
    int key;
    const char* name;
    const char* rebar;
    double E, G, alpha_t, gamma, gamma_m;
    double strength[4];
    double extra1, extra2, extra3;
    int service_class, timber_kind;
};

const Expect kPublished[] = {
    // EN 1993-1-1 table 3.1; gamma_M1 1.0 (EN), 1.1 (German annex), DIN 18800 1.1, SIA 1.05.
    {101, "S235", "", 210000, 81000, 1.2e-5, 78.5, 1.0, {235, 215, 360, 0}, 1, 1, 0.5, 0, 0},
    {1101, "S355", "", 210000, 81000, 1.2e-5, 78.5, 1.1, {355, 335, 510, 0}, 1, 1, 0.5, 0, 0},
    // DIN 18800-1 table 1: S235 fy,k 240 N/mm² up to 40 mm.
    {201, "S235", "", 210000, 81000, 1.2e-5, 78.5, 1.1, {240, 215, 360, 0}, 1, 1, 0.5, 0, 0},
    {301, "S275", "", 210000, 81000, 1.2e-5, 78.5, 1.05, {275, 255, 430, 0}, 1, 1, 0.5, 0, 0},
    // EN 338:2016 C24: fm 24, ft0 14.5, fc0 21, fv 4.0, E0,mean 11000, Gmean 690, rho 420;
    // k_cr = 2.0 / fv,k = 0.5.
    {102, "C24", "", 11000, 690, 5e-6, 4.2, 1.3, {14.5, 21, 24, 4.0}, 0.5, 1, 1, 1, 0},
    // EN 14080 GL24h: ft0 19.2, fc0 24, fv 3.5, E0,mean 11500; k_cr = 2.5 / 3.5; gamma_M 1.25.
    {102, "GL24h", "", 11500, 650, 5e-6, 4.2, 1.25, {19.2, 24, 24, 3.5}, 2.5 / 3.5, 1, 1, 1, 1},
    {1102, "GL28h", "", 12600, 650, 5e-6, 4.6, 1.3, {22.3, 28, 28, 3.5}, 2.5 / 3.5, 1, 1, 1, 1},
    // DIN 1052 C24: ft0 14, fv 2.0.
    {202, "C24", "", 11000, 690, 5e-6, 4.2, 1.3, {14, 21, 24, 2.0}, 1.0, 1, 1, 1, 0},
    {302, "C30", "", 12000, 750, 5e-6, 4.6, 1.7, {19, 24, 30, 4.0}, 0.5, 1, 1, 1, 0},
    // EN 1992-1-1 table 3.1 C30/37: fck 30, Ecm 33 GPa, eps_c1 2.2, eps_cu1 3.5 per mille;
    // nu 0.2 gives G = 33000 / 2.4 = 13750. B500B: eps_yd = 500 / 1.15 / 200000 = 2.174 per
    // mille, eps_ud = 0.9 x 50 = 45 per mille, gamma_S 1.15.
    {103,
     "C30/37",
     "B500B",
     33000,
     13750,
     1e-5,
     25,
     1.5,
     {30, 2.2, 3.5, 500},
     2.174,
     45,
     1.15,
     0,
     0},
    {1103,
     "C25/30",
     "B500A",
     31000,
     31000 / 2.4,
     1e-5,
     25,
     1.5,
     {25, 2.1, 3.5, 500},
     2.174,
     25,
     1.15,
     0,
     0},
    // DIN 1045-1 table 9: Ecm 31900 for C30/37.
    {203,
     "C30/37",
     "B500B",
     31900,
     31900 / 2.4,
     1e-5,
     25,
     1.5,
     {30, 2.2, 3.5, 500},
     2.174,
     25,
     1.15,
     0,
     0},
    {303,
     "C50/60",
     "B500A",
     37000,
     37000 / 2.4,
     1e-5,
     25,
     1.5,
     {50, 2.45, 3.5, 500},
     2.174,
     22.5,
     1.15,
     0,
     0},
    // EN 1999-1-1 table 3.2b: EN AW-6082 T6 extrusion up to 5 mm fo 250, fu 290; E 70000,
    // G 27000, alpha 23e-6, gamma_M1 1.10.
    {104,
     "EN AW-6082 T6 t<=5",
     "",
     70000,
     27000,
     2.3e-5,
     27,
     1.1,
     {250, 5, 290, 0},
     1,
     1,
     0.5,
     0,
     0},
    {304, "EN AW-6060 T6", "", 70000, 27000, 2.3e-5, 27, 1.1, {140, 25, 170, 0}, 1, 1, 0.5, 0, 0},
};

void expect_published() {
    for (const Expect& e : kPublished) {
        SCOPED_TRACE(std::to_string(e.key) + " " + e.name);
        MateRecord r;
        r.nr = 12;
        ASSERT_EQ(matdb_get(e.key, e.name, e.rebar, r), 1);
        EXPECT_EQ(r.nr, 12);
        EXPECT_EQ(r.kind, e.key);
        const bool concrete = e.key % 100 == MAT_CONCRETE;
        EXPECT_EQ(field_text(r.name, concrete ? MATE_CONCRETE_NAME : sizeof r.name), e.name);
        if (concrete) {
            EXPECT_EQ(field_text(r.name + MATE_CONCRETE_NAME, 16), e.rebar);
        }
        EXPECT_NEAR(r.E, e.E, 1e-9 * e.E);
        EXPECT_NEAR(r.G, e.G, 1e-9 * e.G);
        EXPECT_DOUBLE_EQ(r.alpha_t, e.alpha_t);
        EXPECT_DOUBLE_EQ(r.gamma, e.gamma);
        EXPECT_DOUBLE_EQ(r.gamma_m, e.gamma_m);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(r.strength[i], e.strength[i]) << "strength " << i;
        EXPECT_DOUBLE_EQ(r.extra1, e.extra1);
        EXPECT_DOUBLE_EQ(r.extra2, e.extra2);
        EXPECT_DOUBLE_EQ(r.extra3, e.extra3);
        EXPECT_EQ(r.service_class, e.service_class);
        EXPECT_EQ(r.timber_kind, e.timber_kind);
        for (double u : r.unused136) EXPECT_EQ(u, 0.0);
    }
}

TEST_F(MaterialDb, ShippedValuesEqualThePublishedTables) {
    use_shipped();
    ASSERT_EQ(matdb_open(1), 1);
    ASSERT_GT(g_matdb_docs[0], 0);
    expect_published();
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MaterialDb, ShippedValuesUnderACommaDecimalLocale) {
    LocaleGuard guard;
    if (!guard.german()) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    use_shipped();
    ASSERT_EQ(matdb_open(1), 1);
    expect_published();
    EXPECT_TRUE(messages.boxes.empty());
}

// Every key of the kind table has entries, and every entry fills a record without a complaint.
TEST_F(MaterialDb, EveryShippedEntryIsComplete) {
    use_shipped();
    matdb_open(1);
    for (const MaterialKindEntry& k : g_material_kinds) {
        SCOPED_TRACE(k.key);
        std::vector<std::string> names;
        ASSERT_GT(matdb_fill_list(k.key, names), 0);
        if (k.key % 100 == MAT_REBAR) continue;
        for (const std::string& name : names) {
            MateRecord r;
            EXPECT_EQ(matdb_get(k.key, name.c_str(), nullptr, r), 1) << name;
            EXPECT_GT(r.E, 0.0) << name;
            EXPECT_GT(r.gamma_m, 0.0) << name;
            EXPECT_GT(r.strength[0], 0.0) << name;
        }
    }
    EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
}

// A second method: the closed forms behind EN 1992-1-1 table 3.1 and DIN 1045-1 table 9.
TEST_F(MaterialDb, ShippedConcreteFollowsTheCodeFormulas) {
    use_shipped();
    matdb_open(1);
    for (int key : {103, 1103, 203, 303}) {
        std::vector<std::string> names;
        matdb_fill_list(key, names);
        ASSERT_GE(names.size(), 9u);
        for (const std::string& name : names) {
            SCOPED_TRACE(std::to_string(key) + " " + name);
            MateRecord r;
            ASSERT_EQ(matdb_get(key, name.c_str(), nullptr, r), 1);
            const double fck = r.strength[0];
            EXPECT_EQ(name.substr(0, 1 + name.find('/') - 1), "C" + std::to_string(int(fck)));
            const double fcm = fck + 8;
            if (key == 203) {
                EXPECT_NEAR(r.E, 9500 * std::cbrt(fcm), 50);
            } else {
                EXPECT_NEAR(r.E, 22000 * std::pow(fcm / 10, 0.3), 501);
            }
            EXPECT_NEAR(r.strength[1], std::min(0.7 * std::pow(fcm, 0.31), 2.8), 0.05);
            EXPECT_DOUBLE_EQ(r.strength[2], 3.5);  // eps_cu1 up to C50/60
            EXPECT_NEAR(r.extra1, r.strength[3] / r.extra3 / 200000 * 1000, 0.0005);
        }
    }
}

TEST_F(MaterialDb, AnIndependentReaderSeesTheSameDocument) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
    const std::string file = std::string(RUMO_RESOURCES_DIR) + MATDB_STANDARD_DOC;
    ASSERT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
    const std::string cmd =
        "xmllint --xpath 'string(//Material[@Name=\"Stahl\"]/Gruppe[@Name=\"Baustahl\"]/"
        "*[@Name=\"EC 3\"]/*[@Name=\"S235\"]/*[@Kurzname=\"fyk\"]/@Wert01)' '" +
        file + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[64] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, pipe);
    ::pclose(pipe);
    EXPECT_EQ(std::string(buf, n).substr(0, 3), "235");
}

// Every key of every kind, written with a value of its own, lands in its record field.
struct KeyRow {
    int key;  // the code whose entry holds the value
    const char* kurzname;
    double value;
    double (*field)(const MateRecord&);
};

const KeyRow kKeyRows[] = {
    {101, "E", 201, [](const MateRecord& r) { return r.E; }},
    {101, "G", 202, [](const MateRecord& r) { return r.G; }},
    {101, "alpha_t", 203, [](const MateRecord& r) { return r.alpha_t; }},
    {101, "gamma", 204, [](const MateRecord& r) { return r.gamma; }},
    {101, "gamma_m1", 205, [](const MateRecord& r) { return r.gamma_m; }},
    {101, "fyk", 206, [](const MateRecord& r) { return r.strength[0]; }},
    {101, "fykt", 207, [](const MateRecord& r) { return r.strength[1]; }},
    {101, "fuk", 208, [](const MateRecord& r) { return r.strength[2]; }},
    {102, "E0", 301, [](const MateRecord& r) { return r.E; }},
    {102, "G", 302, [](const MateRecord& r) { return r.G; }},
    {102, "alpha_t", 303, [](const MateRecord& r) { return r.alpha_t; }},
    {102, "gamma", 304, [](const MateRecord& r) { return r.gamma; }},
    {102, "gamma_mg", 305, [](const MateRecord& r) { return r.gamma_m; }},
    {102, "ft0k", 306, [](const MateRecord& r) { return r.strength[0]; }},
    {102, "fc0k", 307, [](const MateRecord& r) { return r.strength[1]; }},
    {102, "fmk", 308, [](const MateRecord& r) { return r.strength[2]; }},
    {102, "fvk", 0.5, [](const MateRecord& r) { return r.strength[3]; }},
    {103, "Ecm", 501, [](const MateRecord& r) { return r.E; }},
    {103, "G", 502, [](const MateRecord& r) { return r.G; }},
    {103, "alpha_t", 503, [](const MateRecord& r) { return r.alpha_t; }},
    {103, "gamma", 504, [](const MateRecord& r) { return r.gamma; }},
    {103, "gamma_cg", 505, [](const MateRecord& r) { return r.gamma_m; }},
    {103, "fck", 506, [](const MateRecord& r) { return r.strength[0]; }},
    {103, "epsilon_c1", 5.07, [](const MateRecord& r) { return r.strength[1]; }},
    {103, "epsilon_c1u", 5.08, [](const MateRecord& r) { return r.strength[2]; }},
    {104, "E", 401, [](const MateRecord& r) { return r.E; }},
    {104, "G", 402, [](const MateRecord& r) { return r.G; }},
    {104, "alpha_t", 403, [](const MateRecord& r) { return r.alpha_t; }},
    {104, "gamma", 404, [](const MateRecord& r) { return r.gamma; }},
    {104, "gamma_m", 405, [](const MateRecord& r) { return r.gamma_m; }},
    {104, "fo", 406, [](const MateRecord& r) { return r.strength[0]; }},
    {104, "t_max", 407, [](const MateRecord& r) { return r.strength[1]; }},
    {104, "fu", 408, [](const MateRecord& r) { return r.strength[2]; }},
    {111, "fyk", 601, [](const MateRecord& r) { return r.strength[3]; }},
    {111, "epsilon_yd", 6.02, [](const MateRecord& r) { return r.extra1; }},
    {111, "epsilon_szul", 6.03, [](const MateRecord& r) { return r.extra2; }},
    {111, "gamma_sg", 6.04, [](const MateRecord& r) { return r.extra3; }},
};

// Finds or adds the child with that "Name".
KvdomElement named_child(KvdomElement parent, const char* element, const char* name) {
    if (KvdomElement e = KVDOM_FindFirstChildWithAttr(parent, "Name", name)) return e;
    KvdomElement e = KVDOM_AddChildElement(parent, element);
    KVDOM_SetString(e, "Name", name);
    return e;
}

void write_key_document(const fs::path& file) {
    const int doc = KVDOM_CreateDoc(file.c_str());
    KvdomElement root = KVDOM_GetRootElement(doc);
    for (const KeyRow& row : kKeyRows) {
        KvdomElement code =
            named_child(named_child(named_child(root, "Material", matkind_text(row.key, 0)),
                                    "Gruppe", matkind_text(row.key, 1)),
                        "Norm", matkind_text(row.key, 2));
        KvdomElement entry = named_child(code, "Objekt", "Alles");
        KVDOM_SetString(entry, "Prioritaet", "0");
        KvdomElement v = KVDOM_AddChildElement(entry, "Eigenschaft");
        KVDOM_SetString(v, "Kurzname", row.kurzname);
        KVDOM_SetDouble(v, "Wert01", row.value);
    }
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);
}

void check_every_key() {
    for (const KeyRow& row : kKeyRows) {
        MateRecord r;
        const int key = row.key % 100 == MAT_REBAR ? row.key - 8 : row.key;
        ASSERT_EQ(matdb_get(key, "Alles", "Alles", r), 1) << row.key;
        EXPECT_EQ(row.field(r), row.value) << row.key << " " << row.kurzname;
    }
}

TEST_F(MaterialDb, EveryKeyLandsInItsField) {
    use_fixture("");
    write_key_document(dir / "common" / MATDB_STANDARD_DOC);
    matdb_open(1);
    check_every_key();
    // The same document written and read again under a comma-decimal locale.
    matdb_open(0);
    LocaleGuard guard;
    if (!guard.german()) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    write_key_document(dir / "common" / MATDB_STANDARD_DOC);
    matdb_open(1);
    check_every_key();
    EXPECT_TRUE(messages.boxes.empty());
}

// A small database whose entries lean on their parent's defaults.
const char* kFixtureStandard = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<db>
  <m Name="Stahl">
    <s Name="Baustahl">
      <c Name="EC 3">
        <v Kurzname="E" Wert01="210000"/>
        <v Kurzname="gamma" Wert01="78.5"/>
        <v Kurzname="gamma_sg" Wert01="1.15"/>
        <v Kurzname="fuk" Wert01="360"/>
        <Objekt Name="Zweiter" Prioritaet="1"><v Kurzname="fyk" Wert01="275"/></Objekt>
        <Objekt Name="Erster" Prioritaet="0">
          <v Kurzname="fyk" Wert01="235"/><v Kurzname="E" Wert01="200000"/><v Kurzname="G" Wert01="77000"/>
        </Objekt>
        <Objekt Name="Vierter" Prioritaet="3"><v Kurzname="fyk" Wert01="1"/></Objekt>
        <Objekt Name="Doppelt" Prioritaet="2"><v Kurzname="fyk" Wert01="100"/></Objekt>
      </c>
      <c Name="SIA 263:2003">
        <v Kurzname="E" Wert01="210000"/><v Kurzname="fuk" Wert01="360"/><v Kurzname="gamma_m1" Wert01="1.3"/>
        <Objekt Name="S235" Prioritaet="0"><v Kurzname="fyk" Wert01="235"/></Objekt>
      </c>
    </s>
    <s Name="Betonstahl">
      <c Name="EC2"><v Kurzname="gamma_sg" Wert01="1.15"/><v Kurzname="epsilon_yd" Wert01="2.174"/>
        <Objekt Name="B500B" Prioritaet="0"><v Kurzname="fyk" Wert01="500"/><v Kurzname="epsilon_szul" Wert01="45"/></Objekt>
      </c>
    </s>
  </m>
  <m Name="Holz">
    <s Name="Natur- u. Brettschichtholz">
      <c Name="EC5">
        <v Kurzname="gamma_mg" Wert01="1.3"/><v Kurzname="Art" Wert01="NH"/>
        <Objekt Name="OSB/3" Prioritaet="0">
          <v Kurzname="Art" Wert01="OSB3"/><v Kurzname="E0" Wert01="3500"/><v Kurzname="G" Wert01="50"/>
          <v Kurzname="ft0k" Wert01="9.9"/><v Kurzname="fc0k" Wert01="15.9"/><v Kurzname="fmk" Wert01="18"/>
          <v Kurzname="fvk" Wert01="6.8"/>
        </Objekt>
        <Objekt Name="Ohne fvk" Prioritaet="1">
          <v Kurzname="E0" Wert01="11000"/><v Kurzname="ft0k" Wert01="14"/><v Kurzname="fc0k" Wert01="21"/>
          <v Kurzname="fmk" Wert01="24"/>
        </Objekt>
      </c>
    </s>
  </m>
  <m Name="Beton">
    <s Name="Normalbeton">
      <c Name="EC2"><v Kurzname="mue" Wert01="0.2"/><v Kurzname="gamma_cg" Wert01="1.5"/>
        <Objekt Name="C30/37" Prioritaet="0"><v Kurzname="fck" Wert01="30"/><v Kurzname="Ecm" Wert01="33000"/>
          <v Kurzname="epsilon_c1" Wert01="2.2"/><v Kurzname="epsilon_c1u" Wert01="3.5"/></Objekt>
      </c>
      <c Name="EC2 NA (DE)">
        <Objekt Name="C20/25" Prioritaet="0"><v Kurzname="fck" Wert01="20"/><v Kurzname="Ecm" Wert01="30000"/>
          <v Kurzname="epsilon_c1" Wert01="2.0"/><v Kurzname="epsilon_c1u" Wert01="3.5"/></Objekt>
      </c>
    </s>
  </m>
</db>
)XML";

const char* kFixtureUser = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<user>
  <m Name="Stahl"><s Name="Baustahl"><c Name="EC 3">
    <v Kurzname="E" Wert01="190000"/><v Kurzname="fuk" Wert01="400"/>
    <Objekt Name="Eigen"><v Kurzname="fyk" Wert01="300"/></Objekt>
    <Objekt Name="Doppelt"><v Kurzname="fyk" Wert01="999"/></Objekt>
    <Objekt Name="Größer"><v Kurzname="fyk" Wert01="320"/></Objekt>
  </c></s></m>
</user>
)XML";

TEST_F(MaterialDb, ListsFollowPriorityThenTheUserDocument) {
    use_fixture(kFixtureStandard, kFixtureUser);
    matdb_open(1);
    std::vector<std::string> names{"alt"};
    EXPECT_EQ(matdb_fill_list(101, names), 7);
    // Priority 0, 1, 2, 3 in that order whatever the document order, then the user's in document
    // order; names come back as the documents hold them.
    EXPECT_EQ(names, (std::vector<std::string>{"Erster", "Zweiter", "Doppelt", "Vierter", "Eigen",
                                               "Doppelt", "Größer"}));
    EXPECT_EQ(matdb_fill_list(1101, names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(matdb_fill_list(111, names), 1);
}

// A user document as an editor saves it: with or without a declaration, in UTF-8 or in the
// system's code page. Undeclared text is UTF-8 only when the whole file is; "Maß°" alone would
// be well-formed UTF-8 in Windows-1252 too (DF B0), the "ü" beside it decides.
struct EncodedDocumentRow {
    const char* name;
    const char* head;
    bool windows1252;
};

void PrintTo(const EncodedDocumentRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialDbEncoding : public MaterialDb,
                           public ::testing::WithParamInterface<EncodedDocumentRow> {};

TEST_P(MaterialDbEncoding, NamesReadAsTheFileWasWritten) {
    const EncodedDocumentRow& row = GetParam();
    const std::string body = R"XML(<user><m Name="Stahl"><s Name="Baustahl"><c Name="EC 3">
    <v Kurzname="E" Wert01="210000"/><v Kurzname="fuk" Wert01="360"/>
    <Objekt Name="Stahl Süd"><v Kurzname="fyk" Wert01="240"/></Objekt>
    <Objekt Name="Maß° Fuß"><v Kurzname="fyk" Wert01="275"/></Objekt>
  </c></s></m></user>
)XML";
    use_fixture("", row.head + (row.windows1252 ? utf8_to_cp1252(body) : body));
    matdb_open(1);
    std::vector<std::string> names;
    EXPECT_EQ(matdb_fill_list(101, names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Stahl Süd", "Maß° Fuß"}));
    for (const auto& [name, fyk] : {std::pair{"Stahl Süd", 240.0}, std::pair{"Maß° Fuß", 275.0}}) {
        const std::string bytes = utf8_to_cp1252(name);
        int rc = 0;
        const MateRecord r = get(101, bytes.c_str(), nullptr, &rc);
        EXPECT_EQ(rc, 1) << name;
        EXPECT_EQ(field_text(r.name, sizeof r.name), bytes);
        EXPECT_EQ(r.strength[0], fyk) << name;
    }
    EXPECT_TRUE(messages.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MaterialDbEncoding,
    ::testing::Values(
        EncodedDocumentRow{"DeclaredUtf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", false},
        EncodedDocumentRow{"DeclaredWindows1252",
                           "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", true},
        EncodedDocumentRow{"UndeclaredUtf8", "<?xml version=\"1.0\"?>\n", false},
        EncodedDocumentRow{"Utf8WithoutDeclaration", "", false},
        EncodedDocumentRow{"Utf8ByteOrderMark", "\xEF\xBB\xBF", false},
        EncodedDocumentRow{"UndeclaredWindows1252", "<?xml version=\"1.0\"?>\n", true},
        EncodedDocumentRow{"Windows1252WithoutDeclaration", "", true}),
    [](const ::testing::TestParamInfo<EncodedDocumentRow>& p) {
        return std::string(p.param.name);
    });

// Steel grades named with their thickness range: "≤" has no Windows-1252 byte, so no record can
// hold the name. Chosen, it is refused by name and the material stays as it was; it is never
// stored as "S355 ?40 Süd", which finds nothing again, nor as the first entry in its place.
TEST_F(MaterialDb, ANameNoRecordCanHoldIsRefusedNeverSwapped) {
    const std::string long_name = "Baustahl mit einem Namen über 31 Zeichen";
    use_fixture("", R"XML(<?xml version="1.0" encoding="UTF-8"?>
<user><m Name="Stahl"><s Name="Baustahl"><c Name="EC 3">
    <v Kurzname="E" Wert01="210000"/><v Kurzname="fuk" Wert01="360"/>
    <Objekt Name="S355 ≤40 Süd"><v Kurzname="fyk" Wert01="355"/></Objekt>
    <Objekt Name="S235"><v Kurzname="fyk" Wert01="240"/></Objekt>
    <Objekt Name=")XML" +
                        long_name + R"XML("><v Kurzname="fyk" Wert01="300"/></Objekt>
    <Objekt Name="S355 Süd"><v Kurzname="fyk" Wert01="345"/></Objekt>
  </c></s></m></user>
)XML");
    matdb_open(1);
    std::vector<std::string> names;
    matdb_fill_list(101, names);
    EXPECT_EQ(names, (std::vector<std::string>{"S355 ≤40 Süd", "S235", long_name, "S355 Süd"}));

    MateRecord before;
    before.nr = 4;
    before.kind = 101;
    set_field_text(before.name, sizeof before.name, "S275");
    before.E = 210000;
    before.strength[0] = 275;
    const struct {
        std::string name;
        std::string says;
        bool record_holds_it;
    } refused[] = {
        {"S355 ≤40 Süd", "der Name \"S355 ≤40 Süd\" enthält das Zeichen \"≤\"", false},
        {long_name, "der Name \"" + long_name + "\" ist länger als 31 Zeichen", false},
        {"S355 ?40 Süd", "\"S355 ?40 Süd\" ist nicht vorhanden", true},
        {"", "kein Material gewählt", true},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        MateRecord r = before;
        const std::string why = matdb_choose(101, row.name, "", r);
        EXPECT_NE(why.find("Materialdatenbank, EC 3: " + row.says), std::string::npos) << why;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << "the material changed";
        EXPECT_EQ(matdb_record_name(101, row.name).has_value(), row.record_holds_it);
    }
    MateRecord r = before;
    EXPECT_EQ(matdb_choose(101, "S355 Süd", "", r), "");
    EXPECT_EQ(field_text(r.name, sizeof r.name), utf8_to_cp1252("S355 Süd"));
    EXPECT_EQ(r.strength[0], 345);
    EXPECT_EQ(r.nr, 4);
    // Without a name the first entry a record can hold is taken, under its own name.
    int rc = 0;
    const MateRecord first = get(101, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(field_text(first.name, sizeof first.name), "S235");
    EXPECT_EQ(first.strength[0], 240);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MaterialDb, ListingStopsAtTheFirstMissingPriority) {
    std::string gap = kFixtureStandard;
    gap.replace(gap.find("Prioritaet=\"2\""), 14, "Prioritaet=\"7\"");
    use_fixture(gap);
    matdb_open(1);
    std::vector<std::string> names;
    EXPECT_EQ(matdb_fill_list(101, names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Erster", "Zweiter"}));
}

TEST_F(MaterialDb, EntriesTakeWhatTheyLackFromTheirParent) {
    use_fixture(kFixtureStandard, kFixtureUser);
    matdb_open(1);
    // The entry's own values win over the parent's.
    MateRecord a = get(101, "Erster", nullptr);
    EXPECT_EQ(a.E, 200000);
    EXPECT_EQ(a.G, 77000);
    EXPECT_EQ(a.strength[0], 235);
    EXPECT_EQ(a.strength[2], 360);
    // Parent's E; no G anywhere gives E / 2.6; no gamma_m1 or gamma_m gives gamma_sg.
    MateRecord b = get(101, "Zweiter", nullptr);
    EXPECT_EQ(b.E, 210000);
    EXPECT_NEAR(b.G, 80769.23, 0.01);
    EXPECT_EQ(b.gamma_m, 1.15);
    EXPECT_EQ(b.gamma, 78.5);
    EXPECT_EQ(b.strength[0], 275);
    EXPECT_EQ(b.strength[1], 0);
    // Without a name: the first "Objekt" of the code.
    int rc = 0;
    MateRecord first = get(101, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(field_text(first.name, 32), "Zweiter");
    // The standard document wins; the user document's entry uses the user's own parent.
    EXPECT_EQ(get(101, "Doppelt", nullptr).strength[0], 100);
    MateRecord user = get(101, "Eigen", nullptr);
    EXPECT_EQ(user.E, 190000);
    EXPECT_EQ(user.strength[2], 400);
    EXPECT_EQ(user.kind, 101);
    // A Windows-1252 name finds its UTF-8 entry.
    EXPECT_EQ(get(101, utf8_to_cp1252("Größer").c_str(), nullptr).strength[0], 320);
    // Key 301 always has the partial factor 1.05.
    EXPECT_EQ(get(301, "S235", nullptr).gamma_m, 1.05);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MaterialDb, UnknownEntriesOnlySetTheBareKind) {
    use_fixture(kFixtureStandard);
    matdb_open(1);
    MateRecord r;
    r.nr = 5;
    r.kind = 101;
    r.E = 123;
    set_field_text(r.name, 32, "Alt");
    EXPECT_EQ(matdb_get(101, "Gibt es nicht", nullptr, r), 0);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.E, 123);
    EXPECT_EQ(r.nr, 5);
    EXPECT_EQ(field_text(r.name, 32), "Alt");
    // A code without any document entries.
    EXPECT_EQ(matdb_get(201, nullptr, nullptr, r), 0);
    EXPECT_EQ(r.kind, 1);
    // A concrete whose reinforcing steel exists in neither document.
    EXPECT_EQ(matdb_get(1103, "C20/25", nullptr, r), 0);
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.strength[0], 20);
    // Concrete with its reinforcing steel; G from Ecm and mue.
    EXPECT_EQ(matdb_get(103, "C30/37", "B500B", r), 1);
    EXPECT_EQ(r.kind, 103);
    EXPECT_DOUBLE_EQ(r.G, 13750);
    EXPECT_EQ(r.strength[3], 500);
    EXPECT_EQ(r.extra2, 45);
}

TEST_F(MaterialDb, KindsWithoutValuesAreCleared) {
    use_fixture(kFixtureStandard);
    matdb_open(1);
    for (int key : {100, 111, 0, 1105, -101}) {
        SCOPED_TRACE(key);
        MateRecord r;
        r.nr = 9;
        r.kind = 103;
        r.E = 30000;
        r.service_class = 2;
        r.timber_kind = 1;
        for (double& s : r.strength) s = 7;
        r.extra1 = r.extra2 = r.extra3 = 7;
        r.unused136[2] = 7;
        EXPECT_EQ(matdb_get(key, "B500B", nullptr, r), 1);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.service_class, 0);
        EXPECT_EQ(r.nr, 9);
        EXPECT_EQ(r.E, 30000);  // kept
        for (double s : r.strength) EXPECT_EQ(s, 0);
        EXPECT_EQ(r.extra1 + r.extra2 + r.extra3 + r.unused136[2], 0);
    }
}

TEST_F(MaterialDb, TimberProductsAndServiceClass) {
    use_fixture(kFixtureStandard);
    matdb_open(1);
    MateRecord r;
    r.service_class = 2;
    ASSERT_EQ(matdb_get(102, "OSB/3", nullptr, r), 1);
    EXPECT_EQ(r.timber_kind, 3);
    EXPECT_EQ(r.extra1, 1.0);
    EXPECT_EQ(r.service_class, 2);
    EXPECT_EQ(r.alpha_t, 5e-6);  // none given
    EXPECT_EQ(r.strength[3], 6.8);
    EXPECT_EQ(matdb_value(KVDOM_FindFirstChildWithAttr(
                              KVDOM_FindFirstChildWithAttr(
                                  KVDOM_FindFirstChildWithAttr(
                                      KVDOM_FindFirstChildWithAttr(
                                          KVDOM_GetRootElement(g_matdb_docs[0]), "Name", "Holz"),
                                      "Name", "Natur- u. Brettschichtholz"),
                                  "Name", "EC5"),
                              "Name", "Ohne fvk"),
                          "Art"),
              0.0);
    // A timber without a shear strength: a message, and a neutral factor instead of 2 / 0.
    r.service_class = 0;
    ASSERT_EQ(matdb_get(102, "Ohne fvk", nullptr, r), 1);
    EXPECT_EQ(r.service_class, 1);
    EXPECT_EQ(r.timber_kind, 0);
    EXPECT_EQ(r.extra1, 1.0);
    EXPECT_TRUE(std::isfinite(r.extra1));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("fvk fehlt"), std::string::npos)
        << messages.boxes[0].text;
    // A shear strength of 0 (or below) is told as well, once, and the factor stays neutral.
    KvdomElement ec5 = KVDOM_FindFirstChildWithAttr(
        KVDOM_FindFirstChildWithAttr(
            KVDOM_FindFirstChildWithAttr(KVDOM_GetRootElement(g_matdb_docs[0]), "Name", "Holz"),
            "Name", "Natur- u. Brettschichtholz"),
        "Name", "EC5");
    ASSERT_NE(ec5, nullptr);
    for (const char* fvk : {"0", "-1.5"}) {
        SCOPED_TRACE(fvk);
        KvdomElement zero = KVDOM_AddChildElement(ec5, "Objekt");
        const std::string entry = std::string("fvk ") + fvk;
        KVDOM_SetString(zero, "Name", entry.c_str());
        for (const auto& [key, value] :
             {std::pair{"E0", "11000"}, std::pair{"ft0k", "14"}, std::pair{"fc0k", "21"},
              std::pair{"fmk", "24"}, std::pair{"fvk", fvk}}) {
            KvdomElement v = KVDOM_AddChildElement(zero, "v");
            KVDOM_SetString(v, "Kurzname", key);
            KVDOM_SetString(v, "Wert01", value);
        }
        messages.boxes.clear();
        ASSERT_EQ(matdb_get(102, entry.c_str(), nullptr, r), 1);
        EXPECT_EQ(r.extra1, 1.0);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_NE(messages.boxes[0].text.find("fvk ist nicht größer als 0"), std::string::npos)
            << messages.boxes[0].text;
    }

    const std::pair<const char*, double> products[] = {{"BS", 1},   {"OSB2", 2}, {"OSB3", 3},
                                                       {"OSB4", 4}, {"FSH", 5},  {"NH", 0},
                                                       {"osb3", 0}, {"", 0}};
    const int doc = KVDOM_CreateDoc("");
    KvdomElement entry = KVDOM_AddChildElement(KVDOM_GetRootElement(doc), "Objekt");
    KvdomElement art = KVDOM_AddChildElement(entry, "v");
    KVDOM_SetString(art, "Kurzname", "Art");
    for (const auto& [text, code] : products) {
        KVDOM_SetString(art, "Wert01", text);
        EXPECT_EQ(matdb_value(entry, "Art"), code) << text;
    }
    EXPECT_EQ(matdb_value(entry, "E"), 0.0);
    EXPECT_EQ(matdb_value(nullptr, "E"), 0.0);
    KVDOM_CloseDoc(doc);
}

// Broken values: one message naming each, the parent's value or 0 in their place, no crash.
void check_broken_values(test::RecordingMessages& messages) {
    MateRecord r;
    ASSERT_EQ(matdb_get(101, "Kaputt", nullptr, r), 1);
    EXPECT_EQ(r.strength[0], 0);  // "abc", no parent value
    EXPECT_EQ(r.E, 210000);       // "2,1e5" falls back to the parent
    EXPECT_EQ(r.gamma, 78.5);     // no Wert01 falls back to the parent
    EXPECT_EQ(r.strength[2], 360);
    EXPECT_NEAR(r.G, 210000 / 2.6, 1e-6);
    ASSERT_EQ(messages.boxes.size(), 1u);
    const std::string& text = messages.boxes[0].text;
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(text.find("\"Kaputt\""), std::string::npos) << text;
    EXPECT_NE(text.find("fyk \"abc\" ist keine Zahl"), std::string::npos) << text;
    EXPECT_NE(text.find("E \"2,1e5\" ist keine Zahl"), std::string::npos) << text;
    EXPECT_NE(text.find("gamma ohne Wert"), std::string::npos) << text;
}

TEST_F(MaterialDb, BrokenValuesGiveAMessageAndTheDefault) {
    std::string doc = kFixtureStandard;
    doc.insert(doc.find("<Objekt Name=\"Zweiter\""),
               "<Objekt Name=\"Kaputt\" Prioritaet=\"9\"><v Kurzname=\"fyk\" Wert01=\"abc\"/>"
               "<v Kurzname=\"E\" Wert01=\"2,1e5\"/><v Kurzname=\"gamma\"/></Objekt>\n");
    use_fixture(doc);
    matdb_open(1);
    check_broken_values(messages);
    messages.boxes.clear();
    LocaleGuard guard;
    if (!guard.german()) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    check_broken_values(messages);
}

TEST_F(MaterialDb, ABrokenDocumentIsReportedAndTheOtherStillServes) {
    use_fixture("<db><m Name=\"Stahl\">\n<s Name=\"Baustahl\">\n</m></db>", kFixtureUser);
    EXPECT_EQ(matdb_open(1), 1);
    EXPECT_EQ(g_matdb_docs[0], 0);
    EXPECT_GT(g_matdb_docs[1], 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find(MATDB_STANDARD_DOC), std::string::npos)
        << messages.boxes[0].text;
    EXPECT_NE(messages.boxes[0].text.find("Zeile 3"), std::string::npos) << messages.boxes[0].text;
    std::vector<std::string> names;
    EXPECT_EQ(matdb_fill_list(101, names), 3);
    MateRecord r;
    EXPECT_EQ(matdb_get(101, nullptr, nullptr, r), 1);
    EXPECT_EQ(field_text(r.name, 32), "Eigen");
}

TEST_F(MaterialDb, MissingDocumentsAreSimplyNotSearched) {
    use_fixture("");
    EXPECT_EQ(matdb_open(1), 1);
    EXPECT_EQ(g_matdb_docs[0], 0);
    EXPECT_EQ(g_matdb_docs[1], 0);
    EXPECT_TRUE(messages.boxes.empty());
    std::vector<std::string> names{"x"};
    EXPECT_EQ(matdb_fill_list(101, names), 0);
    EXPECT_TRUE(names.empty());
    MateRecord r;
    EXPECT_EQ(matdb_get(101, "S235", nullptr, r), 0);
    EXPECT_EQ(matdb_open(0), 0);
}

TEST_F(MaterialDb, TheUserDocumentComesFromTheHostSetting) {
    use_fixture(kFixtureStandard, kFixtureUser);
    fs::create_directories(dir / "anderswo");
    std::string other = kFixtureUser;
    other.replace(other.find("Eigen"), 5, "Fremd");
    write_file(dir / "anderswo" / "meine.dat", other);
    std::vector<std::string> names;
    // Without the setting: the common folder's user document.
    matdb_open(1);
    matdb_fill_list(101, names);
    EXPECT_EQ(names[4], "Eigen");
    host_set_suite_value("usermatdoc", (dir / "anderswo" / "meine.dat").string());
    matdb_open(1);
    matdb_fill_list(101, names);
    EXPECT_EQ(names[4], "Fremd");
    // A setting naming a file that is not there: no user document, no message.
    host_set_suite_value("usermatdoc", (dir / "anderswo" / "fehlt.dat").string());
    matdb_open(1);
    EXPECT_EQ(g_matdb_docs[1], 0);
    EXPECT_EQ(matdb_fill_list(101, names), 4);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MaterialDb, RefreshRefillsTheModelUnderAnotherCode) {
    use_shipped();
    model_init(SYS_SPACE_FRAME);
    MateRecord steel;
    steel.nr = 1;
    steel.kind = 101;
    steel.E = 1;
    set_field_text(steel.name, 32, "S355");
    ASSERT_GT(dbm_put(CHAP_MATE, 1, &steel), 0);
    MateRecord concrete;
    concrete.nr = 2;
    concrete.kind = 103;
    set_field_text(concrete.name, MATE_CONCRETE_NAME, "C30/37");
    set_field_text(concrete.name + MATE_CONCRETE_NAME, 16, "B500A");
    ASSERT_GT(dbm_put(CHAP_MATE, 2, &concrete), 0);

    matdb_refresh(1100);
    EXPECT_EQ(g_matdb_docs[0], 0);  // closed again
    MateRecord r;
    ASSERT_GT(dbm_get(CHAP_MATE, 1, &r), 0);
    EXPECT_EQ(r.nr, 1);
    EXPECT_EQ(r.kind, 1101);
    EXPECT_EQ(r.E, 210000);
    EXPECT_EQ(r.gamma_m, 1.1);
    EXPECT_EQ(r.strength[0], 355);
    ASSERT_GT(dbm_get(CHAP_MATE, 2, &r), 0);
    EXPECT_EQ(r.kind, 1103);
    EXPECT_EQ(field_text(r.name + MATE_CONCRETE_NAME, 16), "B500A");
    EXPECT_EQ(r.extra2, 25);  // German annex: eps_ud 25 per mille
    EXPECT_EQ(r.E, 33000);
    dbm_free_chapters();
}

}  // namespace
}  // namespace rumo
