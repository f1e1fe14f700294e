// rumod's load page end to end, in the test's own application on the offscreen platform: a
// cantilever position is handed to rumod as rumo hands it over, the user changes the tip force on
// the load page and confirms, and the calculation of the position rumod wrote gives the
// closed-form tip deflection P L³ / 3 E I of the new force. A small imposed displacement on the
// same page survives the round trip byte for byte.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "apps/rumod/sheet.h"
#include "apps/rumod/startup.h"
#include "apps/rumod/table_input.h"
#include "engine/calc_run.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tables/last_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/last_table_page.h"
#include "tables/ui/tabs_page.h"
#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A steel section by its values, E and G in N/mm², A in cm², I in cm⁴.
constexpr double E = 210000, G = 81000, AREA = 53.8, I1 = 8356, I2 = 604, IT = 20.1;
constexpr double LENGTH = 3.0;
constexpr double EI = E * 1e3 * I1 * 1e-8;  // kNm²

class RumodLoads : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        pos = dir / "cantilever.rmo";
        RTFX_SetCurrentFile(pos.c_str());
        tables::install_dialog_key_rules();
    }
    void TearDown() override { dbm_free_chapters(); }

    // A plane cantilever fixed at node 1 with a global tip force at node 2 and an imposed
    // settlement of the support, written as the position.
    void write_cantilever(double p) {
        ASSERT_GE(model_load(pos.c_str(), SYS_PLANE_FRAME), 0);
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        m.E = E;
        m.G = G;
        m.gamma = 78.5;
        m.gamma_m = 1.1;
        dbm_put(CHAP_MATE, 1, &m);
        QuerRecord q;
        q.nr = 1;
        q.IQT = IQT_STATIC;
        q.material = 1;
        q.npro = 1;
        q.Ax = AREA;
        q.I1 = I1;
        q.I2 = I2;
        q.Ix = IT;
        dbm_put(CHAP_QUER, 1, &q);
        GeleRecord g;
        g.nr = 1;
        for (double& s : g.spring) s = -1;
        dbm_put(CHAP_GELE, 1, &g);
        KnotRecord a;
        a.nr = 1;
        a.support = 1;
        dbm_put(CHAP_KNOT, 1, &a);
        KnotRecord b;
        b.nr = 2;
        b.x = LENGTH;
        dbm_put(CHAP_KNOT, 2, &b);
        StabRecord s;
        s.nr = 1;
        s.node_a = 1;
        s.node_b = 2;
        s.nseg = 1;
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, 1, &s);
        LastRecord tip;
        tip.target_kind = LOAD_ON_NODE;
        tip.target = 2;
        tip.lc = 1;
        tip.type = LOAD_FGK;
        tip.ref = 1;
        tip.z = p;
        dbm_put(CHAP_LAST, 0, &tip);
        LastRecord settle;
        settle.target_kind = LOAD_ON_NODE;
        settle.target = 1;
        settle.lc = 2;
        settle.type = LOAD_TLK;
        settle.ref = 1;
        settle.z = 0.0004;
        dbm_put(CHAP_LAST, 0, &settle);
        for (int ic = 1; ic <= CHAPTER_COUNT; ++ic) dbm_sort(ic, "pack");
        ASSERT_EQ(model_save(nullptr), 1);
        dbm_free_chapters();
    }

    int run(std::function<void(TableSheet&)> step) {
        test::when_modal_opens([step = std::move(step)](QWidget* modal) {
            auto* sheet = qobject_cast<TableSheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            step(*sheet);
            if (sheet->isVisible()) sheet->done(QDialog::Rejected);
        });
        return rumod_run();
    }

    test::TempDir dir;
    fs::path pos;
    test::RecordingMessages boxes;
};

TEST_F(RumodLoads, TheTipForceChangedOnTheLoadPageIsWhatTheCalculationCarries) {
    write_cantilever(-1.0);
    const double p = -7.5;
    const int code = run([p](TableSheet& sheet) {
        sheet.tabs()->setCurrentIndex(tables::PAGE_LAST);
        auto* page = dynamic_cast<tables::LastTablePage*>(sheet.page(tables::PAGE_LAST));
        ASSERT_NE(page, nullptr);
        tables::GridModel& cells = page->table().grid();
        ASSERT_EQ(cells.data_row_count(), 2);
        ASSERT_EQ(cells.value(1, tables::LAST_TYPE), "FGK");
        ASSERT_EQ(cells.display_text(2, tables::LAST_Z), "0.00040");
        cells.set_current_cell(1, tables::LAST_Z);
        ASSERT_TRUE(cells.user_set_text(1, tables::LAST_Z, std::to_string(p)));
        cells.set_current_cell(1, tables::LAST_CASE);
        sheet.findChild<QPushButton*>("ok")->click();
    });
    ASSERT_EQ(code, TABLE_INPUT_OK) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);

    // rumo takes the position back and calculates it.
    ASSERT_GE(model_load(pos.c_str(), 0), 0);
    LastRecord settle;
    ASSERT_GT(dbm_sget(CHAP_LAST, 2, &settle), 0);
    EXPECT_EQ(settle.z, 0.0004) << "opened and closed, never rounded";
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    lastfall_sync(sys.self_weight_lc);
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
    KnotRecord tip;
    ASSERT_GT(dbm_get(CHAP_KNOT, 2, &tip), 0);
    ResultRecord r;
    ASSERT_GT(dbm_get(CHAP_EVLB, tip.res_first[RES_EVLB], &r), 0);
    ASSERT_EQ(r.case_nr, 1);
    const double expected = p * LENGTH * LENGTH * LENGTH / (3 * EI);
    // The support is a spring of 1e15, not rigid.
    EXPECT_NEAR(r.val[DOF_UZ], expected, std::fabs(expected) * 1e-8);
}

}  // namespace
}  // namespace rumo
