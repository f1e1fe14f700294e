// Section records and the section databases: names resolved from the global profile database,
// doubled, halved and parametric shapes, haunches, static-value sections, the record operations
// and their dialogs, and the ownership of the records' section objects.
#include "store/section_link.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

QuerRecord section(int nr, std::string_view name) {
    QuerRecord q;
    q.nr = nr;
    set_field_text(q.name, sizeof q.name, name);
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
    for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
    q.npro = 1;
    return q;
}

QuerRecord stored(int nr) {
    QuerRecord q;
    EXPECT_EQ(dbm_get(CHAP_QUER, nr, &q), nr);
    return q;
}

std::string name_of(const QuerRecord& q) {
    return std::string(field_text(q.name, sizeof q.name));
}

// Scripted answers of the section library's dialogs.
class ScriptedDialogs final : public SectionDialogs {
  public:
    ScriptedDialogs() { set_section_dialogs(this); }
    ~ScriptedDialogs() override { set_section_dialogs(nullptr); }

    std::string pick_path;  // empty: cancel
    bool edit_answer = false;
    std::vector<double> new_values;  // empty: cancel
    int last_read_only = -1;

    bool pick_profile(int db, std::string& name, SectionObject& out) override {
        if (pick_path.empty()) return false;
        int object = TEQ_PRO_Create();
        bool ok = TEQ_DB_GetProject(db, pick_path, object) >= 0 && section_object_get(object, out);
        TEQ_PRO_Delete(object);
        name = pick_path.substr(pick_path.rfind('\\') + 1);
        return ok;
    }
    bool edit_section(int, std::string_view, int, bool read_only, void*, void*) override {
        last_read_only = read_only;
        return edit_answer;
    }
    bool edit_values(int, std::string_view, bool read_only, double values[8], void*,
                     void*) override {
        last_read_only = read_only;
        if (new_values.empty()) return false;
        std::copy(new_values.begin(), new_values.end(), values);
        return true;
    }
};

class ScriptedFiles final : public FileDialogSink {
  public:
    ScriptedFiles() { set_file_dialog_sink(this); }
    ~ScriptedFiles() override { set_file_dialog_sink(nullptr); }
    std::string answer;  // empty: cancel
    std::string proposed, title;
    bool open_file(std::string_view t, std::string_view, std::string_view,
                   std::string& path) override {
        title = t;
        proposed = path;
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
};

class SectionLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(3);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    bool in_project(std::string_view name) {
        SectionEntry e;
        return TEQ_DB_GetProject(g_section_db.project, "\\" + std::string(name), e) == 0;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
};

TEST_F(SectionLinkTest, ProfileFromTheGlobalFolderIsCopiedToTheProject) {
    QuerRecord q = section(1, "IPE 200");
    dbm_put(CHAP_QUER, 1, &q);
    ASSERT_FALSE(in_project("IPE 200"));
    sections_update();
    QuerRecord r = stored(1);
    EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
    EXPECT_EQ(name_of(r), "IPE 200");
    EXPECT_EQ(r.npro, 1);
    EXPECT_TRUE(in_project("IPE 200"));
    // Published IPE 200: A 28.5 cm², Iy 1943 cm⁴, h 20 cm, b 10 cm.
    EXPECT_NEAR(r.Ax / 28.48, 1, 0.02);
    EXPECT_NEAR(r.I1 / 1943, 1, 0.02);
    EXPECT_NEAR(r.hz, 20.0, 1e-9);
    EXPECT_NEAR(r.hy, 10.0, 1e-9);
    EXPECT_GE(r.pro[0], 0);
    EXPECT_EQ(section_objects_held(), 1);
}

// The record takes the published values of the standard profiles, not those of their lines
// (UPN 200 from its lines: I2 168, Ix 10.1; L 100x10: Ix 6.12).
TEST_F(SectionLinkTest, RecordsTakeThePublishedValuesOfStandardProfiles) {
    const struct {
        const char* name;
        double area, i_major, i_minor, torsion;  // published, cm², cm⁴
    } rows[] = {
        {"U 200", 32.2, 1910, 148, 11.9},
        {"LG 100x10", 19.2, 280.7, 72.65, 6.97},
        // Two back to back: Iy twice the single's; the other axis is not published.
        {"2LG 100x10", 38.4, 0, 2 * 176.7, 2 * 6.97},
    };
    int nr = 1;
    for (const auto& row : rows) {
        QuerRecord q = section(nr, row.name);
        dbm_put(CHAP_QUER, nr++, &q);
    }
    sections_update();
    nr = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuerRecord r = stored(nr++);
        EXPECT_NEAR(r.Ax / row.area, 1, 1e-9);
        if (row.i_major > 0) {
            EXPECT_NEAR(std::max(r.I1, r.I2) / row.i_major, 1, 0.001);
        }
        if (row.i_minor > 0) {
            EXPECT_NEAR(std::min(r.I1, r.I2) / row.i_minor, 1, 0.001);
        }
        EXPECT_NEAR(r.Ix / row.torsion, 1, 1e-9);
    }
}

