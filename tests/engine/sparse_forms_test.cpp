// The linear and the second-order run with the stiffness factorised in sparse form against the
// same runs in the band, the second method: displacements, end forces and reactions of every
// object alike to rounding, the same status, place and messages where the system is singular
// (the sparse form hands such a system back to the band), a cancel inside the sparse
// factorisation, the same bits from two runs on one thread, and the form the rule picks by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assembly.h"
#include "engine/band_solver.h"
#include "engine/calc_linear.h"
#include "engine/calc_nonlinear.h"
#include "engine/sparse_system.h"
#include "platform/host/host.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

constexpr int BAND = -1, SPARSE = 1, RULE = 0;

class SparseForms : public LinearFixture {
  protected:
    void TearDown() override {
        calc_set_sparse(RULE);
        calc_set_memory_limit(0);
        status_attach(nullptr, nullptr);
        status_cancel_reset();
        LinearFixture::TearDown();
    }

    // "Threads=" in a settings folder of the test's own.
    void use_threads(int threads) {
        std::filesystem::create_directories(dir_ / "config");
        std::ofstream(dir_ / "config" / "host.ini") << "[profile]\nThreads=" << threads << "\n";
        host_set_config_dir(dir_ / "config");
        RTFX_InitHost();
    }

    void second_order(int theory, int max_iter = 50) {
        edit_system([=](SystemRecord& s) {
            s.gamma_m_reduce = 0;
            s.theory = theory;
            s.factor_mode = NL_SEARCH_NEVER;
            s.max_iter = max_iter;
            s.delta = 0.1;
        });
    }
    static void collective(int n, int lc, double f) {
        koll_set_factor(n, 0, 1.0);
        koll_set_factor(n, lc, f);
    }

    // A space building of nx x ny x levels nodes, 4 m by 5 m by 3 m, the lowest level fixed;
    // every node above takes a horizontal force (times `sideways`) in load case 1, every beam a
    // line load in load case 2, and every node above a vertical force of 10 kN in load case 1.
    void building(int nx, int ny, int levels, double sideways = 1.0) {
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        auto id = [&](int i, int j, int l) { return (l * ny + j) * nx + i + 1; };
        int members = 0;
        for (int l = 0; l < levels; ++l)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    node(id(i, j, l), 4.0 * i, 5.0 * j, 3.0 * l, l == 0 ? 1 : 0);
                    if (l == 0) continue;
                    node_force(id(i, j, l), 1, sideways * (3.0 + 0.1 * i),
                               sideways * (1.0 + 0.2 * j), -10.0);
                    member(++members, id(i, j, l - 1), id(i, j, l));
                    if (i > 0) {
                        member(++members, id(i - 1, j, l), id(i, j, l));
                        member_line_load(members, 2, 2, -8.0);
                    }
                    if (j > 0) member(++members, id(i, j - 1, l), id(i, j, l));
                }
    }

    struct Outcome {
        bool sparse = false;
        std::vector<std::string> texts;
        std::vector<std::array<double, 10>> statuses;  // per load case or collective
        std::vector<std::vector<ResultRecord>> chapters;
    };

    Outcome run_form(int form, int job) {
        calc_set_sparse(form);
        boxes.boxes.clear();
        Outcome o;
        EXPECT_EQ(run(job), RUN_OK) << ::testing::PrintToString(texts());
        o.sparse = calc_solved_sparse();
        o.texts = texts();
        if (job == RUN_LINEAR) {
            for (int c = 1; c <= dbm_nrec(CHAP_STLB); ++c) {
                const StlbRecord s = load_case(c);
                o.statuses.push_back({static_cast<double>(s.run_status),
                                      static_cast<double>(s.sing_pos), s.run_value, s.sums[0],
                                      s.sums[1], s.sums[2], s.sums[3], s.sums[4], s.sums[5], 0});
            }
            o.chapters.push_back(records(CHAP_EVLB));
        } else {
            for (int c = 1; c <= dbm_nrec(CHAP_STNB); ++c) {
                StnbRecord s;
                dbm_get(CHAP_STNB, c, &s);
                o.statuses.push_back({static_cast<double>(s.nl_code), static_cast<double>(s.nl_pos),
                                      s.nl_value, s.sums[0], s.sums[1], s.sums[2], s.sums[3],
                                      s.sums[4], s.sums[5], static_cast<double>(s.first_code)});
            }
            o.chapters.push_back(records(CHAP_EVN1));
            o.chapters.push_back(records(CHAP_EVNB));
        }
        return o;
    }

    static std::vector<ResultRecord> records(int chapter) {
        std::vector<ResultRecord> out;
        for (int i = 1; i <= dbm_nrec(chapter); ++i) {
            ResultRecord r;
            dbm_get(chapter, i, &r);
            out.push_back(r);
        }
        return out;
    }

    // Every value against the band's, relative to the largest of its block of six in records of
    // its kind and case (what the order of elimination leaves in the smaller values is rounding).
    static void expect_same_results(const Outcome& sparse, const Outcome& band, double rel) {
        ASSERT_EQ(sparse.chapters.size(), band.chapters.size());
        for (size_t ch = 0; ch < band.chapters.size(); ++ch) {
            const std::vector<ResultRecord>&b = band.chapters[ch], &s = sparse.chapters[ch];
            ASSERT_EQ(s.size(), b.size()) << "chapter " << ch;
            std::vector<std::array<double, 20>> scale;
            auto slot = [](const ResultRecord& r, size_t v) {
                return static_cast<size_t>(std::clamp(r.kind, 0, 3)) * 5 + v / 6;
            };
            auto at = [&scale](const ResultRecord& r) -> std::array<double, 20>& {
                const size_t c = static_cast<size_t>(std::max(r.case_nr, 0));
                if (scale.size() <= c) scale.resize(c + 1, std::array<double, 20>{});
                return scale[c];
            };
            for (const ResultRecord& r : b)
                for (size_t v = 0; v < 26; ++v)
                    at(r)[slot(r, v)] = std::max(at(r)[slot(r, v)], std::fabs(r.val[v]));
            for (size_t i = 0; i < b.size(); ++i) {
                EXPECT_EQ(s[i].kind, b[i].kind);
                EXPECT_EQ(s[i].obj, b[i].obj);
                EXPECT_EQ(s[i].case_nr, b[i].case_nr);
                for (size_t v = 0; v < 26; ++v)
                    EXPECT_NEAR(s[i].val[v], b[i].val[v],
                                rel * std::max(at(b[i])[slot(b[i], v)], 1e-300))
                        << "chapter " << ch << ", record " << i + 1 << ", value " << v;
            }
        }
    }

    TempDir dir_;
};

