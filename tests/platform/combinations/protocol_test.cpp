// The combination protocol read back by an independent reader: LibreOffice converts it to plain
// text, and the combinations must show with the factors worked out by hand from EN 1990 (6.10).
//
// Needs "soffice" (Debian libreoffice-writer-nogui). Without it the read-back is skipped, except
// under CI (CI set in the environment), where it fails.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combinations/ladex.h"
#include "tests/platform/rtf/rtf_check.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Converts `rtf` to UTF-8 text beside it with a profile of its own; the lines of the text, none
// when the conversion failed (office_log says why).
std::vector<std::string> read_back(const fs::path& rtf, const fs::path& work) {
    if (!rumo::test::office_convert(work, {rtf}, work, "txt:Text (encoded):UTF8")) return {};
    std::string text = slurp(work / (rtf.stem().string() + ".txt"));
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// EN ultimate limit state: G (load case 1, also favourable), Q1 imposed category A (2), wind
// with two alternative load cases (3, 4).
int example_session(int max = 0) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_ClearLFEW(s);
    LADEX_EnableNachweis(s, 0, 1);
    LADEX_DefEinw(s, 1, 0, 0, 1);
    LADEX_DefEinw(s, 2, 1, 0, 1);
    LADEX_DefEinw(s, 3, 2, 8, 1);
    LADEX_SetLastfall(s, 1, 1);
    LADEX_SetLastfall(s, 2, 2);
    LADEX_SetLastfall(s, 3, 3);
    LADEX_SetLastfall(s, 4, 3);
    LADEX_SetVariable(s, "h", 420.0);
    if (max > 0) LADEX_SetMaxKombi(s, max);
    LADEX_Calc(s);
    return s;
}

TEST(CombinationProtocol, LibreOfficeShowsEveryCombinationWithItsFactors) {
    rumo::test::TempDir dir;
    const fs::path path = dir / "Halle 3~LK.rtf";
    const int s = example_session();
    ASSERT_EQ(LADEX_Protokoll(s, 1, 1, path.c_str()), 1);
    LADEX_CloseSession(s);
    const rumo::test::RtfCheck check = rumo::test::check_rtf(slurp(path));
    EXPECT_TRUE(check.ok) << check.problem;

    if (rumo::test::find_soffice().empty()) {
        if (std::getenv("CI") != nullptr) FAIL() << "soffice is missing";
        GTEST_SKIP() << "soffice is not installed";
    }
    const std::vector<std::string> lines = read_back(path, dir.path());
    ASSERT_FALSE(lines.empty()) << rumo::test::office_log(dir.path());
    auto find = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    // The heading (after its number).
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("1") && line.ends_with(" Lastkombinationen nach EN 1991");
    }));
    EXPECT_LT(static_cast<size_t>(find("Höhe über NN: h = 420 m")), lines.size());

    // The action table: number, group, category, psi0, psi1, psi2, load cases.
    const std::vector<std::string> wind = {
        "E3", "veränderlich alternativ", "Wind", "0.60", "0.20", "0.00", "3, 4"};
    const size_t w = static_cast<size_t>(find("E3"));
    ASSERT_LT(w + wind.size(), lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(w),
                                       lines.begin() + static_cast<long>(w + wind.size())),
              wind);

    // 1.35 G + 1.5 Q1 + 1.5 * 0.6 W (each wind case), 1.35 G + 1.5 W + 1.5 * 0.7 Q1, with
    // G also at 1.0, and G alone.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"GZT L=E2", "1.35*(1) +1.50*(2) +0.90*(3)"},
        {"GZT L=E2", "1.00*(1) +1.50*(2) +0.90*(3)"},
        {"GZT L=E2", "1.35*(1) +1.50*(2) +0.90*(4)"},
        {"GZT L=E2", "1.00*(1) +1.50*(2) +0.90*(4)"},
        {"GZT L=E2", "1.35*(1) +1.50*(2)"},
        {"GZT L=E2", "1.00*(1) +1.50*(2)"},
        {"GZT L=E3", "1.35*(1) +1.05*(2) +1.50*(3)"},
        {"GZT L=E3", "1.00*(1) +1.05*(2) +1.50*(3)"},
        {"GZT L=E3", "1.35*(1) +1.50*(3)"},
        {"GZT L=E3", "1.00*(1) +1.50*(3)"},
        {"GZT L=E3", "1.35*(1) +1.05*(2) +1.50*(4)"},
        {"GZT L=E3", "1.00*(1) +1.05*(2) +1.50*(4)"},
        {"GZT L=E3", "1.35*(1) +1.50*(4)"},
        {"GZT L=E3", "1.00*(1) +1.50*(4)"},
        {"GZT", "1.35*(1)"},
        {"GZT", "1.00*(1)"},
    };
    size_t at = static_cast<size_t>(find("Faktor * (Lastfall)")) + 1;
    ASSERT_LT(at + 3 * expected.size(), lines.size() + 1);
    for (size_t k = 0; k < expected.size(); ++k, at += 3) {
        EXPECT_EQ(lines[at], std::to_string(k + 1));
        EXPECT_EQ(lines[at + 1], expected[k].first);
        EXPECT_EQ(lines[at + 2], expected[k].second);
    }
    EXPECT_TRUE(at >= lines.size() || lines[at].empty() || lines[at] != "17");
}

TEST(CombinationProtocol, LimitIsNamed) {
    rumo::test::TempDir dir;
    const fs::path path = dir / "p~LK.rtf";
    const int s = example_session(4);
    ASSERT_EQ(LADEX_Protokoll(s, 1, 1, path.c_str()), 1);
    LADEX_CloseSession(s);
    const std::string rtf = slurp(path);
    EXPECT_NE(rtf.find("begrenzt auf 4;"), std::string::npos);
    EXPECT_NE(rtf.find("1.00*(1) +1.50*(2) +0.90*(4)\\cell"), std::string::npos);
    EXPECT_EQ(rtf.find("1.35*(1) +1.50*(2)\\cell"), std::string::npos);  // the fifth
}

TEST(CombinationProtocol, FailuresLeaveTheOldFile) {
    rumo::test::TempDir dir;
    const fs::path path = dir / "p~LK.rtf";
    {
        std::ofstream old(path);
        old << "old protocol";
    }
    const int empty = LADEX_StartSession();
    EXPECT_EQ(LADEX_Protokoll(empty, 1, 1, path.c_str()), 0);  // no code set
    EXPECT_EQ(LADEX_Protokoll(-5, 1, 1, path.c_str()), 0);
    LADEX_CloseSession(empty);
    const int s = example_session();
    EXPECT_EQ(LADEX_Protokoll(s, 1, 1, (dir / "missing" / "p~LK.rtf").c_str()), 0);
    EXPECT_EQ(LADEX_Protokoll(s, 1, 1, ""), 0);
    EXPECT_EQ(LADEX_Protokoll(s, 1, 1, nullptr), 0);
    LADEX_CloseSession(s);
    EXPECT_EQ(slurp(path), "old protocol");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(CombinationProtocol, WithoutCombinationList) {
    rumo::test::TempDir dir;
    const fs::path path = dir / "p~LK.rtf";
    const int s = example_session();
    ASSERT_EQ(LADEX_Protokoll(s, 1, 0, path.c_str()), 1);
    LADEX_CloseSession(s);
    const std::string rtf = slurp(path);
    EXPECT_NE(rtf.find("Wind"), std::string::npos);
    EXPECT_EQ(rtf.find("*(1)"), std::string::npos);
}

}  // namespace
