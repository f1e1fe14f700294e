// The yoke report read back by LibreOffice: titles with the type name from its fourth character
// (braces and backslashes as typed), the cell texts with their subscripts and Symbol letters, the
// column count per factor mode, both pictures, the springs' words, the single loads, and for
// factor mode 3 the ψ of the model's own code and categories (EN 1990: snow above 1000 m
// 0.7/0.5/0.2, wind 0.6/0.2/0). Skipped without soffice unless CI is set.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generators/yoke_report.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

YokeParams report_params(const std::string& type, int mode) {
    YokeParams p;
    yoke_params_defaults(p);
    p.type_name = utf8_to_cp1252(type);
    p.length_text = "6000";
    p.steel_name = "S 235";
    p.factor_mode = mode;
    p.site_height = 1200;
    p.c_left = -1;
    p.c_right = 25000;
    p.steel_e = 210000;
    p.steel_g = 81000;
    p.steel_gamma = 78.5;
    p.steel_gamma_m = 1.1;
    p.steel_alpha_t = 1.2e-5;
    p.steel_fyk = 235;
    p.load_factors = {1.35, 1.35, 1.5, 1.5, 1.0, 0.8, 0.6, 1.5};
    p.snow_line_load = 1.25;
    p.wind_line_load_1 = 1.1;
    p.wind_line_load_2 = 0.7;
    return p;
}

bool has_line(const test::ReadBack& r, const std::string& text) {
    return std::find(r.lines.begin(), r.lines.end(), text) != r.lines.end();
}

// The first table row whose first cell is `first`.
std::vector<std::string> row_of(const test::ReadBack& r, const std::string& first) {
    for (const test::OfficeTable& t : r.tables)
        for (const auto& row : t)
            if (!row.empty() && row[0] == first) return row;
    return {};
}

// The pictures of the document (the reader counts only those inside tables).
int images_of(const test::ReadBack& r) {
    int n = 0;
    for (size_t at = r.html.find("<img"); at != std::string::npos; at = r.html.find("<img", at + 4))
        ++n;
    return n;
}

// The single-load row: its second cell names the load case.
std::vector<std::string> load_row(const test::ReadBack& r, const std::string& load_case) {
    for (const test::OfficeTable& t : r.tables)
        for (const auto& row : t)
            if (row.size() == 8 && row[1] == load_case) return row;
    return {};
}

size_t columns_of(const test::ReadBack& r, const std::string& first) {
    return row_of(r, first).size();
}

