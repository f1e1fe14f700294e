// The load page's widget on the offscreen platform, found by its control ids: picks applying the
// template to members, the imperfection type's fields, a load case's name typed, and a picture of
// the page.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "edit/load_page.h"
#include "edit/ui/object_dialog.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/text_room.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

constexpr int TAB_LOADS = 7;

class LoadPageWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        ObjectDialog::set_last_tab(TAB_LOADS);
        LoadPage::reset_record();
        const double xyz[4][3] = {{0, 0, 0}, {0, 0, 4}, {5, 0, 4}, {5, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            KnotRecord k;
            k.nr = i + 1;
            k.x = xyz[i][0];
            k.y = xyz[i][1];
            k.z = xyz[i][2];
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
        for (int m = 1; m <= 3; ++m) {
            StabRecord s;
            s.nr = m;
            s.node_a = m;
            s.node_b = m + 1;
            s.nseg = 1;
            s.length = m == 2 ? 5 : 4;
            dbm_put(CHAP_STAB, m, &s);
        }
        StlbRecord lc;
        lc.nr = 1;
        lc.output = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        LoadPage::record().lc = 1;
    }

    std::unique_ptr<ObjectDialog> open() {
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        fake->sys.gravity[2] = 1;
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        return dlg;
    }
    template <class W>
    static W* find(ObjectDialog& d, const char* id) {
        W* w = d.findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(LoadPageWidgetTest, PickingThreeMembersAddsThreeLoads) {
    auto dlg = open();
    EXPECT_EQ(dlg->current_page()->objectName(), "dlg_obj_last");
    EXPECT_TRUE(find<QRadioButton>(*dlg, "2334")->isChecked());
    for (int m = 1; m <= 3; ++m) dlg->on_pick(m, 6, 0);
    auto* loads = find<QListWidget>(*dlg, "1076");
    ASSERT_EQ(loads->count(), 3);
    EXPECT_EQ(loads->item(2)->text(), "S     3  SPZ");
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 3);
    EXPECT_TRUE(fake->view_sink.saw("loads 1 3"));
    EXPECT_EQ(find<QLineEdit>(*dlg, "1400")->text(), "3");

    if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
        const QPixmap shot = dlg->grab();
        EXPECT_TRUE(shot.save(QString(dir) + "/load_page.png"));
    }
}

TEST_F(LoadPageWidgetTest, ImperfectionTypeShowsRelativePositionsWithoutUnits) {
    auto dlg = open();
    dlg->on_pick(2, 6, 0);
    auto* refs = find<QComboBox>(*dlg, "2164");
    refs->setCurrentIndex(6);
    Q_EMIT refs->activated(6);
    EXPECT_TRUE(find<QLabel>(*dlg, "2512")->isVisible());
    EXPECT_EQ(find<QLineEdit>(*dlg, "1401")->text(), "5.000");
    auto* types = find<QComboBox>(*dlg, "2195");
    const int vkr = types->findData(LOAD_VKR);
    ASSERT_GE(vkr, 0);
    types->setCurrentIndex(vkr);
    Q_EMIT types->activated(vkr);
    // The imperfection acts on the whole member: its positions are set and not shown.
    const LastRecord stored = [] {
        LastRecord l;
        dbm_get(CHAP_LAST, 1, &l);
        return l;
    }();
    EXPECT_EQ(stored.a, 0);
    EXPECT_EQ(stored.b, 1);
    EXPECT_EQ(stored.ref, 8);
    for (const char* id : {"1402", "1403"})
        EXPECT_FALSE(find<QLineEdit>(*dlg, id)->isVisible()) << id;
    EXPECT_EQ(find<QComboBox>(*dlg, "2164")->currentIndex(), 7);
    for (const char* id : {"2511", "2512", "2513"})
        EXPECT_FALSE(find<QLabel>(*dlg, id)->isVisible()) << id;
}

// A value typed into one field of a member load between a and b, and what the field then shows.
struct FieldRow {
    const char* name;
    const char* field;
    const char* typed;
    const char* shown;
};

