// The material page's widget on the offscreen platform, found by control ids: what shows for
// steel, timber and concrete (with pictures), and the outside editor run against stub programs:
// its exact arguments, a missing program, and a wait that the user cancels.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "edit/material_page.h"
#include "edit/ui/material_page_widget.h"
#include "edit/ui/object_dialog.h"
#include "edit/ui/process_launcher.h"
#include "frame/app_settings.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

// Index of the tab that open() asks for, so that the dialog comes up with the material page in
// front.
constexpr int TAB_MATERIALS = 2;
constexpr int EC = 100;

// Runs the real dialog over a store with one material. A test first stores the record with put(),
// writes a stub program if it needs one, and then calls open(). The bin folder is made here but
// stays empty until stub() is called, which is how a missing program is tested.
class MaterialPageUi : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        std::filesystem::create_directories(dir / "bin");
        model_init(SYS_SPACE_FRAME);
        MaterialPage::reset_current();
    }
    void TearDown() override {
        MaterialPage::reset_current();
        matdb_open(0);
        host_set_config_dir(dir / "gone");
    }

    // The record is always number 1, so a second call replaces the first. The reinforcing steel
    // matters for concrete only; null leaves the choice to the database.
    static MateRecord put(int key, const char* name, const char* rebar = nullptr) {
        matdb_open(1);
        MateRecord m;
        EXPECT_EQ(matdb_get(key, name, rebar, m), 1) << key;
        matdb_open(0);
        m.nr = 1;
        dbm_put(CHAP_MATE, 1, &m);
        return m;
    }
    // The tab is set before the dialog is built. The dialog takes over the services, so the plain
    // pointer is saved before the move and is valid only while the dialog lives. Waiting for the
    // window to be exposed matters because isVisible() is false for a child of a hidden window.
    std::unique_ptr<ObjectDialog> open() {
        ObjectDialog::set_last_tab(TAB_MATERIALS);
        auto services = std::make_unique<FakeEditServices>();
        services->sys.norm = EC;
        fake = services.get();
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }
    // A stub editor: a shell script written by the test.
    void stub(const std::string& body) {
        const auto path = dir / "bin" / "Kelmo";
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete before it is run. It still needs the execute permission from the next step.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    test::TempDir dir;
    FakeEditServices* fake = nullptr;
};

// The last two members say which of the two kind-dependent lists must be visible.
struct KindShotRow {
    const char* name;
    int kind;
    const char* entry;  // null: the first of the database
    const char* first_label;
    bool rebar_shown;
    bool service_class_shown;
};

