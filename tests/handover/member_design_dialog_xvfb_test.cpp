// The member-design dialog in the running program under a real X server: the menu command opens
// it on the sample position, its pages show what the model allows, changing the group stores the
// system record, "Position erstellen" writes a file xmllint accepts, the positions page lists and
// deletes it, and reopening shows the last tab. Texts must fit their widgets; pictures of the
// three pages go to the shot folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "engine/calc_run.h"
#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "handover/member_design_pages.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/group_mask.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

// Every visible text widget of the dialog shows its whole text.
void expect_texts_fit(QWidget* root) {
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
            << l->objectName().toStdString() << ": " << l->text().toStdString();
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_GE(b->width(), b->sizeHint().width())
            << b->objectName().toStdString() << ": " << b->text().toStdString();
    }
}

void shoot(const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(g_work_dlg->grab().save(test::shot_path(name)));
}

class MemberDesignDialogRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("member_design_dialog_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        host_set("gets/vorlagendir", RUMO_TEMPLATE_SOURCE);
        // Load case 1 belongs to action 1; group 1 "Stiel" holds member 1 alone.
        StlbRecord lc;
        ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
        lc.action = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        AgrpRecord g;
        g.nr = 1;
        std::snprintf(g.name, sizeof g.name, "Stiel");
        g.state = GROUP_SOME_IN;
        dbm_put(CHAP_AGRP, 1, &g);
        for (int nr = 2; nr <= dbm_mrec(CHAP_STAB); ++nr) {
            StabRecord s;
            if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
            grp_apply(s.grp, 0, GRP_REMOVE);
            dbm_put(CHAP_STAB, nr, &s);
        }
        ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
        g_member_design_page = 0;
    }
    void TearDown() override { window.close(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(MemberDesignDialogRun, MenuOpensThePagesAndWritesListsAndDeletesAPosition) {
    ASSERT_EQ(app_command(40332), 1);
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "230");
    EXPECT_EQ(g_work_dlg->windowTitle(), " Biegedrillknicken mit KV-QUIL");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    EXPECT_EQ(control<QLabel>("pending_text"), nullptr);
    auto* tabs = control<QTabBar>("1073");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Neue Position aus LB");
    EXPECT_EQ(tabs->tabText(1), "Neue Position aus NB");
    EXPECT_EQ(tabs->tabText(2), "Vorhandene Positionen");
    ASSERT_NE(control<QWidget>("231"), nullptr);

    // The whole portal frame is no chain: nothing can be written.
    auto* group = control<QComboBox>("2303");
    auto* write = control<QPushButton>("1601");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(group->count(), dbm_mrec(CHAP_AGRP) + 1);
    EXPECT_EQ(group->itemText(0), "000 Gesamtsystem");
    EXPECT_EQ(group->itemText(1), "001 Stiel");
    EXPECT_EQ(group->currentIndex(), 0);
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(control<QLabel>("2501")->text().startsWith(" Kein Stabzug"))
        << control<QLabel>("2501")->text().toStdString();

    // Choosing the group makes it the system's current group and stores the system record.
    group->setCurrentIndex(1);
    EXPECT_EQ(g_header.current_group, 0);
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_EQ(stored.current_group, 0);
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(control<QLabel>("2502")->text().startsWith(" => ca."));
    EXPECT_EQ(control<QLabel>("2503")->text(), " Lagerungsbedingungen in KV-QUIL anpassen!");
    expect_texts_fit(g_work_dlg);
    shoot("member_design_lb.png");

    EXPECT_EQ(control<QLineEdit>("1400")->text(), "0.10");
    EXPECT_EQ(control<QLineEdit>("1401")->text(), "0.10");

    write->click();
    const fs::path position = host_current_position();
    const fs::path file = position.parent_path() / "portal~BD-001.kvx";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(position.parent_path() / "portal~BD-001.teq"));
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    }

    // Without nonlinear results the NB page says so and offers nothing.
    tabs->setCurrentIndex(1);
    ASSERT_NE(control<QWidget>("232"), nullptr);
    EXPECT_EQ(control<QWidget>("231"), nullptr);
    EXPECT_EQ(control<QComboBox>("2300")->count(), 0);
    EXPECT_EQ(control<QLabel>("2503")->text(),
              " Bitte erst die Nichtlineare Berechnung durchführen");
    EXPECT_FALSE(control<QPushButton>("1601")->isEnabled());
    EXPECT_FALSE(control<QListWidget>("1620")->isEnabled());
    for (int i = 0; i < 13; ++i)
        EXPECT_FALSE(control<QCheckBox>(std::to_string(1210 + i).c_str())->isEnabled()) << i;
    // The kept criteria: 4034.
    EXPECT_FALSE(control<QCheckBox>("1210")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("1211")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("1221")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("1222")->isChecked());
    expect_texts_fit(g_work_dlg);
    shoot("member_design_nb.png");

    // The positions page lists the file; selecting it shows its settings; delete removes it.
    tabs->setCurrentIndex(2);
    auto* list = control<QListWidget>("1620");
    auto* remove = control<QPushButton>("1600");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().endsWith("   S3:  portal~BD-001.kvx"))
        << list->item(0)->text().toStdString();
    EXPECT_FALSE(remove->isEnabled());
    list->item(0)->setSelected(true);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(control<QLabel>("2500")->text(), " 001 Stiel");
    EXPECT_EQ(control<QLabel>("2501")->text(), " Nachweis elastisch");
    EXPECT_EQ(control<QLabel>("2502")->text(), " y.S / z.S");
    EXPECT_EQ(control<QLabel>("2505")->text(), " LB: Lastfälle + Einwirkungen");
    expect_texts_fit(g_work_dlg);
    shoot("member_design_positions.png");
    remove->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(position.parent_path() / "portal~BD-001.teq"));

    // Reopened, the dialog shows the tab it was closed on.
    close_work();
    QApplication::processEvents();
    ASSERT_EQ(app_command(40332), 1);
    EXPECT_EQ(control<QTabBar>("1073")->currentIndex(), 2);
    EXPECT_NE(control<QWidget>("233"), nullptr);
}

