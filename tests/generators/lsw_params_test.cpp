// The noise-wall parameter file: the private-profile rules it relies on (case-insensitive keys,
// a key written without a value removed, other lines kept), the defaults of a position without a
// file, hand-edited files read as far as the arrays allow, the exact key formats read back by
// Python's own INI reader, a shrink that removes the keys of fields that no longer exist, and the
// file's place beside the position.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generators/lsw_cantilever.h"
#include "generators/lsw_params_file.h"
#include "generators/private_profile.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Section names and the keys of "LSW" as Python's configparser reads the file.
struct PythonRead {
    std::vector<std::string> sections;
    std::map<std::string, std::string> keys;
    std::string error;
};

PythonRead python_read(const std::filesystem::path& file) {
    PythonRead out;
    const std::string command =
        "/usr/bin/python3 '" RUMO_LSW_READ_BACK "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        out.error = "python3 cannot be started";
        return out;
    }
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) text += buf;
    if (::pclose(pipe) != 0) out.error = text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 1 && line.front() == '[') {
            out.sections.push_back(line.substr(1, line.size() - 2));
        } else if (const size_t tab = line.find('\t'); tab != std::string::npos) {
            out.keys[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return out;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PrivateProfile, KeysAnyCaseValuesTrimmedEmptyWriteRemoves) {
    PrivateProfile ini;
    ini.parse(
        "; Kommentar\r\n[Lsw]\r\npar =  4 1 \r\nQS2=\"1 0 HEB 160\"\r\n\r\n[Other]\r\nPAR=9\r\n");
    EXPECT_EQ(ini.get("LSW", "PAR").value_or("-"), "4 1");
    EXPECT_EQ(ini.get("lsw", "qs2").value_or("-"), "1 0 HEB 160");
    EXPECT_EQ(ini.get("other", "par").value_or("-"), "9");
    EXPECT_FALSE(ini.get("LSW", "WDS"));
    ini.set("LSW", "PAR", std::string(" 5"));  // replaces the key of the other case
    ini.set("LSW", "WDS", std::string(" 1"));  // joins its section, not the end of the file
    ini.set("LSW", "QS2", std::nullopt);
    EXPECT_EQ(ini.text(), "; Kommentar\r\n[Lsw]\r\nPAR= 5\r\nWDS= 1\r\n\r\n[Other]\r\nPAR=9\r\n");
    ini.set("Neu", "A", std::string("1"));
    EXPECT_EQ(ini.get("NEU", "a").value_or("-"), "1");
    // A value is given back with at most 255 characters, as the call's buffer holds it.
    ini.set("LSW", "Long", std::string(400, 'x'));
    EXPECT_EQ(ini.get("LSW", "Long")->size(), PrivateProfile::kMaxValue);
}

TEST(LswParams, DefaultsWithoutAFile) {
    const LswCantileverParams p = lsw_cant_defaults();
    EXPECT_EQ(p.element_count, 4);
    EXPECT_EQ(p.base_count, 1);
    EXPECT_EQ(p.pile_segments, 11);
    EXPECT_EQ(p.field_count, 2);
    EXPECT_EQ(p.soil_layer_count, 1);
    EXPECT_EQ(p.with_wind, 0);
    EXPECT_EQ(p.material_kinds, (std::array<int32_t, 4>{-4, -3, 1, 1}));
    EXPECT_EQ(p.material_choice, (std::array<int32_t, 4>{0, 4, 0, 0}));
    EXPECT_EQ(p.element_d, 120.0);
    EXPECT_EQ(p.element_h, 500.0);
    EXPECT_EQ(p.element_t, 1.0);
    EXPECT_EQ(p.base_d, 160.0);
    EXPECT_EQ(p.base_h, 900.0);
    EXPECT_EQ(p.pile_d, 508.0);
    EXPECT_EQ(p.pile_length, 5.0);
    EXPECT_EQ(p.pile_t, 6.3);
    EXPECT_EQ(p.wind_pressure, 1.0);
    EXPECT_EQ(p.wind_suction, 1.0);
    EXPECT_EQ(p.profile_name, "HEB 160");
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(p.field_lengths[i], 5.0);
        EXPECT_EQ(p.field_angles[i], 0.0);
        EXPECT_EQ(p.field_divisions[i], 1);
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.cant_lengths[i], 0.0);
        EXPECT_EQ(p.cant_heights[i], 160.0);
        EXPECT_EQ(p.head_lengths[i], 100.0);
    }
    EXPECT_EQ(p.soil_d[0], 10.0);
    EXPECT_EQ(p.soil_k_top[0], 1000.0);
    EXPECT_EQ(p.soil_k_bottom[0], 2000.0);
}