TEST(YokeReport, ReadBackByLibreOffice) {
    if (test::find_soffice().empty()) {
        if (std::getenv("CI")) FAIL() << "soffice (libreoffice-writer-nogui) is needed under CI";
        GTEST_SKIP() << "soffice not installed";
    }
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    std::vector<YokeLoad> loads(1);
    loads[0] = {2, 0, 4500, 0, 150, 1.5, -2.25, 10};

    const fs::path old_type = dir / "alt.rtf", odd = dir / "odd.rtf", codes = dir / "codes.rtf",
                   catching = dir / "catching.rtf";
    YokeParams p = report_params("TA 1", 1);
    p.site_height = 750;
    ASSERT_TRUE(gen_yoke_report(old_type, p, {}, 2, 0));
    ASSERT_TRUE(gen_yoke_report(odd, report_params("TN {x}\\y", 2), loads, 2, 0));
    ASSERT_TRUE(gen_yoke_report(codes, report_params("TN 12", 3), {}, 3, 0));
    ASSERT_TRUE(gen_yoke_report(catching, report_params("AJ 1", 0), loads, 2, 0));
    EXPECT_FALSE(gen_yoke_report(dir / "none.rtf", report_params("tn 12", 1), {}, 2, 0));
    EXPECT_FALSE(fs::exists(dir / "none.rtf")) << "only TN, TA and AJ in capitals";

    const fs::path out = dir / "out";
    ASSERT_TRUE(test::office_convert_to_html(dir / "work", {old_type, odd, codes, catching}, out))
        << test::office_log(dir / "work");

    const test::ReadBack a = test::office_read(out, "alt");
    EXPECT_TRUE(has_line(a, "1 QBN Tragjoch (alt) 1")) << ::testing::PrintToString(a.lines);
    EXPECT_EQ(images_of(a), 2);
    EXPECT_EQ(row_of(a, "Gesamtlänge"),
              (std::vector<std::string>{"Gesamtlänge", "L =", "6000", "mm"}));
    const std::vector<std::string> springs = row_of(a, "Lager in Längsrichtung");
    ASSERT_EQ(springs.size(), 4u);
    EXPECT_EQ(springs[1], "C xl =");  // "{\\sub  xl}": the second blank is text
    EXPECT_EQ(springs[2], "starr");
    bool gamma_m = false, exl = false, spring = false;
    for (const test::OfficeTable& t : a.tables)
        for (const auto& row : t) {
            if (row.size() >= 3 && row[1] == "γ M =" && row[2] == "1.10") gamma_m = true;
            if (row.size() >= 3 && row[1] == "e xl =" && row[2] == "50") exl = true;
            if (row.size() >= 3 && row[1] == "C xr =" && row[2] == "2.50000e+04") spring = true;
        }
    EXPECT_TRUE(gamma_m);
    EXPECT_TRUE(exl);
    EXPECT_TRUE(spring);
    // Mode 1: five columns, the snow row with the height.
    EXPECT_EQ(columns_of(a, "3"), 5u);
    EXPECT_EQ(row_of(a, "3")[2], "Schnee ( H=750m )");
    EXPECT_EQ(columns_of(a, "1"), 5u);

    const test::ReadBack o = test::office_read(out, "odd");
    EXPECT_TRUE(has_line(o, "1 QBN Tragjoch (neu) {x}\\y")) << ::testing::PrintToString(o.lines);
    EXPECT_EQ(images_of(o), 2);
    // Mode 2: no "Grund"/"wert" column; the single load with its load case and attack point.
    EXPECT_EQ(columns_of(o, "3 Schnee"), 0u);
    const std::vector<std::string> load = load_row(o, "4 Wind +y");
    ASSERT_EQ(load.size(), 8u) << ::testing::PrintToString(o.tables);
    EXPECT_EQ(load[1], "4 Wind +y");
    EXPECT_EQ(load[2], "1.500");
    EXPECT_EQ(load[5], "4500");
    EXPECT_EQ(load[6], "") << "a carrying yoke has no ez";
    EXPECT_EQ(load[7], "1");

    const test::ReadBack c = test::office_read(out, "codes");
    // Mode 3 under EN 1991 at 1200 m: seven columns, ψ of snow above 1000 m and of wind.
    const std::vector<std::string> snow = row_of(c, "3");
    ASSERT_EQ(snow.size(), 7u) << ::testing::PrintToString(c.tables);
    EXPECT_EQ(snow[2], "Schnee ( H=1200m )");
    EXPECT_EQ((std::vector<std::string>(snow.begin() + 3, snow.begin() + 6)),
              (std::vector<std::string>{"0.70", "0.50", "0.20"}));
    const std::vector<std::string> wind = row_of(c, "4, 5, 6, 7");
    ASSERT_EQ(wind.size(), 7u);
    EXPECT_EQ((std::vector<std::string>(wind.begin() + 3, wind.begin() + 6)),
              (std::vector<std::string>{"0.60", "0.20", "0.00"}));

    const test::ReadBack j = test::office_read(out, "catching");
    EXPECT_TRUE(has_line(j, "1 QBN Abfangjoch 1"));
    EXPECT_EQ(images_of(j), 2);
    const std::vector<std::string> eccentric = load_row(j, "4 Wind +y");
    ASSERT_EQ(eccentric.size(), 8u);
    EXPECT_EQ(eccentric[6], "150");
    host_set_config_dir(dir / "gone");
}

}  // namespace
}  // namespace rumo
