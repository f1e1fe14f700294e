// "Importieren" > "aus MS-Excel (CSV) ..." in the running program under a real X server, as a user
// does it: the menu opened with clicks, the folder and the file typed into the open dialog, the
// question answered with a click. A material table saved by a spreadsheet program on Windows
// (Windows-1252, CRLF) goes into the records byte for byte, also the names whose bytes happen to
// form UTF-8 ("ß" before "°", "–" or "²", "ä" before "€°"). A cell wrapped over two lines, a NUL
// byte and tables of mixed encodings give whole records or none, each with its note, in a box
// that fits the screen and is closed by a click on its OK.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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
#include "platform/host/sinks.h"
#include "platform/qt/qt_sinks.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/apps/rumo/generator_menu_fixture.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

using namespace std::string_literals;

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

    // The open dialog's step: the folder typed first, then the files in it.
    ModalSteps::Step type_files(const QString& names) {
        const QString folder = QString::fromStdString(dir.path().string());
        return {"dlg_csv_open", [folder, names](QWidget* d) {
                    d->activateWindow();
                    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
                    ASSERT_NE(name, nullptr);
                    name->setFocus();
                    test::type_text(name, folder);
                    QTest::keyClick(name, Qt::Key_Return);
                    test::type_text(name, names);
                    QTest::keyClick(name, Qt::Key_Return);
                }};
    }
    static ModalSteps::Step answer_replace() {
        return {"dlg_171", [](QWidget* d) {
                    auto* replace = d->findChild<QPushButton*>("ctl_1600");
                    ASSERT_NE(replace, nullptr);
                    QTest::mouseClick(replace, Qt::LeftButton);
                }};
    }
    void start_import() {
        g_app.test_flags |= TEST_CSV_IMPORT;
        app_update_menus();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// A click of the X server's pointer, as another client (here xdotool) makes it.
void x_click(QPoint global) {
    QProcess p;
    p.start("xdotool", {"mousemove", "--sync", QString::number(global.x()),
                        QString::number(global.y()), "click", "1"});
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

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

    ASSERT_NO_FATAL_FAILURE(start_import());
    ModalSteps steps({type_files("mat.csv"), answer_replace()});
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

// A material table from Windows (CRLF) with a name wrapped over two lines, a NUL byte in a name and
// a line joined from a UTF-8 table; a section table in UTF-8 with a Windows-1252 name whose bytes
// form UTF-8, and more lines with faults than the notes hold. The records are whole or left out,
// each with its note on the line it starts on, and the notes scroll in a box on the screen whose
// OK a click of the pointer reaches.
TEST_F(CsvMenu, BrokenRecordsAndMixedFilesAreNotedInABoxThatFitsTheScreen) {
    {
        std::ofstream out(dir / "mat.csv", std::ios::binary);
        out << "Material;;;;;;\r\nNr;Name;E;G;gamma;alpha.t;gamma.M\r\n"
            << "1;\"Stahl\r\nS\xFC"
            << "d\";210000;81000;78,5;1,2e-5;1,1\r\n"
            << "2;Holz\0 alt;11000;4000;5;0;1,3\r\n"s
            << "3;Träger Maß;200000;80000;77;0;1,1\r\n";
    }
    {
        std::ofstream out(dir / "quer.csv", std::ios::binary);
        out << "Quersch.;\nNr;Name;Mat;Ix;I1;I2;Ax;A1;A2;phi;dphi\n"
            << "1;Stahl Ma\xDF\xB0;1;1;1;1;1;0;0;0;0\n";
        for (int nr = 2; nr <= 206; ++nr) out << nr << ";HEB ä;x;" << nr << ";2;3;4;5;6;0;0\n";
    }
    ASSERT_NO_FATAL_FAILURE(start_import());
    QtMessageSink real_boxes;
    set_message_sink(&real_boxes);
    struct {
        bool seen = false, scrolls = false, closed_by_click = false;
        QString text;
        QRect screen, frame, ok;
    } box_was;
    ModalSteps steps({type_files("\"mat.csv\" \"quer.csv\""),
                      answer_replace(),
                      {"", [&box_was](QWidget* w) {
                           auto* box = qobject_cast<QMessageBox*>(w);
                           if (!box || box->buttons().size() != 1) return;
                           QPointer<QMessageBox> open = box;
                           box_was.seen = true;
                           box_was.text = box->text();
                           box_was.screen = box->screen()->geometry();
                           box_was.frame = box->frameGeometry();
                           QAbstractButton* ok = box->buttons()[0];
                           box_was.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                           // Scrolled to its end, the last note shows in the box.
                           if (auto* scroll = box->findChild<QScrollArea*>("box_text_scroll")) {
                               QScrollBar* bar = scroll->verticalScrollBar();
                               bar->setValue(bar->maximum());
                               box_was.scrolls = bar->maximum() > 0 &&
                                                 bar->maximum() + scroll->viewport()->height() ==
                                                     scroll->widget()->height();
                           }
                           box->grab().save(test::shot_path("rumo_csv_notes_box.png"));
                           x_click(box_was.ok.center());
                           box_was.closed_by_click = QTest::qWaitFor(
                               [open] { return !open || !open->isVisible(); }, 5000);
                           if (open && open->isVisible()) open->done(0);
                       }}});
    ASSERT_NO_FATAL_FAILURE(click_menu_item(window->menuBar(), 40337));
    set_message_sink(&boxes);
    ASSERT_TRUE(steps.done()) << steps.seen.join(", ").toStdString();
    ASSERT_TRUE(box_was.seen);
    EXPECT_TRUE(box_was.screen.contains(box_was.frame))
        << box_was.frame.y() << " + " << box_was.frame.height();
    EXPECT_TRUE(box_was.screen.contains(box_was.ok)) << box_was.ok.y();
    EXPECT_TRUE(box_was.scrolls);
    EXPECT_TRUE(box_was.closed_by_click);
    const std::string text = box_was.text.toStdString();
    for (const char* note :
         {"mat.csv: die Datei wird als Windows-1252 gelesen, weil Zeile 4 kein UTF-8 ist; Zeile 6 "
          "sieht nach UTF-8 aus",
          "mat.csv, Zeile 3: Spalte 2 reicht bis Zeile 4, Zeilenumbrüche darin werden als "
          "Leerzeichen gelesen",
          "mat.csv, Zeile 5: Spalte 2 enthält ein Nullzeichen (Byte 0), die Zeile wird übergangen",
          "quer.csv, Zeile 3: das Zeichen \"\xDF\xB0\" (U+07F0) kann in der Position nicht "
          "gespeichert werden (die Datei wird als UTF-8 gelesen)",
          "quer.csv, Zeile 4: Spalte 3 ist keine ganze Zahl", "\n  ..."})
        EXPECT_NE(text.find(note), std::string::npos) << note << "\n" << text.substr(0, 900);

    // The records: the wrapped name whole with its values, nothing of the NUL line, the joined
    // line as its bytes read.
    EXPECT_EQ(dbm_nrec(CHAP_MATE), 2);
    MateRecord m;
    ASSERT_EQ(dbm_get(CHAP_MATE, 1, &m), 1);
    EXPECT_EQ(std::string(m.name, sizeof m.name),
              "Stahl S\xFC"
              "d" +
                  std::string(sizeof m.name - 9, '\0'));
    EXPECT_EQ(m.E, 210000);
    EXPECT_EQ(m.G, 81000);
    EXPECT_EQ(m.gamma, 78.5);
    EXPECT_EQ(dbm_get(CHAP_MATE, 2, nullptr), 0);
    ASSERT_EQ(dbm_get(CHAP_MATE, 3, &m), 3);
    EXPECT_EQ(field_text(m.name, sizeof m.name), "Träger Maß");
    EXPECT_EQ(m.E, 200000);
    EXPECT_EQ(dbm_get(CHAP_QUER, 1, nullptr), 0);
    EXPECT_EQ(dbm_nrec(CHAP_QUER), 205);
    QuerRecord q;
    ASSERT_EQ(dbm_get(CHAP_QUER, 206, &q), 206);
    EXPECT_EQ(q.Ix, 206);
    EXPECT_EQ(q.I1, 2);
}

}  // namespace
}  // namespace rumo