// A position that cannot be written is named with the reason when "Position erstellen" is
// pressed; the former position stays as it was.
TEST_F(MemberDesignDialogRun, APositionThatCannotBeWrittenIsNamedWithTheReason) {
    const fs::path folder = host_current_position().parent_path();
    ASSERT_EQ(app_command(40332), 1);
    control<QComboBox>("2303")->setCurrentIndex(1);
    auto* write = control<QPushButton>("1601");
    ASSERT_TRUE(write->isEnabled());

    // A folder where the position's file goes.
    fs::create_directory(folder / "portal~BD-001.kvx");
    boxes.boxes.clear();
    write->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(boxes.boxes[0].text, "Die Datei " + (folder / "portal~BD-001.kvx").string() +
                                       " kann nicht geschrieben werden: unter diesem Namen steht "
                                       "ein Ordner.");
    fs::remove(folder / "portal~BD-001.kvx");

    // A position whose section database cannot be written leaves the former position alone.
    write->click();
    ASSERT_TRUE(fs::is_regular_file(folder / "portal~BD-001.kvx"));
    const auto before = fs::last_write_time(folder / "portal~BD-001.kvx");
    const std::string old_text = [&] {
        std::ifstream in(folder / "portal~BD-001.kvx");
        return std::string{std::istreambuf_iterator<char>(in), {}};
    }();
    fs::remove(folder / "portal~BD-001.teq");
    fs::create_directory(folder / "portal~BD-001.teq");
    boxes.boxes.clear();
    boxes.answer(1);  // replace the existing position
    write->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    EXPECT_NE(boxes.boxes[1].text.find((folder / "portal~BD-001.teq").string() +
                                       " kann nicht geschrieben werden"),
              std::string::npos)
        << boxes.boxes[1].text;
    EXPECT_EQ(fs::last_write_time(folder / "portal~BD-001.kvx"), before);
    std::ifstream in(folder / "portal~BD-001.kvx");
    const std::string now_text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(now_text, old_text);

    // The position's folder is a regular file (a read-only folder would not stop root): the
    // section database, written first, names it.
    std::ofstream(folder / "blocker") << "x";
    RTFX_SetCurrentFile(("\"" + (folder / "blocker" / "portal.rmo").string() + "\"").c_str());
    boxes.boxes.clear();
    write->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Die Datei " + (folder / "blocker" / "portal~BD-001.teq").string() +
                  " kann nicht geschrieben werden: " + (folder / "blocker").string() +
                  " ist kein Ordner, sondern eine Datei.");
}

