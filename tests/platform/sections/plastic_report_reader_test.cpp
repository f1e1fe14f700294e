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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "tests/platform/sections/check_document.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace rumo {
namespace {

namespace fs = std::filesystem;

fs::path soffice_path() {
    const char* path = std::getenv("PATH");
    std::string_view rest(path ? path : "");
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "soffice";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

TEST(PlasticReportReader, LibreOfficeShowsTheCheck) {
    const fs::path soffice = soffice_path();
    if (soffice.empty()) {
        if (std::getenv("CI")) FAIL() << "soffice is missing";
        GTEST_SKIP() << "soffice is not installed";
    }
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    double u = 0.0;
    test::write_check_document(dir / "check.rtf", u);
    std::vector<std::string> args = {soffice.string(),
                                     "-env:UserInstallation=file://" + (dir / "profile").string(),
                                     "--headless",
                                     "--norestore",
                                     "--convert-to",
                                     "html:XHTML Writer File:UTF8",
                                     "--outdir",
                                     (dir / "out").string(),
                                     (dir / "check.rtf").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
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
