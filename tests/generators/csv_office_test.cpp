// CSV tables as a spreadsheet program saves them: the test writes a spreadsheet (flat ODF), and
// LibreOffice, running under a German locale, saves each sheet as ";"-separated text with decimal
// commas. The import reads those files, not our own idea of them. Skipped without soffice unless
// CI is set.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "generators/csv_import.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A value becomes a numeric cell only if strtod consumes all of it: "2.5" does, while "K1" stops
// at the K and stays text. Only numeric cells are written with the locale's decimal sign on
// export. The value goes into the XML unescaped, so callers must pass text without markup
// characters such as & or <.
std::string office_cell(const std::string& v) {
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    // For an empty string strtod also leaves end on the terminating zero, so without the empty()
    // test a blank cell would become a number with no value.
    if (!v.empty() && end && *end == '\0')
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" +
               v + "</text:p></table:table-cell>";
    return "<table:table-cell office:value-type=\"string\"><text:p>" + v +
           "</text:p></table:table-cell>";
}

// A one-sheet flat ODF spreadsheet; numbers as numeric cells, the rest as text.
void office_sheet(const fs::path& path, const std::vector<std::vector<std::string>>& rows) {
    // The stream closes when the function returns, so the file is complete on disk before the
    // conversion starts.
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"T\">";
    for (const auto& row : rows) {
        out << "<table:table-row>";
        for (const std::string& v : row) out << office_cell(v);
        out << "</table:table-row>";
    }
    out << "</table:table></office:spreadsheet></office:body></office:document>\n";
}

TEST(CsvFromSpreadsheet, GermanDecimalCommasAreRead) {
    if (test::find_soffice().empty()) {
        if (std::getenv("CI")) FAIL() << "soffice (libreoffice-calc-nogui) is needed under CI";
        GTEST_SKIP() << "soffice not installed";
    }
    test::TempDir dir;
    // Numbers are given with a point here; the decimal commas can come only from the spreadsheet's
    // own export.
    office_sheet(dir / "knoten.fods", {{"Knoten"},
                                       {"Nr", "Typ", "Name", "x", "y", "z"},
                                       {"1", "0", "K1", "2.5", "0", "0.125"},
                                       {"2", "0", "K2", "8", "0", "-1.75"}});
    office_sheet(dir / "stab.fods", {{"Stab"},
                                     {"Nr", "Name", "a", "b", "-", "phi", "qa", "qb", "ga", "gb"},
                                     {"1", "S", "1", "2", "", "22.5", "0", "0", "0", "0"}});
    // The value is copied because the pointer from getenv may no longer be valid after setenv;
    // afterwards the pointer serves only to tell unset from empty.
    const char* previous = std::getenv("LC_ALL");
    const std::string kept = previous ? previous : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // In the filter options, 59 and 34 are the character codes of the semicolon and the double
    // quote.
    const bool converted =
        test::office_convert(dir / "work", {dir / "knoten.fods", dir / "stab.fods"}, dir / "out",
                             "csv:Text - txt - csv (StarCalc):59,34,76,1", 240);
    // The locale is restored before the first assertion, since a failed ASSERT leaves the test at
    // once and later tests would inherit the German setting.
    if (previous)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_TRUE(converted) << test::office_log(dir / "work");
    const std::string text = test::slurp_file(dir / "out" / "knoten.csv");
    // What the spreadsheet wrote: ";" between fields and a decimal comma.
    ASSERT_NE(text.find("1;0;\"K1\";2,5;0;0,125"), std::string::npos) << text;

    model_init(SYS_SPACE_FRAME);
    FakeGenServices gen;
    const CsvTables tables = csv_read_files({dir / "out" / "stab.csv", dir / "out" / "knoten.csv"});
    ASSERT_EQ(csv_import(gen, tables, {1, 1, 1}), 1) << ::testing::PrintToString(tables.notes);
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 1, &k), 1);
    // Exact comparison works because 2.5, 0.125 and -1.75 have exact binary forms.
    EXPECT_EQ(k.x, 2.5);
    EXPECT_EQ(k.z, 0.125);
    ASSERT_EQ(dbm_get(CHAP_KNOT, 2, &k), 2);
    EXPECT_EQ(k.z, -1.75);
    StabRecord m;
    ASSERT_EQ(dbm_get(CHAP_STAB, 1, &m), 1);
    // The sheet gives 22.5 degrees and the record holds radians: atan(1) is pi/4, and half of it
    // is pi/8, about 0.3927.
    EXPECT_NEAR(m.phi_x, std::atan(1.0) / 2, 1e-15);
    EXPECT_TRUE(tables.notes.empty()) << ::testing::PrintToString(tables.notes);
}

}  // namespace
}  // namespace rumo
