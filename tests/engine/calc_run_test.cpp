// The calculation run: jobs and exit codes, the system record copy, cancel and faults; singular
// systems reported with their place and never stored; a position calculated headless from its
// model file.
#include "engine/calc_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/assembly.h"
#include "engine/band_solver.h"
#include "engine/calc_dynamic.h"
#include "engine/calc_linear.h"
#include "engine/calc_nonlinear.h"
#include "engine/member_stiffness.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "store/load_types.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/section_link.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

class CalcRun : public LinearFixture {
  protected:
    void TearDown() override {
        calc_set_wait_pump(nullptr);
        for (int job : {RUN_DOCUMENT, RUN_NONLINEAR, RUN_DYNAMIC})
            calc_set_job_driver(job, nullptr);
        LinearFixture::TearDown();
    }

    // A cantilever column in a plane frame with a horizontal load at its top.
    void column(int base_support = 1) {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});  // pinned about y
        node(1, 0, 0, 0, base_support);
        node(2, 0, 0, 4);
        member(1, 1, 2);
        node_force(2, 1, 5, 0, 0);
    }
};

TEST_F(CalcRun, LinearJobStoresResultsAndWritesTheSystemRecordBack) {
    column();
    node_force(2, 3, 0, 0, -20);
    edit_system([](SystemRecord& s) {
        s.lin_status = 77;
        s.lin_seconds = 99;
    });
    int pumped = 0;
    calc_set_wait_pump([&pumped](const std::function<bool()>& running) {
        while (running()) ++pumped;
    });
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_GE(pumped, 0);
    const SystemRecord s = system();
    EXPECT_EQ(s.lin_status, 0);
    EXPECT_EQ(s.lin_seconds, 0);
    EXPECT_GT(s.half_band, 0);
    // Two load cases: records node 1 case 1, node 1 case 3, node 2 ..., then the member.
    ASSERT_EQ(dbm_nrec(CHAP_EVLB), 6);
    const int order[6][3] = {{RESULT_NODE, 1, 1}, {RESULT_NODE, 1, 3},   {RESULT_NODE, 2, 1},
                             {RESULT_NODE, 2, 3}, {RESULT_MEMBER, 1, 1}, {RESULT_MEMBER, 1, 3}};
    for (int i = 0; i < 6; ++i) {
        ResultRecord r;
        ASSERT_GT(dbm_get(CHAP_EVLB, i + 1, &r), 0);
        EXPECT_EQ(r.source, RESULT_LINEAR);
        EXPECT_EQ(r.kind, order[i][0]) << i;
        EXPECT_EQ(r.obj, order[i][1]) << i;
        EXPECT_EQ(r.case_nr, order[i][2]) << i;
    }
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    EXPECT_EQ(k.res_first[RES_EVLB], 3);
    EXPECT_TRUE(calc_results_exist());
}

TEST_F(CalcRun, SecondRunOnResultsGivesTheSameResults) {
    column();
    ASSERT_EQ(run(), RUN_OK);
    const ResultRecord first = node_result(2);
    ASSERT_EQ(run(), RUN_OK);
    const ResultRecord second = node_result(2);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(first.val[i], second.val[i]) << i;
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 3);
}

TEST_F(CalcRun, MechanismIsReportedWithItsPlaceAndStoresNothing) {
    column(2);  // a column pinned at its base carries no horizontal load
    ASSERT_EQ(run(), RUN_OK);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_FALSE(calc_results_exist());
    const StlbRecord lc = load_case(1);
    EXPECT_EQ(lc.run_status, LC_SINGULAR);
    // A node of the column and one of the plane frame's codes 1 ux, 3 uz, 5 ry.
    const int node_nr = lc.sing_pos / 10, dof = lc.sing_pos % 10;
    EXPECT_TRUE(node_nr == 1 || node_nr == 2) << lc.sing_pos;
    EXPECT_TRUE(dof == 1 || dof == 3 || dof == 5) << lc.sing_pos;
    EXPECT_EQ(system().lin_status, 1);
}

