// Dialogs 175 and 176 on the offscreen platform: what they show for the defaults and for a
// position's parameter file (derived heights, soil, field and post lists, the folders of the post
// profile), the soil "+" and "-", the wind box, the field "+" that keeps every field's direction,
// OK that builds the wall and writes the file beside the position, and pictures of both dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

#include <gtest/gtest.h>

#include "generators/lsw_params_file.h"
#include "generators/ui/lsw_cantilever_dialog.h"
#include "generators/ui/lsw_wall_dialog.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Shared ground for both dialog tests. The helpers reach a control through its object name, "ctl_"
// plus the control number, so a test drives the real widgets and needs no access to the dialogs'
// members.
class LswDialog : public ::testing::Test {
  protected:
    // The current file has to be set before a dialog is built: the parameter file's place follows
    // from the position's name, so Wand.rmo here leads to Wand~lsw.gen in the same folder.
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        host_set_suite_value("Profil2", RUMO_PROFILE_DB);
        RTFX_SetCurrentFile((dir / "Wand.rmo").string().c_str());
        model_init(SYS_SPACE_FRAME);
    }
    // Runs while dir still exists. The host is left with a folder name that this test never
    // creates, so its config folder does not carry over into the next test.
    void TearDown() override {
        dbm_free_chapters();
        host_set_config_dir(dir / "gone");
    }

    template <class W>
    static W* find(QWidget& d, int id) {
        W* w = d.findChild<W*>(QString("ctl_%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The edit is looked up directly and not through find, because a missing edit is no failure
    // here: the number may belong to a label.
    static QString text(QWidget& d, int id) {
        if (auto* e = d.findChild<QLineEdit*>(QString("ctl_%1").arg(id))) return e->text();
        return find<QLabel>(d, id)->text();
    }
    // setText alone does not end an entry. Moving the focus to next makes the edit lose it, as
    // leaving it with Tab does; next must therefore be another edit that can take the focus.
    static void type(QWidget& d, int id, const char* value, int next) {
        QLineEdit* e = find<QLineEdit>(d, id);
        e->setFocus();
        e->setText(value);
        find<QLineEdit>(d, next)->setFocus();
        QApplication::processEvents();
    }
    static std::vector<std::string> lines(QWidget& d, int id) {
        std::vector<std::string> out;
        QListWidget* list = find<QListWidget>(d, id);
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Every visible one-line label is as wide as its text.
    static void expect_labels_fit(QWidget& d) {
        // Hidden labels are passed over, as are labels with a line break, since horizontalAdvance
        // measures the text as one single line.
        for (QLabel* label : d.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->text().contains('\n'))
                continue;
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
        }
    }

    // Both members outlive the dialog, which is a local of the test body and is given a pointer to
    // gen.
    test::TempDir dir;
    FakeGenServices gen;
};

TEST_F(LswDialog, Dialog175ShowsTheDefaultsAndBuildsTheWall) {
    // These calls return references to values that last for the whole program run, so they are
    // reset first; otherwise an earlier test's entries would show up as the defaults.
    lsw_wall_params() = LswWallParams{};
    lsw_wall_soil_sel() = 0;
    lsw_wall_with_loads() = 1;
    LswWallDialog d(nullptr, &gen);
    d.show();
    // The window must be active, or setFocus in type() would not move the focus between the edits.
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    EXPECT_EQ(text(d, 1400), "3");
    EXPECT_EQ(text(d, 1402), "4.00");
    EXPECT_EQ(text(d, 1413), "600.0");
    // Four elements of 600.0 mm give 2.40 m; with the 0.90 below, the total is 3.30.
    EXPECT_EQ(text(d, 2515), "2.40 ");
    EXPECT_EQ(text(d, 2525), "0.90 ");
    EXPECT_EQ(text(d, 2535), "3.30 ");
    EXPECT_EQ(text(d, 2543), "1.00 ");
    EXPECT_EQ(lines(d, 1620), std::vector<std::string>{"1:\t10.00\t1000\t2000"});
    EXPECT_EQ(text(d, 2505), " 1:");
    // With a single soil layer "-" is closed, so the list cannot become empty.
    EXPECT_FALSE(find<QPushButton>(d, 1600)->isEnabled());
    EXPECT_TRUE(find<QPushButton>(d, 1601)->isEnabled());
    // The post profile's folders: those of the database that offer post profiles.
    QComboBox* folders = find<QComboBox>(d, 2304);
    QStringList offered;
    for (int i = 0; i < folders->count(); ++i) offered << folders->itemText(i);
    // Checked from two sides: the predicate finds a folder that should not be offered, the fixed
    // list below finds one that is missing.
    for (const QString& f : offered)
        EXPECT_TRUE(lsw_profile_folder(f.toStdString())) << f.toStdString();
    for (const char* f : {"HEA", "HEAA", "HEB", "HEM", "HP", "I", "IPE", "IPEa", "IPEo", "IPEv"})
        EXPECT_TRUE(offered.contains(f)) << f;
    EXPECT_FALSE(offered.contains("U"));
    EXPECT_EQ(folders->currentText(), "HEB");
    EXPECT_EQ(find<QComboBox>(d, 2305)->currentText(), "HEB 160");
    EXPECT_EQ(find<QComboBox>(d, 2300)->currentText().toStdString(), "EN AW-6060 T6");

    // Five elements: H1 and H3 follow; a soil layer more enables "-".
    type(d, 1414, "5", 1424);
    // 5 * 0.60 = 3.00, and 3.00 + 0.90 = 3.90.
    EXPECT_EQ(text(d, 2515), "3.00 ");
    EXPECT_EQ(text(d, 2535), "3.90 ");
    find<QPushButton>(d, 1601)->click();
    EXPECT_EQ(lines(d, 1620).size(), 2u);
    EXPECT_TRUE(find<QPushButton>(d, 1600)->isEnabled());
    find<QPushButton>(d, 1600)->click();
    // Without loads the wind fields are empty and disabled.
    find<QCheckBox>(d, 1200)->setChecked(false);
    EXPECT_FALSE(find<QLineEdit>(d, 1406)->isEnabled());
    EXPECT_EQ(text(d, 1406), "");
    find<QCheckBox>(d, 1200)->setChecked(true);
    // The edit was emptied above, so the 1.00 has to come back from a value kept outside it.
    EXPECT_EQ(text(d, 1406), "1.00");
    expect_labels_fit(d);
    d.grab().save(test::shot_path("dialog_175_noise_wall.png"));

    // The soil list lays its columns out at the tab stops: the line's ink starts again at the
    // third stop (ku) after a gap of background before it.
    QListWidget* soil = find<QListWidget>(d, 1620);
    // The viewport is grabbed and not the whole list, because visualItemRect counts in viewport
    // coordinates, without the frame.
    const QImage list = soil->viewport()->grab().toImage();
    const QRect row = soil->visualItemRect(soil->item(0));
    // Multiplying before the integer division keeps the fraction: a character width of 6 gives 510
    // / 4 = 127 and the stop lies at 130, whereas 6 / 4 first would give 85.
    const int third = 3 + soil->fontMetrics().averageCharWidth() * 85 / 4;
    // True if a pixel in the columns from (included) to to (excluded) differs from the background.
    // That colour is taken anew on each scan line near the row's right end, where no text is
    // expected, so a selected row's colour does not count as ink. The row's first and last scan
    // lines are left out.
    const auto inked = [&](int from, int to) {
        for (int y = row.top() + 1; y < row.bottom(); ++y) {
            const QRgb background = list.pixel(row.right() - 2, y);
            for (int x = from; x < to; ++x)
                if (list.pixel(x, y) != background) return true;
        }
        return false;
    };
    EXPECT_TRUE(inked(third, third + 12)) << "ku begins at its tab stop";
    // Needed beside the check above: ink at the stop alone could also be the previous column's
    // text running on.
    EXPECT_FALSE(inked(third - 6, third - 1)) << "the gap before the tab stop";

    find<QPushButton>(d, 1)->click();
    EXPECT_EQ(d.result(), 1);
    // Three fields stand between four posts: 4 * 13 + 3 * 6 * 3 = 52 + 54 = 106 nodes, with the
    // five elements entered above.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 13 + 3 * 6 * 3);
    QuerRecord post;
    ASSERT_GT(dbm_get(CHAP_QUER, 3, &post), 0);
    EXPECT_EQ(field_text(post.name, sizeof post.name), "HEB 160");
    EXPECT_EQ(lsw_wall_params().element_count, 5) << "kept for the program run";
}

TEST_F(LswDialog, Dialog176ReadsThePositionsFileAndWritesItBack) {
    lsw_cant_params() = LswCantileverParams{};
    lsw_cant_selection() = LswCantSelection{};
    const std::filesystem::path file = dir / "Wand~lsw.gen";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the dialog is built.
    std::ofstream(file, std::ios::binary)
        << "[LSW]\r\nPAR= 4 1 11 3 1\r\nQS2= 1 0 IPE 200\r\nF00= 5.0 0.0 1\r\n"
           "F01= 4.0 30.0 2\r\nF02= 3.0 60.0 1\r\nS01= 1.0 90.0 160.0 100.0\r\nWDS= 1 0.8 0.5\r\n";
    LswCantileverDialog d(nullptr, &gen);
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    EXPECT_TRUE(gen.messages.empty());
    // Columns at their formats with every blank and minus doubled.
    EXPECT_EQ(lines(d, 1621), (std::vector<std::string>{"1:\t    5.000\t      0.00\t          1",
                                                        "2:\t    4.000\t    30.00\t          2",
                                                        "3:\t    3.000\t    60.00\t          1"}));
    // Three fields have four posts, though the file holds S01 alone; the other posts take the
    // values of a missing key. ASSERT, because the rows are indexed next.
    ASSERT_EQ(lines(d, 1622).size(), 4u);
    // The columns do not follow the file's order: S01= 1.0 90.0 160.0 100.0 is length, direction,
    // height, head length, while the row shows length, head length, height, direction.
    EXPECT_EQ(lines(d, 1622)[1], "2:\t    1.000\t    100.0\t    160.0\t    90.00");
    EXPECT_EQ(lines(d, 1622)[0], "1:\t    0.000\t    100.0\t")
        << "h.e and the direction only with a cantilever";
    EXPECT_EQ(find<QComboBox>(d, 2304)->currentText(), "IPE");
    EXPECT_EQ(find<QComboBox>(d, 2305)->currentText(), "IPE 200");
    EXPECT_TRUE(find<QCheckBox>(d, 1200)->isChecked());
    EXPECT_EQ(text(d, 1406), "0.80");
    EXPECT_FALSE(find<QCheckBox>(d, 1210)->isChecked()) << "kind -4 from the defaults";
    EXPECT_TRUE(find<QCheckBox>(d, 1212)->isChecked());
    EXPECT_FALSE(find<QCheckBox>(d, 1210)->toolTip().isEmpty());

    // Post 2 has a cantilever: its height and direction are open.
    find<QListWidget>(d, 1622)->setCurrentRow(1);
    EXPECT_EQ(text(d, 2507), " 2:");
    EXPECT_TRUE(find<QLineEdit>(d, 1452)->isEnabled());
    find<QListWidget>(d, 1622)->setCurrentRow(0);
    EXPECT_FALSE(find<QLineEdit>(d, 1452)->isEnabled());

    // Field "+" after field 2: the new field copies it, the third keeps its 60°.
    find<QListWidget>(d, 1621)->setCurrentRow(1);
    find<QPushButton>(d, 1603)->click();
    EXPECT_EQ(lines(d, 1621).size(), 4u);
    EXPECT_EQ(lines(d, 1621)[2], "3:\t    4.000\t    30.00\t          2");
    EXPECT_EQ(lines(d, 1621)[3], "4:\t    3.000\t    60.00\t          1");
    // The entry goes to the selected row. That it changes field 2 shows that "+" leaves the
    // selection on the copied field and does not move it to the new one.
    type(d, 1401, "45", 1402);
    EXPECT_EQ(lines(d, 1621)[1], "2:\t    4.000\t    45.00\t          2");
    expect_labels_fit(d);
    d.grab().save(test::shot_path("dialog_176_noise_wall_cantilever.png"));

    find<QPushButton>(d, 1)->click();
    EXPECT_EQ(d.result(), 1);
    EXPECT_GT(dbm_get(CHAP_KOPP, 2300, nullptr), 0) << "the cantilever of post 2";
    LswCantileverParams back;
    // Reading without a note shows that each value written lies within its permitted range.
    // ASSERT, because a failed read would leave defaults for the checks below.
    ASSERT_TRUE(lsw_params_read(file.string(), back).empty());
    EXPECT_EQ(back.field_count, 4);
    EXPECT_EQ(back.field_angles[1], 45.0);
    // Index 3 is the former third field, moved up by the inserted one with its direction.
    EXPECT_EQ(back.field_angles[3], 60.0);
    EXPECT_EQ(back.profile_name, "IPE 200");
}

}  // namespace
}  // namespace rumo
