// rumod as the user meets it, in the test's own application on the offscreen platform: started on
// a working copy of the sample position, its sheet confirmed, cancelled or refused a save; the
// sheet's tabs, title, place, help and page life; a picture of the sheet; the sheet's first size,
// in which every tab and the whole rows of the cross-section and member grids show.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/rumod/sheet.h"
#include "apps/rumod/startup.h"
#include "apps/rumod/table_input.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/table_page_widget.h"
#include "tables/ui/tabs_page.h"
#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_room.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string rumod_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every record of every chapter of a model file, by chapter and number.
using Records = std::map<std::pair<int, int>, std::string>;
Records rumod_records(const fs::path& path) {
    Records out;
    if (model_read(path.c_str()) != 1) return out;
    for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) {
        const ChapterDef* def = chapter_def(ic);
        if (!def) continue;
        std::string buffer(static_cast<size_t>(def->lrec), '\0');
        for (int n = 1; n <= dbm_mrec(ic); ++n)
            if (dbm_get(ic, n, buffer.data()) > 0) out[{ic, n}] = buffer;
    }
    return out;
}

class Rumod : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        pos = dir / "portal frame.rmo";
        fs::copy_file(RUMO_SAMPLE_POSITION, pos);
        RTFX_SetCurrentFile(pos.c_str());
        tables::install_dialog_key_rules();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(pos, fs::perms(0644), ec);
    }
    // Runs rumod; `step` gets its sheet once it runs and must close it.
    int run(std::function<void(TableSheet&)> step) {
        test::when_modal_opens([step = std::move(step)](QWidget* modal) {
            auto* sheet = qobject_cast<TableSheet*>(modal);
            ASSERT_NE(sheet, nullptr) << "the first window is the sheet";
            step(*sheet);
            if (sheet->isVisible()) sheet->done(QDialog::Rejected);
        });
        return rumod_run();
    }
    static void click(TableSheet& sheet, const char* button) {
        sheet.findChild<QPushButton*>(button)->click();
    }
    test::TempDir dir;
    fs::path pos;
    test::RecordingMessages boxes;
};

TEST_F(Rumod, OkWithoutAChangeWritesTheSameRecords) {
    const Records before = rumod_records(pos);
    ASSERT_GT(before.size(), 10u);
    const auto written = fs::last_write_time(pos);
    EXPECT_EQ(run([](TableSheet& sheet) { click(sheet, "ok"); }), TABLE_INPUT_OK);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NE(fs::last_write_time(pos), written) << "the position was written";
    EXPECT_TRUE(fs::exists(section_db_path(pos.string()))) << "with its section database";
    EXPECT_EQ(rumod_records(pos), before);
}

TEST_F(Rumod, CancelAsksAndNoLeavesThePositionByteForByte) {
    const std::string before = rumod_bytes(pos);
    boxes.answer(0);
    EXPECT_EQ(run([](TableSheet& sheet) { click(sheet, "cancel"); }), TABLE_INPUT_OK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(boxes.boxes[0].text, "Änderungen sichern?");
    EXPECT_EQ(rumod_bytes(pos), before);
    EXPECT_FALSE(fs::exists(section_db_path(pos.string())));
}

// Yes to the question saves as OK does: members, couplings and loads of a missing node go.
TEST_F(Rumod, CancelAndYesSavesWithoutWhatHangsOnAMissingNode) {
    ASSERT_GE(model_load(pos.c_str(), 0), 0);
    int members = 0, loads = 0;
    StabRecord s;
    for (int n = 1; n <= dbm_mrec(CHAP_STAB); ++n)
        if (dbm_get(CHAP_STAB, n, &s) > 0) ++members;
    int gone_members = 0;
    for (int n = 1; n <= dbm_mrec(CHAP_STAB); ++n)
        if (dbm_get(CHAP_STAB, n, &s) > 0 && (s.node_a == 2 || s.node_b == 2)) ++gone_members;
    ASSERT_GT(gone_members, 0);
    loads = dbm_nrec(CHAP_LAST);
    dbm_del(CHAP_KNOT, 2);
    ASSERT_EQ(model_save(nullptr), 1);
    dbm_free_chapters();

    boxes.answer(1);
    EXPECT_EQ(run([](TableSheet& sheet) { click(sheet, "cancel"); }), TABLE_INPUT_OK);
    ASSERT_EQ(model_read(pos.c_str()), 1);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), members - gone_members);
    for (int n = 1; n <= dbm_mrec(CHAP_STAB); ++n) {
        if (dbm_get(CHAP_STAB, n, &s) > 0) {
            EXPECT_TRUE(s.node_a != 2 && s.node_b != 2) << n;
        }
    }
    LastRecord l;
    for (int n = 1; n <= dbm_mrec(CHAP_LAST); ++n) {
        if (dbm_get(CHAP_LAST, n, &l) > 0) {
            EXPECT_FALSE(l.target_kind == LOAD_ON_NODE && l.target == 2) << n;
        }
    }
    EXPECT_LE(dbm_nrec(CHAP_LAST), loads);
}