TEST_F(SectionLinkTest, AnglesAreLookedUpAsLgThenLu) {
    const struct {
        const char* name;
        double area;  // published
    } rows[] = {
        {"LG 100x10", 19.2},   {"L 100x10", 19.2},  // found as LG 100x10 in folder LG
        {"L 100x50x8", 11.4},   // no LG 100x50x8: found as LU 100x50x8 in folder LU
        {"2LG 100x10", 38.4},   // two angles back to back
        {"HE-A 200", 53.83},    // spelled with a hyphen, stored in folder HEA
        {"1/2IPE 400", 42.23},  // the lower half of an IPE 400
        {"HEAA 160", 30.4},     // series whose names begin like another's: the longest wins
        {"IPEa 200", 23.5},    {"HP 200x43", 54.1},
    };
    int nr = 1;
    for (const auto& row : rows) {
        QuerRecord q = section(nr, row.name);
        dbm_put(CHAP_QUER, nr++, &q);
    }
    sections_update();
    nr = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuerRecord r = stored(nr++);
        EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
        EXPECT_EQ(name_of(r), row.name);
        EXPECT_NEAR(r.Ax / row.area, 1, 0.05);
        EXPECT_TRUE(in_project(row.name));
    }
}

TEST_F(SectionLinkTest, ParametricNamesBuildTheirShapes) {
    const char* names[] = {"MSHr 200x100x8", "B1/B2= 300x500", "D= 100", "BT 200/10/300/15/500/8"};
    for (int i = 0; i < 4; ++i) {
        QuerRecord q = section(i + 1, names[i]);
        dbm_put(CHAP_QUER, i + 1, &q);
    }
    sections_update();

    // MSHr 200x100x8: h 20, b 10, t 0.8 cm; outer radius 2t = 1.6 (h > 140 mm), inner 0.8.
    QuerRecord r = stored(1);
    EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(r.hz, 20.0, 1e-6);
    EXPECT_NEAR(r.hy, 10.0, 1e-6);
    int object = TEQ_PRO_Create();
    ASSERT_EQ(TEQ_DB_GetProject(g_section_db.project, "\\MSHr 200x100x8", object), 0);
    ASSERT_EQ(TEQ_PRO_GetnWLine(object), 4);
    for (int i = 0; i < 4; ++i) {
        WLine l;
        TEQ_PRO_GetWLine(object, i, l);
        EXPECT_DOUBLE_EQ(l.t1, 0.8);
        EXPECT_DOUBLE_EQ(std::abs(l.y1), 4.6);
        EXPECT_DOUBLE_EQ(std::abs(l.z1), 9.6);
        EXPECT_DOUBLE_EQ(l.r_right1, 1.6);
        EXPECT_DOUBLE_EQ(l.r_left1, 0.8);
    }
    TEQ_PRO_Delete(object);

    // B1/B2= 300x500: a solid rectangle 30 x 50 cm; its type code is the library's solid
    // rectangle, within the solid sections.
    r = stored(2);
    EXPECT_EQ(r.IQT / 100, 2);
    EXPECT_NEAR(r.Ax, 1500.0, 1e-6);
    EXPECT_NEAR(r.I1, 30.0 * 50 * 50 * 50 / 12, 1e-3);
    EXPECT_NEAR(r.I2, 50.0 * 30 * 30 * 30 / 12, 1e-3);

    // D= 100: a solid 36-gon through the circle of diameter 10 cm.
    r = stored(3);
    EXPECT_EQ(r.IQT / 100, 2);
    EXPECT_NEAR(r.Ax, 18 * 25 * std::sin(std::numbers::pi / 18), 1e-6);
    EXPECT_NEAR(r.hy, 10.0, 1e-6);

    // BT: lower flange 20 x 1, upper 30 x 1.5, total height 50, web 0.8 cm.
    r = stored(4);
    EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(r.hz, 50.0, 1e-6);
    EXPECT_NEAR(r.hy, 30.0, 1e-6);
}

