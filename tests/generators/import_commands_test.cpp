// The CSV open dialog on the offscreen platform: the hint and the direction boxes beside the file
// list, several files chosen at once, the signs the boxes give; a file with a value past the input
// limit named in the dialog and refused.
#include "generators/ui/import_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "frame/position_start.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

TEST(CsvOpenDialog, SideWidgetAndSeveralFiles) {
    test::TempDir dir;
    for (const char* name : {"knoten.csv", "stab.csv"}) std::ofstream(dir / name) << "Knoten;\n";
    std::array<double, 3> signs = {-1, 1, -1};
    // The dialog is answered once it is up; a failed check still closes it.
    auto* poll = new QTimer;
    const QString folder = QString::fromStdString(dir.path().string());
    QObject::connect(poll, &QTimer::timeout, [poll, folder] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        poll->stop();
        poll->deleteLater();
        d->setDirectory(folder);
        const auto answer = [d] {
            EXPECT_EQ(d->windowTitle(), "Import aus MS-Excel (csv)");
            auto* hint = d->findChild<QLabel*>("ctl_2500");
            ASSERT_NE(hint, nullptr);
            EXPECT_TRUE(hint->isVisible());
            EXPECT_TRUE(hint->font().bold());
            EXPECT_TRUE(d->findChild<QCheckBox*>("ctl_1200")->isChecked());
            EXPECT_FALSE(d->findChild<QCheckBox*>("ctl_1201")->isChecked());
            EXPECT_TRUE(d->findChild<QCheckBox*>("ctl_1202")->isChecked());
            d->findChild<QCheckBox*>("ctl_1200")->setChecked(false);
            d->grab().save(test::shot_path("csv_open_dialog.png"));
            d->findChild<QLineEdit*>("fileNameEdit")->setText("\"knoten.csv\" \"stab.csv\"");
        };
        answer();
        static_cast<QDialog*>(d)->accept();
    });
    poll->start(20);
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(csv_choose_files(nullptr, files, signs));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "knoten.csv");
    EXPECT_EQ(files[1].filename(), "stab.csv");
    EXPECT_EQ(files[0].parent_path(), dir.path());
    EXPECT_EQ(signs[0], 1);
    EXPECT_EQ(signs[1], 1);
    EXPECT_EQ(signs[2], -1);
}

// "Position importieren" on a copy of the sample cut to 1,200 bytes: the check that runs before
// the replace-or-add question names what the file lost and asks; the user's no ends the import
// before anything is asked or changed.
TEST(PositionImportCheck, ACutSourceIsNamedAndRefusedOnTheUsersNo) {
    test::TempDir dir;
    std::ifstream in(RUMO_SAMPLE_POSITION, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = dir / "kurz.rmo";
    std::ofstream(cut, std::ios::binary) << whole.substr(0, 1200);
    model_init(SYS_PLANE_FRAME);
    KnotRecord k;
    k.nr = 7;
    dbm_put(CHAP_KNOT, 7, &k);

    test::RecordingMessages boxes;
    msg_out('I', "rumo");
    boxes.answer(0);
    EXPECT_FALSE(gen_position_import().check(cut.string()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    const std::string& text = boxes.boxes[0].text;
    EXPECT_NE(text.find("Knoten: 0 Datensätze gelesen, 4 am Dateiende verloren"), std::string::npos)
        << text;
    EXPECT_NE(text.find("trotzdem"), std::string::npos) << text;
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);

    // Yes: the source passes the check (the question of replace or add comes next).
    boxes.answer(1);
    EXPECT_TRUE(gen_position_import().check(cut.string()));
    EXPECT_EQ(boxes.boxes.size(), 2u);
    messages_reset();
}

// "Import aus MS-Excel" with a node table holding a coordinate of 1e300: the file is named in the
// open dialog with the keys and Return, the import refuses with file, line, column and the value,
// and the model stays as it was.
TEST(CsvImportCommand, ACoordinatePastTheLimitIsRefusedThroughTheDialog) {
    test::TempDir dir;
    std::ofstream(dir / "knoten.csv")
        << "Knoten;\nNr;Typ;Name;x;y;z\n1;0;K1;0;0;0\n2;0;K2;1e300;0;0\n";
    model_init(SYS_SPACE_FRAME);
    KnotRecord k;
    k.nr = 7;
    k.x = 1.5;
    dbm_put(CHAP_KNOT, 7, &k);
    test::RecordingMessages boxes;
    msg_out('I', "rumo");
    auto* poll = new QTimer;
    const QString folder = QString::fromStdString(dir.path().string());
    QObject::connect(poll, &QTimer::timeout, [poll, folder] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        poll->stop();
        poll->deleteLater();
        d->setDirectory(folder);
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "no file name field";
            d->reject();
            return;
        }
        name->setFocus();
        QTest::keyClicks(name, "knoten.csv");
        QTest::keyClick(name, Qt::Key_Return);
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            d->reject();
        }
    });
    poll->start(20);
    EXPECT_EQ(csv_import_command(nullptr), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string& text = boxes.boxes[0].text;
    EXPECT_NE(text.find("Der Import wird nicht ausgeführt, das Modell bleibt unverändert."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("knoten.csv, Zeile 4, Spalte 4: 1e300 liegt außerhalb des zulässigen "
                        "Bereichs"),
              std::string::npos)
        << text;
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);
    KnotRecord kept;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 7, &kept), 7);
    EXPECT_EQ(kept.x, 1.5);
    messages_reset();
}

}  // namespace
}  // namespace rumo
