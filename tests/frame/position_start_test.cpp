// Opening the start position and the save question on closing, over real files.
#include "frame/position_start.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/record_store.h"
#include "tests/frame/sample_position.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class ScriptedFiles final : public FileDialogSink {
  public:
    ScriptedFiles() { set_file_dialog_sink(this); }
    ~ScriptedFiles() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view title, std::string_view, std::string_view,
                   std::string& path) override {
        titles.emplace_back(title);
        if (choice.empty()) return false;
        path = choice;
        return true;
    }
    std::string choice;
    std::vector<std::string> titles;
};

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PositionStart : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "portal.rmo").c_str()), 1);
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        set_yes_no_cancel(nullptr);
        messages_reset();
        host_set_config_dir(dir.path() / "gone");
    }
    test::TempDir dir;
    test::RecordingMessages boxes;
    ScriptedFiles files;
};

TEST_F(PositionStart, CurrentPositionOpensWithoutAsking) {
    RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
    ASSERT_EQ(file_open(0), 1);
    EXPECT_TRUE(files.titles.empty());
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), sample::MEMBERS);
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 3, &k), 3);
    EXPECT_EQ(k.x, 6.0);
    EXPECT_EQ(k.z, -4.0);
    EXPECT_EQ(g_header.sys_type, SYS_PLANE_FRAME);
    EXPECT_EQ(host_get("file/dpfe").value_or(""), (dir / "portal.rmo").string());
}

TEST_F(PositionStart, WithoutPositionTheDialogAsksAndCancelEnds) {
    ASSERT_EQ(file_open(0), 0);
    ASSERT_EQ(files.titles.size(), 1u);
    EXPECT_EQ(files.titles[0], "Neue Position anlegen / vorhandene Position öffnen");
    files.choice = (dir / "portal.rmo").string();
    EXPECT_EQ(file_open(0), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
}

TEST_F(PositionStart, NewNameGivesAnEmptyModel) {
    files.choice = (dir / "neu.rmo").string();
    ASSERT_EQ(file_open(1), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "neu.rmo"));
    EXPECT_EQ(host_get("file/fe").value_or(""), "neu.rmo");
}

TEST_F(PositionStart, UnreadableFileIsReportedAndLeftAlone) {
    std::ofstream(dir / "kaputt.rmo") << "not a model file";
    const std::string before = bytes_of(dir / "kaputt.rmo");
    RTFX_SetCurrentFile((dir / "kaputt.rmo").c_str());
    EXPECT_EQ(file_open(0), 0);
    EXPECT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(bytes_of(dir / "kaputt.rmo"), before);
}

TEST_F(PositionStart, SaveQuestionOnClosing) {
    RTFX_SetCurrentFile((dir / "portal.rmo").c_str());
    ASSERT_EQ(file_open(0), 1);
    std::vector<std::string> asked;
    int answer = 0;
    set_yes_no_cancel([&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return answer;
    });
    int previews = 0;  // the preview beside the position goes with every save
    set_save_preview([&] { ++previews; });
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    k.x = 7.5;
    dbm_put(CHAP_KNOT, 3, &k);

    answer = -1;  // Cancel: the program stays open, nothing written
    EXPECT_EQ(file_save(0), 0);
    answer = 0;  // No: nothing written
    EXPECT_EQ(file_save(0), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "KV-RUMO|Änderungen unter \"portal.rmo\" speichern?");
    EXPECT_EQ(previews, 0);

    answer = 1;  // Yes: written, and read back by a fresh load
    EXPECT_EQ(file_save(0), 1);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(file_save(4), 1);
    EXPECT_EQ(previews, 2);
    set_save_preview(nullptr);
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load((dir / "portal.rmo").c_str()), 1);
    dbm_get(CHAP_KNOT, 3, &k);
    EXPECT_EQ(k.x, 7.5);
}

TEST_F(PositionStart, FailedSaveKeepsTheProgramOpen) {
    RTFX_SetCurrentFile((dir / "fehlt" / "portal.rmo").c_str());
    set_yes_no_cancel([](const std::string&, const std::string&) { return 1; });
    EXPECT_EQ(file_save(0), 0);
    EXPECT_FALSE(boxes.boxes.empty());
}

TEST(SamplePosition, ShippedFileHoldsThePortalFrame) {
    model_init(SYS_SPACE_FRAME);
    ASSERT_EQ(frame_model_load(RUMO_SOURCE_DIR "/resources/samples/portal_frame.rmo"), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), sample::NODES);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), sample::MEMBERS);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 1);
    QuerRecord q;
    ASSERT_EQ(dbm_get(CHAP_QUER, 1, &q), 1);
    EXPECT_STREQ(q.name, "IPE 300");
    EXPECT_EQ(q.I1, 8356);
}

}  // namespace
}  // namespace rumo