// A save that fails is reported, the sheet stays for another try; giving up ends with a code
// that rumo reports, and the position keeps its last good contents.
TEST_F(Rumod, AFailedSaveKeepsTheSheetAndGivingUpEndsWithAnErrorCode) {
    const std::string before = rumod_bytes(pos);
    fs::permissions(pos, fs::perms(0444));
    bool stayed = false;
    size_t reported = 0;
    boxes.answer(0);
    const int code = run([&](TableSheet& sheet) {
        click(sheet, "ok");
        stayed = sheet.isVisible();
        reported = boxes.boxes.size();
        click(sheet, "cancel");
    });
    EXPECT_EQ(code, TABLE_INPUT_NOT_SAVED);
    EXPECT_TRUE(stayed) << "the sheet stays open after the failed save";
    ASSERT_GE(reported, 1u) << "the failure is reported";
    EXPECT_NE(boxes.boxes[0].text.find(pos.filename().string()), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes.back().text, "Änderungen sichern?");
    EXPECT_EQ(rumod_bytes(pos), before);
}

TEST_F(Rumod, AfterAFailedSaveTheNextTryCanSucceed) {
    const Records before = rumod_records(pos);
    fs::permissions(pos, fs::perms(0444));
    bool stayed = false;
    const int code = run([&](TableSheet& sheet) {
        click(sheet, "ok");
        stayed = sheet.isVisible();
        fs::permissions(pos, fs::perms(0644));
        click(sheet, "ok");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(code, TABLE_INPUT_OK);
    EXPECT_EQ(rumod_records(pos), before);
}

// One box says why, as rumo gives the reason, and no sheet comes.
TEST_F(Rumod, APositionThatCannotBeOpenedShowsNoSheet) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    } rows[] = {
        {"missing file", [&] { RTFX_SetCurrentFile((dir / "missing.rmo").c_str()); },
         "Fehler beim Öffnen der RUMO-Datenbank\nDatei oder Verzeichnis nicht gefunden"},
        {"not a model file",
         [&] {
             std::ofstream(dir / "junk.rmo") << "no model";
             RTFX_SetCurrentFile((dir / "junk.rmo").c_str());
         },
         "Fehler beim Öffnen der RUMO-Datenbank\nDie Datei ist keine RUMO-Datei."},
        {"link loop",
         [&] {
             fs::create_symlink(dir / "b.rmo", dir / "loop.rmo");
             fs::create_symlink(dir / "loop.rmo", dir / "b.rmo");
             RTFX_SetCurrentFile((dir / "loop.rmo").c_str());
         },
         "Fehler beim Öffnen der RUMO-Datenbank\nZu viele Ebenen aus symbolischen Verknüpfungen"},
        {"no current position", [] { RTFX_SetCurrentFile(""); },
         "Fehler beim Öffnen der RUMO-Datenbank\nEs ist keine aktuelle Position eingestellt; die "
         "Tabelleneingabe bearbeitet die Position, die in KV-RUMO geöffnet ist."},
        // rumo has a position open, but the settings that would hand it over cannot be read:
        // the one box names them as the cause from its first line on, and nothing else.
        {"settings file a pipe",
         [&] {
             RTFX_SetCurrentFile(pos.c_str());
             test::make_odd_file(dir / "config" / "host.ini", test::OddFile::fifo);
             host_reload_settings(false);
         },
         "Fehler beim Lesen der Einstellungen\nDie Einstellungsdatei " +
             (dir / "config" / "host.ini").string() +
             " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät) und wird nicht gelesen.\n"
             "Über diese Datei übergibt KV-RUMO die Position."},
    };
    for (const auto& r : rows) {
        boxes.boxes.clear();
        r.arrange();
        EXPECT_EQ(rumod_run(), TABLE_INPUT_NOT_OPENED) << r.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << r.name;
        EXPECT_EQ(boxes.boxes.back().text, r.message) << r.name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << r.name;
    }
}