// Input the element could only take as rigid or as a division by zero: the input check refuses
// it with a message naming the object, and the run stores nothing.
enum class Spoil {
    temperature_across_no_height,
    self_weight_across_plane,
    no_area,
    no_inertia,
    nan_spring,
    infinite_spring,
    infinite_coordinate,
    nan_section_value,
    nan_material_value,
    nan_load_value,
    infinite_load_position,
    infinite_roll,
    nan_gravity,
    infinite_gravity_in_plane,
    no_iterations,
    too_many_iterations,
    nan_delta,
    infinite_delta,
    negative_frequencies,
    too_many_frequencies,
    infinite_mass_factor
};

struct RefusedRow {
    const char* name;
    Spoil spoil;
    const char* text;
    int job = RUN_LINEAR;
};

void PrintTo(const RefusedRow& row, std::ostream* os) {
    *os << row.name;
}

class CheckRefuses : public CalcRun, public ::testing::WithParamInterface<RefusedRow> {
  protected:
    static void spoil(Spoil what) {
        QuerRecord q;
        dbm_get(CHAP_QUER, 1, &q);
        switch (what) {
            case Spoil::temperature_across_no_height:  // the section has no heights
                add_load(LOAD_ON_MEMBER, 1, 1, LOAD_TMZ, 10, 10, 0);
                break;
            case Spoil::self_weight_across_plane:
                edit_system([](SystemRecord& sys) {
                    sys.self_weight_lc = 1;
                    sys.gravity[0] = 0;
                    sys.gravity[1] = 1;
                    sys.gravity[2] = 0;
                });
                break;
            case Spoil::no_area:
                q.Ax = 0;
                break;
            case Spoil::no_inertia:
                q.I1 = -1;
                break;
            case Spoil::nan_spring:
                gele(1, {RIGID, RIGID, std::nan(""), RIGID, RIGID, RIGID});
                break;
            case Spoil::infinite_spring:
                gele(1, {RIGID, RIGID, RIGID, RIGID, HUGE_VAL, RIGID});
                break;
            case Spoil::infinite_coordinate:
                node(2, 0, 0, HUGE_VAL);
                break;
            case Spoil::nan_section_value:
                q.I2 = std::nan("");
                break;
            case Spoil::nan_material_value: {
                MateRecord m;
                dbm_get(CHAP_MATE, 1, &m);
                m.G = std::nan("");
                dbm_put(CHAP_MATE, 1, &m);
                break;
            }
            case Spoil::nan_load_value:
                node_force(2, 1, std::nan(""), 0, 0);
                break;
            case Spoil::infinite_load_position:
                member_point_force(1, 1, -HUGE_VAL, 1, 0, 0);
                break;
            case Spoil::infinite_roll: {
                StabRecord m;
                dbm_get(CHAP_STAB, 1, &m);
                m.phi_x = HUGE_VAL;
                dbm_put(CHAP_STAB, 1, &m);
                break;
            }
            case Spoil::nan_gravity:
                edit_system([](SystemRecord& sys) { sys.gravity[2] = std::nan(""); });
                break;
            case Spoil::infinite_gravity_in_plane:
                edit_system([](SystemRecord& sys) { sys.gravity[0] = -HUGE_VAL; });
                break;
            case Spoil::no_iterations:
                edit_system([](SystemRecord& sys) { sys.max_iter = 0; });
                break;
            case Spoil::too_many_iterations:
                edit_system([](SystemRecord& sys) { sys.max_iter = 10000; });
                break;
            case Spoil::nan_delta:
                edit_system([](SystemRecord& sys) { sys.delta = std::nan(""); });
                break;
            case Spoil::infinite_delta:
                edit_system([](SystemRecord& sys) { sys.delta = HUGE_VAL; });
                break;
            case Spoil::negative_frequencies:
                edit_system([](SystemRecord& sys) { sys.nfreq = -1; });
                break;
            case Spoil::too_many_frequencies:
                edit_system([](SystemRecord& sys) { sys.nfreq = 501; });
                break;
            case Spoil::infinite_mass_factor:
                koll_set_factor(0, 1, HUGE_VAL);
                break;
        }
        dbm_put(CHAP_QUER, 1, &q);
    }
};

