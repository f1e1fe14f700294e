// "Importieren" > "aus MS-Excel (CSV) ..." in the running program under a real X server, as a user
// does it: the menu opened with clicks, the folder and the file typed into the open dialog, the
// question answered with a click. A material table saved by a spreadsheet program on Windows
// (Windows-1252, CRLF) goes into the records byte for byte, also the names whose bytes happen to
// form UTF-8 ("ß" before "°", "–" or "²", "ä" before "€°").
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/app_settings.h"
#include "frame/test_settings.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/apps/rumo/generator_menu_fixture.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

// Runs each step on its modal dialog, named by object name, once that dialog is the active modal
// one; any other modal dialog is cancelled, so a wrong turn ends the test instead of hanging it.
class ModalSteps {
  public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
        poll_.start(20);
    }
    bool done() const { return next_ == steps_.size(); }
    QStringList seen;

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || !modal->isVisible()) return;
        last_ = modal;
        seen << modal->objectName();
        QPointer<QWidget> target = modal;
        if (next_ < steps_.size() && modal->objectName() == steps_[next_].first) {
            auto step = steps_[next_++].second;
            QTimer::singleShot(0, [target, step] {
                if (target) step(target);
            });
        } else if (auto* d = qobject_cast<QDialog*>(modal)) {
            QTimer::singleShot(0, d, &QDialog::reject);
        }
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    QPointer<QWidget> last_;
    QTimer poll_;
};

// Clicks the menu bar's title and the popups down to the item of `command`.
void click_menu_item(QMenuBar* bar, int command) {
    const QString name = QString("cmd_%1").arg(command);
    std::function<QMenu*(QMenu*)> holding = [&](QMenu* menu) -> QMenu* {
        for (QAction* a : menu->actions()) {
            if (a->objectName() == name) return menu;
            if (a->menu() && holding(a->menu())) return a->menu();
        }
        return nullptr;
    };
    QMenu* menu = nullptr;
    for (QAction* title : bar->actions()) {
        if (!title->menu() || !holding(title->menu())) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        menu = title->menu();
        break;
    }
    ASSERT_NE(menu, nullptr) << "no menu holds " << name.toStdString();
    for (;;) {
        // A popup opens a moment after the click on its item.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }))
            << menu->title().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* next = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == name || (a->menu() && holding(a->menu()))) next = a;
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->isEnabled()) << next->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(next).center());
        if (!next->menu()) return;
        menu = next->menu();
    }
}

class CsvMenu : public test::GeneratorMenu {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("csv_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }
};

TEST_F(CsvMenu, AWindowsTableKeepsItsNamesByteForByte) {
    const std::vector<std::string> materials = {"Stahl Ma\xDF\xB0", "Stahl Fu\xDF\x96Platte",
                                                "Ma\xDF\xB2", "Holz \xE4\x80\xB0",
                                                std::string("Stahl S\xFC") + "d \x80"};
    {
        std::ofstream out(dir / "mat.csv", std::ios::binary);
        out << "Material;;;;;;\r\nNr;Name;E;G;gamma;alpha.t;gamma.M\r\n";
        for (size_t i = 0; i < materials.size(); ++i)
            out << i + 1 << ";" << materials[i] << ";210000;81000;78,5;1,2e-5;1,1\r\n";
    }

    g_app.test_flags |= TEST_CSV_IMPORT;
    app_update_menus();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString folder = QString::fromStdString(dir.path().string());
    ModalSteps steps({{"dlg_csv_open",
                       [folder](QWidget* d) {
                           d->activateWindow();
                           auto* name = d->findChild<QLineEdit*>("fileNameEdit");
                           ASSERT_NE(name, nullptr);
                           name->setFocus();
                           // The folder first, then the file in it.
                           test::type_text(name, folder);
                           QTest::keyClick(name, Qt::Key_Return);
                           test::type_text(name, "mat.csv");
                           QTest::keyClick(name, Qt::Key_Return);
                       }},
                      {"dlg_171", [](QWidget* d) {
                           auto* replace = d->findChild<QPushButton*>("ctl_1600");
                           ASSERT_NE(replace, nullptr);
                           QTest::mouseClick(replace, Qt::LeftButton);
                       }}});
    ASSERT_NO_FATAL_FAILURE(click_menu_item(window->menuBar(), 40337));
    ASSERT_TRUE(steps.done()) << steps.seen.join(", ").toStdString();

    for (const auto& box : boxes.boxes) ADD_FAILURE() << box.text;
    EXPECT_EQ(dbm_nrec(CHAP_MATE), static_cast<int>(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i) {
        const int nr = static_cast<int>(i) + 1;
        MateRecord m;
        if (dbm_get(CHAP_MATE, nr, &m) != nr) {
            ADD_FAILURE() << "material " << nr << " is missing";
            continue;
        }
        EXPECT_EQ(field_text(m.name, sizeof m.name), materials[i]) << nr;
        EXPECT_EQ(m.E, 210000);
    }
}

}  // namespace
}  // namespace rumo