// A section database that is a link looping or leading nowhere: one box at the start says the real
// reason, as rumo does, and the sheet comes all the same.
TEST_F(Rumod, ASectionDatabaseLinkThatLeadsNowhereIsSaidOnceAtTheStart) {
    const fs::path teq = section_db_path(pos.string());
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string reason;
    } rows[] = {
        {"link loop",
         [&] {
             fs::create_symlink(dir / "b.teq", teq);
             fs::create_symlink(teq, dir / "b.teq");
         },
         " kann nicht ersetzt werden: Zu viele Ebenen aus symbolischen Verknüpfungen"},
        {"dangling link", [&] { fs::create_symlink(dir / "weg" / "x.teq", teq); },
         " ist eine symbolische Verknüpfung auf die fehlende Datei " +
             (dir / "weg" / "x.teq").string()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::error_code ec;
        fs::remove(teq, ec);
        fs::remove(dir / "b.teq", ec);
        r.arrange();
        boxes.boxes.clear();
        size_t at_start = 0;
        boxes.answer(0);
        EXPECT_EQ(run([&](TableSheet& sheet) {
                      at_start = boxes.boxes.size();
                      click(sheet, "cancel");
                  }),
                  TABLE_INPUT_OK);
        ASSERT_EQ(at_start, 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Die Position \"" + pos.string() +
                                           "\" kann hier nicht gespeichert werden.\nDie Datei " +
                                           teq.string() + r.reason);
    }
}

TEST_F(Rumod, APositionAnotherProgramHoldsIsLeftAlone) {
    PositionLock other;
    ASSERT_EQ(other.acquire(pos, "rumo"), PositionLock::Result::taken);
    const std::string before = rumod_bytes(pos);
    EXPECT_EQ(rumod_run(), TABLE_INPUT_NOT_OPENED);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("wird gerade von rumo"), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_EQ(rumod_bytes(pos), before);
}

// A folder, a pipe or a link in the lock file's place: nothing would keep a second program off the
// position, so it opens read-only. One box at the start says why, the sheet's title is marked, OK
// is refused and the position stays as it was.
TEST_F(Rumod, ALockThatCannotBeMadeOpensThePositionReadOnly) {
    const fs::path lock = position_lock_file(pos);
    for (const test::OddFile kind : test::kOddFiles) {
        SCOPED_TRACE(test::odd_file_name(kind));
        test::make_odd_file(lock, kind);
        const std::string reason =
            kind == test::OddFile::endless
                ? " ist eine symbolische Verknüpfung auf /dev/zero, keine gewöhnliche Datei."
                : " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät).";
        const std::string before = rumod_bytes(pos);
        boxes.boxes.clear();
        boxes.answer(0);
        size_t at_start = 0;
        QString title;
        bool stayed = false;
        const int code = run([&](TableSheet& sheet) {
            at_start = boxes.boxes.size();
            title = sheet.windowTitle();
            click(sheet, "ok");
            stayed = sheet.isVisible();
        });
        EXPECT_EQ(code, TABLE_INPUT_NOT_SAVED);
        ASSERT_EQ(at_start, 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Die Position \"" + pos.string() +
                      "\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet.\n"
                      "Die Sperrdatei " +
                      lock.string() + reason);
        EXPECT_EQ(title.toStdString(), "KV-RUMO - " + pos.string() + " (schreibgeschützt)");
        EXPECT_TRUE(stayed) << "OK is refused";
        ASSERT_GE(boxes.boxes.size(), 2u);
        EXPECT_NE(boxes.boxes[1].text.find("Die Position ist schreibgeschützt geöffnet."),
                  std::string::npos)
            << boxes.boxes[1].text;
        EXPECT_EQ(rumod_bytes(pos), before);
        EXPECT_EQ(position_access(pos), PositionAccess::free) << "the mark goes with rumod";
        EXPECT_FALSE(fs::exists(section_db_path(pos.string())));
    }
    std::error_code ec;
    fs::remove_all(lock, ec);
}

class SheetLook : public Rumod {};

TEST_F(SheetLook, TabsInOrderTitlePlaceAndHelp) {
    const struct {
        const char* name;
        const char* setting;
        int x, y;
    } rows[] = {{"stored place", "250,120,", 250, 120}, {"no place stored", "", 10, 10}};
    for (const auto& r : rows) {
        host_set("setp/WsaveTD", r.setting);
        TableSheet sheet([] { return true; });
        EXPECT_EQ(sheet.pos(), QPoint(r.x, r.y)) << r.name;
        EXPECT_EQ(sheet.windowTitle().toStdString(), "KV-RUMO - " + pos.string()) << r.name;
    }
    TableSheet sheet([] { return true; });
    sheet.show();
    const char* captions[] = {"Ko.-Systeme", "Lager + Gelenke", "Materialien", "Querschnitte",
                              "Knoten",      "Kopplungen",      "Stäbe",       "Lasten"};
    QTabBar* bar = sheet.tabs()->tabBar();
    ASSERT_EQ(sheet.tabs()->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sheet.tabs()->tabText(i).toStdString(), captions[i]) << i;
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(captions[i]))
            << captions[i] << " is shown whole";
    }

    // F1 opens the active tab's topic (no help is installed here: the box names it).
    sheet.tabs()->setCurrentIndex(4);
    boxes.boxes.clear();
    sheet.help();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("/tab_knot.htm"), std::string::npos) << boxes.boxes[0].text;

    const QImage picture = sheet.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(test::shot_path("rumod_sheet.png")));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << "the sheet is drawn, not blank";
}