TEST_P(CheckRefuses, WithAMessageNamingTheObject) {
    column();
    koll_set_factor(0, 1, 1.0);  // load case 1 weighs in the dynamic calculation
    koll_set_factor(1, 0, 1.0);  // and forms a nonlinear collective
    koll_set_factor(1, 1, 1.0);
    spoil(GetParam().spoil);
    EXPECT_EQ(run(GetParam().job), RUN_FATAL);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), GetParam().text);
    EXPECT_EQ(boxes.boxes.back().kind, BoxKind::error);
    for (int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB}) EXPECT_EQ(dbm_nrec(ic), 0) << ic;
}

constexpr const char* GRAVITY_Z =
    "Ungültiger Wert im Richtungsvektor des Konstruktionsgewichts: z ist keine endliche Zahl!";
constexpr const char* NO_DELTA =
    "Ungültige Einstellung der nichtlinearen Berechnung:\n"
    "delta ist keine endliche Zahl!";
constexpr const char* NO_STIFFNESS =
    "Querschnitt 1 in Stab 1 hat keine Dehn- oder Biegesteifigkeit\n"
    "(E·A oder E·I nicht größer als Null)!";

INSTANTIATE_TEST_SUITE_P(
    CalcRun, CheckRefuses,
    ::testing::Values(
        RefusedRow{"TemperatureAcrossNoHeight", Spoil::temperature_across_no_height,
                   "Temperaturunterschied auf Stab 1:\n"
                   "Querschnitt 1 hat in dieser Richtung keine Höhe!"},
        RefusedRow{"SelfWeightAcrossThePlane", Spoil::self_weight_across_plane,
                   "Die Erdbeschleunigung hat keine Richtung in der Systemebene:\n"
                   "das Eigengewicht (Lastfall 1) kann nicht angesetzt werden!"},
        RefusedRow{"NoAxialStiffness", Spoil::no_area, NO_STIFFNESS},
        RefusedRow{"NoBendingStiffness", Spoil::no_inertia, NO_STIFFNESS},
        RefusedRow{"SpringNotANumber", Spoil::nan_spring,
                   "Ungültiger Federwert im Lager- oder Gelenktyp 1!"},
        RefusedRow{"SpringInfinite", Spoil::infinite_spring,
                   "Ungültiger Federwert im Lager- oder Gelenktyp 1!"},
        RefusedRow{"CoordinateInfinite", Spoil::infinite_coordinate,
                   "Ungültiger Wert in Knoten 2: z ist keine endliche Zahl!"},
        RefusedRow{"SectionValueNotANumber", Spoil::nan_section_value,
                   "Ungültiger Wert in Querschnitt 1: I2 ist keine endliche Zahl!"},
        RefusedRow{"MaterialValueNotANumber", Spoil::nan_material_value,
                   "Ungültiger Wert in Material 1: G ist keine endliche Zahl!"},
        RefusedRow{"LoadValueNotANumber", Spoil::nan_load_value,
                   "Ungültiger Wert in einer Last auf Knoten 2 im Lastfall 1: "
                   "X ist keine endliche Zahl!"},
        RefusedRow{"LoadPositionInfinite", Spoil::infinite_load_position,
                   "Ungültiger Wert in einer Last auf Stab 1 im Lastfall 1: "
                   "a ist keine endliche Zahl!"},
        RefusedRow{"RollAngleInfinite", Spoil::infinite_roll,
                   "Ungültiger Wert in Stab 1: Drehwinkel ist keine endliche Zahl!"},
        RefusedRow{"GravityNotANumber", Spoil::nan_gravity, GRAVITY_Z},
        RefusedRow{"GravityNotANumberInTheInputCheck", Spoil::nan_gravity, GRAVITY_Z, RUN_CHECK},
        RefusedRow{"GravityInfiniteAlongThePlane", Spoil::infinite_gravity_in_plane,
                   "Ungültiger Wert im Richtungsvektor des Konstruktionsgewichts: "
                   "x ist keine endliche Zahl!"},
        RefusedRow{"NoIterations", Spoil::no_iterations,
                   "Ungültige Einstellung der nichtlinearen Berechnung:\n"
                   "Iterationen max. = 0 liegt nicht zwischen 1 und 9999!",
                   RUN_NONLINEAR},
        RefusedRow{"TooManyIterations", Spoil::too_many_iterations,
                   "Ungültige Einstellung der nichtlinearen Berechnung:\n"
                   "Iterationen max. = 10000 liegt nicht zwischen 1 und 9999!",
                   RUN_NONLINEAR},
        RefusedRow{"DeltaNotANumber", Spoil::nan_delta, NO_DELTA, RUN_NONLINEAR},
        RefusedRow{"DeltaInfinite", Spoil::infinite_delta, NO_DELTA, RUN_NONLINEAR},
        RefusedRow{"NegativeFrequencies", Spoil::negative_frequencies,
                   "Ungültige Einstellung der dynamischen Berechnung:\n"
                   "Anzahl der Eigenfrequenzen = -1 liegt nicht zwischen 0 und 500!",
                   RUN_DYNAMIC},
        RefusedRow{"TooManyFrequencies", Spoil::too_many_frequencies,
                   "Ungültige Einstellung der dynamischen Berechnung:\n"
                   "Anzahl der Eigenfrequenzen = 501 liegt nicht zwischen 0 und "
                   "500!",
                   RUN_DYNAMIC},
        RefusedRow{"MassInfinite", Spoil::infinite_mass_factor,
                   "Ungültiger Wert in Knoten 2: Masse ist keine endliche Zahl!", RUN_DYNAMIC}),
    [](const ::testing::TestParamInfo<RefusedRow>& p) { return std::string(p.param.name); });

