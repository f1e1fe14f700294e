// The CSV import from files the test writes: the fixed table order, signs, the value carried from
// the previous line, decimal commas, whole long lines, supports behind the largest hinge type,
// coordinate systems, members of two sections, references the tables do not hold, files that
// hold nothing usable, values past the input limits, files that are no plain files, quoted fields
// over line breaks, NUL bytes, and names in UTF-8 or Windows-1252.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "generators/csv_import.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class CsvImport : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }

    fs::path file(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        files_.push_back(p);
        return p;
    }
    int import(FakeGenServices& gen, std::array<double, 3> signs = {-1, 1, -1}) {
        return csv_import(gen, csv_read_files(files_), signs);
    }
    static KnotRecord node(int nr) {
        KnotRecord k;
        EXPECT_EQ(dbm_get(CHAP_KNOT, nr, &k), nr) << "node " << nr;
        return k;
    }

    test::TempDir dir_;
    std::vector<fs::path> files_;
};

const char* const kCsvNodes =
    "Knoten;;;;;\n"
    "Nr;Typ;Name;x;y;z\n"
    "1;0;K1;2.5;1.0;3.0\n"
    "2;0;K2;;;\n"
    "3;0;K3;4,25;x;0\n"
    "7;0;K7;1;1;1\n"
    "12;0;K12;2;2;2\n";

TEST_F(CsvImport, NodesWithSignsCarriedValuesAndDecimalCommas) {
    file("k.csv", kCsvNodes);
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    EXPECT_TRUE(gen.generate_flags.empty());  // an empty model is replaced without a question
    EXPECT_EQ(node(1).x, -2.5);
    EXPECT_EQ(node(1).y, 1.0);
    EXPECT_EQ(node(1).z, -3.0);
    // Empty fields keep the previous line's values.
    EXPECT_EQ(node(2).x, -2.5);
    EXPECT_EQ(node(2).z, -3.0);
    // "4,25" is 4.25; "x" is no number: the previous y stays, and it is reported.
    EXPECT_EQ(node(3).x, -4.25);
    EXPECT_EQ(node(3).y, 1.0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("k.csv, Zeile 5: Spalte 5 ist keine Zahl (\"x\")"),
              std::string::npos)
        << gen.messages[0];
    // Other signs.
    model_init(SYS_SPACE_FRAME);
    FakeGenServices plain;
    ASSERT_EQ(import(plain, {1, -1, 1}), 1);
    EXPECT_EQ(node(1).x, 2.5);
    EXPECT_EQ(node(1).y, -1.0);
}

TEST_F(CsvImport, TablesInFixedOrderFromFilesInAnyOrder) {
    file("stab.csv",
         "STAB;\nNr;Name;a;b;-;phi;qa;qb;ga;gb;-;-;-;L\n"
         "5;S5;1;2;;90;1;1;2;0;;;;\n"
         "6;S6;2;3;;0;1;2;0;0;;;;4.0\n");
    file("stab2.csv", "Stab;\nx\n9;S9;1;2;;0;1;1;0;0\n");
    file("quer.csv",
         "quersch.;\nNr;Name;Mat;Ix;I1;I2;Ax;A1;A2;phi;dphi\n"
         "1;HEB 200;1;59;5696;2003;78;10;30;0;90\n2;Rohr;1;10;20;30;40;0;0;0;0\n");
    file("mat.csv",
         "Material;\nNr;Name;E;G;gamma;alpha;gM\n1;S 235;210000;81000;78.5;1.2e-5;1.1\n");
    file("gelenk.csv", "Gelenk;\nNr;Name;ux;uy;uz;rx;ry;rz\n2;G;-;-;-;-;+;-\n");
    file("k.csv", kCsvNodes);
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    StabRecord m;
    ASSERT_EQ(dbm_get(CHAP_STAB, 5, &m), 5);
    EXPECT_EQ(field_text(m.name, sizeof m.name), "5");
    EXPECT_EQ(m.node_a, 1);
    EXPECT_EQ(m.hinge_a, 2);
    EXPECT_NEAR(m.phi_x, std::atan(1.0) * 2, 1e-15);
    EXPECT_EQ(m.nseg, 1);
    // Two sections: two halves, the second section mapped like the first.
    ASSERT_EQ(dbm_get(CHAP_STAB, 6, &m), 6);
    EXPECT_EQ(m.nseg, 2);
    EXPECT_EQ(m.seg_quer[0], 1);
    EXPECT_EQ(m.seg_quer[1], 2);
    EXPECT_EQ(m.seg_len[0], 2.0f);
    // Only the first of two member tables is read, and the second is named.
    EXPECT_EQ(dbm_get(CHAP_STAB, 9, nullptr), 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("stab2.csv: die Tabelle \"Stab\" wurde schon aus \"stab.csv\""),
              std::string::npos)
        << gen.messages[0];
    GeleRecord g;
    ASSERT_EQ(dbm_get(CHAP_GELE, 2, &g), 2);
    EXPECT_EQ(g.spring[0], -1.0);
    EXPECT_EQ(g.spring[4], 0.0);
    QuerRecord q;
    ASSERT_EQ(dbm_get(CHAP_QUER, 1, &q), 1);
    EXPECT_EQ(field_text(q.name, sizeof q.name), "HEB 200");
    EXPECT_EQ(q.I1, 5696);
    EXPECT_NEAR(q.dphi, std::atan(1.0) * 2, 1e-15);
    MateRecord mat;
    ASSERT_EQ(dbm_get(CHAP_MATE, 1, &mat), 1);
    EXPECT_EQ(mat.kind, 0);
    EXPECT_EQ(mat.alpha_t, 1.2e-5);
    AgrpRecord group;
    dbm_get(CHAP_AGRP, 1, &group);
    EXPECT_EQ(field_text(group.name, sizeof group.name), "csv-Import");
}