// A typed name takes what the refresh of a stored position would find for it, and a name that
// finds nothing leaves the record exactly as it was (it does not turn it into static values).
TEST_F(SectionLinkTest, ATakenNameFindsItsSectionOrChangesNothing) {
    QuerRecord q = section(1, "");
    q.IQT = IQT_STATIC;
    q.npro = 0;
    q.Ax = 216;
    const QuerRecord before = q;
    for (const std::string& name :
         {std::string(), std::string(32, 'A'), std::string("Gitterrost 7"),
          std::string("MSHr 200x100"), std::string("HEB 2000")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(section_take_name(q, name), 0);
        EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
        EXPECT_TRUE(name.empty() || !in_project(name));
    }
    EXPECT_EQ(section_objects_held(), 0);

    // Published HEB 200: A 78.1 cm².
    ASSERT_EQ(section_take_name(q, "HEB 200"), 1);
    EXPECT_EQ(name_of(q), "HEB 200");
    EXPECT_EQ(q.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(q.Ax / 78.1, 1.0, 0.02);
    EXPECT_NEAR(q.hz, 20.0, 1e-9);
    EXPECT_TRUE(in_project("HEB 200"));
    EXPECT_GT(section_record_release(q), 0);
    EXPECT_EQ(section_objects_held(), 0);
}

TEST_F(SectionLinkTest, NamesThatDoNotFitTheirFormBecomeStaticValues) {
    const char* names[] = {"MSHr 200x100", "MSHr 200x100x8x2", "D= abc",
                           "B1/B2= 300x",  "MSHq 100x60",      "IPE 210",
                           "Holz 1",       "D/t= 100/-4",      "B1/B2= 0x500"};
    int nr = 1;
    for (const char* name : names) {
        QuerRecord q = section(nr, name);
        q.Ax = 12.5;
        q.Ix = 0;
        dbm_put(CHAP_QUER, nr++, &q);
    }
    sections_update();
    for (int i = 1; i < nr; ++i) {
        SCOPED_TRACE(names[i - 1]);
        QuerRecord r = stored(i);
        EXPECT_EQ(r.IQT, IQT_STATIC);
        EXPECT_EQ(name_of(r), "");
        EXPECT_EQ(r.npro, 0);
        EXPECT_DOUBLE_EQ(r.Ax, 12.5);
        EXPECT_DOUBLE_EQ(r.Ix, 0.01);
        EXPECT_FALSE(in_project(names[i - 1]));
    }
    EXPECT_EQ(section_objects_held(), 0);
}

TEST_F(SectionLinkTest, SeriesTheDatabaseDoesNotHoldAreToldAndLeftAsTheyWere) {
    const struct {
        const char* name;
        const char* series;
    } rows[] = {{"Z 100", "Z"}, {"TB 30", "TB"}};
    int nr = 1;
    for (const auto& row : rows) {
        QuerRecord q = section(nr, row.name);
        q.IQT = IQT_THIN_WALLED;
        q.Ax = 12.5;
        q.Ix = 3.25;
        q.I1 = 180.0;
        dbm_put(CHAP_QUER, nr++, &q);
    }
    sections_update();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    nr = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::RecordingMessages::Box& box = boxes.boxes[static_cast<size_t>(nr - 1)];
        EXPECT_EQ(box.kind, BoxKind::warning);
        EXPECT_EQ(box.text, "Die Profilreihe " + std::string(row.series) +
                                " ist nicht in der Querschnittsdatenbank enthalten.\nDer "
                                "Querschnitt " +
                                row.name + " bleibt unverändert.");
        QuerRecord r = stored(nr++);
        EXPECT_EQ(name_of(r), row.name);
        EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
        EXPECT_EQ(r.npro, 1);
        EXPECT_DOUBLE_EQ(r.Ax, 12.5);
        EXPECT_DOUBLE_EQ(r.Ix, 3.25);
        EXPECT_DOUBLE_EQ(r.I1, 180.0);
        EXPECT_EQ(r.pro[0], -1);
        EXPECT_FALSE(in_project(row.name));
    }
    EXPECT_EQ(section_objects_held(), 0);
}

TEST_F(SectionLinkTest, HaunchedSectionTakesItsValuesAtMidLength) {
    // A 10 x 20 cm solid rectangle whose width grows from 1 to 2 times along the member.
    int object = TEQ_PRO_Create();
    ASSERT_TRUE(section_object_set(object, make_solid_rectangle(10, 20)));
    ASSERT_EQ(TEQ_DB_AddProject(g_section_db.project, "\\Voute", object), 0);
    TEQ_PRO_Delete(object);
    QuerRecord q = section(1, "Voute");
    const double fv[8] = {1, 2, 1, 1, 0, 0, 0, 0};
    std::copy(std::begin(fv), std::end(fv), q.fv);
    EXPECT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_EQ(q.npro, 11);
    std::vector<int> handles(std::begin(q.pro), std::end(q.pro));
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "11 distinct objects";
    EXPECT_GE(handles.front(), 0);
    EXPECT_EQ(section_objects_held(), 11);
    // At x/L = 0.5 the width is 15 cm: A = 300 cm², I1 = 15 * 20³ / 12.
    EXPECT_NEAR(q.Ax, 300.0, 1e-6);
    EXPECT_NEAR(q.I1, 15.0 * 8000 / 12, 1e-3);
    EXPECT_NEAR(q.hy, 15.0, 1e-9);
    SectionValues v;
    ASSERT_EQ(TEQEXT_GetValues(q.pro[10], v), 1);
    EXPECT_NEAR(v.v[SV_AREA], 400.0, 1e-6);
    // Rebuilding again releases the eleven and holds eleven new ones.
    EXPECT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_EQ(section_objects_held(), 11);
}

TEST_F(SectionLinkTest, StaleHandlesAreNeverDeletedAndManySectionsLeakNothing) {
    int foreign = TEQ_PRO_Create();  // e.g. an object a dialog holds
    ASSERT_GE(foreign, 0);
    QuerRecord q = section(1, "HEB 300");
    q.pro[0] = foreign;  // as if read with the record
    EXPECT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_GE(TEQ_PRO_GetType(foreign), 0) << "a handle this module did not make stays alive";

    // Two hundred haunched sections need 2200 objects, more than handles 0 to 999.
    int object = TEQ_PRO_Create();
    section_object_set(object, make_solid_rectangle(10, 20));
    TEQ_DB_AddProject(g_section_db.project, "\\Voute", object);
    TEQ_PRO_Delete(object);
    for (int nr = 1; nr <= 200; ++nr) {
        QuerRecord h = section(nr, "Voute");
        h.fv[1] = 2;
        h.npro = 11;
        dbm_put(CHAP_QUER, nr, &h);
    }
    sections_update();
    EXPECT_EQ(section_objects_held(), 2200);
    const int live = section_object_count();
    sections_update();
    EXPECT_EQ(section_objects_held(), 2200);
    EXPECT_EQ(section_object_count(), live) << "a second refresh leaks nothing";
    EXPECT_GE(TEQ_PRO_GetType(foreign), 0);
    TEQ_PRO_Delete(foreign);
}

TEST_F(SectionLinkTest, PickStoresTheProfileInTheProjectAndRebuilds) {
    ScriptedDialogs dialogs;
    QuerRecord q = section(1, "");
    q.IQT = IQT_STATIC;
    EXPECT_EQ(section_db_op(q, SECTION_OP_PICK_GLOBAL), 0) << "cancelled";
    EXPECT_EQ(q.IQT, IQT_STATIC);
    dialogs.pick_path = "\\HEB\\HEB 300";
    EXPECT_EQ(section_db_op(q, SECTION_OP_PICK_GLOBAL), 1);
    EXPECT_EQ(name_of(q), "HEB 300");
    EXPECT_EQ(q.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(q.Ax / 149.1, 1, 0.02);
    EXPECT_TRUE(in_project("HEB 300"));

    TEQ_DB_Close(g_section_db.global);
    g_section_db.global = -1;
    QuerRecord before = q;
    EXPECT_EQ(section_db_op(q, SECTION_OP_PICK_GLOBAL), 0);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Querschnittsdatenbank nicht gefunden!");
    EXPECT_EQ(boxes.boxes.back().kind, BoxKind::warning);
}

TEST_F(SectionLinkTest, EditDialogsAreReadOnlyWhileResultsExist) {
    ScriptedDialogs dialogs;
    QuerRecord q = section(1, "IPE 300");
    sections_update();  // nothing stored yet: no records
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    q = stored(1);
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT), 0);
    EXPECT_EQ(dialogs.last_read_only, 0);
    dialogs.edit_answer = true;
    q.IQT = 999;
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT), 1);
    EXPECT_EQ(q.IQT, IQT_THIN_WALLED);

    ResultRecord res{};
    ASSERT_GT(dbm_put(CHAP_EVLB, 1, &res), 0);
    dialogs.new_values = {1, 1.5, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT_VALUES), 1);
    EXPECT_EQ(dialogs.last_read_only, 1);
    EXPECT_DOUBLE_EQ(q.fv[1], 1.0) << "read-only: the values stay";
}