QuerRecord section_record(int nr) {
    QuerRecord q;
    dbm_get(CHAP_QUER, nr, &q);
    return q;
}

// Where the check does not run (a calculated position is calculated again), the element's failure
// ends the run with its own status naming the member and the cause, and a warning says so.
struct FailureRow {
    const char* name;
    int job;
    MemberFailure why;
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class ElementFailure : public CalcRun, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(ElementFailure, IsReportedAtTheMemberWithItsCause) {
    const FailureRow& row = GetParam();
    column();
    QuerRecord q = section_record(1);
    q.hy = 15;
    q.hz = 30;
    dbm_put(CHAP_QUER, 1, &q);
    add_load(LOAD_ON_MEMBER, 1, 1, LOAD_TMZ, 10, 10, 0);
    edit_system([](SystemRecord& sys) {
        sys.self_weight_lc = 1;
        sys.nfreq = 1;
    });
    koll_set_factor(0, 1, 1.0);  // the dynamic weighting
    koll_set_factor(1, 0, 1.0);  // a nonlinear collective of load case 1
    koll_set_factor(1, 1, 1.0);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_TRUE(calc_results_exist());

    q = section_record(1);
    if (row.why == MemberFailure::no_height) q.hz = 0;
    if (row.why == MemberFailure::singular) q.Ax = 0;
    dbm_put(CHAP_QUER, 1, &q);
    if (row.why == MemberFailure::no_gravity)
        edit_system([](SystemRecord& sys) { std::fill_n(sys.gravity, 3, 0.0); });
    boxes.boxes.clear();
    ASSERT_EQ(run(row.job), RUN_OK) << ::testing::PrintToString(texts());

    EXPECT_EQ(texts(),
              std::vector<std::string>{std::string("Stab 1 kann nicht berechnet werden!\n") +
                                       member_failure_text(row.why)});
    const double cause = static_cast<double>(row.why);
    if (row.job == RUN_LINEAR) {
        EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
        EXPECT_EQ(load_case(1).run_status, LC_MEMBER_FAILED);
        EXPECT_EQ(load_case(1).sing_pos, 10);
        EXPECT_EQ(load_case(1).run_value, cause);
    } else if (row.job == RUN_NONLINEAR) {
        StnbRecord coll;
        ASSERT_GT(dbm_get(CHAP_STNB, 1, &coll), 0);
        EXPECT_EQ(coll.nl_code, NL_ELEMENT_FAILED);
        EXPECT_EQ(coll.nl_pos, 10);
        EXPECT_EQ(coll.nl_value, cause);
        EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
    } else {
        EXPECT_EQ(system().dyn_status, dyn_member_failed(1, row.why));
        EXPECT_EQ(system().dyn_status % 10, DYN_MEMBER_FAILED);
        EXPECT_EQ(dbm_nrec(CHAP_EVDB), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CalcRun, ElementFailure,
    ::testing::Values(
        FailureRow{"LinearTemperatureAcrossNoHeight", RUN_LINEAR, MemberFailure::no_height},
        FailureRow{"LinearSelfWeightWithoutGravity", RUN_LINEAR, MemberFailure::no_gravity},
        FailureRow{"LinearNoAxialStiffness", RUN_LINEAR, MemberFailure::singular},
        FailureRow{"NonlinearTemperatureAcrossNoHeight", RUN_NONLINEAR, MemberFailure::no_height},
        FailureRow{"NonlinearSelfWeightWithoutGravity", RUN_NONLINEAR, MemberFailure::no_gravity},
        FailureRow{"NonlinearNoAxialStiffness", RUN_NONLINEAR, MemberFailure::singular},
        FailureRow{"DynamicTemperatureAcrossNoHeight", RUN_DYNAMIC, MemberFailure::no_height},
        FailureRow{"DynamicSelfWeightWithoutGravity", RUN_DYNAMIC, MemberFailure::no_gravity},
        FailureRow{"DynamicNoAxialStiffness", RUN_DYNAMIC, MemberFailure::singular}),
    [](const ::testing::TestParamInfo<FailureRow>& p) { return std::string(p.param.name); });

TEST_F(CalcRun, RotationAboveFortyFiveDegreesIsSingular) {
    // A space-frame cantilever twisted by 0.8 rad: the translation limit would pass it, the
    // rotation limit does not.
    Section s;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 2, 0, 0);
    member(1, 1, 2);
    node_moment(2, 1, 0.8 * s.git() / 2.0, 0, 0);
    ASSERT_EQ(run(), RUN_OK);
    EXPECT_EQ(load_case(1).run_status, LC_SINGULAR);
    EXPECT_EQ(load_case(1).sing_pos, 24);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
}

TEST_F(CalcRun, HingeRotationBehindAMemberStartIsReportedOnce) {
    // A stiff member and a soft one joined by a rotational spring at the soft member's start. A
    // point moment just behind the spring turns the soft member far, while the nodes hardly
    // turn: only the hinge check sees it.
    use_system(SYS_PLANE_FRAME);
    Section soft;
    soft.i1 = 1.0 / (soft.e * 1e3 * 1e-8);  // EI = 1 kNm2
    section(1, Section{});
    section(2, soft);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {RIGID, RIGID, RIGID, RIGID, 10.0, RIGID});  // 10 kNm/rad about y
    node(1, 0, 0, 0, 1);
    node(2, 2, 0, 0);
    node(3, 4, 0, 0, 1);
    member(1, 1, 2);
    member(2, 2, 3, 2, 2, 0);
    for (int lc = 1; lc <= 3; ++lc) {
        const double m = lc == 1 ? 0.1 : 12.0;  // the spring turns by about 0.01, then 1 rad
        add_load(LOAD_ON_MEMBER, 2, lc, 10, 0, m, 0, 0.01, 0, 8);
    }
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(load_case(1).run_status, LC_SOLVED);
    EXPECT_EQ(load_case(2).run_status, LC_HINGE_ROTATION);
    EXPECT_EQ(load_case(2).sing_pos, 25);
    EXPECT_GT(std::fabs(load_case(2).run_value), 0.7853981633974483);
    EXPECT_EQ(load_case(3).run_status, LC_SOLVED);  // only the first is reported
    EXPECT_EQ(system().lin_status, 2);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), (3 + 2) * 3);  // the results are stored
}