// Models run through both forms.
enum class FormModel {
    space_frame,
    plane_frame,
    grillage,
    second_order_building,
    tension_braces,
    one_sided_support
};

class SparseFormTable : public SparseForms, public ::testing::WithParamInterface<FormModel> {
  protected:
    // Builds the model; returns the job.
    int build(FormModel m) {
        switch (m) {
            case FormModel::space_frame:
                return space_frame();
            case FormModel::plane_frame:
                return plane_frame();
            case FormModel::grillage:
                return grillage();
            case FormModel::second_order_building:
                return second_order_building();
            case FormModel::tension_braces:
                return tension_braces();
            case FormModel::one_sided_support:
                return one_sided_support();
        }
        return RUN_LINEAR;
    }

    // Space frame with an inclined supported node in a coordinate system, a coupling on hinge
    // springs, member-end hinges, a node moment and three load cases.
    int space_frame() {
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {RIGID, RIGID, RIGID, 5000.0, FREE, 8000.0});
        gele(3, {1e6, 2e6, 3e6, 1e5, 1e5, 1e5});
        gele(4, {RIGID, RIGID, RIGID, RIGID, FREE, FREE});
        kosy(1, 10.0, 20.0, 30.0);
        node(1, 0, 0, 0, 1);
        node(2, 5, 0, 0, 2, 1);
        node(3, 0, 4, 0, 3);
        node(4, 0, 0, 3);
        node(5, 5, 0, 3);
        node(6, 0, 4, 3);
        node(7, 5, 4, 3.5);
        node(8, 5, 4.5, 3.5);
        node(9, 5, 4.5, 0, 1);
        member(1, 1, 4);
        member(2, 2, 5);
        member(3, 3, 6);
        member(4, 4, 5, 1, 4, 0);
        member(5, 4, 6);
        member(6, 5, 7, 1, 0, 0, 30.0);
        member(7, 6, 7, 1, 0, 4);
        member(8, 9, 8);
        coupling(1, 7, 8, 3, 0.5);
        for (int k = 4; k <= 8; ++k) node_force(k, 1, 2.0 * k, -1.0, 20.0 + 5 * k);
        member_line_load(4, 2, 2, -12.0);
        member_point_force(5, 2, 0.3, 4.0, 0, -9.0);
        node_moment(6, 3, 3.0, -2.0, 7.0);
        return RUN_LINEAR;
    }
    // Plane frame of two bays and four storeys with sideways and vertical loads.
    int plane_frame() {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
        for (int l = 0; l <= 4; ++l)
            for (int i = 0; i < 3; ++i) {
                const int id = 3 * l + i + 1;
                node(id, 6.0 * i + 0.3 * l, 0, 3.0 * l, l == 0 ? 1 : 0);
                if (l == 0) continue;
                member(2 * id, id - 3, id);
                if (i > 0) member(2 * id + 1, id - 1, id);
                if (i > 0) member_line_load(2 * id + 1, 2, 2, -15.0);
                node_force(id, 1, 4.0 + i + l, 0, 0);
            }
        return RUN_LINEAR;
    }
    // Grillage of 4 x 3 beams on point supports at its corners under vertical loads.
    int grillage() {
        use_system(SYS_GRILLAGE);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, FREE, FREE, RIGID});
        auto id = [](int i, int j) { return j * 5 + i + 1; };
        int members = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) {
                const bool corner = (i == 0 || i == 4) && (j == 0 || j == 3);
                node(id(i, j), 3.0 * i, 2.5 * j, 0, corner ? 1 : 0);
                if (i > 0) member(++members, id(i - 1, j), id(i, j));
                if (j > 0) member(++members, id(i, j - 1), id(i, j));
                if (!corner) node_force(id(i, j), 1 + (i + j) % 2, 0, 0, -10.0 - i);
            }
        return RUN_LINEAR;
    }
    // A space building under second-order theory: the columns carry the floors' loads, the
    // sideways loads grow in every iteration.
    int second_order_building() {
        second_order(1);
        building(3, 3, 4);
        collective(1, 1, 1.0);
        koll_set_factor(1, 2, 1.5);
        collective(2, 2, 1.0);
        return RUN_NONLINEAR;
    }
    // A plane panel braced by two tension-only diagonals: the one in compression drops out in
    // the iterations; the collective with the load reversed drops the other.
    int tension_braces() {
        use_system(SYS_PLANE_FRAME);
        second_order(-1);
        section(1, Section{});
        Section brace;
        brace.area = 10.0;
        section(2, brace);
        QuerRecord q;
        dbm_get(CHAP_QUER, 2, &q);
        q.DBZ = 1;  // no compression
        dbm_put(CHAP_QUER, 2, &q);
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {FREE, RIGID, FREE, RIGID, RIGID, RIGID});
        gele(3, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 4, 0, 0, 1);
        node(3, 0, 0, 4, 2);
        node(4, 4, 0, 4, 2);
        member(1, 1, 3, 1, 3, 3);
        member(2, 2, 4, 1, 3, 3);
        member(3, 3, 4, 1, 3, 3);
        member(4, 1, 4, 2, 3, 3);
        member(5, 2, 3, 2, 3, 3);
        node_force(3, 1, 50.0, 0, 0);
        collective(1, 1, 1.0);
        collective(2, 1, -1.0);
        return RUN_NONLINEAR;
    }
    // A cantilever whose tip rests on a support that holds it only downwards, lifted by the
    // load in one collective and pressed in the other.
    int one_sided_support() {
        use_system(SYS_PLANE_FRAME);
        second_order(0);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {FREE, RIGID, RIGID, RIGID, FREE, RIGID});
        GeleRecord g;
        dbm_get(CHAP_GELE, 2, &g);
        g.one_sided[2] = -1;
        dbm_put(CHAP_GELE, 2, &g);
        node(1, 0, 0, 0, 1);
        node(2, 4, 0, 0, 2);
        node(3, 8, 0, 0);
        member(1, 1, 2);
        member(2, 2, 3);
        node_force(3, 1, 0, 0, 10.0);
        node_force(2, 2, 0, 0, -30.0);
        collective(1, 1, 1.0);
        collective(2, 2, 1.0);
        koll_set_factor(2, 1, 1.0);
        return RUN_NONLINEAR;
    }
};

