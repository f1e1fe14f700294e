// The open dialog of positions on the offscreen platform: preview picture, file version and the
// delete button over a real folder.
#include "frame/ui/position_dialogs.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "tests/frame/sample_position.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {
namespace fs = std::filesystem;

class OpenDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        sample::build_portal_frame();
        ASSERT_EQ(dbm_write((dir / "pos.rmo").c_str()), 1);
        QImage picture(300, 225, QImage::Format_RGB888);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString((dir / "pos.bmp").string())));
        std::ofstream(dir / "pos~last.kvx") << "<x/>";
        std::ofstream(dir / "posten.rmo") << "other";
    }
    void TearDown() override { messages_reset(); }

    template <class T>
    T* control(int id) {
        T* c = dialog.findChild<T*>(QString("ctl_%1").arg(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    void type(const char* name) { dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    PositionOpenDialog dialog{nullptr, "Neue Position anlegen / vorhandene Position öffnen",
                              QString::fromStdString(dir.path().string())};
};

TEST_F(OpenDialog, PreviewAndVersionOfTheSelectedPosition) {
    dialog.show_preview(QString::fromStdString((dir / "pos.rmo").string()));
    ASSERT_FALSE(control<QLabel>(2149)->pixmap().isNull());
    EXPECT_TRUE(control<QLabel>(2595)->isHidden());
    EXPECT_EQ(control<QLabel>(2500)->text().toStdString(),
              format_c(" %.2f", model_file_version((dir / "pos.rmo").c_str())));
    EXPECT_GT(model_file_version((dir / "pos.rmo").c_str()), 0);

    dialog.show_preview(QString::fromStdString((dir / "posten.rmo").string()));
    EXPECT_TRUE(control<QLabel>(2149)->pixmap().isNull());
    EXPECT_FALSE(control<QLabel>(2595)->isHidden());
    EXPECT_EQ(control<QLabel>(2500)->text(), "");
}

// A folder, a pipe or a link to /dev/zero as the preview picture: no picture, at once, and the
// position's version is still shown.
class OddPreview : public OpenDialog, public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(OddPreview, ShowsNoPictureAndDoesNotStall) {
    test::make_odd_file(dir / "pos.bmp", GetParam());
    dialog.show_preview(QString::fromStdString((dir / "pos.rmo").string()));
    EXPECT_TRUE(control<QLabel>(2149)->pixmap().isNull());
    EXPECT_FALSE(control<QLabel>(2595)->isHidden());
    EXPECT_EQ(control<QLabel>(2500)->text().toStdString(),
              format_c(" %.2f", model_file_version((dir / "pos.rmo").c_str())));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddPreview, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

TEST_F(OpenDialog, DeleteButtonTakesOnlyThePositionsFiles) {
    // A star is a name like any other, and no position has it.
    type("*");
    boxes.answer(1);
    dialog.delete_typed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("gibt es keine Dateien; nichts wurde gelöscht."),
              std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_TRUE(fs::exists(dir / "pos.rmo"));

    boxes.boxes.clear();
    type("pos.rmo");
    dialog.delete_typed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("mit allen zugehörigen Dateien"), std::string::npos);
    for (const char* gone : {"pos.rmo", "pos.bmp", "pos~last.kvx"})
        EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    EXPECT_TRUE(fs::exists(dir / "posten.rmo"));
}

}  // namespace
}  // namespace rumo
