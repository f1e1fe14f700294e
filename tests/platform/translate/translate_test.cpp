// Translation: the source text unless a language file of the chosen language has the text.
#include "platform/translate/translate.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class TranslateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        std::filesystem::create_directory(dir / "loc");
        loc_set_folder(dir / "loc");
        LOC_Clear();
    }
    void TearDown() override {
        loc_set_folder({});
        LOC_Clear();
    }

    void choose(const char* group, const char* language) {
        ASSERT_TRUE(host_set(std::string("setp/LOC/") + group, language));
        LOC_Clear();
    }
    void file(const char* name, const std::string& text) {
        std::ofstream(dir / "loc" / name, std::ios::binary) << text;
        LOC_Clear();
    }
    static std::string out(const char* module, const char* text) {
        return LOC_Translate("Brix Ausgabe", "rumo_o", module, text);
    }

    test::TempDir dir;
};

TEST_F(TranslateTest, SourceTextWithoutLanguageOrFile) {
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");  // no language chosen
    choose("Brix Ausgabe", "englisch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");  // no file "rumo_o.englisch.loc"
    EXPECT_EQ(loc_file("rumo_o", "englisch"), dir / "loc" / "rumo_o.englisch.loc");
}

TEST_F(TranslateTest, LanguageFileChangesTexts) {
    file("rumo_o.englisch.loc",
         "# output texts\n"
         "<Knoten\n>Node\n"
         "<Stab\n>Bar\n"
         "[rumo_rtf]\n"
         "< Stab\n> Member\n"
         "<Stab\n>Member\n"
         "<\\b Summe\\n\n>\\b Total\\n\n"
         "<Länge\n>Length\n"
         "[rumo_file]\n"
         "<Grafiken\n>Pictures\r\n");
    choose("Brix Ausgabe", "englisch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Node");              // common part
    EXPECT_EQ(out("rumo_rtf", "Stab"), "Member");              // module entry wins
    EXPECT_EQ(out("rumo_dlg_gen", "Stab"), "Bar");             // other module: common part
    EXPECT_EQ(out("rumo_rtf", " Stab"), " Member");            // leading blanks count
    EXPECT_EQ(out("rumo_rtf", "\\b Summe\n"), "\\b Total\n");  // markup kept, line break escaped
    EXPECT_EQ(out("rumo_rtf", "Länge"), "Length");
    EXPECT_EQ(out("rumo_file", "Grafiken"), "Pictures");  // CRLF files
    EXPECT_EQ(out("rumo_rtf", "Grafiken"), "Grafiken");   // not in this module
    // The input group has its own language.
    EXPECT_EQ(LOC_Translate("Brix Eingabe", "rumo_o", "rumo_rtf", "Knoten"), "Knoten");
    // After a change of language the next call reads again.
    choose("Brix Ausgabe", "deutsch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");
}

TEST_F(TranslateTest, PercentSignsAreNeverAFormat) {
    file("rumo_o.englisch.loc",
         "<%s %s %n %%\n>%n%n%n\n"
         "<Ausgabe der ersten %i von %i\n>Output of the first %i of %i\n"
         "<Stab %i, x = %.3lfm  %s\n>Member %s at x = %.3lfm\n"
         "<100 %\n>100 %\n");
    choose("Brix Ausgabe", "englisch");
    // A plain translation returns the text as it is, percent signs included.
    EXPECT_EQ(out("rumo_rtf", "%s %s %n %%"), "%n%n%n");
    EXPECT_EQ(out("rumo_rtf", "50 % %d %s"), "50 % %d %s");
    // A format takes the translation only when its conversions are those of the source.
    auto fmt = [](const char* t) {
        return LOC_TranslateFormat("Brix Ausgabe", "rumo_o", "rumo_rtf", t);
    };
    EXPECT_EQ(fmt("Ausgabe der ersten %i von %i"), "Output of the first %i of %i");
    EXPECT_EQ(fmt("Stab %i, x = %.3lfm  %s"), "Stab %i, x = %.3lfm  %s");  // order changed: source
    EXPECT_EQ(fmt("%s %s %n %%"), "%s %s %n %%");  // %n instead of %s: source
    EXPECT_EQ(loc_conversions("%5.2lf %% %-*d %s"), "lf *d s ");
}

TEST_F(TranslateTest, ProgramFolderLeadsToTheLocFolderBesideProg) {
    loc_set_folder({});
    const std::string prog = host_get("prog/dp").value_or("");
    ASSERT_FALSE(prog.empty());
    const auto at = prog.find("prog/");
    const std::filesystem::path expected = at != std::string::npos
                                               ? std::filesystem::path(prog.substr(0, at)) / "loc"
                                               : std::filesystem::path(prog) / "loc";
    EXPECT_EQ(loc_folder(), expected);
}

TEST_F(TranslateTest, OversizedOrUnreadableFilesAreIgnored) {
    std::filesystem::create_directory(dir / "loc" / "rumo_o.polnisch.loc");  // a folder, not a file
    choose("Brix Ausgabe", "polnisch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");
    {
        std::ofstream big(dir / "loc" / "rumo_o.serbisch.loc", std::ios::binary);
        big << "<Knoten\n>Cvor\n";
        big.seekp(17 * 1024 * 1024);
        big << '\n';
    }
    choose("Brix Ausgabe", "serbisch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");
}

// A folder, a pipe or a link to /dev/zero as the language file: the source texts, at once.
class OddLanguageFile : public TranslateTest,
                        public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(OddLanguageFile, GivesTheSourceText) {
    test::make_odd_file(dir / "loc" / "rumo_o.englisch.loc", GetParam());
    choose("Brix Ausgabe", "englisch");
    EXPECT_EQ(out("rumo_rtf", "Knoten"), "Knoten");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddLanguageFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

}  // namespace
}  // namespace rumo