struct ReadCase {
    const char* name;
    const char* text;
    size_t notes;
    std::function<void(const LswCantileverParams&)> check;
};

void PrintTo(const ReadCase& row, std::ostream* os) {
    *os << row.name;
}

class LswParamsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LswParamsRead, ReadsAsTheArraysAllow) {
    const ReadCase& c = GetParam();
    LswCantileverParams p;
    p.element_h = 777;  // a value a short line does not supply stays
    const std::vector<std::string> notes = lsw_params_parse(c.text, p);
    EXPECT_EQ(notes.size(), c.notes) << ::testing::PrintToString(notes);
    c.check(p);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LswParamsRead,
    ::testing::Values(
        ReadCase{"ThreeFieldsTwoFieldKeys",
                 "[LSW]\nPAR= 4 1 11 3 1\nF00= 2.0 10.0 2\nF01= 3.0 20.0 3\n", 0,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.field_count, 3);
                     EXPECT_EQ(p.field_lengths[1], 3.0);
                     EXPECT_EQ(p.field_divisions[1], 3);
                     EXPECT_EQ(p.field_lengths[2], 5.0);  // "5.0 0.0 1"
                     EXPECT_EQ(p.field_angles[2], 0.0);
                     EXPECT_EQ(p.field_divisions[2], 1);
                     EXPECT_EQ(p.cant_heights[3], 160.0);  // four posts
                 }},
        ReadCase{"ProfileNameWithABlank", "[LSW]\nQS2=   1   0 IPE 200\n", 0,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.material_kinds[2], 1);
                     EXPECT_EQ(p.material_choice[2], 0);
                     EXPECT_EQ(p.profile_name, "IPE 200");
                 }},
        ReadCase{"SectionAndKeysInOtherCase", "[lsw]\npar=5 2 7 1 2\nwds=1 0.5 0.25\n", 0,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.element_count, 5);
                     EXPECT_EQ(p.pile_segments, 7);
                     EXPECT_EQ(p.soil_layer_count, 2);
                     EXPECT_EQ(p.with_wind, 1);
                     EXPECT_EQ(p.wind_suction, 0.25);
                 }},
        ReadCase{"ShortLineKeepsTheRest", "[LSW]\nQS0= -4 0 130\n", 0,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.element_d, 130.0);
                     EXPECT_EQ(p.element_h, 777.0);
                 }},
        ReadCase{"FiftyFields",
                 "[LSW]\nPAR= 4 1 11 50 1\nF08= 7.0 45.0 2\nF09= 9.0 9.0 9\nS09= 1.0 0 160 100\n"
                 "S10= 9 9 9 9\n",
                 1,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.field_count, LSW_CANT_MAX_FIELDS);
                     EXPECT_EQ(p.field_lengths[8], 7.0);
                     EXPECT_EQ(p.cant_lengths[9], 1.0);
                 }},
        ReadCase{"CountsOutsideTheirRanges",
                 "[LSW]\nPAR= 99 -3 1000 0 2147483647\nF00= 5 0 99\nQS1= 7 -2 160 900\n", 8,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.element_count, 20);
                     EXPECT_EQ(p.base_count, 1);
                     EXPECT_EQ(p.pile_segments, 20);
                     EXPECT_EQ(p.field_count, 1);
                     EXPECT_EQ(p.soil_layer_count, LSW_MAX_LAYERS);
                     EXPECT_EQ(p.field_divisions[0], 10);
                     EXPECT_EQ(p.material_kinds[1], 4);
                     EXPECT_EQ(p.material_choice[1], 0);
                 }},
        ReadCase{"NumbersTooLargeOrNotNumbers",
                 "[LSW]\nPAR= 99999999999 1 11 2 1\nQS3= 1 0 1e999 5 6.3\nWDS= x 2 2\n", 8,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.element_count, 1);  // nothing read: zero, at its bound
                     // Not read, and the zero it had is no diameter: the value a missing key
                     // gives.
                     EXPECT_EQ(p.pile_d, lsw_cant_defaults().pile_d);
                     EXPECT_EQ(p.wind_pressure, 0.0);  // not read: the zero it had
                 }},
        ReadCase{"ProfileNameTooLong", "[LSW]\nQS2= 1 0 ABCDEFGHIJKLMNOPQRSTUVWXYZ 123456789\n", 1,
                 [](const LswCantileverParams& p) {
                     EXPECT_EQ(p.profile_name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234");
                 }}),
    GenRowName{});