TEST_F(CalcRun, InputErrorEndsTheRunAsFatal) {
    column(0);  // no support at all
    EXPECT_EQ(run(), RUN_FATAL);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), "Es ist kein Auflager definiert!");
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
}

// A cancel left over from before a run, or pressed as the last run ended, does not end the next
// run: the request is dropped when a run starts.
struct LeftoverCancel {
    const char* name;
    bool in_last_run;  // raised by the previous run as it ended, else just before this run
};

void PrintTo(const LeftoverCancel& row, std::ostream* os) {
    *os << row.name;
}

class CancelCarry : public CalcRun, public ::testing::WithParamInterface<LeftoverCancel> {};

TEST_P(CancelCarry, DoesNotEndTheNextRun) {
    column();
    if (GetParam().in_last_run) {
        calc_set_job_driver(RUN_DOCUMENT, [] { status_out(STATUS_CANCEL); });
        ASSERT_EQ(run(RUN_DOCUMENT), RUN_OK);
    } else {
        status_out(STATUS_CANCEL);
    }
    EXPECT_EQ(run(), RUN_OK);
    EXPECT_GT(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_FALSE(status_cancel_requested());
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CancelCarry,
                         ::testing::Values(LeftoverCancel{"RaisedAsTheLastRunEnded", true},
                                           LeftoverCancel{"RaisedBeforeTheRun", false}),
                         [](const ::testing::TestParamInfo<LeftoverCancel>& p) {
                             return std::string(p.param.name);
                         });

// Cancels when the status line shows a given step.
class CancelAt final : public StatusBarSink {
  public:
    explicit CancelAt(std::string step) : step_(std::move(step)) {}
    void set_text(int, int, std::string_view text) override {
        texts.emplace_back(text);
        if (text.find(step_) != std::string_view::npos) status_out(STATUS_CANCEL);
    }
    void clear() override {}
    std::vector<std::string> texts;

  private:
    std::string step_;
};

class Progress final : public ProgressSink {
  public:
    void set_position(int percent) override { positions.push_back(percent); }
    std::vector<int> positions;
};

TEST_F(CalcRun, StepsAndProgressReachTheStatusSinks) {
    column();
    CancelAt bar("nothing");
    Progress progress;
    status_attach(&bar, &progress);
    ASSERT_EQ(run(), RUN_OK);
    status_attach(nullptr, nullptr);
    const std::vector<std::string> steps = {"Lineare Berechnung : Auflager",
                                            "Lineare Berechnung : Kopplungen",
                                            "Lineare Berechnung : Knotenlasten",
                                            "Lineare Berechnung : Stäbe und Stablasten",
                                            "Lineare Berechnung : Gleichgewichtskontrolle",
                                            "Lineare Berechnung : Gleichungssystem",
                                            "Lineare Berechnung : Ergebnisse speichern: Knoten"};
    for (const std::string& step : steps)
        EXPECT_NE(std::find(bar.texts.begin(), bar.texts.end(), step), bar.texts.end()) << step;
    EXPECT_EQ(bar.texts.back(), "Drücken Sie F1, um Hilfe zu erhalten");
    EXPECT_NE(std::find(progress.positions.begin(), progress.positions.end(), 100),
              progress.positions.end());
}

TEST_F(CalcRun, CancelDuringTheSolutionStoresNothingAndFreesTheBuffers) {
    column();
    CancelAt bar("Gleichungssystem");
    Progress progress;
    status_attach(&bar, &progress);
    EXPECT_EQ(run(), RUN_CANCELLED);
    status_attach(nullptr, nullptr);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_TRUE(g_band_matrix.empty());
    EXPECT_TRUE(g_rhs.empty());
    EXPECT_TRUE(g_eq_table.empty());
}

TEST_F(CalcRun, SystemBeyondTheMemoryIsRefusedWithItsSize) {
    column();
    // One byte allowed; the column's band and loads take a few KB, which the message rounds up
    // to whole MB.
    calc_set_memory_limit(1.0);
    EXPECT_EQ(run(), RUN_FATAL);
    calc_set_memory_limit(0);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(),
              "Nicht genügend Speicher für die Berechnung!\nDas Gleichungssystem braucht 1 MB.");
    EXPECT_TRUE(g_band_matrix.empty());
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(run(), RUN_OK);
}

