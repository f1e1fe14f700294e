// The options and layout sheets, the colour dialog and the defaults dialog on the offscreen
// platform, as the user sees them: every page's controls by their ids with the values read back,
// no text cut at the first size, handlers driven through the widgets (format list, orientation,
// spin arrows, presets), a bad value that keeps its page open, OK reaching only shown pages, the
// swatches' pixels, and a picture of every page and dialog.
#include "drawing/ui/colour_dialogs.h"
#include "drawing/ui/option_sheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/draw_paths.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_room.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

// Finds a control by its id, which is its object name in decimal. The search starts at the page
// because ids repeat between pages: 1050 is a field on pages 133, 134, 136 and 137. A wrong widget
// class gives null just as a missing id does.
template <class T>
T* sheet_control(QWidget* page, int id) {
    T* c = page->findChild<T*>(QString::number(id));
    // EXPECT rather than ASSERT, since the fatal form can be used only in functions returning
    // void. The null pointer goes back to the caller after the failure is recorded.
    EXPECT_NE(c, nullptr) << "control " << id << " on page " << page->objectName().toStdString();
    return c;
}

// Once a window of type T is the active modal one (and not `outer`), calls `work` with it.
template <class T>
void when_open(std::function<void(T*)> work, QWidget* outer = nullptr) {
    // Must be armed before the call that opens the window: a modal call blocks the test, and its
    // nested event loop is what lets this timer fire. The lambda holds its captures by value
    // because when_open has long returned by then.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work, outer] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        // Returning leaves the timer running, so the look is repeated 5 ms later until the right
        // window is up.
        if (!modal || modal == outer || !modal->isVisible()) return;
        // Stopped before `work` runs, because `work` may open a further modal window whose event
        // loop would otherwise fire this timer again. deleteLater, not delete, since the lambda
        // being run belongs to the timer's connection.
        timer->stop();
        timer->deleteLater();
        work(modal);
    });
    timer->start();
}

void save_shot(QWidget* w, const QString& file) {
    // QPixmap::save returns false when the file can't be written, so a picture that is not stored
    // fails the test.
    EXPECT_TRUE(w->grab().save(test::shot_path(file)));
}

class OptionSheetsUi : public ::testing::Test {
  protected:
    // Both drawings share one project. The sample view goes into `dialogDrawing`, whose views[0]
    // the layout sheet test reads and changes; the options sheet tests work on `drawing`.
    OptionSheetsUi() {
        test::fill_project(project, 4);
        drawing.Init(&project, 0);
        dialogDrawing.Init(&project, 0);
        dialogDrawing.AddView(test::sample_view(dialogDrawing, {0, 1, 2}));
        // The given order and content differ from what the pages show: "schmal" comes first in the
        // text style list, and CONTINUOUS is absent from the linetype list.
        lists.textStyles = {"standard", "schmal"};
        lists.dimStyles = {"Default", "Fein"};
        lists.linetypes = {"CONTINUOUS", "MITTE", "STRICHPUNKT"};
    }
    // The destructor body runs before the members are destroyed, so events still queued are
    // delivered while the project, drawings and lists exist.
    ~OptionSheetsUi() override { QApplication::processEvents(); }

    // Declared first, so it is built before the project and drawings and destroyed after them.
    // Tests below change g_settings and do not put the values back themselves.
    test::DrawGlobalsGuard guard;
    CProject project;
    CDrawing drawing;
    CDrawing dialogDrawing;
    CadStyleLists lists;
};

// Each page of the options sheet with the ids of its controls and the values they show first.
struct PageIds {
    // Compared with the page's object name. The ids that follow are split by widget class, since
    // sheet_control needs the class for its search.
    int page;
    std::vector<int> edits;
    std::vector<int> lists;
    std::vector<int> checks;
    std::vector<int> spins;
};