// The sample as it comes: the LB page says what keeps the position from being written, first the
// missing calculation, then the load case without action. F1 opens the pages' help topics, and
// the creating pages show the members' local axes while they are open.
class MemberDesignSample : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("member_design_dialog_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        host_set("gets/vorlagendir", RUMO_TEMPLATE_SOURCE);
        g_member_design_page = 0;
    }
    void TearDown() override { window.close(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(MemberDesignSample, TheLbPageSaysWhatIsMissing) {
    ASSERT_EQ(app_command(40332), 1);
    ASSERT_NE(control<QWidget>("231"), nullptr);
    EXPECT_EQ(control<QLabel>("2503")->text(), " Bitte erst die Lineare Berechnung durchführen");
    EXPECT_TRUE(control<QLabel>("2503")->isEnabled());
    EXPECT_FALSE(control<QLabel>("2501")->text().isEmpty()) << "the chain line says its part";
    EXPECT_FALSE(control<QPushButton>("1601")->isEnabled());
    expect_texts_fit(g_work_dlg);
    close_work();
    QApplication::processEvents();

    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
    ASSERT_EQ(app_command(40332), 1);
    EXPECT_EQ(control<QLabel>("2503")->text(), " Bitte erst die Einwirkungen definieren");
    EXPECT_TRUE(control<QLabel>("2503")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("1601")->isEnabled());
    // Another group keeps the obstacle in view.
    control<QComboBox>("2303")->setCurrentIndex(control<QComboBox>("2303")->count() - 1);
    EXPECT_EQ(control<QLabel>("2503")->text(), " Bitte erst die Einwirkungen definieren");
    shoot("member_design_lb_no_action.png");
}

TEST_F(MemberDesignSample, HelpTopicsAndTheMemberAxesWhileCreating) {
    constexpr int kMemberAxes = 8;  // "Draw" value 9
    const int32_t user = scene_draw_settings()[kMemberAxes];
    EXPECT_EQ(user & 2, 0);
    ASSERT_EQ(app_command(40332), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    auto* tabs = control<QTabBar>("1073");
    struct Row {
        int tab;
        const char* topic;
        bool axes;
    };
    const Row rows[] = {{0, "/post_quil_neu.htm", true},
                        {1, "/post_quil_neu.htm", true},
                        {2, "/post_quil_posi.htm", false},
                        {0, "/post_quil_neu.htm", true}};
    for (const Row& row : rows) {
        tabs->setCurrentIndex(row.tab);
        QApplication::processEvents();
        EXPECT_EQ((scene_draw_settings()[kMemberAxes] & 2) != 0, row.axes) << row.tab;
        boxes.boxes.clear();
        QTest::keyClick(g_work_dlg.data(), Qt::Key_F1);
        ASSERT_EQ(boxes.boxes.size(), 1u) << row.tab;
        EXPECT_NE(boxes.boxes[0].text.find("keine Hilfe installiert"), std::string::npos);
        EXPECT_NE(boxes.boxes[0].text.find(std::string("kv-rumo.chm") + row.topic),
                  std::string::npos)
            << boxes.boxes[0].text;
    }
    // Closed (the dialog is deleted later), the switch is the user's again at once.
    close_work();
    EXPECT_EQ(scene_draw_settings()[kMemberAxes], user) << "the user's switch as it was";
    QApplication::processEvents();
}

}  // namespace
}  // namespace rumo