// With results the check is skipped; a numbering that does not fit the system (a damaged file)
// must not reach the band or size it.
struct BrokenNumbering {
    const char* name;
    void (*spoil)();
};

void PrintTo(const BrokenNumbering& row, std::ostream* os) {
    *os << row.name;
}

class NumberingOfResults : public CalcRun, public ::testing::WithParamInterface<BrokenNumbering> {};

TEST_P(NumberingOfResults, ThatDoesNotFitEndsTheRun) {
    column();
    ASSERT_EQ(run(), RUN_OK);
    GetParam().spoil();
    EXPECT_EQ(run(), RUN_FATAL);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(),
              "Die Gleichungsnummern der Knoten passen nicht zum System!\n"
              "Bitte die Ergebnisse löschen und neu berechnen.");
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
}

INSTANTIATE_TEST_SUITE_P(CalcRun, NumberingOfResults,
                         ::testing::Values(BrokenNumbering{"NodeEquationOutsideTheSystem",
                                                           [] {
                                                               KnotRecord k;
                                                               dbm_get(CHAP_KNOT, 2, &k);
                                                               k.mark = 999;
                                                               dbm_put(CHAP_KNOT, 2, &k);
                                                           }},
                                           BrokenNumbering{"HalfBandWiderThanTheSystem",
                                                           [] {
                                                               SystemRecord s;
                                                               dbm_get(CHAP_RUMO, 1, &s);
                                                               s.half_band = 0x7ffb0000;
                                                               dbm_put(CHAP_RUMO, 1, &s);
                                                           }}),
                         [](const ::testing::TestParamInfo<BrokenNumbering>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(CalcRun, CheckJobClearsEveryResult) {
    column();
    ResultRecord r;
    for (int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB}) dbm_put(ic, 0, &r);
    DynaRecord mode;
    dbm_put(CHAP_DYNA, 1, &mode);
    edit_system([](SystemRecord& s) {
        s.n_evn1_coll = 4;
        s.n_evnb_coll = 5;
    });
    EXPECT_EQ(run(RUN_CHECK), RUN_OK);
    for (int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB, CHAP_DYNA})
        EXPECT_EQ(dbm_nrec(ic), 0);
    EXPECT_EQ(system().n_evn1_coll, 0);
    EXPECT_EQ(system().n_evnb_coll, 0);
    EXPECT_GT(system().half_band, 0);
}