TEST_F(OptionSheetsUi, OptionsPagesShowTheirControlsAndValuesUncut) {
    CDwoPs0 sheet(nullptr, drawing, g_settings, lists);
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.windowTitle(), "Optionen");
    // ASSERT, because the loop below indexes pages, titles and tabs up to 4.
    ASSERT_EQ(sheet.PageCount(), 5);
    const QStringList titles = {"Planformat", "Raster/Punktschnapp", "Layer/Farben",
                                "Texte/Textstile", "Allgemein"};
    const std::vector<PageIds> pages = {
        {133, {1050, 1051}, {1150}, {}, {}},
        {134, {1050, 1051, 1052}, {}, {1100, 1101, 1102, 1103}, {1400, 1401, 1402}},
        {136,
         {1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059},
         {},
         {},
         {1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1409}},
        {137, {1050, 1051, 1052, 1053, 1054, 1055}, {1150, 1151}, {}, {}},
        {139, {}, {1150, 1151}, {}, {}}};
    for (int i = 0; i < 5; ++i) {
        // Each page has to be the current one and laid out before its texts are measured or its
        // picture taken, hence the processEvents after the switch.
        sheet.Tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = sheet.Page(i);
        EXPECT_EQ(page->objectName().toInt(), pages[i].page);
        EXPECT_EQ(sheet.Tabs()->tabText(i), titles[i]);
        for (int id : pages[i].edits) sheet_control<QLineEdit>(page, id);
        for (int id : pages[i].lists) sheet_control<QComboBox>(page, id);
        for (int id : pages[i].checks) sheet_control<QCheckBox>(page, id);
        for (int id : pages[i].spins) sheet_control<SpinArrows>(page, id);
        const auto cuts = test::texts_without_room(&sheet);
        EXPECT_TRUE(cuts.empty()) << titles[i].toStdString() << ":\n" << test::describe(cuts);
        save_shot(&sheet, QString("options_page%1.png").arg(i + 1));
    }
    QWidget* p1 = sheet.Page(0);
    // The size fields repeat the chosen format and are locked while it is a fixed DIN one. Radio
    // button 1350 is the wide orientation: 59.4 across, 42.0 high.
    EXPECT_EQ(sheet_control<QComboBox>(p1, 1150)->currentText(), "DIN A2 (59.4 x 42.0 cm)");
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1050)->text(), "59.4");
    EXPECT_FALSE(sheet_control<QLineEdit>(p1, 1050)->isEnabled());
    EXPECT_TRUE(sheet_control<QRadioButton>(p1, 1350)->isChecked());
    QWidget* p2 = sheet.Page(1);
    EXPECT_EQ(sheet_control<QLineEdit>(p2, 1051)->text(), "0.01");
    EXPECT_TRUE(sheet_control<QCheckBox>(p2, 1101)->isChecked());
    QWidget* p3 = sheet.Page(2);
    EXPECT_EQ(sheet_control<QLineEdit>(p3, 1055)->text(), "1");
    // A field's arrows have the field's id plus 350, so 1050 goes with 1400. The first three rows
    // are locked in both controls; 1053 is the first that can be edited.
    for (int id : {1050, 1051, 1052}) {
        EXPECT_FALSE(sheet_control<QLineEdit>(p3, id)->isEnabled()) << id;
        EXPECT_FALSE(sheet_control<SpinArrows>(p3, id + 350)->isEnabled()) << id;
    }
    EXPECT_TRUE(sheet_control<QLineEdit>(p3, 1053)->isEnabled());
    QWidget* p4 = sheet.Page(3);
    auto* style = sheet_control<QComboBox>(p4, 1150);
    // Both styles are listed in alphabetical order, "schmal" before "standard", although the
    // fixture gives them the other way round.
    EXPECT_EQ(style->count(), 2);
    EXPECT_EQ(style->itemText(0), "schmal");
    EXPECT_EQ(sheet_control<QLineEdit>(p4, 1054)->text(), "0.7");
    QWidget* p5 = sheet.Page(4);
    auto* linetype = sheet_control<QComboBox>(p5, 1151);
    // Three linetypes went in and two are listed: without CONTINUOUS, index 0 is MITTE, so a list
    // index here is not an index into `lists.linetypes`.
    ASSERT_EQ(linetype->count(), 2);
    EXPECT_EQ(linetype->itemText(0), "MITTE");
    EXPECT_EQ(linetype->currentIndex(), 0);
    EXPECT_EQ(sheet_control<QComboBox>(p5, 1150)->currentIndex(), -1)
        << "style 4 of two is not shown, and kept";
}