void PrintTo(const KindShotRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialKindShot : public MaterialPageUi,
                         public ::testing::WithParamInterface<KindShotRow> {};

// Controls are found by their ids as object names. The kind list must stand at index r.kind,
// because its entry k is kind k. A picture is saved for each row.
TEST_P(MaterialKindShot, ShowsTheControlsOfTheKind) {
    const KindShotRow& r = GetParam();
    put(EC + r.kind, r.entry);
    auto dlg = open();
    auto* label = dlg->findChild<QLabel*>("2510");
    auto* rebars = dlg->findChild<QComboBox*>("2302");
    auto* classes = dlg->findChild<QComboBox*>("2303");
    auto* kinds = dlg->findChild<QComboBox*>("2300");
    ASSERT_TRUE(label && rebars && classes && kinds);
    EXPECT_EQ(label->text(), QString::fromUtf8(r.first_label));
    EXPECT_EQ(kinds->currentIndex(), r.kind);
    EXPECT_EQ(rebars->isVisible(), r.rebar_shown);
    EXPECT_EQ(classes->isVisible(), r.service_class_shown);
    EXPECT_TRUE(
        dlg->grab().save(rumo::test::shot_path(QString("material_page_") + r.name + ".png")));
}

// Reinforcement shows for concrete alone and the service class for timber alone; steel shows
// neither.
INSTANTIATE_TEST_SUITE_P(
    Rows, MaterialKindShot,
    ::testing::Values(KindShotRow{"steel", MAT_STEEL, "S235", "f.yk ", false, false},
                      KindShotRow{"timber", MAT_TIMBER, "C24", "f.tk ", false, true},
                      KindShotRow{"concrete", MAT_CONCRETE, "C30/37", "Beton: f.ck ", true, false}),
    EditRowName());

TEST_F(MaterialPageUi, EditorGetsEachArgumentUnchanged) {
    MateRecord m = put(EC + MAT_STEEL, "S235");
    std::strcpy(m.name, "mein \"S 235\" 'neu'");
    dbm_put(CHAP_MATE, 1, &m);
    const auto args = dir / "args.txt";
    // The quoted "$@" keeps each argument whole, so the file gets one line per argument. An
    // argument split at a space or stripped of its quotes would change the lines.
    stub("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args.string() + "'");
    auto dlg = open();
    ProcessLauncher launcher(dir / "bin");
    dlg->findChild<MaterialPageWidget*>()->set_launcher(&launcher);
    auto* button = dlg->findChild<QPushButton*>("1600");
    ASSERT_TRUE(button && button->isEnabled());
    // The file is read straight after the click, so the click may return only when the script has
    // ended.
    button->click();
    QFile f(QString::fromStdString(args.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "kat=Stahl\nukat=Baustahl\nnorm=EC 3\nobjekt=mein \"S 235\" 'neu'\n");
    EXPECT_TRUE(dlg->isVisible()) << "shown again";
    EXPECT_TRUE(fake->messages.empty());
}

// No stub is written, so the launcher finds no program in the bin folder. The dialog must come
// back and the record stay the same, without a message.
TEST_F(MaterialPageUi, MissingEditorShowsNothingAndChangesNothing) {
    put(EC + MAT_STEEL, "S235");
    MateRecord before;
    dbm_get(CHAP_MATE, 1, &before);
    auto dlg = open();
    ProcessLauncher launcher(dir / "bin");
    dlg->findChild<MaterialPageWidget*>()->set_launcher(&launcher);
    dlg->findChild<QPushButton*>("1600")->click();
    EXPECT_TRUE(fake->messages.empty());
    EXPECT_TRUE(dlg->isVisible());
    MateRecord after;
    dbm_get(CHAP_MATE, 1, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// With the test flag of value 8 the codes stand below the fields, whole at the first size.
TEST_F(MaterialPageUi, TestFlagShowsTheCodes) {
    put(EC + MAT_TIMBER, "C24");
    *scene_test_flags() |= 8;
    // The flag is needed only while the dialog is built and shown; the labels keep their texts
    // after it is cleared.
    auto dlg = open();
    *scene_test_flags() &= ~8;
    auto* ssk = dlg->findChild<QLabel*>("2537");
    auto* nkl = dlg->findChild<QLabel*>("2539");
    ASSERT_TRUE(ssk && nkl);
    EXPECT_TRUE(ssk->isVisible());
    EXPECT_EQ(ssk->text(), QString("ssk=%1").arg(EC));
    EXPECT_TRUE(nkl->text().startsWith("nkl="));
    // A label narrower than its text would cut the code off.
    EXPECT_GE(ssk->width(), ssk->fontMetrics().horizontalAdvance(ssk->text()));
    EXPECT_TRUE(dlg->grab().save(rumo::test::shot_path("material_page_test_flag.png")));
}

// run() does not return until the wait ends, so the test acts from a timer that fires in the event
// loop of the wait. The stub would sleep for ten minutes; exec replaces the shell by sleep, so
// that ending the process leaves no child behind.
TEST_F(MaterialPageUi, WaitCanBeCancelledAndTheWindowsComeBack) {
    stub("exec sleep 600");
    QWidget main;
    main.show();
    bool hidden_while_running = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The wait box is created inside run() and the test has no pointer to it, so it is looked
        // up among the top-level windows by its object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QProgressDialog*>(w);
                box && box->objectName() == LAUNCH_WAIT_BOX && box->isVisible()) {
                // Noted before the cancel click, while the box is still up; after run() the main
                // window is visible again and the moment would be lost.
                hidden_while_running = !main.isVisible();
                if (auto* cancel = box->findChild<QPushButton*>()) cancel->click();
            }
    });
    poll.start(10);
    ProcessLauncher launcher(dir / "bin");
    EXPECT_EQ(launcher.run("Kelmo", {}), LaunchResult::cancelled);
    EXPECT_TRUE(hidden_while_running);
    EXPECT_TRUE(main.isVisible());
}

}  // namespace
}  // namespace rumo