TEST_F(SectionLinkTest, ConvertToStaticValuesAsksFirst) {
    QuerRecord q = section(1, "IPE 200");
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    q = stored(1);
    QuerRecord before = q;
    EXPECT_EQ(section_db_op(q, SECTION_OP_TO_STATIC), 0);  // answered No
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::question);
    EXPECT_EQ(boxes.boxes[0].text,
              "Querschnitte, die über ihre statischen Werte definiert\nsind, können weder "
              "bemessen noch nachgewiesen werden.\nSoll der Querschnitt wirklich umgewandelt "
              "werden?");
    boxes.answer(1);
    EXPECT_EQ(section_db_op(q, SECTION_OP_TO_STATIC), 1);
    EXPECT_EQ(q.IQT, IQT_STATIC);
    EXPECT_EQ(name_of(q), "");
    EXPECT_NEAR(q.Ax, before.Ax, 1e-12) << "the values stay as static values";
    EXPECT_EQ(section_objects_held(), 0);
}

TEST_F(SectionLinkTest, SectionProgramIsNotThereAndNothingChanges) {
    QuerRecord q = section(1, "IPE 200");
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    q = stored(1);
    QuerRecord before = q;
    const int project = g_section_db.project;
    EXPECT_EQ(section_db_op(q, SECTION_OP_SECTION_PROGRAM), 0);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(g_section_db.project, project);
    EXPECT_TRUE(in_project("IPE 200"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(boxes.boxes[0].text.find("nicht installiert"), std::string::npos);
}

TEST_F(SectionLinkTest, ChoosingTheGlobalDatabase) {
    ScriptedFiles files;
    QuerRecord q = section(1, "");
    const int old = g_section_db.global;
    EXPECT_EQ(section_db_op(q, SECTION_OP_CHOOSE_GLOBAL), 0);  // cancelled
    EXPECT_EQ(files.title, "Globale Querschnittsdatenbank");
    EXPECT_EQ(files.proposed, host_get("gets/Profil2").value_or(""));  // the built global database
    EXPECT_EQ(g_section_db.global, old);

    // A file that is no section database: a message, and the old database stays in use.
    std::string bad = (dir / "bad.teq").string();
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("nonsense", f);
    std::fclose(f);
    files.answer = bad;
    EXPECT_EQ(section_db_op(q, SECTION_OP_CHOOSE_GLOBAL), 0);
    EXPECT_EQ(g_section_db.global, old);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.find("bad.teq"), std::string::npos);

    files.answer = RUMO_PROFILE_DB;
    EXPECT_EQ(section_db_op(q, SECTION_OP_CHOOSE_GLOBAL), 0);
    EXPECT_NE(g_section_db.global, old);
    EXPECT_GE(g_section_db.global, 0);
    EXPECT_EQ(host_get("getp/Profil2").value_or(""), RUMO_PROFILE_DB);
    EXPECT_EQ(section_db_op(q, SECTION_OP_CHOOSE_GLOBAL), 0);
    EXPECT_EQ(files.proposed, RUMO_PROFILE_DB) << "the dialog starts at the stored path";
}

TEST_F(SectionLinkTest, ReinforcedConcreteRectangleIsClampedAndHugeSectionsWarned) {
    QuerRecord q = section(1, "B1/B2= 40000x500");
    q.brny = 1, q.brnz = 50, q.minm = 0, q.maxm = 30, q.thet = 10, q.rc_further = 7;
    q.btyp = 0x2;
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    QuerRecord r = stored(1);
    ASSERT_TRUE(iqt_is_reinforced_concrete(r.IQT)) << r.IQT;
    EXPECT_DOUBLE_EQ(r.brny, 3);
    EXPECT_DOUBLE_EQ(r.brnz, 20);
    EXPECT_DOUBLE_EQ(r.minm, 0.1);
    EXPECT_DOUBLE_EQ(r.maxm, 20);
    EXPECT_FLOAT_EQ(r.thet, 22);
    EXPECT_EQ(r.btyp, 0x2 | 0x401);
    EXPECT_DOUBLE_EQ(r.rc_further, 0);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text,
              "Querschnittsabmessungen größer als\n3000 cm können zu Problemen führen!");

    QuerRecord steel = section(2, "IPE 200");
    steel.btyp = 0x3;
    dbm_put(CHAP_QUER, 2, &steel);
    sections_update();
    EXPECT_EQ(stored(2).btyp, 0x2) << "design switch cleared for sections without rc design";
}