TEST_P(SparseFormTable, SparseFormGivesTheBandsResults) {
    const int job = build(GetParam());
    const Outcome band = run_form(BAND, job);
    const Outcome sparse = run_form(SPARSE, job);
    EXPECT_FALSE(band.sparse);
    EXPECT_TRUE(sparse.sparse);
    EXPECT_EQ(sparse.texts, band.texts);
    ASSERT_EQ(sparse.statuses.size(), band.statuses.size());
    for (size_t c = 0; c < band.statuses.size(); ++c) {
        // Status, place; the check value and the equilibrium sums come from the same numbers.
        EXPECT_EQ(sparse.statuses[c][0], band.statuses[c][0]) << "case " << c + 1;
        EXPECT_EQ(sparse.statuses[c][1], band.statuses[c][1]) << "case " << c + 1;
        EXPECT_EQ(sparse.statuses[c][9], band.statuses[c][9]) << "case " << c + 1;
        for (size_t v = 2; v < 9; ++v)
            EXPECT_NEAR(sparse.statuses[c][v], band.statuses[c][v],
                        1e-8 * std::max(1.0, std::fabs(band.statuses[c][v])))
                << "case " << c + 1 << ", value " << v;
    }
    // The linear results hold something; the second-order run converged somewhere.
    size_t stored = 0;
    for (const auto& ch : band.chapters) stored += ch.size();
    EXPECT_GT(stored, 0u);
    expect_same_results(sparse, band, 1e-10);
}

