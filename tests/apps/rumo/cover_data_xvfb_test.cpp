// The cover page's project data in the running program under a real X server: a "<position>.dbl"
// that another installation or an editor wrote in Windows-1252 ("Müller Maß°") shows as written in
// the dialog that "Deckblatt" on "Numerische Ausgabe" opens, its OK without a change keeps the
// file's bytes, a typed change goes back in Windows-1252 with every other line as it was, a
// character Windows-1252 lacks is refused by name, and the document's cover page prints the data
// as written.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/main_window.h"
#include "apps/rumo/tool_bar.h"
#include "frame/toolbox/work_dialog.h"
#include "output/document_install.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/cover_page_dialog.h"
#include "output/ui/document_page.h"
#include "output/ui/spectrum_picture.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The data file as a Windows editor keeps it: CRLF, a comment, the fields in Windows-1252.
const std::string kBauherrLine = "Bauherr=M\xFCller Ma\xDF\xB0\r\n";
const std::string kHead = "; Projektdaten\r\n[Deckblatt]\r\nProjekt=Halle S\xFC\x64\r\n";
const std::string kTail = "Datum=1.2.2026\r\n";
const QString kBauherrShown = QString::fromUtf8("Müller Maß°");

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The field as the screen shows it.
QImage on_screen(QLineEdit* field) {
    field->repaint();
    QTest::qWait(100);
    const QPoint at = field->mapTo(field->window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(field->window()->winId(), at.x(), at.y(), field->width(), field->height())
        .toImage();
}

class CoverDataOnScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("cover_data_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_NUMERIC, document_page_create);
        document_install(spectrum_picture_png);
        install_cover_page_dialog();
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 1000, 760));
        std::ofstream(data_file, std::ios::binary) << kHead + kBauherrLine + kTail;
    }
    void TearDown() override {
        window.close();
        set_cover_page_dialog(nullptr);
        calc_dialog_set_page_factory(TAB_NUMERIC, nullptr);
    }

    // "Ber" in the tool bar, then the tab "Numerische Ausgabe": the page, active.
    QWidget* numeric_page() {
        auto* ber = window->buttons()->findChild<QWidget*>("ctl_1557");
        if (!ber) return nullptr;
        QTest::mouseClick(ber, Qt::LeftButton);
        QWidget* dialog = g_work_dlg.data();
        if (!dialog || !QTest::qWaitForWindowExposed(dialog)) return nullptr;
        auto* tabs = dialog->findChild<QTabBar*>("c1073");
        if (!tabs) return nullptr;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TAB_NUMERIC).center());
        QApplication::processEvents();
        return dialog;
    }

    // Clicks "Deckblatt" on the page and runs `body` on the dialog once it shows; false when it
    // did not.
    bool in_cover_dialog(QWidget* page, std::function<void(QDialog&)> body) {
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [shown, body] {
            QDialog* dlg = nullptr;
            for (int i = 0; i < 300 && !dlg; ++i) {
                dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dlg && dlg->objectName() != "dlg_cover_page") dlg = nullptr;
                if (!dlg) QTest::qWait(10);
            }
            if (!dlg) return;
            *shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
            body(*dlg);
            if (dlg->isVisible()) dlg->reject();  // a failed step ends the dialog
        });
        auto* button = page->findChild<QPushButton*>("c1612");
        if (!button) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return *shown;
    }

    static void click_ok(QDialog& dlg) {
        QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
    const fs::path data_file = dir / "portal.dbl";
};

