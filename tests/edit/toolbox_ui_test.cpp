// The toolbox on the offscreen platform, found by control ids: the tab it opens on, pages made
// per tab and plugged in per tab, what reaches a page from the view, the values the delete and
// clean-up pages keep for the run, and pictures of both pages.
#include "edit/ui/toolbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// A page that shows a preview and records what reaches it.
class RecordingPage final : public ToolboxPage {
  public:
    RecordingPage(QWidget* parent, EditServices& services, std::vector<std::string>& log)
        : ToolboxPage(parent, services), log_(log) {
        setObjectName("page_recording");
        status_line("verschoben");
        ToolboxPreview p;
        p.lines.push_back({{0, 0, 0}, {1, 0, 0}});
        p.points.push_back({1, 0, 0});
        show_preview(p);
    }
    QLabel* status() { return findChild<QLabel*>("2510"); }

  protected:
    void pick(int number, int kind, int modifier) override {
        log_.push_back(std::to_string(number) + " " + std::to_string(kind) + " " +
                       std::to_string(modifier));
    }
    void reread() override { log_.push_back("reread"); }

  private:
    std::vector<std::string>& log_;
};

class ToolboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        tbx_remember_tab(0);
        tbx_cleanup_page_values() = {};
        for (int i = 1; i <= 3; ++i) {
            KnotRecord k;
            k.nr = i;
            k.x = i;
            dbm_put(CHAP_KNOT, i, &k);
        }
        for (int i = 1; i <= 2; ++i) {
            StabRecord s;
            s.nr = i;
            s.node_a = i;
            s.node_b = i + 1;
            s.nseg = 1;
            dbm_put(CHAP_STAB, i, &s);
        }
    }
    void TearDown() override {
        toolbox_set_page_factory(TBX_SHIFT_COPY, {});
        toolbox_set_group_opener({});
        dbm_free_chapters();
    }

    std::unique_ptr<Toolbox> open(int param) {
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        auto box = std::make_unique<Toolbox>(nullptr, WP_WORK_X, std::move(services), param);
        box->show();
        return box;
    }
    static QTabBar* tabs(Toolbox& t) { return t.findChild<QTabBar*>("1073"); }
    template <class W>
    static W* control(Toolbox& t, const char* id) {
        W* w = t.current_page() ? t.current_page()->findChild<W*>(id) : nullptr;
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void shot(Toolbox& t, const char* file) {
        QDir().mkpath(RUMO_SCREENSHOT_DIR);
        EXPECT_TRUE(t.grab().save(QString(RUMO_SCREENSHOT_DIR "/") + file));
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(ToolboxTest, OpensOnTabZeroThenTheMovePageForParameterTwo) {
    auto box = open(-1);
    EXPECT_EQ(box->windowTitle(), " Toolbox");
    ASSERT_EQ(tabs(*box)->count(), TBX_TABS);
    EXPECT_EQ(box->current_tab(), 0);
    EXPECT_EQ(tabs(*box)->tabText(8), "Teilbereiche Löschen");
    // A tab without a page of this version says so.
    EXPECT_NE(control<QLabel>(*box, "pending_text"), nullptr);
    box.reset();
    box = open(2);
    EXPECT_EQ(tabs(*box)->tabText(tabs(*box)->currentIndex()), "Verschieben");
    box.reset();
    box = open(-1);
    EXPECT_EQ(box->current_tab(), 2) << "the move page is remembered";
    box->choose_tab(9);
    box.reset();
    EXPECT_EQ(open(-1)->current_tab(), 9);
}

TEST_F(ToolboxTest, APluggedInPageGetsPicksAndRereadsAndLosesItsPreview) {
    std::vector<std::string> log;
    toolbox_set_page_factory(TBX_SHIFT_COPY, [&log](QWidget* parent, EditServices& s) {
        return new RecordingPage(parent, s, log);
    });
    auto box = open(0);
    auto* page = dynamic_cast<RecordingPage*>(box->current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(fake->view_sink.saw("preview 1 lines 1 points"));
    fake->sys.current_group = 4;
    box->on_pick(7, 6, 1);
    EXPECT_EQ(page->status()->text(),
              " Es werden alle Objekte der aktuellen Gruppe 000 verschoben");
    box->on_pick(0, 0, 0);  // after a change of groups
    EXPECT_EQ(page->status()->text(),
              " Es werden alle Objekte der aktuellen Gruppe 005 verschoben");
    box->on_reread();
    EXPECT_EQ(log, (std::vector<std::string>{"7 6 1", "0 0 0", "reread"}));
    box->choose_tab(TBX_DELETE);
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 0 points"));
}

TEST_F(ToolboxTest, DeletePageRemovesTheGroupOnYes) {
    auto box = open(TBX_DELETE);
    auto* ok = control<QPushButton>(*box, "1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK (undo)");
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_EQ(ok->toolTip(), "Diese Aktion kann rückgängig\ngemacht werden");
    EXPECT_EQ(control<QLabel>(*box, "2510")->text(),
              " Es werden alle Objekte der aktuellen Gruppe 000 gelöscht");
    shot(*box, "toolbox_delete_page.png");
    QWidget* opened_beside = nullptr;
    toolbox_set_group_opener([&](QWidget* t) { opened_beside = t; });
    QTest::mouseClick(control<QPushButton>(*box, "1010"), Qt::LeftButton);
    EXPECT_EQ(opened_beside, box.get());

    fake->answer = false;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2);
    fake->answer = true;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_EQ(fake->questions.size(), 2u);
}

TEST_F(ToolboxTest, PagesReopenWithTheValuesOfTheirLastUse) {
    auto box = open(TBX_CLEANUP);
    auto* ok = control<QPushButton>(*box, "1");
    auto* db = control<QCheckBox>(*box, "1213");
    auto* field = control<QLineEdit>(*box, "1400");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(db->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    QTest::mouseClick(control<QCheckBox>(*box, "1203"), Qt::LeftButton);
    EXPECT_TRUE(db->isEnabled());
    QTest::mouseClick(db, Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(*box, "1208"), Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    ASSERT_TRUE(field->isEnabled());
    field->setText("0.25");
    QFocusEvent leave(QEvent::FocusOut);  // leaving the field takes the value
    QApplication::sendEvent(field, &leave);
    EXPECT_EQ(tbx_cleanup_page_values().a_over_l, 0.25);
    // Return in the field takes the value but never runs the clean-up: only a click does.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fake->undo_pushes, 0);
    box->choose_tab(TBX_DELETE);
    QTest::mouseClick(control<QCheckBox>(*box, "1200"), Qt::LeftButton);
    box.reset();

    box = open(TBX_CLEANUP);
    EXPECT_TRUE(control<QCheckBox>(*box, "1203")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1213")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1208")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*box, "1202")->isChecked());
    EXPECT_EQ(control<QLineEdit>(*box, "1400")->text(), "0.250");
    shot(*box, "toolbox_cleanup_page.png");
    // "alles" and "nichts" leave the hinge box alone; the database box follows the sections.
    QTest::mouseClick(control<QPushButton>(*box, "1601"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(*box, "1207")->isChecked());
    QTest::mouseClick(control<QPushButton>(*box, "1600"), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>(*box, "1213")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1208")->isChecked());
    box->choose_tab(TBX_DELETE);
    EXPECT_FALSE(control<QCheckBox>(*box, "1200")->isChecked()) << "unchecked at every opening";
}

}  // namespace
}  // namespace rumo