TEST_F(CsvImport, SupportsFollowTheLargestHingeAndLongListsAreOneLine) {
    std::string nodes = "Knoten;\nNr;T;N;x;y;z\n";
    std::string list;
    for (int n = 1; n <= 90; ++n) {
        nodes += std::to_string(n) + ";0;K;" + std::to_string(n) + ";0;0\n";
        list += (n > 1 ? "," : "") + std::to_string(n);
    }
    ASSERT_GT(list.size(), 250u);
    file("k.csv", nodes);
    // Hinge types listed out of order: the largest is 5, not the last one read (2).
    file("g.csv", "Gelenk;\nNr;N;ux;uy;uz;rx;ry;rz\n5;A;+;+;+;+;+;+\n2;B;+;+;+;+;-;+\n");
    file("l.csv",
         "Lager;\nNr;Knoten;-;ax;ay;az;ux;uy;uz;rx;ry;rz\n"
         "1;" +
             list +
             ";;0;0;0.005;+;+;+;+;+;+\n"
             "2;3,7,12,999;;0;0;30;+;-;+;-;-;-\n");
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    GeleRecord g;
    ASSERT_EQ(dbm_get(CHAP_GELE, 5, &g), 5);
    EXPECT_EQ(g.spring[0], 0.0);  // hinge type 5 kept, not overwritten by a support
    ASSERT_EQ(dbm_get(CHAP_GELE, 6, &g), 6);
    EXPECT_EQ(g.spring[0], -1.0);
    ASSERT_EQ(dbm_get(CHAP_GELE, 7, &g), 7);
    EXPECT_EQ(g.spring[1], 0.0);
    // The whole list of the first support is one line: node 90 has it, no support 90 exists.
    EXPECT_EQ(node(90).support, 6);
    EXPECT_EQ(node(90).kosy, 0);
    EXPECT_EQ(dbm_get(CHAP_GELE, 90 + 5, nullptr), 0);
    // An angle of 30° makes a coordinate system numbered like the support.
    for (int n : {3, 7, 12}) {
        EXPECT_EQ(node(n).support, 7) << n;
        EXPECT_EQ(node(n).kosy, 7) << n;
    }
    KosyRecord k;
    ASSERT_EQ(dbm_get(CHAP_KOSY, 7, &k), 7);
    EXPECT_EQ(k.phi_z, 30);
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), 1);
    // Node 999 is not in the tables: no phantom node, and it is reported.
    EXPECT_EQ(dbm_get(CHAP_KNOT, 999, nullptr), 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("l.csv, Zeile 4: Knoten 999 ist nicht enthalten"),
              std::string::npos)
        << gen.messages[0];
}