TEST_F(OptionSheetsUi, FormatListOrientationAndSpinsThroughTheControls) {
    CDwoPs0 sheet(nullptr, drawing, g_settings, lists);
    sheet.show();
    QApplication::processEvents();
    QWidget* p1 = sheet.Page(0);
    // Index 4 is A4, as index 2 is A2. Setting the index from code runs the same handler as a
    // choice by hand, so both size fields follow at once: 29.7 by 21.
    sheet_control<QComboBox>(p1, 1150)->setCurrentIndex(4);
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1050)->text(), "29.7");
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1051)->text(), "21");
    // The upright orientation swaps the two numbers, 29.7 by 21 becoming 21 by 29.7.
    sheet_control<QRadioButton>(p1, 1351)->click();
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1050)->text(), "21");
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1051)->text(), "29.7");
    // Index 6 is the user format: the size fields open for typing, and the orientation is locked
    // because width and height are now free.
    sheet_control<QComboBox>(p1, 1150)->setCurrentIndex(6);
    EXPECT_TRUE(sheet_control<QLineEdit>(p1, 1050)->isEnabled());
    EXPECT_FALSE(sheet_control<QRadioButton>(p1, 1350)->isEnabled());
    EXPECT_EQ(sheet_control<QLineEdit>(p1, 1050)->text(), "21") << "the user format keeps the size";

    sheet.Tabs()->setCurrentIndex(1);
    QWidget* p2 = sheet.Page(1);
    auto* radius = sheet_control<QLineEdit>(p2, 1052);
    // One step is 0.05: 0.999 goes up to 1.049, without being rounded to a multiple of the step.
    // The Down key in the field takes the same step back to 0.999.
    radius->setText("0.999");
    sheet_control<SpinArrows>(p2, 1402)->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(radius->text(), "1.049");
    QTest::keyClick(radius, Qt::Key_Down);
    EXPECT_EQ(radius->text(), "0.999");
}