void PrintTo(const FieldRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadPageFieldWidth : public LoadPageWidgetTest,
                           public ::testing::WithParamInterface<FieldRow> {};

// Nobody resizes the dialog: the fields fit at the size it takes by itself.
TEST_P(LoadPageFieldWidth, EveryFieldShowsItsWholeValueAtTheFirstSize) {
    const FieldRow& row = GetParam();
    // The page opens on the self weight, as it does in a new session, so the dialog takes its
    // size without the load's fields; then the engineer chooses load case 1.
    LoadPage::record().lc = 0;
    auto dlg = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* cases = find<QListWidget>(*dlg, "1991");
    ASSERT_EQ(cases->item(0)->data(Qt::UserRole).toInt(), 1);
    cases->setCurrentRow(0);
    dlg->on_pick(2, 6, 0);
    auto* types = find<QComboBox>(*dlg, "2195");
    const int sgz = types->findData(LOAD_SGZ);
    ASSERT_GE(sgz, 0);
    types->setCurrentIndex(sgz);
    Q_EMIT types->activated(sgz);

    auto* field = find<QLineEdit>(*dlg, row.field);
    ASSERT_TRUE(field->isVisible());
    field->setText(row.typed);
    Q_EMIT field->editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), row.shown);

    // Every field of the load, the typed one and its neighbours, shows its value whole.
    for (const char* id : {"1400", "1401", "1402", "1403", "1404", "1405", "1406"}) {
        auto* f = find<QLineEdit>(*dlg, id);
        if (!f->isVisible()) continue;
        const std::vector<test::TextCut> cuts = test::texts_without_room(f);
        EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    }
    // So does the list of load types, whichever type is chosen.
    const std::vector<test::TextCut> type_cuts = test::texts_without_room(types);
    EXPECT_TRUE(type_cuts.empty()) << test::describe(type_cuts);
    if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
        EXPECT_TRUE(dlg->grab().save(QString(dir) + "/load_fields_" + row.name + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, LoadPageFieldWidth,
    ::testing::Values(FieldRow{"value_10", "1404", "10", "10.000"},
                      FieldRow{"start_32_5", "1402", "32.5", "32.500"},
                      FieldRow{"length_largest", "1403", "9999.999", "9999.999"},
                      FieldRow{"value_most_negative", "1404", "-9999.999", "-9999.999"},
                      FieldRow{"member_largest", "1400", "100000", "100000"}),
    [](const ::testing::TestParamInfo<FieldRow>& row) { return std::string(row.param.name); });

// A load case's name typed with the keys goes into its record as Windows-1252 bytes, one per
// character up to the field's 23; a character Windows-1252 lacks is named in a box and the name
// stays as it was, never stored with "?".
struct TypedCaseName {
    const char* name;
    const char* typed;    // UTF-8
    const char* stored;   // the record's bytes afterwards
    const char* refused;  // the character the box names; nullptr: no box
};

void PrintTo(const TypedCaseName& row, std::ostream* os) {
    *os << row.name;
}

class LoadCaseNames : public LoadPageWidgetTest,
                      public ::testing::WithParamInterface<TypedCaseName> {};

TEST_P(LoadCaseNames, AreStoredAsTheirBytesOrRefusedByName) {
    const TypedCaseName& row = GetParam();
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    std::snprintf(lc.name, sizeof lc.name, "St\xE4ndig");
    dbm_put(CHAP_STLB, 1, &lc);
    test::RecordingMessages messages;
    auto dlg = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* name = find<QLineEdit>(*dlg, "2219");
    EXPECT_EQ(name->text(), QString::fromUtf8("Ständig"));
    name->setFocus();
    name->selectAll();
    test::type_text(name, QString::fromUtf8(row.typed));
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    EXPECT_EQ(std::string(lc.name, strnlen(lc.name, sizeof lc.name)), row.stored);
    test::expect_refusal(messages, row.refused);
    if (row.refused) {
        EXPECT_EQ(name->text(), QString::fromUtf8("Ständig"));  // the field shows the stored name again
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, LoadCaseNames,
    ::testing::Values(
        TypedCaseName{"euro_and_umlaut", "Schnee (Höhe) €", "Schnee (H\xF6he) \x80", nullptr},
        TypedCaseName{"field_full_of_umlauts", "äöüäöüäöüäöüäöüäöüäöüäöüä",
                      "\xE4\xF6\xFC\xE4\xF6\xFC\xE4\xF6\xFC\xE4\xF6\xFC\xE4\xF6\xFC\xE4"
                      "\xF6\xFC\xE4\xF6\xFC\xE4\xF6",
                      nullptr},
        TypedCaseName{"greek_letter", "Wind α", "St\xE4ndig", "α"},
        TypedCaseName{"arrow", "Wind →", "St\xE4ndig", "→"}),
    [](const ::testing::TestParamInfo<TypedCaseName>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