std::string form_model_name(const ::testing::TestParamInfo<FormModel>& info) {
    static const char* const names[] = {"LinearSpaceFrame",         "LinearPlaneFrame",
                                        "LinearGrillage",           "SecondOrderBuilding",
                                        "SecondOrderTensionBraces", "SecondOrderOneSidedSupport"};
    return names[static_cast<int>(info.param)];
}

void PrintTo(FormModel model, std::ostream* os) {
    *os << form_model_name(::testing::TestParamInfo<FormModel>(model, 0));
}

INSTANTIATE_TEST_SUITE_P(Models, SparseFormTable,
                         ::testing::Values(FormModel::space_frame, FormModel::plane_frame,
                                           FormModel::grillage, FormModel::second_order_building,
                                           FormModel::tension_braces, FormModel::one_sided_support),
                         form_model_name);

// Systems the sparse form cannot judge: singular ones, and one whose node rotation only a released
// member-end hinge holds (its value is what rounding leaves, in any order of elimination). The
// sparse form hands them to the band, whose verdict, place, messages and numbers the run reports
// in both forms.
struct SingularRow {
    const char* name;
    int job;
    int status;  // of the first load case or collective
    int place;
};

void PrintTo(const SingularRow& row, std::ostream* os) {
    *os << row.name;
}

class SparseHandsBack : public SparseForms, public ::testing::WithParamInterface<SingularRow> {
  protected:
    void build(const std::string& name) {
        use_system(SYS_PLANE_FRAME);
        Section s;
        s.i2 = s.i1;
        section(1, s);
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});  // pinned about y
        gele(3, {RIGID, RIGID, RIGID, RIGID, 10.0, RIGID});  // a soft rotational spring
        if (name == "PinnedColumn") {
            node(1, 0, 0, 0, 2);
            node(2, 0, 0, 4);
            member(1, 1, 2);
            node_force(2, 1, 5.0, 0, 0);
        } else if (name == "SoftRotationSpring") {
            node(1, 0, 0, 0, 3);
            node(2, 0, 0, 4);
            member(1, 1, 2);
            node_moment(2, 1, 0, 100.0, 0);  // 10 rad at the spring
        } else if (name == "RotationHeldOnlyByAHinge") {
            // A cantilever whose tip member ends in a hinge: only the hinge's remaining
            // stiffness holds node 3's rotation.
            node(1, 0, 0, 0, 1);
            node(2, 0, 0, 4);
            node(3, 3, 0, 4);
            member(1, 1, 2);
            member(2, 2, 3, 1, 0, 2);
            node_force(3, 1, 5.0, 0, -3.0);
        } else if (name == "ColumnAboveBuckling") {
            second_order(0);
            const double euler = M_PI * M_PI * s.ei1() / (4 * 4.0 * 4.0);
            node(1, 0, 0, 0, 1);
            node(2, 0, 0, 4);
            member(1, 1, 2);
            node_force(2, 1, 1.0, 0, -1.1 * euler);
            collective(1, 1, 1.0);
        }
    }
};