TEST_F(OptionSheetsUi, OKStoresOnlyShownPagesAndRepaintsTheArea) {
    int repaints = 0;
    int spacingsShown = 0;
    OptionSheetHooks hooks;
    // The hooks are counted so that a run ended with OK can be told from one that was cancelled.
    hooks.fitAndRedraw = [&] { ++repaints; };
    hooks.showSpacings = [&] { ++spacingsShown; };
    // Matches neither of the two dimension styles in `lists`, so a write from page 5 would be
    // noticed in the check below.
    g_settings.dimStyle = 4;
    // Armed first, as RunOptionsSheet returns only when the sheet closes. The buttons are named by
    // their ids, "1" for OK and "2" for Cancel.
    when_open<CDwoPs0>([](CDwoPs0* sheet) {
        sheet->Tabs()->setCurrentIndex(1);
        sheet_control<QLineEdit>(sheet->Page(1), 1050)->setText("2.5");
        sheet->findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(RunOptionsSheet(nullptr, drawing, g_settings, lists, hooks), QDialog::Accepted);
    EXPECT_EQ(drawing.gridSpacing, 2.5);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(spacingsShown, 1);
    // Page 5 was never shown: its OK did not run, the stored style stays.
    EXPECT_EQ(g_settings.dimStyle, 4);

    // The chosen A4 lives in the controls until OK. Cancel drops it, so the format stays 2 and the
    // repaint count stays at 1.
    when_open<CDwoPs0>([](CDwoPs0* sheet) {
        sheet_control<QComboBox>(sheet->Page(0), 1150)->setCurrentIndex(4);
        sheet->findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(RunOptionsSheet(nullptr, drawing, g_settings, lists, hooks), QDialog::Rejected);
    EXPECT_EQ(drawing.format, 2);
    EXPECT_EQ(repaints, 1);
}

TEST_F(OptionSheetsUi, ABadValueKeepsItsPageOpenWithAMessage) {
    CDwoPs0 sheet(nullptr, drawing, g_settings, lists);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    auto* grid = sheet_control<QLineEdit>(sheet.Page(1), 1050);
    grid->setText("abc");
    QString message;
    // Leaving the page checks its values, and the message box opens inside setCurrentIndex;
    // without this handler the next call would wait for a user.
    when_open<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    sheet.Tabs()->setCurrentIndex(2);
    // The switch is taken back: page 1 is current again, and page 2 does not count as shown, so a
    // later OK would not store it.
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
    EXPECT_EQ(message, "Bitte geben Sie eine Zahl ein.");
    EXPECT_FALSE(sheet.WasShown(2));
    // OK checks the page once more and opens a second box, which needs a handler of its own, as
    // each when_open serves one window.
    when_open<QMessageBox>([](QMessageBox* box) { box->accept(); });
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible()) << "OK with a bad value keeps the sheet open";
    EXPECT_EQ(drawing.gridSpacing, 1.0);
}

// A text style typed into its list is kept in Windows-1252: one with a character Windows-1252
// lacks is named and keeps the sheet open with the style as it was; "Schräg €" is stored.
TEST_F(OptionSheetsUi, ATypedTextStyleIsKeptInWindows1252OrRefusedByName) {
    // A known starting value, so that the refused text can be shown to have left the setting
    // alone.
    std::strcpy(g_settings.labelTextStyle, "standard");
    CDwoPs0 sheet(nullptr, drawing, g_settings, lists);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(3);
    QApplication::processEvents();
    auto* style = sheet_control<QComboBox>(sheet.Page(3), 1150);
    // ASSERT, since lineEdit() is null for a list that cannot be edited and the next line uses it.
    ASSERT_TRUE(style->isEditable());
    style->lineEdit()->selectAll();
    test::type_text(style->lineEdit(), QString::fromUtf8("Schräg ≠"));
    QString message;
    when_open<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    sheet.accept();
    // The message quotes the one character that has no place in Windows-1252; ä in the same text
    // does and is not the reason for the refusal.
    EXPECT_TRUE(message.contains(QString::fromUtf8("\"≠\""))) << message.toStdString();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_STREQ(g_settings.labelTextStyle, "standard");

    // The same sheet goes on after the refusal, and the corrected text can be accepted without
    // opening it anew.
    style->lineEdit()->selectAll();
    test::type_text(style->lineEdit(), QString::fromUtf8("Schräg €"));
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    // Windows-1252 has ä as the byte E4 and € as 80. The escape \xE4 ends before the g because g
    // is no hexadecimal digit.
    EXPECT_STREQ(g_settings.labelTextStyle, "Schr\xE4g \x80");
}

TEST_F(OptionSheetsUi, LayoutPagesShowViewZeroAndPresetDefaults) {
    CDwoPs1 sheet(nullptr, dialogDrawing, g_settings);
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.windowTitle(), "Layout");
    ASSERT_EQ(sheet.PageCount(), 2);
    QWidget* p6 = sheet.Page(0);
    EXPECT_EQ(p6->objectName(), "141");
    EXPECT_EQ(sheet_control<QLineEdit>(p6, 1052)->text(), "1.25");
    EXPECT_EQ(sheet_control<QComboBox>(p6, 1153)->currentText(), "hinten");
    // Nothing is compared here: sheet_control itself fails the test when a control is absent.
    for (int id : {1100, 1101, 1102, 1103}) sheet_control<QCheckBox>(p6, id);
    for (int id : {1150, 1151, 1152}) sheet_control<QComboBox>(p6, id);
    for (int id : {1050, 1051}) sheet_control<QLineEdit>(p6, id);
    auto cuts = test::texts_without_room(&sheet);
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    save_shot(&sheet, "layout_page6.png");

    // Button 1000 writes the page's heading choice to g_settings at once, without waiting for OK.
    // That is why the preset outlives the Cancel further down while the view keeps alignment 0.
    sheet_control<QComboBox>(p6, 1150)->setCurrentIndex(2);
    sheet_control<QPushButton>(p6, 1000)->click();
    EXPECT_EQ(g_settings.heading.align, 2);

    sheet.Tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    QWidget* p7 = sheet.Page(1);
    EXPECT_EQ(p7->objectName(), "142");
    EXPECT_EQ(sheet_control<QComboBox>(p7, 1150)->currentText(), "oben");
    EXPECT_EQ(sheet_control<QLineEdit>(p7, 1052)->text(), "2.5");
    cuts = test::texts_without_room(&sheet);
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    save_shot(&sheet, "layout_page7.png");
    // Typed and then cancelled, so the view must still have its chain gap of 2.5.
    sheet_control<QLineEdit>(p7, 1052)->setText("4");
    sheet.reject();
    // Cancel keeps the preset and leaves the view.
    EXPECT_EQ(g_settings.heading.align, 2);
    EXPECT_EQ(dialogDrawing.views[0].heading.align, 0);
    EXPECT_EQ(dialogDrawing.views[0].dims.chainGap, 2.5);

    // The counterpart to the Cancel above: a new sheet with the same entry, closed with OK, takes
    // the gap in view 0 to 4.
    CDwoPs1 again(nullptr, dialogDrawing, g_settings);
    again.show();
    again.Tabs()->setCurrentIndex(1);
    sheet_control<QLineEdit>(again.Page(1), 1052)->setText("4");
    again.accept();
    EXPECT_EQ(dialogDrawing.views[0].dims.chainGap, 4.0);
}

// Reads the middle pixel, away from any border. The mask removes the alpha byte; qRgb sets it to
// 0xFF, so the expected values are masked in the same way.
QRgb swatch_centre(ColourSwatch* s) {
    const QImage image = s->grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

TEST_F(OptionSheetsUi, ColourSwatchesEditAWorkingCopy) {
    // Seven colours, one for each swatch id from 1250 to 1256. Red is in the lowest byte, so
    // 0xFF0000 is blue here, the opposite of QRgb.
    ScreenColours area = {0x0000FF, 0xFF0000, 0x7F7F7F, 0x000000, 0x7F7F7F, 0x00FF00, 0xFF0000};
    const ScreenColours before = area;
    QWidget parent;
    // Placed away from the screen's corner, so that a chooser centred on its parent can be told
    // from one opened at the origin.
    parent.setGeometry(200, 150, 900, 700);
    parent.show();
    CColourDlg dialog(&parent, area);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    // Red in the lowest byte: 0x0000FF is red on the screen.
    EXPECT_EQ(swatch_centre(dialog.Swatch(0)), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(swatch_centre(dialog.Swatch(5)), qRgb(0, 255, 0) & 0xFFFFFF);
    for (int id = 1250; id <= 1256; ++id) sheet_control<ColourSwatch>(&dialog, id);
    const auto cuts = test::texts_without_room(&dialog);
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    save_shot(&dialog, "colour_dialog.png");

    QPoint centre, dialogCentre;
    when_open<CDwoCDlg>(
        [&](CDwoCDlg* colours) {
            // Both positions are read while the chooser is open, since it is closed again before
            // mouseClick returns.
            centre = colours->frameGeometry().center();
            dialogCentre = dialog.frameGeometry().center();
            EXPECT_EQ(colours->currentColor(), QColor(0x7F, 0x7F, 0x7F));
            colours->setCurrentColor(QColor(10, 20, 30));
            colours->accept();
        },
        &dialog);
    QTest::mouseClick(dialog.Swatch(4), Qt::LeftButton);
    // Two pixels of slack allow for centres halved from odd sizes.
    EXPECT_LE((centre - dialogCentre).manhattanLength(), 2) << "centred on its parent";
    // The chosen colour is packed with red lowest: 10, 20, 30 gives 0x1E140A. The swatch shows it
    // at once, yet `area` is unchanged.
    EXPECT_EQ(dialog.Working()[4], 10u | (20u << 8) | (30u << 16));
    EXPECT_EQ(swatch_centre(dialog.Swatch(4)), qRgb(10, 20, 30) & 0xFFFFFF);
    EXPECT_EQ(area, before) << "nothing reaches the area before OK";

    // Cancelling the chooser must discard its colour even though one was set, leaving the working
    // copy of swatch 0 as it was.
    when_open<CDwoCDlg>(
        [](CDwoCDlg* colours) {
            colours->setCurrentColor(QColor(1, 2, 3));
            colours->reject();
        },
        &dialog);
    dialog.OnSwatch(0);
    EXPECT_EQ(dialog.Working()[0], before[0]);
    dialog.reject();
    EXPECT_EQ(area, before) << "Cancel keeps the area's colours";

    int repaints = 0;
    // Two modal windows, one inside the other. The inner handler is armed from the outer one,
    // before OnSwatch blocks; the chooser closes first, then OK is clicked in the colour dialog.
    when_open<CColourDlg>([](CColourDlg* d) {
        when_open<CDwoCDlg>(
            [](CDwoCDlg* colours) {
                colours->setCurrentColor(QColor(200, 100, 50));
                colours->accept();
            },
            d);
        d->OnSwatch(6);
        d->findChild<QPushButton*>("1")->click();
    });
    RunColourDialog(&parent, area, [&] { ++repaints; });
    // OK copies the working colours back: 200, 100, 50 becomes 0x3264C8. The untouched swatch 0
    // keeps its value, and the redraw is asked for once.
    EXPECT_EQ(area[6], 200u | (100u << 8) | (50u << 16));
    EXPECT_EQ(area[0], before[0]);
    EXPECT_EQ(repaints, 1);
}

TEST_F(OptionSheetsUi, DefaultsDialogSavesOrLoadsTheDefaultsFile) {
    test::TempDir dir;
    test::RecordingMessages messages;
    // g_cfDir is global, so it is kept here and put back in the last line; in between, the
    // defaults file goes to the temporary folder.
    const std::filesystem::path keepCf = g_cfDir;
    g_cfDir = dir.path();
    int repaints = 0;
    // The value to be saved. It is changed to 0.9 before the second run, so reading 0.6 afterwards
    // proves that it came from the file.
    g_settings.charWidth = 0.6;
    when_open<CDefaultsDlg>([](CDefaultsDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Standardwerte");
        EXPECT_TRUE(sheet_control<QRadioButton>(d, 1350)->isChecked());
        const auto cuts = test::texts_without_room(d);
        EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
        save_shot(d, "defaults_dialog.png");
        // Chooses Load and then Save again: the choice standing when OK is clicked is the one
        // carried out.
        sheet_control<QRadioButton>(d, 1351)->click();
        sheet_control<QRadioButton>(d, 1350)->click();
        d->findChild<QPushButton*>("1")->click();
    });
    RunDefaultsDialog(nullptr, drawing, [&] { ++repaints; });
    // file_size throws when the file does not exist, so the check covers both its presence and its
    // length. Saving changes nothing on the screen, hence no repaint.
    EXPECT_EQ(std::filesystem::file_size(dir / "RUMOZE.CFG"), 289u);
    EXPECT_EQ(repaints, 0);

    g_settings.charWidth = 0.9;
    when_open<CDefaultsDlg>([](CDefaultsDlg* d) {
        // Save is chosen again at every opening.
        EXPECT_TRUE(sheet_control<QRadioButton>(d, 1350)->isChecked());
        sheet_control<QRadioButton>(d, 1351)->click();
        d->findChild<QPushButton*>("1")->click();
    });
    // Loading replaces the settings the drawing is shown with, so the redraw runs once, without
    // any message box.
    RunDefaultsDialog(nullptr, drawing, [&] { ++repaints; });
    EXPECT_EQ(g_settings.charWidth, 0.6);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(messages.boxes.empty());
    g_cfDir = keepCf;
}

}  // namespace
}  // namespace rumo