// Shown as written, on the screen too; OK without a change writes nothing; the document's cover
// page prints "Maß°".
TEST_F(CoverDataOnScreen, AWindowsFileShowsAsWrittenAndOkKeepsItsBytes) {
    QWidget* page = numeric_page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(in_cover_dialog(page, [](QDialog& dlg) {
        auto* projekt = dlg.findChild<QLineEdit*>("Projekt");
        auto* bauherr = dlg.findChild<QLineEdit*>("Bauherr");
        ASSERT_TRUE(projekt && bauherr);
        EXPECT_EQ(projekt->text(), QString::fromUtf8("Halle Süd"));
        EXPECT_EQ(bauherr->text(), kBauherrShown);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("Datum")->text(), "1.2.2026");
        QGuiApplication::primaryScreen()
            ->grabWindow(dlg.winId())
            .save(test::shot_path("cover_data_windows_1252.png"));
        // The screen shows what a field with "Müller Maß°" shows, not the misread
        // "M\uFFFDller Ma\u07F0".
        const QImage shown = on_screen(bauherr);
        bauherr->setText(QString::fromUtf8("M\uFFFDller Ma\u07F0"));
        const QImage misread = on_screen(bauherr);
        bauherr->setText(kBauherrShown);
        EXPECT_EQ(shown, on_screen(bauherr));
        EXPECT_NE(shown, misread);
        click_ok(dlg);
    }));
    EXPECT_EQ(file_bytes(data_file), kHead + kBauherrLine + kTail);
    for (const auto& box : boxes.boxes) ADD_FAILURE() << box.text;

    // A new document on a template with the marks, its input data ticked, "Erstellen".
    const fs::path style = dir / "Deckblatt.rtf";
    std::ofstream(style, std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman Times New Roman;}}\n"
           "\\pard\\qc @Projekt@\\par\\pard\\qc Bauherr: @Bauherr@\\par\n}\n";
    host_set_suite_value("Vorlage", style.string());
    auto* chapters = page->findChild<QTreeWidget*>("c2601");
    ASSERT_TRUE(chapters);
    for (QTreeWidgetItemIterator it(chapters); *it; ++it)
        if ((*it)->text(0) == "Eingabedaten") (*it)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(page->findChild<QPushButton*>("c1600"), Qt::LeftButton);
    QApplication::processEvents();
    host_set_suite_value("Vorlage", "");
    std::string rtf;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".rtf" && entry.path() != style)
            rtf = file_bytes(entry.path());
    ASSERT_FALSE(rtf.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_NE(rtf.find("\\qc Halle S\\'fcd\\par"), std::string::npos) << rtf.substr(0, 600);
    EXPECT_NE(rtf.find("Bauherr: M\\'fcller Ma\\'df\\'b0\\par"), std::string::npos)
        << rtf.substr(0, 600);
    EXPECT_EQ(file_bytes(data_file), kHead + kBauherrLine + kTail);
}

// A typed change goes back in Windows-1252 in its own line; a character Windows-1252 lacks is
// refused with a box that names it and the field, the dialog stays open and the file as it was.
TEST_F(CoverDataOnScreen, ATypedChangeKeepsTheFilesEncodingAndARefusedCharacterIsNamed) {
    QWidget* page = numeric_page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(in_cover_dialog(page, [this](QDialog& dlg) {
        auto* bauherr = dlg.findChild<QLineEdit*>("Bauherr");
        QTest::mouseClick(bauherr, Qt::LeftButton);
        QTest::keyClick(bauherr, Qt::Key_End);
        test::type_text(bauherr, QString::fromUtf8(" & Söhne Ω"));
        click_ok(dlg);
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open with what was typed";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Das Zeichen \"Ω\" im Feld \"Bauherr\" kann in den Projektdaten nicht "
                  "gespeichert werden: die Datei " +
                      data_file.string() +
                      " ist in Windows-1252 geschrieben. Die Projektdaten bleiben, wie sie waren.");
        EXPECT_EQ(file_bytes(data_file), kHead + kBauherrLine + kTail);
        // The field the dialog gives the focus to, whether or not the window manager has made the
        // dialog active yet.
        EXPECT_EQ(dlg.focusWidget(), bauherr);
        QTest::keyClick(bauherr, Qt::Key_Backspace);
        QTest::keyClick(bauherr, Qt::Key_Backspace);
        click_ok(dlg);
        EXPECT_FALSE(dlg.isVisible());
    }));
    EXPECT_EQ(file_bytes(data_file), kHead + "Bauherr=M\xFCller Ma\xDF\xB0 & S\xF6hne\r\n" + kTail);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

}  // namespace
}  // namespace rumo