// Named sections survive two faults of the databases behind them: a program that never joined
// the databases to the section library, and an empty object stored under the section's name.
struct NamedSectionFault {
    const char* name;
    bool disconnected;  // else the project database holds an empty object under the name
};

void PrintTo(const NamedSectionFault& row, std::ostream* os) {
    *os << row.name;
}

class NamedSectionKeeps : public SectionLinkTest,
                          public ::testing::WithParamInterface<NamedSectionFault> {};

TEST_P(NamedSectionKeeps, ItsName) {
    QuerRecord q = section(1, "IPE 200");
    q.IQT = IQT_THIN_WALLED;
    q.Ax = 28.48;
    if (GetParam().disconnected) {
        dbm_put(CHAP_QUER, 1, &q);
        sections_update();  // puts the profile into the project database
        q = stored(1);
        set_section_source(nullptr);
    } else {
        ASSERT_EQ(TEQ_DB_AddProject(g_section_db.project, "\\IPE 200", SectionEntry{}), 0);
    }
    ASSERT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_EQ(name_of(q), "IPE 200");
    EXPECT_EQ(q.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(q.Ax, 28.48, 0.5);
    const bool warned = !boxes.boxes.empty() && boxes.boxes.back().text.find(
                                                    "IPE 200 ist in der Querschnittsdatenbank "
                                                    "leer oder beschädigt") != std::string::npos;
    EXPECT_EQ(warned, !GetParam().disconnected);
}

INSTANTIATE_TEST_SUITE_P(Faults, NamedSectionKeeps,
                         ::testing::Values(NamedSectionFault{"LibraryNotConnected", true},
                                           NamedSectionFault{"EmptyStoredObject", false}),
                         [](const ::testing::TestParamInfo<NamedSectionFault>& p) {
                             return std::string(p.param.name);
                         });

// Shear areas by hand from the published dimensions (mm): the walls that run along a force carry
// it, an I-section's web between the flanges' middle lines (h - tf) tw and its flanges 2 b tf.
struct ShearRow {
    const char* id;
    const char* name;
    double a1, a2;  // cm2
};

void PrintTo(const ShearRow& row, std::ostream* os) {
    *os << row.name;
}

class ShearAreasOfProfiles : public SectionLinkTest,
                             public ::testing::WithParamInterface<ShearRow> {};

TEST_P(ShearAreasOfProfiles, ComeFromTheirWalls) {
    const ShearRow& row = GetParam();
    QuerRecord q = section(1, row.name);
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    const QuerRecord r = stored(1);
    EXPECT_EQ(r.IQT, IQT_THIN_WALLED);
    EXPECT_NEAR(r.A1, row.a1, 1e-9 * row.a1);
    EXPECT_NEAR(r.A2, row.a2, 1e-9 * row.a2);
}

// A thin tube of diameter D and wall t, drawn as 36 walls on its middle line: half its area in
// each direction.
const double kTubeHalfArea = 0.8 * 36 * (16.83 - 0.8) * std::sin(std::numbers::pi / 36) / 2;

INSTANTIATE_TEST_SUITE_P(
    Rows, ShearAreasOfProfiles,
    ::testing::Values(
        // IPE 300: h 300, b 150, tw 7.1, tf 10.7.
        ShearRow{"Ipe300", "IPE 300", 2 * 15 * 1.07, 0.71 * (30 - 1.07)},
        // HEB 200: h 200, b 200, tw 9, tf 15.
        ShearRow{"Heb200", "HEB 200", 2 * 20 * 1.5, 0.9 * (20 - 1.5)},
        // LG 100x10: two legs of 100 - 10/2 mm, each at 45 degrees to the principal axes.
        ShearRow{"EqualAngle", "LG 100x10", 0.5 * 2 * 9.5 * 1.0, 0.5 * 2 * 9.5 * 1.0},
        ShearRow{"Tube", "Rohr 168.3x8", kTubeHalfArea, kTubeHalfArea}),
    [](const ::testing::TestParamInfo<ShearRow>& p) { return std::string(p.param.id); });

TEST_F(SectionLinkTest, ShearAreasTurnWithTheProfileButTypedOnesStay) {
    const double flanges = 2 * 15 * 1.07, web = 0.71 * (30 - 1.07);  // IPE 300
    QuerRecord q = section(1, "IPE 300");
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    q = stored(1);
    ASSERT_NEAR(q.A2, web, 1e-9);

    // Turned by 90 degrees the web lies along y.
    q.dphi = std::numbers::pi / 2;
    ASSERT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_NEAR(q.A1, web, 1e-9);
    EXPECT_NEAR(q.A2, flanges, 1e-9);

    // Values the user typed survive refreshes, turns and loading.
    q.A1 = 12.5;
    q.A2 = 0;
    q.dphi = 0;
    ASSERT_EQ(section_db_op(q, SECTION_OP_REBUILD), 1);
    EXPECT_EQ(q.A1, 12.5);
    EXPECT_EQ(q.A2, 0.0);
    dbm_put(CHAP_QUER, 1, &q);
    sections_update();
    q = stored(1);
    EXPECT_EQ(q.A1, 12.5);
    EXPECT_EQ(q.A2, 0.0);

    // A profile picked anew brings its own: HEB 300 (h 300, b 300, tw 11, tf 19).
    ScriptedDialogs dialogs;
    dialogs.pick_path = "\\HEB\\HEB 300";
    ASSERT_EQ(section_db_op(q, SECTION_OP_PICK_GLOBAL), 1);
    EXPECT_NEAR(q.A1, 2 * 30 * 1.9, 1e-9);
    EXPECT_NEAR(q.A2, 1.1 * (30 - 1.9), 1e-9);

    // A section given by its values keeps what it has, none included.
    QuerRecord values = section(2, "");
    values.IQT = IQT_STATIC;
    values.A2 = 7;
    ASSERT_EQ(section_db_op(values, SECTION_OP_REBUILD), 1);
    EXPECT_EQ(values.A1, 0.0);
    EXPECT_EQ(values.A2, 7.0);
}

}  // namespace
}  // namespace rumo
