// The plastic check's block read back by LibreOffice (converted to XHTML): both titles as typed,
// the forces, the utilisation and one picture.
//
// Needs "soffice" (Debian libreoffice-writer-nogui); skipped without it unless CI is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/platform/sections/check_document.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

TEST(PlasticReportReader, LibreOfficeShowsTheCheck) {
    if (test::find_soffice().empty()) {
        if (std::getenv("CI")) FAIL() << "soffice is missing";
        GTEST_SKIP() << "soffice is not installed";
    }
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    double u = 0.0;
    test::write_check_document(dir / "check.rtf", u);
    ASSERT_TRUE(test::office_convert_to_html(dir.path(), {dir / "check.rtf"}, dir / "out"))
        << test::office_log(dir.path());
    std::ifstream in(dir / "out" / "check.html", std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(html.empty());
    // As typed, with the markup characters of XHTML escaped.
    EXPECT_NE(html.find("Stab 12 {\\b fett} [@Fussnote@] \\par"), std::string::npos);
    EXPECT_NE(html.find(test::kCheckTitle2), std::string::npos);
    for (const char* number : {"120.50", "35.25", "22.75"})
        EXPECT_NE(html.find(number), std::string::npos) << number;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", u);
    EXPECT_NE(html.find(text), std::string::npos);
    std::size_t pictures = 0;
    for (std::size_t at = html.find("<img"); at != std::string::npos;
         at = html.find("<img", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 1u);
}

}  // namespace
}  // namespace rumo