TEST_F(CalcRun, UnknownJobDoesNothing) {
    column();
    EXPECT_EQ(run(99), RUN_OK);
    EXPECT_EQ(system().half_band, 0);
    EXPECT_TRUE(texts().empty());
}

struct FaultRow {
    unsigned code;
    const char* text;
};

void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << "code " << row.code << " \"" << row.text << "\"";
}

class CalcRunFault : public CalcRun, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(CalcRunFault, FaultEndsTheRunWithItsWarning) {
    column();
    const unsigned code = GetParam().code;
    calc_set_job_driver(RUN_NONLINEAR, [code] { throw CalcFault(code); });
    EXPECT_EQ(run(RUN_NONLINEAR), RUN_FATAL);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(boxes.boxes[0].text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CalcRunFault,
    ::testing::Values(
        FaultRow{STATUS_ACCESS_VIOLATION,
                 "Lese- oder Schreibzugriff auf eine unzulässige Speicheradresse"},
        FaultRow{STATUS_FLOAT_DIVIDE_BY_ZERO, "Gleitkommafehler: Division durch Null"},
        FaultRow{STATUS_FLOAT_OVERFLOW,
                 "Gleitkommafehler: größter positiver Exponent überschritten"},
        FaultRow{STATUS_FLOAT_UNDERFLOW,
                 "Gleitkommafehler: kleinster negativer Exponent unterschritten"},
        FaultRow{STATUS_INTEGER_DIVIDE_BY_ZERO, "Ganzzahlfehler: Division durch Null"},
        FaultRow{STATUS_INTEGER_OVERFLOW, "Ganzzahlfehler: Wertebereich überschritten"},
        FaultRow{0x12345678u, "Abbruch"}));

TEST_F(CalcRun, DocumentJobRunsItsDriverAndLeavesTheSystemRecord) {
    column();
    std::atomic<int> calls{0};
    calc_set_job_driver(RUN_DOCUMENT, [&calls] {
        ++calls;
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        s.nfreq_used = 12;  // the document's own change of record 1
        dbm_put(CHAP_RUMO, 1, &s);
    });
    EXPECT_EQ(run(RUN_DOCUMENT), RUN_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(system().nfreq_used, 12);
}

// The solver's threads follow "Threads=" in the profile section of host.ini; none or 0 means one
// per processor the program may use, at most four.
struct ThreadsRow {
    const char* name;
    const char* ini;  // host.ini contents
    int expected;     // 0: the default
};

void PrintTo(const ThreadsRow& row, std::ostream* os) {
    *os << row.name;
}

class CalcRunThreads : public CalcRun, public ::testing::WithParamInterface<ThreadsRow> {};

TEST_P(CalcRunThreads, FollowTheSetting) {
    TempDir dir;
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "host.ini") << GetParam().ini;
    host_set_config_dir(dir / "config");
    RTFX_InitHost();
    column();
    band_set_threads(7);  // whatever an earlier run left
    ASSERT_EQ(run(), RUN_OK);
    if (GetParam().expected > 0) {
        EXPECT_EQ(band_threads(), GetParam().expected);
    } else {
        const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        EXPECT_GE(band_threads(), 1);
        EXPECT_LE(band_threads(), std::min(cores, 4));
        // Not what an earlier run left.
        EXPECT_NE(band_threads(), 7);
    }
    band_set_threads(0);
}

INSTANTIATE_TEST_SUITE_P(Settings, CalcRunThreads,
                         ::testing::Values(ThreadsRow{"None", "", 0},
                                           ThreadsRow{"Three", "[profile]\nThreads=3\n", 3},
                                           // More than the default ever takes.
                                           ThreadsRow{"Spaced", "[profile]\nThreads = 5\n", 5},
                                           ThreadsRow{"Zero", "[profile]\nThreads=0\n", 0}),
                         [](const ::testing::TestParamInfo<ThreadsRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(CalcRun, PositionIsCalculatedHeadlessFromItsModelFile) {
    TempDir dir;
    host_set_config_dir(dir / "config");
    RTFX_InitHost();
    column();
    lastfall_sync(0);
    const std::string path = (dir / "column.rmo").string();
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    dbm_free_chapters();

    ASSERT_GE(model_load(path.c_str(), 0), 0) << ::testing::PrintToString(texts());
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const Section s;
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UX], 5.0 * 64 / (3 * s.ei1()), 1e-8));

    // The results travel with the position.
    ASSERT_EQ(dbm_write(path.c_str()), 1);
    dbm_free_chapters();
    ASSERT_GE(model_load(path.c_str(), 0), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 3);
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UX], 5.0 * 64 / (3 * s.ei1()), 1e-8));
    if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
    if (g_section_db.global >= 0) TEQ_DB_Close(g_section_db.global);
    g_section_db = SectionDatabases{};
}

}  // namespace
}  // namespace rumo::test