TEST_F(CsvImport, ReferencesAndNumbersTheTablesDoNotHold) {
    file("k.csv", "Knoten;\nh\n1;0;K;0;0;0\n2;0;K;1;0;0\n100001;0;K;0;0;0\n");
    file("s.csv", "Stab;\nh\n1;a;1;2;;0;4;4;0;0\n2;b;1;77;;0;0;0;0;0\n");
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    StabRecord m;
    ASSERT_EQ(dbm_get(CHAP_STAB, 1, &m), 1);
    EXPECT_EQ(m.seg_quer[0], 0);
    EXPECT_EQ(dbm_get(CHAP_STAB, 2, nullptr), 0);
    EXPECT_EQ(dbm_nrec(CHAP_QUER), 0);
    const std::string& text = gen.messages.at(0);
    EXPECT_NE(text.find("k.csv, Zeile 5: Nummer 100001 außerhalb von 1 bis 100000"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("s.csv, Zeile 3: Querschnitt 4 ist nicht enthalten"), std::string::npos);
    EXPECT_NE(text.find("s.csv, Zeile 4: Knoten 77 ist nicht enthalten, der Stab wird übergangen"),
              std::string::npos);
}

TEST_F(CsvImport, NothingUsableChangesNothing) {
    file("a.csv", "Lasten;\nh\n1;2;3\n");
    file("b.csv", "kein Semikolon\n");
    KnotRecord k;
    k.nr = 4;
    dbm_put(CHAP_KNOT, 4, &k);
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    EXPECT_EQ(import(gen), 0);
    EXPECT_EQ(gen_store_bytes(), before);
    EXPECT_EQ(gen.undo_pushes, 0);
    EXPECT_TRUE(gen.generate_flags.empty());
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("keine Tabelle, die importiert werden kann"), std::string::npos);
    EXPECT_NE(gen.messages[0].find("a.csv: die erste Zeile nennt keine bekannte Tabelle"),
              std::string::npos);

    // A cancelled question leaves the model as it was too.
    file("k.csv", kCsvNodes);
    gen.generate_answer = IMPORT_CANCELLED;
    EXPECT_EQ(import(gen), 0);
    EXPECT_EQ(gen_store_bytes(), before);
}

TEST_F(CsvImport, AnAddMapsEveryReference) {
    for (int i = 1; i <= 20; ++i) {
        KnotRecord k;
        k.nr = i;
        dbm_put(CHAP_KNOT, i, &k);
    }
    file("k.csv", kCsvNodes);
    file("l.csv", "Lager;\nh\n1;1,2;;0;0;0;+;+;+;+;+;+\n");
    file("s.csv", "Stab;\nh\n1;a;1;2;;0;0;0;0;0\n");
    FakeGenServices gen;
    gen.generate_answer = IMPORT_ADD_SYSTEM;
    ASSERT_EQ(import(gen), 2);
    ASSERT_EQ(gen.generate_flags.size(), 1u);
    EXPECT_EQ(gen.generate_flags[0], IMPORT_FLAG_MODEL | IMPORT_FLAG_SYSTEM_ONLY);
    EXPECT_EQ(node(21).support, 1);
    StabRecord m;
    ASSERT_EQ(dbm_get(CHAP_STAB, 1, &m), 1);
    EXPECT_EQ(m.node_a, 21);
    EXPECT_EQ(m.node_b, 22);
    EXPECT_EQ(field_text(m.name, sizeof m.name), "A_1");
}

// A value past what the input takes, in a node's coordinate or a material's value, refuses the
// whole import with file, line and column and the value in a short form; the model stays as it
// was and nothing is asked. A value just inside is taken, and the member it bounds keeps a finite
// length.
struct CsvLimitRow {
    const char* name;
    bool material;      // in the E column of the material table, else in x of node 2
    std::string value;  // as written in the file
    bool refused;
    const char* quoted;  // how the message quotes it
};