TEST_P(SparseHandsBack, BandDecidesWhereTheSparseFormCannotJudge) {
    const SingularRow row = GetParam();
    build(row.name);
    const Outcome band = run_form(BAND, row.job);
    const Outcome sparse = run_form(SPARSE, row.job);
    ASSERT_FALSE(band.statuses.empty());
    EXPECT_EQ(band.statuses[0][0], row.status);
    EXPECT_EQ(band.statuses[0][1], row.place);
    EXPECT_FALSE(sparse.sparse);  // the last system went to the band
    EXPECT_EQ(sparse.texts, band.texts);
    ASSERT_EQ(sparse.statuses.size(), band.statuses.size());
    for (size_t c = 0; c < band.statuses.size(); ++c)
        for (size_t v : {0, 1, 9}) EXPECT_EQ(sparse.statuses[c][v], band.statuses[c][v]);
    expect_same_results(sparse, band, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SparseHandsBack,
    ::testing::Values(SingularRow{"PinnedColumn", RUN_LINEAR, LC_SINGULAR, 15},
                      SingularRow{"SoftRotationSpring", RUN_LINEAR, LC_SINGULAR, 15},
                      SingularRow{"RotationHeldOnlyByAHinge", RUN_LINEAR, LC_SOLVED, 0},
                      SingularRow{"ColumnAboveBuckling", RUN_NONLINEAR, NL_SINGULAR, 25}),
    [](const ::testing::TestParamInfo<SingularRow>& p) { return std::string(p.param.name); });

// Asks for a cancel once the sparse factorisation has gone some way: the step "Gleichungssystem"
// is on the status line and the progress has passed `percent`.
class CancelInSolve final : public StatusBarSink, public ProgressSink {
  public:
    explicit CancelInSolve(int percent) : percent_(percent) {}
    void set_text(int, int, std::string_view text) override {
        if (text.find("Gleichungssystem") != std::string_view::npos) solving_ = true;
    }
    void clear() override {}
    void set_position(int percent) override {
        if (!solving_) return;
        positions.push_back(percent);
        if (percent >= percent_ && !asked) {
            asked = true;
            status_out(STATUS_CANCEL);
        }
    }
    std::vector<int> positions;
    bool asked = false;

  private:
    int percent_;
    bool solving_ = false;
};

struct CancelRow {
    const char* name;
    int job;
};

void PrintTo(const CancelRow& row, std::ostream* os) {
    *os << row.name;
}

class SparseCancel : public SparseForms, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(SparseCancel, CancelEndsTheFactorisation) {
    const int job = GetParam().job;
    use_threads(1);
    if (job == RUN_NONLINEAR) {
        second_order(1);
        collective(1, 1, 1.0);
    }
    building(8, 8, 8);
    calc_set_sparse(SPARSE);
    CancelInSolve sink(20);
    status_attach(&sink, &sink);
    const int rc = run(job);
    status_attach(nullptr, nullptr);
    status_cancel_reset();
    EXPECT_EQ(rc, RUN_CANCELLED);
    ASSERT_TRUE(sink.asked);
    // The factorisation takes the progress up to 90 %: it went up in steps and stopped there.
    std::vector<int> positions = sink.positions;
    // The cancel and the end of the run reset it.
    while (!positions.empty() && positions.back() == 0) positions.pop_back();
    ASSERT_GT(positions.size(), 5u);
    EXPECT_GE(positions.back(), 20);
    EXPECT_LT(positions.back(), 90);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_FALSE(calc_sparse_active());
    // The next run goes through.
    ASSERT_EQ(run(job), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_TRUE(calc_solved_sparse());
}

INSTANTIATE_TEST_SUITE_P(Jobs, SparseCancel,
                         ::testing::Values(CancelRow{"Linear", RUN_LINEAR},
                                           CancelRow{"SecondOrder", RUN_NONLINEAR}),
                         [](const ::testing::TestParamInfo<CancelRow>& p) {
                             return std::string(p.param.name);
                         });

// The sparse form sizes no band: with room for the right-hand sides and half the band, the band
// form refuses the run with its message, the sparse form runs it.
class SparseNoBand : public SparseForms, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(SparseNoBand, RunsWhereTheBandFindsNoRoom) {
    const int job = GetParam().job;
    if (job == RUN_NONLINEAR) {
        second_order(1);
        collective(1, 1, 1.0);
    }
    building(6, 6, 6);
    ASSERT_EQ(run_form(BAND, job).sparse, false);
    const double neq = 6.0 * dbm_nrec(CHAP_KNOT);
    const double columns = job == RUN_LINEAR ? dbm_nrec(CHAP_STLB) : 1;
    const double w = system().half_band;
    ASSERT_GT(w, 100);
    calc_set_memory_limit(8.0 * neq * (columns + w / 2));
    calc_set_sparse(BAND);
    EXPECT_EQ(run(job), RUN_FATAL);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back().rfind("Nicht genügend Speicher für die Berechnung!", 0), 0u)
        << texts().back();
    const Outcome sparse = run_form(SPARSE, job);
    EXPECT_TRUE(sparse.sparse);
    EXPECT_TRUE(sparse.texts.empty()) << ::testing::PrintToString(sparse.texts);
    EXPECT_GT(dbm_nrec(job == RUN_LINEAR ? CHAP_EVLB : CHAP_EVNB), 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SparseNoBand,
                         ::testing::Values(CancelRow{"Linear", RUN_LINEAR},
                                           CancelRow{"SecondOrder", RUN_NONLINEAR}),
                         [](const ::testing::TestParamInfo<CancelRow>& p) {
                             return std::string(p.param.name);
                         });

// On one thread ("Threads=1") the sparse form gives the same bits in every run.
class SparseOneThread : public SparseForms, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(SparseOneThread, TwoRunsGiveTheSameBits) {
    const int job = GetParam().job;
    use_threads(1);
    if (job == RUN_NONLINEAR) {
        second_order(1);
        collective(1, 1, 1.0);
        collective(2, 2, 1.0);
    }
    building(6, 5, 7);
    const Outcome first = run_form(SPARSE, job);
    const Outcome second = run_form(SPARSE, job);
    EXPECT_TRUE(first.sparse);
    EXPECT_EQ(band_threads(), 1);
    ASSERT_EQ(first.chapters.size(), second.chapters.size());
    for (size_t ch = 0; ch < first.chapters.size(); ++ch) {
        const std::vector<ResultRecord>&a = first.chapters[ch], &b = second.chapters[ch];
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(std::memcmp(a[i].val, b[i].val, sizeof a[i].val), 0) << "record " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, SparseOneThread,
                         ::testing::Values(CancelRow{"Linear", RUN_LINEAR},
                                           CancelRow{"SecondOrder", RUN_NONLINEAR}),
                         [](const ::testing::TestParamInfo<CancelRow>& p) {
                             return std::string(p.param.name);
                         });

// Where the runs take the sparse form by themselves: the dynamic run's rule. A building whose band
// factorisation would take some 1.8e10 multiplications, against 3.8e9 in sparse form; not a
// smaller one (3.4e9), where the band serves as well, nor a long column, whose band is as narrow
// as any factor.
struct RuleRow {
    const char* name;
    int nx, ny, levels;
    bool sparse;
};

void PrintTo(const RuleRow& row, std::ostream* os) {
    *os << row.name;
}

class SparseRule : public SparseForms, public ::testing::WithParamInterface<RuleRow> {};

TEST_P(SparseRule, SparseFormForLargeWideSystemsOnly) {
    const RuleRow row = GetParam();
    building(row.nx, row.ny, row.levels, row.nx > 1 ? 1.0 : 0.0);
    ASSERT_GE(6 * row.nx * row.ny * row.levels, 12000);
    ASSERT_EQ(run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(load_case(1).run_status, LC_SOLVED);
    EXPECT_EQ(calc_solved_sparse(), row.sparse) << "half band " << system().half_band;
}

INSTANTIATE_TEST_SUITE_P(Systems, SparseRule,
                         ::testing::Values(RuleRow{"Building", 16, 16, 16, true},
                                           RuleRow{"SmallBuilding", 12, 12, 14, false},
                                           RuleRow{"Column", 1, 1, 2001, false}),
                         [](const ::testing::TestParamInfo<RuleRow>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rumo::test