class LswParamsFile : public ::testing::Test {
  protected:
    test::TempDir dir;
};

TEST_F(LswParamsFile, EveryKeyInItsFormatAsPythonReadsIt) {
    LswCantileverParams p = lsw_cant_defaults();
    p.field_count = 3;
    p.field_lengths[2] = 12.5;
    p.field_angles[2] = -37.25;
    p.field_divisions[2] = 4;
    p.cant_lengths[1] = 1.0;
    p.cant_angles[1] = 90;
    p.soil_layer_count = 2;
    p.soil_d[1] = 3.5;
    p.soil_k_top[1] = 12345.6;
    p.soil_k_bottom[1] = 100000;
    p.with_wind = 1;
    p.wind_pressure = 0.65;
    p.profile_name = "IPE 200";
    p.material_kinds[3] = -1;
    const std::filesystem::path file = dir / "pos~lsw.gen";
    ASSERT_TRUE(lsw_params_write(file.string(), p));
    const PythonRead read = python_read(file);
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.sections, std::vector<std::string>{"LSW"});
    // The values as printf writes them, less the blanks around them that INI readers drop.
    const std::map<std::string, std::string> expected = {
        {"PAR", "4   1  11   3   2"},
        {"QS0", "-4   0  120.00  500.00    1.00"},
        {"QS1", "-3   4  160.00  900.00"},
        {"QS2", "1   0 IPE 200"},
        {"QS3", "-1   0  508.00   5.000    6.30"},
        {"WDS", "1    0.65    1.00"},
        {"F00", "5.000   0.000   1"},
        {"F01", "5.000   0.000   1"},
        {"F02", "12.500 -37.250   4"},
        {"S00", "0.000   0.000  160.00  100.00"},
        {"S01", "1.000  90.000  160.00  100.00"},
        {"S02", "0.000   0.000  160.00  100.00"},
        {"S03", "0.000   0.000    0.00    0.00"},  // a post the defaults had not
        {"B00", "10.00      1000.0      2000.0"},
        {"B01", "3.50     12345.6    100000.0"},
    };
    EXPECT_EQ(read.keys, expected);
    // Written in the file's fixed layout: the key, '=' and the printf text with its leading blank.
    EXPECT_NE(slurp(file).find("PAR=   4   1  11   3   2\r\n"), std::string::npos);

    // And read back by our reader to the same values.
    LswCantileverParams back;
    EXPECT_TRUE(lsw_params_read(file.string(), back).empty());
    EXPECT_EQ(back.field_angles[2], -37.25);
    EXPECT_EQ(back.soil_k_top[1], 12345.6);
    EXPECT_EQ(back.profile_name, "IPE 200");
    EXPECT_EQ(back.material_kinds[3], -1);
}