const CsvLimitRow kCsvLimitRows[] = {
    {"coordinate_1e300", false, "1e300", true, "1e300"},
    {"coordinate_inf", false, "inf", true, "inf"},
    {"coordinate_minus_infinity", false, "-Infinity", true, "-Infinity"},
    {"coordinate_nan", false, "nan", true, "nan"},
    {"coordinate_of_301_digits", false, "1" + std::string(300, '0'), true, "1e+300"},
    {"coordinate_past_a_double", false, "1e400", true, "1e400"},
    {"coordinate_past_the_limit", false, "1.1e37", true, "1.1e37"},
    {"coordinate_just_inside", false, "1e37", false, ""},
    {"coordinate_just_inside_with_comma", false, "-9,9e36", false, ""},
    {"material_past_a_float", true, "3.5e38", true, "3.5e38"},
    {"material_of_301_digits", true, "-" + std::string(301, '9'), true, "-1e+301"},
    {"material_just_inside", true, "3.4e38", false, ""},
};

void PrintTo(const CsvLimitRow& row, std::ostream* os) {
    *os << row.name;
}

class CsvLimit : public CsvImport, public ::testing::WithParamInterface<CsvLimitRow> {};

TEST_P(CsvLimit, APastValueRefusesTheImportByLineAndColumn) {
    const CsvLimitRow& row = GetParam();
    const std::string x = row.material ? "4" : row.value;
    const std::string e = row.material ? row.value : "210000";
    file("k.csv", "Knoten;\nNr;Typ;Name;x;y;z\n1;0;K1;0;0;0\n2;0;K2;" + x + ";0;0\n");
    file("m.csv", "Material;\nNr;Name;E;G;gamma;alpha;gM\n1;S 235;" + e + ";81000;78.5;1e-5;1.1\n");
    file("q.csv", "Quersch.;\nh\n1;A;1;1;1;1;1;0;0;0;0\n2;B;1;1;1;1;1;0;0;0;0\n");
    file("s.csv", "Stab;\nh\n1;a;1;2;;0;1;2;0;0\n");
    KnotRecord k;
    k.nr = 9;
    k.x = 1;
    dbm_put(CHAP_KNOT, 9, &k);
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    gen.generate_answer = IMPORT_ADD_SYSTEM;
    if (row.refused) {
        EXPECT_EQ(import(gen), 0);
        EXPECT_EQ(gen_store_bytes(), before);
        EXPECT_EQ(gen.undo_pushes, 0);
        EXPECT_TRUE(gen.generate_flags.empty());  // not even asked
        ASSERT_EQ(gen.messages.size(), 1u);
        const std::string& text = gen.messages[0];
        const std::string where =
            row.material ? "m.csv, Zeile 3, Spalte 3: " : "k.csv, Zeile 4, Spalte 4: ";
        EXPECT_NE(text.find(where + row.quoted + " liegt außerhalb des zulässigen Bereichs"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("das Modell bleibt unverändert"), std::string::npos) << text;
        // Every line fits a message box.
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            EXPECT_LE(end - start, 120u) << text.substr(start, end - start);
            start = end + 1;
        }
        return;
    }
    ASSERT_EQ(import(gen), 2) << ::testing::PrintToString(gen.messages);
    std::string point = row.value;
    std::replace(point.begin(), point.end(), ',', '.');
    // Independent of the locale: the core tests run under a comma-decimal one too.
    double value = 0;
    ASSERT_EQ(std::from_chars(point.data(), point.data() + point.size(), value).ec, std::errc());
    StabRecord m;
    ASSERT_EQ(dbm_nrec(CHAP_STAB), 1);
    ASSERT_GT(dbm_sget(CHAP_STAB, 1, &m), 0);
    ASSERT_EQ(m.nseg, 2);
    if (row.material) {
        MateRecord mat;
        ASSERT_EQ(dbm_get(CHAP_MATE, 1, &mat), 1);
        EXPECT_EQ(mat.E, value);
        EXPECT_EQ(m.seg_len[0], 2.0f);  // half of the 4 m between the nodes
    } else {
        // x is reversed by the default signs; the member's halves are half the distance.
        EXPECT_EQ(node(m.node_b).x, -value);
        EXPECT_TRUE(std::isfinite(m.seg_len[0]));
        EXPECT_FLOAT_EQ(m.seg_len[0], static_cast<float>(std::fabs(value) / 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, CsvLimit, ::testing::ValuesIn(kCsvLimitRows),
                         [](const auto& p) { return std::string(p.param.name); });

// A file the user names that is a folder, a pipe or a link to an endless device is named with
// the reason and left out; the other files are imported, and nothing waits on the pipe.
class CsvOddFile : public CsvImport, public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(CsvOddFile, IsNamedWithItsReasonAndLeftOut) {
    file("k.csv", kCsvNodes);
    const fs::path odd = dir_ / "stab.csv";
    test::make_odd_file(odd, GetParam());
    files_.push_back(odd);
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    EXPECT_EQ(node(12).x, -2.0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("stab.csv: die Datei kann nicht gelesen werden: keine "
                                   "gewöhnliche Datei (Ordner, Pipe oder Gerät)"),
              std::string::npos)
        << gen.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, CsvOddFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& p) { return test::odd_file_name(p.param); });

// A material's name from a spreadsheet saved as UTF-8 or as Windows-1252 is stored as its
// Windows-1252 bytes, cut at the field's 31 between characters; a character Windows-1252 lacks
// leaves the line out with a note that names it, never "?" in the name.
struct CsvName {
    const char* name;
    std::string cell;    // the file's bytes
    std::string stored;  // the record's name; empty: no material stored
    const char* noted;   // a part of the note; nullptr: no note
};

void PrintTo(const CsvName& row, std::ostream* os) {
    *os << row.name;
}

std::string repeated(const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class CsvNames : public CsvImport, public ::testing::WithParamInterface<CsvName> {};

TEST_P(CsvNames, AreStoredAsWindows1252OrTheLineIsLeftOutByName) {
    const CsvName& row = GetParam();
    file("k.csv", kCsvNodes);
    file("mat.csv", "Material;\nNr;Name;E;G;gamma;alpha;gM\n1;" + row.cell +
                        ";210000;81000;78.5;1.2e-5;1.1\n");
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    MateRecord m;
    if (row.stored.empty()) {
        EXPECT_EQ(dbm_get(CHAP_MATE, 1, &m), 0) << field_text(m.name, sizeof m.name);
    } else {
        ASSERT_EQ(dbm_get(CHAP_MATE, 1, &m), 1);
        EXPECT_EQ(field_text(m.name, sizeof m.name), row.stored);
    }
    const std::string notes = [&] {
        std::string all;
        for (const std::string& n : gen.messages) all += n;
        return all;
    }();
    if (row.noted)
        EXPECT_NE(notes.find(row.noted), std::string::npos) << notes;
    else
        EXPECT_EQ(notes.find("Zeichen"), std::string::npos) << notes;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CsvNames,
    ::testing::Values(CsvName{"utf8", "Stahl ä €", "Stahl \xE4 \x80", nullptr},
                      CsvName{"windows_1252", "Stahl \xE4 \x80", "Stahl \xE4 \x80", nullptr},
                      CsvName{"utf8_longer_than_the_field", repeated("ä", 32),
                              std::string(31, '\xE4'), nullptr},
                      CsvName{"utf8_greek", "Stahl α", "", "mat.csv, Zeile 3: das Zeichen \"α\""}),
    [](const auto& p) { return std::string(p.param.name); });

// A record is whole or left out with a note on the line it starts on: a quoted field runs to its
// closing quote over line breaks (a cell wrapped with Alt+Enter), each read as a blank; a quote
// the file never closes, or a NUL byte, leaves its record out; a quote inside a field is a plain
// character. The notes of the records after it keep their lines.
struct CsvMaterialStored {
    int nr;
    std::string name;  // Windows-1252
    double E, G, gamma;
};

struct CsvRecordRow {
    const char* name;
    std::string rows;  // the material table after its first line
    std::vector<CsvMaterialStored> stored;
    std::vector<int> missing;        // material numbers not stored
    std::vector<std::string> notes;  // each a part of the notes
};

void PrintTo(const CsvRecordRow& row, std::ostream* os) {
    *os << row.name;
}

const char* const kHeads = "Nr;Name;E;G;gamma;alpha.t;gamma.M\r\n";

const CsvRecordRow kCsvRecordRows[] = {
    {"quoted_line_break_crlf",
     std::string(kHeads) + "1;\"Stahl\r\nS\xFC" + "d\";210000;81000;78,5;1,2e-5;1,1\r\n" +
         "2;Holz;11000;x;5;0;1,3\r\n",
     {{1,
       "Stahl S\xFC"
       "d",
       210000, 81000, 78.5},
      {2, "Holz", 11000, 81000, 5}},
     {},
     {"mat.csv, Zeile 3: Spalte 2 reicht bis Zeile 4, Zeilenumbrüche darin werden als "
      "Leerzeichen gelesen",
      "mat.csv, Zeile 5: Spalte 4 ist keine Zahl (\"x\")"}},
    {"quoted_line_breaks_lf_in_names_and_heads",
     "Nr;Name;\"E\nin N/mm²\";G;gamma\n1;\"Stahl\nSüd\n\";210000;81000;78.5\n"
     "2;\"Holz; \"\"alt\"\"\" C24;11000;x;5\n",
     {{1,
       "Stahl S\xFC"
       "d ",
       210000, 81000, 78.5},
      {2, "Holz; \"alt\" C24", 11000, 81000, 5}},
     {},
     {"mat.csv, Zeile 4: Spalte 2 reicht bis Zeile 6",
      "mat.csv, Zeile 7: Spalte 4 ist keine Zahl"}},
    {"quote_never_closed",
     std::string(kHeads) + "1;\"Stahl;210000;81000;78,5;0;1\r\n2;Holz;11000;4000;5;0;1\r\n" +
         "3;Beton;x;12000;25;0;1\r\n",
     {{2, "Holz", 11000, 4000, 5}, {3, "Beton", 11000, 12000, 25}},
     {1},
     {"mat.csv, Zeile 3: das Anführungszeichen in Spalte 2 wird nicht geschlossen, die Zeile "
      "wird übergangen",
      "mat.csv, Zeile 5: Spalte 3 ist keine Zahl"}},
    {"nul_in_a_name",
     std::string(kHeads) + "1;Stahl\0 S355;210000;81000;78,5;0;1\r\n"s + "2;Holz;11000;x;5;0;1\r\n",
     {{2, "Holz", 11000, 0, 5}},
     {1},
     {"mat.csv, Zeile 3: Spalte 2 enthält ein Nullzeichen (Byte 0), die Zeile wird übergangen",
      "mat.csv, Zeile 4: Spalte 4 ist keine Zahl"}},
    {"nul_in_a_quoted_name_over_two_lines",
     std::string(kHeads) + "1;\"Stahl\r\nS\0\";210000;81000;78,5;0;1\r\n"s +
         "2;Holz;11000;4000;5;0;1\r\n",
     {{2, "Holz", 11000, 4000, 5}},
     {1},
     {"mat.csv, Zeile 3: Spalte 2 enthält ein Nullzeichen"}},
    {"quote_inside_a_field",
     std::string(kHeads) + "1;Rohr 2\";210000;81000;78,5;0;1\r\n2;Holz \"alt;11000;4000;5;0;1\r\n",
     {{1, "Rohr 2\"", 210000, 81000, 78.5}, {2, "Holz \"alt", 11000, 4000, 5}},
     {},
     {}},
};

class CsvRecords : public CsvImport, public ::testing::WithParamInterface<CsvRecordRow> {};

TEST_P(CsvRecords, AreWholeOrLeftOutByTheirLine) {
    const CsvRecordRow& row = GetParam();
    file("mat.csv", "Material;;;;;;\r\n" + row.rows);
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1) << ::testing::PrintToString(gen.messages);
    for (const CsvMaterialStored& m : row.stored) {
        MateRecord r;
        ASSERT_EQ(dbm_get(CHAP_MATE, m.nr, &r), m.nr);
        EXPECT_EQ(std::string(r.name, sizeof r.name),
                  m.name + std::string(sizeof r.name - m.name.size(), '\0'))
            << m.nr;
        EXPECT_EQ(r.E, m.E) << m.nr;
        EXPECT_EQ(r.G, m.G) << m.nr;
        EXPECT_EQ(r.gamma, m.gamma) << m.nr;
    }
    for (int nr : row.missing) EXPECT_EQ(dbm_get(CHAP_MATE, nr, nullptr), 0) << nr;
    EXPECT_EQ(dbm_nrec(CHAP_MATE), static_cast<int>(row.stored.size()));
    std::string notes;
    for (const std::string& n : gen.messages) notes += n;
    for (const std::string& part : row.notes)
        EXPECT_NE(notes.find(part), std::string::npos) << part << "\n" << notes;
    if (row.notes.empty()) {
        EXPECT_TRUE(gen.messages.empty()) << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CsvRecords, ::testing::ValuesIn(kCsvRecordRows),
                         [](const auto& p) { return std::string(p.param.name); });

// The encoding belongs to the file: a byte-order mark or bytes that are well-formed UTF-8
// throughout make it UTF-8, any other file is Windows-1252, as a spreadsheet program on Windows
// saves ";"-separated text. A Windows-1252 name whose bytes happen to form UTF-8 ("ß" before "°",
// "–" or "²", an umlaut before "€°") keeps its bytes; a UTF-8 file's character that Windows-1252
// lacks leaves its line out by name and code. A file read as Windows-1252 names the lines that
// look like UTF-8, whose characters it cannot read right.
struct CsvEncoding {
    const char* name;
    std::string materials;                      // the material table's bytes
    std::string sections;                       // the section table's bytes; empty: no such file
    std::vector<std::string> stored_materials;  // by number from 1; empty: none stored
    std::vector<std::string> stored_sections;
    const char* noted;  // a part of the note; nullptr: no character named
};

void PrintTo(const CsvEncoding& row, std::ostream* os) {
    *os << row.name;
}

// A table's bytes: its name, the column heads, then one line per name (`fields` after it).
std::string csv_names_table(const char* table, const std::vector<std::string>& names,
                            const char* fields, const char* eol, bool bom = false) {
    std::string out = std::string(bom ? "\xEF\xBB\xBF" : "") + table + ";" + eol + "Nr;Name" + eol;
    for (size_t i = 0; i < names.size(); ++i)
        out += std::to_string(i + 1) + ";" + names[i] + fields + eol;
    return out;
}

const char* const kMaterialFields = ";210000;81000;78.5;1.2e-5;1.1";
const char* const kSectionFields = ";1;1;2;3;4;5;6";
const std::string kSued = std::string("Stahl S\xFC") + "d \x80";  // "Stahl Süd €"
const std::vector<std::string> kWindows1252Names = {"Stahl Ma\xDF\xB0", "Stahl Fu\xDF\x96Platte",
                                                    "Ma\xDF\xB2", "Holz \xE4\x80\xB0", kSued};
const std::string kTraeger = "Tr\xE4ger Ma\xDF \x80 \xB0";  // "Träger Maß € °"

const CsvEncoding kCsvEncodings[] = {
    {"windows_1252_crlf",
     csv_names_table("Material", kWindows1252Names, kMaterialFields, "\r\n"),
     "",
     kWindows1252Names,
     {},
     nullptr},
    {"utf8",
     csv_names_table("Material", {"Träger Maß € °"}, kMaterialFields, "\n"),
     "",
     {kTraeger},
     {},
     nullptr},
    {"utf8_with_byte_order_mark_crlf",
     csv_names_table("Material", {"Träger Maß € °"}, kMaterialFields, "\r\n", true),
     "",
     {kTraeger},
     {},
     nullptr},
    {"utf8_omega_left_out_by_name_and_code",
     csv_names_table("Material", {"Träger Maß € °", "Stahl Ω"}, kMaterialFields, "\n"),
     "",
     {kTraeger, ""},
     {},
     "mat.csv, Zeile 4: das Zeichen \"Ω\" (U+03A9) kann in der Position nicht gespeichert werden "
     "(die Datei wird als UTF-8 gelesen), die Zeile wird übergangen"},
    // A Windows-1252 line in a UTF-8 table whose bytes form UTF-8: "ß°" is a mark that shows
    // nothing.
    {"utf8_with_a_windows_1252_line_that_forms_utf8",
     csv_names_table("Material", {"Träger Maß € °", "Stahl Ma\xDF\xB0"}, kMaterialFields, "\n"),
     "",
     {kTraeger, ""},
     {},
     "mat.csv, Zeile 4: das Zeichen \"\xDF\xB0\" (U+07F0) kann in der Position nicht gespeichert "
     "werden (die Datei wird als UTF-8 gelesen)"},
    {"byte_order_mark_before_windows_1252",
     csv_names_table("Material", {"Träger", kSued}, kMaterialFields, "\r\n", true),
     "",
     {"Tr\xE4ger", ""},
     {},
     "mat.csv, Zeile 4: das Byte FC ist kein UTF-8 (die Datei wird wegen ihrer Byte-Order-"
     "Markierung als UTF-8 gelesen), die Zeile wird übergangen"},
    // Tables joined from a UTF-8 and a Windows-1252 one are read as Windows-1252, and the lines
    // that look like UTF-8 are named.
    {"utf8_table_with_a_windows_1252_line",
     csv_names_table("Material", {"Träger Maß € °", kSued, "Holz ä"}, kMaterialFields, "\r\n"),
     "",
     {"Träger Maß € °", kSued, "Holz ä"},
     {},
     "mat.csv: die Datei wird als Windows-1252 gelesen, weil Zeile 4 kein UTF-8 ist; die Zeilen "
     "3, 5 sehen nach UTF-8 aus, ihre Sonderzeichen werden verfälscht übernommen"},
    {"windows_1252_table_with_a_utf8_line",
     csv_names_table("Material", {"Ma\xDF\xB2", "Stahl Ma\xDF\xB0", "Träger", kSued},
                     kMaterialFields, "\n"),
     "",
     {"Ma\xDF\xB2", "Stahl Ma\xDF\xB0", "Träger", kSued},
     {},
     "mat.csv: die Datei wird als Windows-1252 gelesen, weil Zeile 6 kein UTF-8 ist; Zeile 5 "
     "sieht nach UTF-8 aus, ihre Sonderzeichen werden verfälscht übernommen"},
    {"each_file_in_its_own_encoding",
     csv_names_table("Material", {kSued, "Ma\xDF\xB2"}, kMaterialFields, "\r\n"),
     csv_names_table("Quersch.", {"Träger Maß € °"}, kSectionFields, "\n"),
     {kSued, "Ma\xDF\xB2"},
     {kTraeger},
     nullptr},
};

class CsvEncodings : public CsvImport, public ::testing::WithParamInterface<CsvEncoding> {};

TEST_P(CsvEncodings, EveryNameIsReadInTheFilesEncoding) {
    const CsvEncoding& row = GetParam();
    file("k.csv", kCsvNodes);
    file("mat.csv", row.materials);
    if (!row.sections.empty()) file("quer.csv", row.sections);
    FakeGenServices gen;
    ASSERT_EQ(import(gen), 1);
    for (size_t i = 0; i < row.stored_materials.size(); ++i) {
        const int nr = static_cast<int>(i) + 1;
        MateRecord m;
        const int got = dbm_get(CHAP_MATE, nr, &m);
        if (row.stored_materials[i].empty()) {
            EXPECT_EQ(got, 0) << field_text(m.name, sizeof m.name);
            continue;
        }
        EXPECT_EQ(got, nr);
        EXPECT_EQ(field_text(m.name, sizeof m.name), row.stored_materials[i]) << nr;
    }
    for (size_t i = 0; i < row.stored_sections.size(); ++i) {
        const int nr = static_cast<int>(i) + 1;
        QuerRecord q;
        EXPECT_EQ(dbm_get(CHAP_QUER, nr, &q), nr);
        EXPECT_EQ(field_text(q.name, sizeof q.name), row.stored_sections[i]) << nr;
    }
    std::string notes;
    for (const std::string& n : gen.messages) notes += n;
    if (row.noted) {
        EXPECT_NE(notes.find(row.noted), std::string::npos) << notes;
    } else {
        EXPECT_EQ(notes.find("Zeichen"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("UTF-8"), std::string::npos) << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CsvEncodings, ::testing::ValuesIn(kCsvEncodings),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CsvTableNames, FirstLine) {
    EXPECT_EQ(csv_table_of("Knoten;;;"), CSV_NODES);
    EXPECT_EQ(csv_table_of("\xEF\xBB\xBF\"KNOTEN\";x"), CSV_NODES);
    EXPECT_EQ(csv_table_of("quersch.;"), CSV_SECTIONS);
    EXPECT_EQ(csv_table_of("Stab"), -1);
    EXPECT_EQ(csv_table_of("Stäbe;"), -1);
}

}  // namespace
}  // namespace rumo
