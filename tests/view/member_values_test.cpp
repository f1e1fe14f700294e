// Point values of the member diagrams per quantity, with the searches, the plastic check, the
// concrete design and the superposition replaced by recorders, so that each case shows which
// call was made with what and how its answer becomes the drawn values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "view/member_diagram.h"
#include "view/member_values.h"

namespace rumo {
namespace {

// What the fakes answer and what they saw.
struct Fakes {
    int combi = 0;
    double utilisation = 1.2;  // elastic utilisation of every search
    int check_kind = 0;
    double plastic = 0.93;
    std::vector<std::string> calls;
    int timber_class = -1;
    double plastic_fyd = 0;
    double plastic_forces[8] = {};
    std::vector<int> bending_btyp;
    int bending_code = 0;  // returned while the section does not ask for symmetry
    std::vector<int> columns;
    int shear_calls = 0;
    std::vector<int> shear_codes;  // per call, 0 after the list
};
Fakes f;

int search(const char* name, int n, const int* cases, const double* forces, StressHit* hits) {
    f.calls.push_back(name);
    if (n <= 0) return -1;
    hits[0].kind = f.check_kind;
    hits[0].case_number = cases[0];
    hits[0].utilisation = f.utilisation;
    for (int k = 0; k < 6; ++k) hits[0].forces[k] = forces[k];
    return 0;
}

MemberValueCalls fake_calls() {
    MemberValueCalls c = member_value_calls();
    c.combi_mode = [] { return f.combi; };
    c.combi_extreme = [](int, int n, int column, const int* cases, const double* values,
                         double* out, double, int*) {
        f.columns.push_back(column);
        for (int k = 0; k < n; ++k) out[k] = values[k] * (column % 2 ? -1 : 1);
        return cases[0] + column;
    };
    c.set_timber_class = [](int s) { f.timber_class = s; };
    c.steel_parts = [](int, int, const QuerRecord&, const MateRecord&, int n, const int* cases,
                       const double* forces, StressHit* hits,
                       StressSearchStatus*) { return search("steel", n, cases, forces, hits); };
    c.timber_rect = [](int, int, const QuerRecord&, const MateRecord&, int n, const int* cases,
                       const double* forces, StressHit* hits,
                       StressSearchStatus*) { return search("rect", n, cases, forces, hits); };
    c.timber_parts = [](int, int, const QuerRecord&, const MateRecord&, int n, const int* cases,
                        const double* forces, StressHit* hits,
                        StressSearchStatus*) { return search("parts", n, cases, forces, hits); };
    c.plastic = [](int, double fyd, const double* forces) {
        f.calls.push_back("plastic");
        f.plastic_fyd = fyd;
        for (int k = 0; k < 8; ++k) f.plastic_forces[k] = forces[k];
        return f.plastic;
    };
    c.bending = [](int, double, int, QuerRecord quer, MateRecord, const double*, double out[2]) {
        f.bending_btyp.push_back(quer.btyp);
        if (!(quer.btyp & BTYP_SYMMETRIC) && f.bending_code) return f.bending_code;
        out[0] = 4;
        out[1] = 5;
        return 0;
    };
    c.shear = [](int, double, int, QuerRecord, MateRecord, const double*, double out[3]) {
        const size_t k = static_cast<size_t>(f.shear_calls++);
        if (k < f.shear_codes.size() && f.shear_codes[k]) return f.shear_codes[k];
        // Stirrups growing with the call, so that the maximum over the loop is the last.
        for (int j = 0; j < 3; ++j) out[j] = (j + 1) * (1 + static_cast<double>(k));
        return 0;
    };
    return c;
}

const int kCases[2] = {4, 5};
// N, Vy, Vz, Mx, My, Mz of two cases.
const double kRows[12] = {1, 2, 3, 4, 12.5, 6, -1, -2, -3, -4, -12.5, -6};

MemberPoint point(int quantity, int kind, int iqt) {
    MemberPoint p;
    p.quantity = quantity;
    p.source = 1;
    p.member = 3;
    p.x = 1.5;
    p.rows = 1;
    p.cases = kCases;
    p.values = kRows;
    p.section = 17;
    p.quer.IQT = iqt;
    p.quer.npro = 1;
    p.quer.btyp = BTYP_DESIGN;
    p.mate.kind = kind;
    p.mate.strength[0] = 235;
    p.mate.gamma_m = 1.1;
    p.mate.extra1 = 1;
    p.mate.extra2 = 1;
    p.mate.service_class = 2;
    p.mate.timber_kind = 1;
    return p;
}

class MemberValues : public ::testing::Test {
  protected:
    void SetUp() override { f = Fakes{}; }
};

struct CheckCase {
    const char* name;
    int quantity, kind, iqt;
    double elastic;
    std::vector<std::string> calls;
    double first, third;
    int mode;
    int timber_class;
};

void PrintTo(const CheckCase& row, std::ostream* os) {
    *os << row.name;
}

class Checks : public MemberValues, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Checks, SearchAndValues) {
    const CheckCase& c = GetParam();
    f.utilisation = c.elastic;
    const MemberPointValues v = member_point_values(point(c.quantity, c.kind, c.iqt), fake_calls());
    EXPECT_EQ(f.calls, c.calls);
    EXPECT_DOUBLE_EQ(v.values[0], c.first);
    EXPECT_DOUBLE_EQ(v.values[1], 1.0);  // the limit
    EXPECT_DOUBLE_EQ(v.values[2], c.third);
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(f.timber_class, c.timber_class);
    EXPECT_DOUBLE_EQ(v.values[3], c.quantity == 342 ? 0 : 180);
    EXPECT_EQ(v.extremes, c.calls.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    MemberValues, Checks,
    ::testing::Values(
        // A rolled profile beyond the elastic threshold: the plastic value first, the elastic
        // one third (343 only), in the colour of the plastic check.
        CheckCase{"RolledSteelElasticPlastic",
                  343,
                  MAT_STEEL,
                  101,
                  1.2,
                  {"steel", "plastic"},
                  0.93,
                  1.2,
                  13,
                  0},
        CheckCase{"RolledSteel", 341, MAT_STEEL, 101, 1.2, {"steel", "plastic"}, 0.93, 0, 13, 0},
        CheckCase{"RolledSteelWithinElastic", 343, MAT_STEEL, 101, 0.8, {"steel"}, 0.8, 0.8, 10, 0},
        CheckCase{"SolidSteelStaysElastic", 343, MAT_STEEL, 200, 1.2, {"steel"}, 1.2, 1.2, 10, 0},
        CheckCase{"AluminiumOnASteelQuantity", 343, MAT_ALUMINIUM, 101, 1.2, {}, 0, 0, 10, 0},
        CheckCase{
            "Aluminium", 345, MAT_ALUMINIUM, 101, 1.2, {"steel", "plastic"}, 0.93, 1.2, 13, 0},
        CheckCase{"TimberRectangle", 342, MAT_TIMBER, IQT_RECTANGLE, 0.7, {"rect"}, 0.7, 0, 10, 12},
        CheckCase{"TimberOtherSection", 342, MAT_TIMBER, 101, 0.7, {"parts"}, 0.7, 0, 10, 12},
        CheckCase{"SteelOnTheTimberQuantity", 342, MAT_STEEL, 101, 0.7, {}, 0, 0, 10, 12}),
    [](const auto& row) { return std::string(row.param.name); });

// The plastic check gets the governing forces, two zeros and fyk / gamma_M.
TEST_F(MemberValues, PlasticCheckArguments) {
    member_point_values(point(343, MAT_STEEL, 101), fake_calls());
    EXPECT_DOUBLE_EQ(f.plastic_fyd, 235 / 1.1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.plastic_forces[k], kRows[k]);
    EXPECT_EQ(f.plastic_forces[6], 0);
    EXPECT_EQ(f.plastic_forces[7], 0);
}

// The plastic upgrade through the section library itself: a solid 10 x 20 cm rectangle under
// N = 100 kN is fully plastic at N / (A fyd), fyd = fyk / gamma_M = 235 / 1.1 N/mm2.
TEST_F(MemberValues, PlasticUpgradeThroughTheSectionLibrary) {
    const int object = section_object_add(make_solid_rectangle(10, 20));
    MemberValueCalls calls = fake_calls();
    calls.plastic = member_value_calls().plastic;
    const double rows[6] = {100, 0, 0, 0, 0, 0};
    MemberPoint p = point(343, MAT_STEEL, 101);
    p.values = rows;
    p.section = object;
    const MemberPointValues v = member_point_values(p, calls);
    TEQ_PRO_Delete(object);
    EXPECT_NEAR(v.values[0], 100 / (200 * 235 / 1.1 / 10), 1e-9);
    EXPECT_DOUBLE_EQ(v.values[2], 1.2);
    EXPECT_EQ(v.mode, DIAGRAM_UTILISATION + 3);
}

struct StirrupCase {
    int quantity;
    double expected[3];
};

void PrintTo(const StirrupCase& row, std::ostream* os) {
    *os << "quantity " << row.quantity;
}

class Stirrups : public MemberValues, public ::testing::WithParamInterface<StirrupCase> {};

TEST_P(Stirrups, FilterPerQuantity) {
    const StirrupCase& c = GetParam();
    const MemberPointValues v =
        member_point_values(point(c.quantity, MAT_CONCRETE, IQT_RECTANGLE), fake_calls());
    EXPECT_EQ(v.mode, DIAGRAM_STIRRUPS);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(v.values[k], c.expected[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(MemberValues, Stirrups,
                         ::testing::Values(StirrupCase{362, {1, 2, 3}}, StirrupCase{363, {0, 0, 3}},
                                           StirrupCase{364, {1, 0, 0}},
                                           StirrupCase{365, {0, 2, 0}}),
                         [](const auto& row) { return std::to_string(row.param.quantity); });

// A bending design ending with -3 is repeated once with symmetric reinforcement; a section that
// asks for it already keeps the code, drawn in place of both values.
TEST_F(MemberValues, BendingRetriesSymmetricOnce) {
    f.bending_code = -3;
    MemberPointValues v =
        member_point_values(point(361, MAT_CONCRETE, IQT_RECTANGLE), fake_calls());
    EXPECT_EQ(f.bending_btyp, (std::vector<int>{BTYP_DESIGN, BTYP_DESIGN | BTYP_SYMMETRIC}));
    EXPECT_DOUBLE_EQ(v.values[0], 4);
    EXPECT_DOUBLE_EQ(v.values[1], 5);

    f = Fakes{};
    MemberPoint p = point(361, MAT_CONCRETE, IQT_RECTANGLE);
    p.quer.btyp |= BTYP_SYMMETRIC;
    MemberValueCalls calls = fake_calls();
    calls.bending = [](int, double, int, QuerRecord quer, MateRecord, const double*, double*) {
        f.bending_btyp.push_back(quer.btyp);
        return -3;
    };
    v = member_point_values(p, calls);
    EXPECT_EQ(f.bending_btyp.size(), 1u);
    EXPECT_DOUBLE_EQ(v.values[0], -3);
    EXPECT_DOUBLE_EQ(v.values[1], -3);

    // Static section values: no bending design at all.
    f = Fakes{};
    v = member_point_values(point(361, MAT_CONCRETE, IQT_STATIC), fake_calls());
    EXPECT_TRUE(f.bending_btyp.empty());
    EXPECT_EQ(v.extremes, 0);
}

// A plane frame (no Vy, no Mx) runs the combination's shear loop for Vz only; an error in the
// first governing row is overwritten by the later row without error.
TEST_F(MemberValues, CombinationShearLoopOverActiveForces) {
    f.combi = 41;
    f.shear_codes = {-2};
    MemberPoint p = point(362, MAT_CONCRETE, IQT_RECTANGLE);
    p.rows = 2;
    const uint8_t plane[6] = {1, 0, 1, 0, 1, 0};
    std::copy(plane, plane + 6, p.dof_active);
    const MemberPointValues v = member_point_values(p, fake_calls());
    EXPECT_EQ(f.columns, (std::vector<int>{4, 5}));
    // The second call (k = 1) gives 2, 4, 6.
    EXPECT_DOUBLE_EQ(v.values[0], 2);
    EXPECT_DOUBLE_EQ(v.values[1], 4);
    EXPECT_DOUBLE_EQ(v.values[2], 6);
    // Recorded with the governing combination of the column (the fake returns case + column).
    EXPECT_EQ(v.extreme_case[v.extremes - 1], kCases[0] + 5);

    f = Fakes{};
    f.combi = 41;
    p.quantity = 362;
    const uint8_t space[6] = {1, 1, 1, 1, 1, 1};
    std::copy(space, space + 6, p.dof_active);
    member_point_values(p, fake_calls());
    EXPECT_EQ(f.columns, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    // Every value of every column may become an extreme: the last column's are kept too.
    const MemberPointValues all = member_point_values(p, fake_calls());
    EXPECT_EQ(all.extremes, 18);
}

struct ComponentCase {
    const char* name;
    int quantity;
    int combi;
    double first, second, angle;
    int mode;
};

void PrintTo(const ComponentCase& row, std::ostream* os) {
    *os << row.name;
}

class Components : public MemberValues, public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(Components, ValueAngleAndMode) {
    const ComponentCase& c = GetParam();
    f.combi = c.combi;
    MemberPoint p = point(c.quantity, MAT_STEEL, 101);
    p.rows = 2;
    const MemberPointValues v = member_point_values(p, fake_calls());
    EXPECT_DOUBLE_EQ(v.values[0], c.first);
    EXPECT_DOUBLE_EQ(v.values[1], c.second);
    EXPECT_DOUBLE_EQ(v.values[3], c.angle);
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.extremes, c.combi ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    MemberValues, Components,
    ::testing::Values(ComponentCase{"MomentMy", 325, 0, 12.5, 12.5, 0, DIAGRAM_SINGLE},
                      ComponentCase{"ShearVy", 322, 0, 2, 2, 90, DIAGRAM_SINGLE},
                      ComponentCase{"NormalForce", 331, 0, 1, 1, 180, DIAGRAM_SINGLE},
                      // Metres shown as millimetres.
                      ComponentCase{"TranslationZ", 303, 0, 3000, 3000, 0, DIAGRAM_SINGLE},
                      ComponentCase{"RotationZ", 316, 0, 6000, 6000, -90, DIAGRAM_SINGLE},
                      // The fake's maximum row is the first case, its minimum the negated one.
                      ComponentCase{"EnvelopeMy", 325, 22, 12.5, -12.5, 0, DIAGRAM_ENVELOPE}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
