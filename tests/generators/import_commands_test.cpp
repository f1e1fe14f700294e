// The CSV open dialog on the offscreen platform: the hint and the direction boxes beside the file
// list, several files chosen at once, the signs the boxes give.
#include "generators/ui/import_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <fstream>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rumo