TEST_F(LswParamsFile, AShrinkRemovesTheKeysOfFieldsThatAreGone) {
    const std::filesystem::path file = dir / "pos~lsw.gen";
    std::ofstream(file, std::ios::binary) << "; vom Benutzer\r\n[Andere]\r\nF05=bleibt\r\n";
    LswCantileverParams p = lsw_cant_defaults();
    p.field_count = 9;
    p.soil_layer_count = 3;
    ASSERT_TRUE(lsw_params_write(file.string(), p));
    p.field_count = 4;
    p.soil_layer_count = 1;
    ASSERT_TRUE(lsw_params_write(file.string(), p));
    const PythonRead read = python_read(file);
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.sections, (std::vector<std::string>{"Andere", "LSW"}));
    for (int i = 0; i < 10; ++i) {
        char f[4], s[4], b[4];
        std::snprintf(f, sizeof f, "F%.2i", i);
        std::snprintf(s, sizeof s, "S%.2i", i);
        std::snprintf(b, sizeof b, "B%.2i", i);
        EXPECT_EQ(read.keys.count(f), i < 4 ? 1u : 0u) << f;
        EXPECT_EQ(read.keys.count(s), i < 5 ? 1u : 0u) << s;
        EXPECT_EQ(read.keys.count(b), i < 1 ? 1u : 0u) << b;
    }
    EXPECT_EQ(slurp(file).rfind("; vom Benutzer\r\n[Andere]\r\nF05=bleibt\r\n", 0), 0u)
        << "what else the file holds stays";
}

TEST_F(LswParamsFile, BesideThePositionNeverInTheWorkingFolder) {
    host_set_config_dir(dir / "config");
    RTFX_InitHost();
    RTFX_SetCurrentFile((dir / "Projekt" / "Wand 3.rmo").string().c_str());
    EXPECT_EQ(lsw_params_path(), (dir / "Projekt" / "Wand 3~lsw.gen").string());
    RTFX_SetCurrentFile("");
    EXPECT_EQ(lsw_params_path(), "");
    LswCantileverParams p = lsw_cant_defaults();
    EXPECT_FALSE(lsw_params_write("", p)) << "no position, no file";
    host_set_config_dir(dir / "gone");
}

TEST_F(LswParamsFile, AFileThatCannotBeReadGivesTheDefaultsAndANote) {
    std::filesystem::create_directories(dir / "ordner~lsw.gen");
    LswCantileverParams p;
    const std::vector<std::string> notes = lsw_params_read((dir / "ordner~lsw.gen").string(), p);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(p.pile_segments, 11);
    EXPECT_FALSE(lsw_params_write((dir / "ordner~lsw.gen").string(), p));
    LswCantileverParams missing;
    EXPECT_TRUE(lsw_params_read((dir / "fehlt~lsw.gen").string(), missing).empty());
    EXPECT_EQ(missing.field_count, 2);
}

// A hand-edited file with values the dialog would refuse: a finite value outside its edit's range
// is not taken (the value a missing key gives instead) and named; a value that is no number is
// named with its line.
TEST(LswParamsRefused, ValuesOutsideTheDialogsRangesAreNotTaken) {
    LswCantileverParams p = lsw_cant_defaults();
    const std::vector<std::string> notes = lsw_params_parse(
        "[LSW]\nPAR= 4 1 11 2 1\nF00= -1e300 -1e300 1\nF01= nan 0 1\n"
        "S00= -1e300 0.0 160.0 100.0\nS01= 1.0 999 160.0 100.0\nQS3= 1 0 508.0 1e300 6.3\n",
        p);
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "F01: Ein Wert ist keine Zahl; er und die folgenden Werte der Zeile wurden "
                  "nicht übernommen.",
                  "QS3 H4 1e+300 ist nicht zulässig, verwendet wird 5.00.",
                  "F00 Li -1e+300 ist nicht zulässig, verwendet wird 5.000.",
                  "F00 φi -1e+300 ist nicht zulässig, verwendet wird 0.00.",
                  "S00 Le -1e+300 ist nicht zulässig, verwendet wird 0.000.",
                  "S01 φe 999.00 ist nicht zulässig, verwendet wird 0.00."}));
    EXPECT_EQ(p.field_lengths[0], 5.0);
    EXPECT_EQ(p.field_angles[0], 0.0);
    EXPECT_EQ(p.field_lengths[1], 5.0);  // not read: the value it had
    EXPECT_EQ(p.cant_lengths[0], 0.0);
    EXPECT_EQ(p.cant_lengths[1], 1.0);
    EXPECT_EQ(p.cant_angles[1], 0.0);
    EXPECT_EQ(p.pile_length, 5.0);
    EXPECT_EQ(lsw_cant_check(p), "");
}