// A page that counts what the sheet asks of it.
class CountingPage final : public tables::TabsPage {
  public:
    int made = 0, loads = 0, saves = 0;
    bool refuse = false;
    void edit() { Q_EMIT modified(); }
    void load() override { ++loads; }
    bool save() override {
        ++saves;
        return !refuse;
    }

  protected:
    void init_controls() override { ++made; }
};

TEST_F(SheetLook, PagesLoadWhenShownSaveWhenLeftAndAtCloseOnlyWhenActiveOrChanged) {
    std::vector<CountingPage*> pages;
    int writes = 0;
    TableSheet sheet([&] { return ++writes, true; },
                     [&](int) {
                         pages.push_back(new CountingPage);
                         return pages.back();
                     });
    ASSERT_EQ(pages.size(), 8u);
    EXPECT_EQ(pages[0]->made, 1);
    EXPECT_EQ(pages[0]->loads, 1);
    EXPECT_EQ(pages[4]->made, 0) << "made on first showing";
    sheet.tabs()->setCurrentIndex(4);
    EXPECT_EQ(pages[0]->saves, 1);
    EXPECT_EQ(pages[4]->made, 1);
    EXPECT_EQ(pages[4]->loads, 1);
    sheet.tabs()->setCurrentIndex(6);
    sheet.tabs()->setCurrentIndex(4);
    EXPECT_EQ(pages[4]->made, 1);
    EXPECT_EQ(pages[4]->loads, 2) << "loaded on every later showing";

    pages[4]->refuse = true;
    sheet.tabs()->setCurrentIndex(0);
    EXPECT_EQ(sheet.tabs()->currentIndex(), 4) << "a page that refuses to save is kept";
    sheet.accept();
    EXPECT_EQ(writes, 0);
    pages[4]->refuse = false;

    const int saves0 = pages[0]->saves, saves6 = pages[6]->saves;
    pages[6]->edit();
    sheet.accept();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(pages[0]->saves, saves0) << "a page left earlier does not write again";
    EXPECT_EQ(pages[6]->saves, saves6 + 1) << "a changed page does";
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The sheet of the running program at the size it opens with: every tab in the strip; on the
// cross-section and member pages, once shown, every column of the grid in view beside the page's
// controls with its heading whole, and the sheet still on the screen (moved up when it grew).
TEST_F(SheetLook, FirstSizeShowsEveryTabAndTheGridsWholeRows) {
    // Where rumo's object dialog stands by default: a taller page would reach below the screen.
    host_set("setp/WsaveTD", "100,100,");
    bool checked = false;
    run([&](TableSheet& sheet) {
        QApplication::processEvents();
        const QRect screen = sheet.screen()->availableGeometry();
        const auto tab_cuts = test::texts_without_room(sheet.tabs()->tabBar());
        EXPECT_TRUE(tab_cuts.empty()) << test::describe(tab_cuts);
        for (const int page : {3, 6}) {
            const std::string caption = tables::page_caption(page);
            SCOPED_TRACE(caption);
            sheet.tabs()->setCurrentIndex(page);
            QApplication::processEvents();
            auto* table = dynamic_cast<tables::TablePageWidget*>(sheet.page(page));
            ASSERT_NE(table, nullptr);
            const tables::GridWidget* grid = table->grid_widget();
            ASSERT_NE(grid, nullptr);
            const QHeaderView* head = grid->horizontalHeader();
            int shown = 0;
            for (int c = 0; c < head->count(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                ++shown;
                const QString text = head->model()->headerData(c, Qt::Horizontal).toString();
                int needed = 0;
                for (const QString& line : text.split('\n'))
                    needed = std::max(needed, head->fontMetrics().horizontalAdvance(line));
                EXPECT_GE(head->sectionSize(c), needed) << text.toStdString();
                EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c),
                          grid->viewport()->width())
                    << text.toStdString() << " lies outside the grid's view";
            }
            EXPECT_GE(shown, 4);
            const auto cuts = test::texts_without_room(table);
            EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
            EXPECT_TRUE(screen.contains(sheet.frameGeometry()))
                << "the sheet grew past the screen's edge";
            sheet.grab().save(test::shot_path(QString("rumod_first_size_%1.png").arg(page)));
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace rumo
