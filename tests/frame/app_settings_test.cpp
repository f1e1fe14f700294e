// Display and program settings through the host's product profile: formats on disk, defaults,
// reading of short, long and broken lists, and the clamped print resolutions.
#include "frame/app_settings.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class AppSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        host_set_suite_value("common", (dir.path() / "common").string() + "/");
        app_settings_reset();
    }
    void TearDown() override {
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    // The profile section of the settings file as the file holds it, read without the host.
    std::map<std::string, std::string> profile_on_disk() const {
        std::ifstream in(dir.path() / "config" / "host.ini");
        std::map<std::string, std::string> values;
        std::string line, section;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() == '[') {
                section = line;
            } else if (section == "[profile]") {
                const size_t eq = line.find('=');
                if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        return values;
    }

    test::TempDir dir;
};

TEST_F(AppSettingsTest, DefaultsAreStoredInTheirFormats) {
    ASSERT_EQ(app_settings_io(1), 1);
    const auto p = profile_on_disk();
    EXPECT_EQ(p.at("Test"), "0,");
    EXPECT_EQ(p.at("undo"), "100,0,");
    EXPECT_EQ(p.at("Wsave"), "0,1,10,10,640,480,100,100,100,100,100,100,");
    EXPECT_EQ(p.at("Print"), "1,1024,4,1024,20,20,20,20,");
    EXPECT_EQ(p.at("Draw"), "0,0,2,2,0,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,40,1,0,35");
    EXPECT_EQ(p.at("Sizes"), "1,4,10,10,10,10,10,10,");
}

TEST_F(AppSettingsTest, ChangedValuesComeBackAfterARestart) {
    g_app.test_flags = 0x12;
    g_undo_max = 20;
    g_undo_in_temp = 1;
    g_win_placement = {5, 0, -1200, 30, 800, 600, 7, 8, 9, 10, 11, 12};
    g_print_settings = {0, 2048, 2, 4096, 10, 11, 12, 13};
    for (int i = 0; i < DRAW_COUNT; ++i) g_draw_settings[i] = 100 + i;
    g_size_settings = {2, 5, 12, 20, 8, 9, 11, 14};
    ASSERT_EQ(app_settings_io(1), 1);
    const auto saved_win = g_win_placement;
    const auto saved_draw = g_draw_settings;

    app_settings_reset();
    RTFX_InitHost();
    app_settings_io(0);
    EXPECT_EQ(g_app.test_flags, 0x12);
    EXPECT_EQ(g_undo_max, 20);
    EXPECT_EQ(g_undo_in_temp, 1);
    EXPECT_EQ(g_win_placement, saved_win);
    EXPECT_EQ(g_print_settings,
              (std::array<int32_t, PRINT_COUNT>{0, 2048, 2, 4096, 10, 11, 12, 13}));
    EXPECT_EQ(g_draw_settings, saved_draw);
    EXPECT_EQ(g_size_settings, (std::array<int32_t, SIZES_COUNT>{2, 5, 12, 20, 8, 9, 11, 14}));
}

TEST_F(AppSettingsTest, PrintResolutionsAreClampedOnLoading) {
    struct Row {
        const char* stored;
        int doc, bmp;
    } rows[] = {
        {"1,20000,4,500,", 14400, 1024},
        {"1,14400,4,1024,", 14400, 1024},
        {"1,-7,4,99999999,", 1024, 14400},
        {"1,3000,4,14401,", 3000, 14400},
    };
    for (const Row& r : rows) {
        app_settings_reset();
        host_set("setp/Print", r.stored);
        app_settings_io(0);
        EXPECT_EQ(g_print_settings[PRINT_DOC_WIDTH], r.doc) << r.stored;
        EXPECT_EQ(g_print_settings[PRINT_BMP_WIDTH], r.bmp) << r.stored;
    }
}

TEST_F(AppSettingsTest, UndoCountAndPlaceAreLimitedOnLoading) {
    struct Row {
        const char* stored;
        int count, in_temp;
    } rows[] = {
        {"0,0,", 2, 0}, {"-5,1,", 2, 1},    {"2147483647,7,", 100, 1}, {"1,0,", 2, 0},
        {"2,0,", 2, 0}, {"100,0,", 100, 0}, {"101,-1,", 100, 1},       {"37,0,", 37, 0},
    };
    for (const Row& r : rows) {
        app_settings_reset();
        host_set("setp/undo", r.stored);
        app_settings_io(0);
        EXPECT_EQ(g_undo_max, r.count) << r.stored;
        EXPECT_EQ(g_undo_in_temp, r.in_temp) << r.stored;
    }
}

TEST_F(AppSettingsTest, ShortLongAndBrokenListsKeepTheirDefaults) {
    // An older "Draw" of 21 values keeps the defaults of values 22 to 25.
    host_set("setp/Draw", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,7");
    app_settings_io(0);
    EXPECT_EQ(g_draw_settings[20], 7);
    EXPECT_EQ(g_draw_settings[21], 40);
    EXPECT_EQ(g_draw_settings[22], 1);
    EXPECT_EQ(g_draw_settings[23], 0);
    EXPECT_EQ(g_draw_settings[24], 35);

    // More than 25 values: the first 25.
    app_settings_reset();
    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += std::to_string(i) + ",";
    host_set("setp/Draw", thirty);
    app_settings_io(0);
    EXPECT_EQ(g_draw_settings[0], 1);
    EXPECT_EQ(g_draw_settings[24], 25);

    // Reading stops at the first value that does not convert.
    app_settings_reset();
    host_set("setp/Wsave", "3,0,50,x,9,9,");
    app_settings_io(0);
    EXPECT_EQ(g_win_placement[WP_HINT_MASK], 3);
    EXPECT_EQ(g_win_placement[WP_MAXIMIZED], 0);
    EXPECT_EQ(g_win_placement[WP_MAIN_X], 50);
    EXPECT_EQ(g_win_placement[WP_MAIN_Y], 10);
    EXPECT_EQ(g_win_placement[WP_MAIN_W], 640);

    // Defaults 22 to 25 are set again by every load, even after the values were changed.
    g_draw_settings[21] = 5;
    host_set("setp/Draw", "");
    app_settings_io(0);
    EXPECT_EQ(g_draw_settings[21], 40);
}

TEST_F(AppSettingsTest, TestFlagsSetStartOptionsAndFollowTheProfileDatabase) {
    host_set("setp/Test", "1153,");  // 0x481: call, noform and a stale profile-database bit
    app_settings_io(0);
    EXPECT_EQ(host_get("Option/call").value_or(""), "1");
    EXPECT_EQ(host_get("Option/noform").value_or(""), "1");
    EXPECT_EQ(g_app.test_flags & TEST_LSW_PROFILES, 0) << "the noise-wall database does not exist";

    std::filesystem::create_directories(dir.path() / "common");
    std::ofstream(dir.path() / "common" / "profil-LSW.teq") << "x";
    host_set("setp/Test", "0,");
    app_settings_io(0);
    EXPECT_EQ(g_app.test_flags, TEST_LSW_PROFILES);
}

TEST_F(AppSettingsTest, OtherOperationsDoNothing) {
    EXPECT_EQ(app_settings_io(2), 1);
    EXPECT_TRUE(profile_on_disk().empty());
}

}  // namespace
}  // namespace rumo