// An unreadable line leaves the values after the bad one as they were; where that is outside the
// range (a parameter block never filled), the value a missing key gives stands in, so that what is
// written reads back without a note.
TEST(LswParamsRefused, AnUnreadableLineLeavesNothingThatCannotBeWrittenAndReadBack) {
    LswCantileverParams p;
    p.element_d = p.element_h = p.element_t = 0;
    const std::vector<std::string> notes =
        lsw_params_parse("[LSW]\nQS0=  -B09=0  120.00  500.00    1.00\n", p);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) { return n.rfind("QS0: ", 0) == 0; }),
              1);
    const LswCantileverParams d = lsw_cant_defaults();
    EXPECT_EQ(p.element_d, d.element_d);
    EXPECT_EQ(p.element_h, d.element_h);
    EXPECT_EQ(p.element_t, d.element_t);
    LswCantileverParams back = p;
    EXPECT_EQ(lsw_params_parse(lsw_params_text("", p), back), std::vector<std::string>{});
}

// A folder, a pipe nobody writes into or a link to an endless device in place of the parameter
// file: the profile is empty and says why, and the generator's parameters are the defaults with
// one note naming the file and the reason; nothing blocks or runs away.
class LswOddFile : public ::testing::TestWithParam<test::OddFile> {
  protected:
    test::TempDir dir;
};

TEST_P(LswOddFile, ProfileIsEmptyAndSaysWhy) {
    const auto file = dir / "Wand~lsw.gen";
    test::make_odd_file(file, GetParam());
    PrivateProfile ini;
    EXPECT_FALSE(ini.load(file));
    EXPECT_EQ(ini.error(), kNotPlainFile);
    EXPECT_EQ(ini.text(), "");
}

TEST_P(LswOddFile, ParametersAreTheDefaultsWithOneNote) {
    const auto file = dir / "Wand~lsw.gen";
    test::make_odd_file(file, GetParam());
    LswCantileverParams p;
    const std::vector<std::string> notes = lsw_params_read(file.string(), p);
    ASSERT_EQ(notes.size(), 1u) << ::testing::PrintToString(notes);
    EXPECT_EQ(notes[0], "Die Parameterdatei kann nicht gelesen werden: " + file.string() + "\n" +
                            kNotPlainFile);
    EXPECT_EQ(p.pile_segments, 11);
    EXPECT_EQ(p.field_count, lsw_cant_defaults().field_count);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LswOddFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

TEST(LswOddFile, AFileBeyondTheLimitIsRefusedWithItsSize) {
    test::TempDir dir;
    const auto file = dir / "gross~lsw.gen";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Kragarm]\r\n";
        out << std::string(PrivateProfile::kMaxFileSize, ';');
    }
    PrivateProfile ini;
    EXPECT_FALSE(ini.load(file));
    EXPECT_EQ(ini.error(), "größer als 1 MB");
    PrivateProfile missing;
    EXPECT_TRUE(missing.load(dir / "fehlt~lsw.gen"));
    EXPECT_EQ(missing.error(), "");
}

}  // namespace
}  // namespace rumo
