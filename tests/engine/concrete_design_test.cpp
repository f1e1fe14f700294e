// The engine's concrete design interface: records handed to the library (seen through a recording
// library), codes, retries, outputs, the trace file, and two designs through the real library.
#include "engine/concrete_design.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sections/section_records.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Records what the library is handed and answers with a scripted result.
struct Recorder {
    // The two entry points are static functions without an object, so what they record and what
    // they answer must be static as well. That state outlives a single test, which is why the
    // fixture clears the call lists and sets both answers before each one.
    static inline std::vector<RcBendingInput> bending_calls;
    static inline std::vector<RcShearInput> shear_calls;
    static inline RcBendingResult bending_answer{};
    static inline RcShearResult shear_answer{};

    // Stores a copy of the input record, so a caller that changes its record and calls again
    // leaves the earlier entries as they were. The scripted answer goes out unchanged on each
    // call, and its ic doubles as the return value, so both ways of reading the code agree.
    static int bending(const RcBendingInput* in, RcBendingResult* out) {
        bending_calls.push_back(*in);
        *out = bending_answer;
        return out->ic;
    }
    static int shear(const RcShearInput* in, RcShearResult* out) {
        shear_calls.push_back(*in);
        *out = shear_answer;
        return out->ic;
    }
};

// Swaps the library's two entry points for the recorder while a test runs and puts the defaults
// back afterwards. The tests can then check the exact record a design call builds, and choose the
// answer it has to interpret, without any real calculation.
class ConcreteDesignTest : public ::testing::Test {
  protected:
    // The model is initialised first because set_norm edits the model's system record. The default
    // answers have code 0, so unless a test changes them a bending design yields 12.5 below and 0
    // above, and a called shear direction yields 6.
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        set_norm(1100);
        Recorder::bending_calls.clear();
        Recorder::shear_calls.clear();
        Recorder::bending_answer = {};
        Recorder::bending_answer.iBewehrungsForm = RC_LAYOUT_ALL_LOWER;
        Recorder::bending_answer.As = 12.5f;
        Recorder::shear_answer = {};
        Recorder::shear_answer.asw = 6.0f;
        rc_library().bending = Recorder::bending;
        rc_library().shear = Recorder::shear;
    }
    // The library hooks, the combination hooks and the trace are global, so they are reset here
    // even when an ASSERT has ended the test early. Otherwise the next test would inherit them.
    void TearDown() override {
        rc_library() = RcLibrary{};
        rc_combination() = RcCombination{};
        rc_trace_open(nullptr);
    }

    // Reads the system record, changes two fields and writes it back, which keeps the other fields
    // of the record. Because the type has a default, set_norm(1100) also turns a grillage back
    // into a space frame.
    static void set_norm(int norm, int type = SYS_SPACE_FRAME) {
        SystemRecord sys{};
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.norm = norm;
        sys.sys_type = static_cast<uint8_t>(type);
        dbm_put(CHAP_RUMO, 1, &sys);
    }

    // C30/37 with B500 as the material database gives them.
    static MateRecord concrete() {
        // The slots are told apart by where the tests expect them: strength[0] arrives as fck, [1]
        // and [2] as the concrete strains, [3] as fyk, gamma_m as the concrete factor, extra1 as
        // the steel strain and extra3 as the steel factor.
        MateRecord m{};
        m.nr = 1;
        m.kind = MAT_CONCRETE;
        m.gamma_m = 1.5;
        m.strength[0] = 30;
        m.strength[1] = -2.0;
        m.strength[2] = -3.5;
        m.strength[3] = 500;
        m.extra1 = 2.174;
        m.extra3 = 1.15;
        return m;
    }

    // A section that passes the checks for the usual 30 by 60 rectangle: the design switch is set,
    // and the edge distances of 5 stay below a quarter of either side. Tests change one field at a
    // time from here.
    static QuerRecord section(int iqt) {
        QuerRecord q{};
        q.nr = 1;
        q.IQT = iqt;
        q.material = 1;
        q.btyp = BTYP_DESIGN;
        q.minm = 0.0;
        q.maxm = 4.0;
        q.brny = 5;
        q.brnz = 5;
        return q;
    }

    // The arguments are width then height, but the record starts with the height. After the web
    // come the width and thickness of the upper flange, then those of the lower one; a circle puts
    // its radius in the first place.
    static RcDims rectangle(double w, double h) { return {h, w, 0, 0, 0, 0}; }
};

TEST(RcRoundTest, HalfAwayFromZero) {
    const struct Row {
        double v;
        int k;
        float expected;
    } rows[] = {
        {1.25, 10, 1.3f},      {-1.25, 10, -1.3f},  {1.24, 10, 1.2f},        {0.005, 100, 0.01f},
        {-0.005, 100, -0.01f}, {0.0049, 100, 0.0f}, {123.456, 100, 123.46f}, {0.0, 100, 0.0f},
    };
    for (const Row& r : rows) EXPECT_EQ(rc_round(r.v, r.k), r.expected) << r.v << " " << r.k;
    EXPECT_TRUE(std::isnan(rc_round(std::nan(""), 100)));
}

// Runs both designs for each system norm and compares the code and country they hand over. The
// country is not the same for both: for norms 0 and 400 bending passes 0 but shear passes 1, so
// the two mappings can't be merged.
TEST_F(ConcreteDesignTest, DesignCodeMapping) {
    const struct Row {
        int norm;
        int32_t code, country;
        int32_t shear_code, shear_country;
    } rows[] = {
        {200, 3, 0, 3, 0},  {100, 6, 0, 6, 0}, {300, 5, 0, 5, 0},
        {1100, 6, 1, 6, 1}, {0, 0, 0, 0, 1},   {400, 0, 0, 0, 1},
    };
    // The order is N, Vm, Vn, torsion, Mm, Mn. Vm is the one shear action here, so the shear
    // design calls the library exactly once per row, as the size checks require.
    const double forces[6] = {0, 100, 0, 0, 50, 0};
    for (const Row& r : rows) {
        set_norm(r.norm);
        // SetUp clears the lists once per test, not per row, so the loop has to do it for index 0
        // to mean this row's call.
        Recorder::bending_calls.clear();
        Recorder::shear_calls.clear();
        double out[3];
        rc_design_bending(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
        rc_design_shear(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
        ASSERT_EQ(Recorder::bending_calls.size(), 1u) << r.norm;
        ASSERT_EQ(Recorder::shear_calls.size(), 1u) << r.norm;
        EXPECT_EQ(Recorder::bending_calls[0].iNorm, r.code) << r.norm;
        EXPECT_EQ(Recorder::bending_calls[0].iLaenderCode, r.country) << r.norm;
        EXPECT_EQ(Recorder::shear_calls[0].iNorm, r.shear_code) << r.norm;
        EXPECT_EQ(Recorder::shear_calls[0].iLaenderCode, r.shear_country) << r.norm;
    }
}

// Checks the bending record field by field: strengths reduced by their partial factors, strains
// with their signs, forces rounded and turned into the section's main axes, then shape, edge
// distances and ratio limits.
TEST_F(ConcreteDesignTest, BendingRecordFromTheModel) {
    QuerRecord q = section(IQT_RECTANGLE);
    q.phi_s = 30 * std::numbers::pi / 180;
    q.minm = 0.2;
    const double forces[6] = {-123.456, 0, 0, 0, 100, 40};
    // Both start at -1 so that the 0 expected above the section proves that the call wrote it.
    double out[2] = {-1, -1};
    EXPECT_EQ(rc_design_bending(3, 1.5, rectangle(30, 60), q, concrete(), forces, out), 0);
    ASSERT_EQ(Recorder::bending_calls.size(), 1u);
    const RcBendingInput& in = Recorder::bending_calls[0];
    // The long constant is 0.85f widened to double, so the expectation follows single-precision
    // input. With fck = 30 and a factor of 1.5 it gives 17.0. The steel value below is 500 / 1.15
    // = 434.78.
    EXPECT_EQ(in.B_betaR, static_cast<float>(0.8500000238418579 * 30 / 1.5));
    EXPECT_EQ(in.S_betaS, static_cast<float>(500 / 1.15));
    EXPECT_EQ(in.B_epsd, -2.0f);
    EXPECT_EQ(in.B_epsu, -3.5f);
    // One positive material value, 2.174, supplies both steel strains: negated for compression and
    // unchanged for tension.
    EXPECT_EQ(in.S_epsd, -2.174f);
    EXPECT_EQ(in.S_epsz, 2.174f);
    EXPECT_EQ(in.S_epsu, 5.0f);
    EXPECT_EQ(in.B_n, 2.0f);
    EXPECT_EQ(in.S_n, 1.0f);
    EXPECT_EQ(in.S_n_ul, 1.0f);
    EXPECT_EQ(in.S_n_or, 1.0f);
    EXPECT_EQ(in.gamma, 1.0f);
    EXPECT_EQ(in.iModus, 1);
    EXPECT_EQ(in.N, -123.5f);  // to 0.1
    const double c = std::cos(q.phi_s), s = std::sin(q.phi_s);
    // With the axes turned by 30 degrees, Mm = 100 and Mn = 40 give My = 86.60 + 20.00 = 106.60
    // and Mz = -50.00 + 34.64 = -15.36. Moments are rounded to 0.01, while N above is rounded to
    // 0.1.
    EXPECT_EQ(in.My, rc_round(100 * c + 40 * s, 100));
    EXPECT_EQ(in.Mz, rc_round(-100 * s + 40 * c, 100));
    EXPECT_EQ(in.iQuer, RC_SHAPE_RECTANGLE);
    EXPECT_EQ(in.Quer[0], 30.0f);
    EXPECT_EQ(in.Quer[1], 60.0f);
    EXPECT_EQ(in.iForm, RC_FORM_FREE);
    EXPECT_EQ(in.hho, 5.0f);
    EXPECT_EQ(in.hhl, 5.0f);
    EXPECT_EQ(in.minMue, 0.2f);
    EXPECT_EQ(in.maxMue, 4.0f);
    EXPECT_EQ(in.option268, 1);
    // Bytes the table leaves unset stay zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&in);
    // Reading an object through unsigned char is allowed whatever its type. The check runs to
    // sizeof, so a field that gets filled from byte 272 on makes the test fail, and the message
    // names its offset.
    for (size_t i = 272; i < sizeof in; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(out[0], 12.5);
    EXPECT_EQ(out[1], 0.0);
}

// Calls pile up in the recorder during this test, so each check looks at back(), the record of the
// latest design. The same forces are used throughout, so a changed N or Mz can only come from the
// switch or the shape.
TEST_F(ConcreteDesignTest, BendingSwitchesAndShapes) {
    const double forces[6] = {-200, 0, 0, 0, 80, 30};
    double out[2];
    // Grillage: no normal force.
    set_norm(1100, SYS_GRILLAGE);
    rc_design_bending(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
    EXPECT_EQ(Recorder::bending_calls.back().N, 0.0f);
    // Restores the space frame too, through the default type; otherwise N would stay suppressed in
    // the designs that follow.
    set_norm(1100);

    // Symmetric bars; N and Mm only.
    QuerRecord q = section(IQT_RECTANGLE);
    // The switches are added to the design bit rather than assigned, because a section without
    // that bit is refused with -10. Mn is 30 in the forces, so the Mz of 0 checked below comes
    // from the switch.
    q.btyp |= BTYP_SYMMETRIC | BTYP_N_MM_ONLY;
    rc_design_bending(1, 0, rectangle(30, 60), q, concrete(), forces, out);
    EXPECT_EQ(Recorder::bending_calls.back().iForm, RC_FORM_SYMMETRIC);
    EXPECT_EQ(Recorder::bending_calls.back().Mz, 0.0f);

    // A circle keeps Mn, takes the ring and brnz on all four sides.
    QuerRecord circle = section(IQT_CIRCLE);
    circle.btyp |= BTYP_N_MM_ONLY;
    circle.brny = 3;
    circle.brnz = 4;
    rc_design_bending(1, 0, {20, 0, 0, 0, 0, 0}, circle, concrete(), forces, out);
    // This refers to an element of the vector. The next design appends another record and may move
    // the storage, so c must not be read after it.
    const RcBendingInput& c = Recorder::bending_calls.back();
    EXPECT_EQ(c.iQuer, RC_SHAPE_CIRCLE);
    EXPECT_EQ(c.iForm, RC_FORM_RING);
    EXPECT_EQ(c.Quer[0], 40.0f);
    EXPECT_EQ(c.Mz, 30.0f);
    EXPECT_EQ(c.hho, 4.0f);
    EXPECT_EQ(c.hhl, 4.0f);
    EXPECT_EQ(c.hhr, 4.0f);

    // Double T and both kinds of T-beam.
    const RcDims i_dims{40, 20, 80, 15, 50, 12};
    rc_design_bending(1, 0, i_dims, section(IQT_DOUBLE_T), concrete(), forces, out);
    // The double T keeps an empty slot after the upper flange: width 80, thickness 15, 0, then web
    // 20 by 40, then lower flange 50 by 12. The T-beam below leaves out that gap.
    const float i_quer[9] = {80, 15, 0, 20, 40, 50, 12, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Recorder::bending_calls.back().Quer[k], i_quer[k]) << k;
    EXPECT_EQ(Recorder::bending_calls.back().iQuer, RC_SHAPE_DOUBLE_T);

    rc_design_bending(1, 0, {40, 20, 80, 15, 0, 0}, section(IQT_T_BEAM), concrete(), forces, out);
    const float t_top[5] = {80, 15, 20, 40, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Recorder::bending_calls.back().Quer[k], t_top[k]) << k;
    EXPECT_EQ(Recorder::bending_calls.back().iQuer, RC_SHAPE_T_BEAM);

    rc_design_bending(1, 0, {40, 20, 0, 0, 70, 14}, section(IQT_T_BEAM), concrete(), forces, out);
    // With the flange below, the web comes first and the flange second. Both kinds of T-beam thus
    // list their parts from top to bottom, under the same shape code.
    const float t_bottom[5] = {20, 40, 70, 14, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Recorder::bending_calls.back().Quer[k], t_bottom[k]) << k;
}

// Each row changes one thing from a section that can be designed. Code -10 stands for a section or
// material that is not designed, -11 for an edge distance that is too large for the section.
TEST_F(ConcreteDesignTest, BendingRefusals) {
    const double forces[6] = {0, 0, 0, 0, 80, 0};
    const RcDims r = rectangle(30, 60);
    const struct Row {
        const char* name;
        QuerRecord quer;
        MateRecord mate;
        RcDims dims;
        int code;
    } rows[] = {
        {"static values",
         [] {
             auto q = section(IQT_STATIC);
             return q;
         }(),
         concrete(), r, -10},
        {"design switch off",
         [] {
             auto q = section(IQT_RECTANGLE);
             q.btyp = 0;
             return q;
         }(),
         concrete(), r, -10},
        {"steel", section(IQT_RECTANGLE),
         [] {
             auto m = concrete();
             m.kind = MAT_STEEL;
             return m;
         }(),
         r, -10},
        {"other solid", section(205), concrete(), r, -10},
        {"edge across m",
         [] {
             auto q = section(IQT_RECTANGLE);
             // The limit is a quarter of the dimension the distance is measured along. A width of
             // 30 allows 7.5, so 7.6 is refused.
             q.brny = 7.6;
             return q;
         }(),
         concrete(), r, -11},
        {"edge across n",
         [] {
             auto q = section(IQT_RECTANGLE);
             // Across n the height of 60 counts, which allows 15.
             q.brnz = 15.1;
             return q;
         }(),
         concrete(), r, -11},
        {"edge that fits exactly",
         [] {
             auto q = section(IQT_RECTANGLE);
             // Exactly a quarter of the width is still accepted, so the comparison must refuse
             // only larger values.
             q.brny = 7.5;
             return q;
         }(),
         concrete(), r, 0},
        {"circle edge",
         [] {
             auto q = section(IQT_CIRCLE);
             // A circle of radius 20 is measured by its diameter: 40 / 4 = 10.
             q.brnz = 10.1;
             return q;
         }(),
         concrete(), RcDims{20, 0, 0, 0, 0, 0}, -11},
        {"double T edge",
         [] {
             auto q = section(IQT_DOUBLE_T);
             // The flanges count towards the height: 15 + 40 + 15 = 70 allows 17.5. Using the web
             // height of 40 alone would already refuse anything over 10.
             q.brnz = 17.6;
             return q;
         }(),
         concrete(), RcDims{40, 20, 80, 15, 50, 15}, -11},
        {"T edge",
         [] {
             auto q = section(IQT_T_BEAM);
             // Web and one flange give 40 + 15 = 55, which allows 13.75.
             q.brnz = 13.9;
             return q;
         }(),
         concrete(), RcDims{40, 20, 80, 15, 0, 0}, -11},
    };
    for (const Row& row : rows) {
        // The value 7 marks the outputs as untouched: a refusal must leave them alone and must not
        // reach the library.
        double out[2] = {7, 7};
        Recorder::bending_calls.clear();
        EXPECT_EQ(rc_design_bending(1, 0, row.dims, row.quer, row.mate, forces, out), row.code)
            << row.name;
        if (row.code != 0) {
            EXPECT_TRUE(Recorder::bending_calls.empty()) << row.name;
            EXPECT_EQ(out[0], 7.0) << row.name;
            EXPECT_EQ(out[1], 7.0) << row.name;
        }
    }
}

// Fixes the order of the checks. The design switch and the material come first, then the test for
// small forces, and only after that the shape and the dimensions.
TEST_F(ConcreteDesignTest, SmallForcesNeedNothing) {
    // Below 0.01 everything is 0, even for a section type the design would refuse; the shear
    // forces and the torsion do not count.
    const double forces[6] = {0.009, 500, 500, 500, -0.009, 0.0099};
    double out[2] = {7, 7};
    // Type 205 with a real moment is refused with -10 in the test above. Here the small forces
    // answer first, so the result is 0 and both outputs are written.
    EXPECT_EQ(rc_design_bending(1, 0, rectangle(30, 60), section(205), concrete(), forces, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_TRUE(Recorder::bending_calls.empty());
    // The design switch and the material still count.
    QuerRecord off = section(205);
    off.btyp = 0;
    EXPECT_EQ(rc_design_bending(1, 0, rectangle(30, 60), off, concrete(), forces, out), -10);
    // A section object whose dimensions cannot be read needs nothing either.
    out[0] = out[1] = 7;
    // This overload takes the handle of a section object instead of dimensions. With forces this
    // small the object's values are not needed, so an unusable handle does no harm; with larger
    // forces the same handle gives -10.
    EXPECT_EQ(rc_design_bending(1, 0, 99999, section(IQT_RECTANGLE), concrete(), forces, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

// While the library answers 4, the design is repeated with the least ratio raised by 0.1 each
// time. It gives up after the first call and 50 repetitions, and returns the code negated.
TEST_F(ConcreteDesignTest, CodeFourIsMetByRaisingTheLeastRatio) {
    Recorder::bending_answer.ic = 4;
    Recorder::bending_answer.As = 3.0f;
    Recorder::bending_answer.iBewehrungsForm = RC_LAYOUT_HALF_EACH;
    QuerRecord q = section(IQT_RECTANGLE);
    q.minm = 0.1;
    const double forces[6] = {0, 0, 0, 0, 80, 0};
    double out[2];
    EXPECT_EQ(rc_design_bending(1, 0, rectangle(30, 60), q, concrete(), forces, out), -4);
    ASSERT_EQ(Recorder::bending_calls.size(), 51u);
    // The expectation is built by the same repeated float addition as the record. Computing 0.1f
    // times a count could differ in the last bits and break the exact comparison; the 51st call
    // ends near 5.1.
    float expected = 0.1f;
    for (size_t i = 0; i < Recorder::bending_calls.size(); ++i) {
        EXPECT_EQ(Recorder::bending_calls[i].minMue, expected) << i;
        expected = expected + 0.1f;
    }
    // The outputs hold As whatever the code.
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], 1.5);

    // A code 4 that clears stops the repetitions.
    Recorder::bending_calls.clear();
    // The lambda below captures nothing, so its counter has to be static. A static is initialised
    // only once per process, hence the separate reset for repeated runs of the test.
    static int calls;
    calls = 0;
    rc_library().bending = [](const RcBendingInput* in, RcBendingResult* res) {
        // The recorder must run first because it overwrites the whole result with the scripted
        // code 4. The next line then sets the code: 4 on calls one and two, 0 on the third, which
        // makes three calls in total.
        Recorder::bending(in, res);
        res->ic = ++calls < 3 ? 4 : 0;
        return res->ic;
    };
    EXPECT_EQ(rc_design_bending(1, 0, rectangle(30, 60), q, concrete(), forces, out), 0);
    EXPECT_EQ(Recorder::bending_calls.size(), 3u);
}

// Library codes are returned negated and limited to -9, so 12 becomes -9. The layout decides which
// face gets As = 8: all lower, all upper, or 4 and 4, which is also the result for the unknown
// layout 7. A non-zero code does not keep the outputs from being written.
TEST_F(ConcreteDesignTest, CodesAreCappedAndAsIsSplit) {
    const double forces[6] = {0, 0, 0, 0, 80, 0};
    const struct Row {
        int32_t ic, layout;
        int code;
        double lower, upper;
    } rows[] = {
        {0, RC_LAYOUT_ALL_LOWER, 0, 8, 0},  {0, RC_LAYOUT_ALL_UPPER, 0, 0, 8},
        {0, RC_LAYOUT_HALF_EACH, 0, 4, 4},  {0, 7, 0, 4, 4},
        {3, RC_LAYOUT_ALL_LOWER, -3, 8, 0}, {12, RC_LAYOUT_HALF_EACH, -9, 4, 4},
        {9, RC_LAYOUT_ALL_UPPER, -9, 0, 8},
    };
    for (const Row& r : rows) {
        Recorder::bending_answer.ic = r.ic;
        Recorder::bending_answer.iBewehrungsForm = r.layout;
        Recorder::bending_answer.As = 8.0f;
        double out[2];
        EXPECT_EQ(rc_design_bending(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(),
                                    forces, out),
                  r.code);
        EXPECT_EQ(out[0], r.lower);
        EXPECT_EQ(out[1], r.upper);
    }
}

// One shear design becomes up to three library calls, in the order Vm, Vn, torsion, and each fills
// the output of the same index. All three actions are present here, so the records can be read by
// position.
TEST_F(ConcreteDesignTest, ShearDirectionsAndTorsion) {
    QuerRecord q = section(IQT_T_BEAM);
    q.btyp |= BTYP_MIN_STIRRUPS_VN;
    q.brny = 4;
    q.brnz = 6;
    q.thet = 35.0f;
    const RcDims dims{40, 20, 80, 15, 0, 0};  // height 55, web 20
    // The forces are chosen to show the rounding to 0.01: 30.005 becomes 30.01, and -150.004
    // becomes -150.
    const double forces[6] = {-150.004, 30.005, 80, 12, 50, 20};
    double out[3];
    EXPECT_EQ(rc_design_shear(1, 0, dims, q, concrete(), forces, out), 0);
    ASSERT_EQ(Recorder::shear_calls.size(), 3u);
    // Vm acts across the width and is paired with Mn. The first dimension is the one at right
    // angles to the force, here the full height of 55, and the second lies along it, here the web
    // of 20. The edge distance is brny.
    const RcShearInput& m = Recorder::shear_calls[0];
    EXPECT_EQ(m.Vsd, 30.01f);
    EXPECT_EQ(m.Md, 20.0f);
    EXPECT_EQ(m.Nd, -150.0f);
    EXPECT_EQ(m.Mxd, 0.0f);
    EXPECT_EQ(m.Quer[0], 55.0f);
    EXPECT_EQ(m.Quer[1], 20.0f);
    EXPECT_EQ(m.d1, 4.0f);
    EXPECT_EQ(m.d2, 4.0f);
    // The value 1 means that no minimum stirrups are asked for. The switch set above concerns only
    // Vn, so this call and the torsion call keep 1 while the Vn call has 0.
    EXPECT_EQ(m.iNoMindest, 1);
    EXPECT_EQ(m.theta, 35.0f);
    EXPECT_EQ(m.fck, 30.0f);
    EXPECT_EQ(m.fyk, 500.0f);
    EXPECT_EQ(m.gammac, 1.5f);
    EXPECT_EQ(m.gammas, 1.15f);
    EXPECT_EQ(m.Beton, 'N');
    EXPECT_EQ(m.iQuer, 1);
    EXPECT_EQ(m.iBuegel, 1);
    // Vn is paired with Mm, and the dimensions swap to 20 and 55. The edge distance now comes from
    // brnz, because it is measured along the height.
    const RcShearInput& n = Recorder::shear_calls[1];
    EXPECT_EQ(n.Vsd, 80.0f);
    EXPECT_EQ(n.Md, 50.0f);
    EXPECT_EQ(n.Quer[0], 20.0f);
    EXPECT_EQ(n.Quer[1], 55.0f);
    EXPECT_EQ(n.d1, 6.0f);
    EXPECT_EQ(n.iNoMindest, 0);
    // Torsion goes out on its own, with neither shear force nor moment, so its stirrups are found
    // separately and not combined with those of the two directions. The dimensions are ordered as
    // for Vn.
    const RcShearInput& t = Recorder::shear_calls[2];
    EXPECT_EQ(t.Mxd, 12.0f);
    EXPECT_EQ(t.Vsd, 0.0f);
    EXPECT_EQ(t.Md, 0.0f);
    EXPECT_EQ(t.d1, 4.0f);
    EXPECT_EQ(t.Quer[0], 20.0f);
    EXPECT_EQ(t.Quer[1], 55.0f);
    EXPECT_EQ(t.iNoMindest, 1);
    EXPECT_EQ(out[0], 6.0);
    EXPECT_EQ(out[1], 6.0);
    EXPECT_EQ(out[2], 3.0);  // one leg: half of the library's value
}

TEST_F(ConcreteDesignTest, ShearBelowTheThresholdCallsNothing) {
    // A direction counts only if its force, rounded to 0.01, exceeds 0.1 in size: 0.1 does not,
    // and -0.104 becomes -0.10 and does not either. The normal force of 100 triggers nothing by
    // itself.
    const double quiet[6] = {100, 0.1, -0.104, 0.1, 0, 0};
    double out[3] = {7, 7, 7};
    EXPECT_EQ(
        rc_design_shear(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), quiet, out),
        0);
    EXPECT_TRUE(Recorder::shear_calls.empty());
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    // The smallest rounded value above the limit; it starts the Vm call and no other.
    const double loud[6] = {100, 0.11, 0, 0, 0, 0};
    rc_design_shear(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), loud, out);
    EXPECT_EQ(Recorder::shear_calls.size(), 1u);
}

// The limits for the edge distances are those of the bending design, but the shapes differ: a
// circle can be designed for bending and is refused here. As in bending, a refusal writes no
// output.
TEST_F(ConcreteDesignTest, ShearRefusals) {
    const double forces[6] = {0, 50, 50, 5, 0, 0};
    const struct Row {
        const char* name;
        QuerRecord quer;
        RcDims dims;
        int code;
    } rows[] = {
        {"circle", section(IQT_CIRCLE), {20, 0, 0, 0, 0, 0}, -10},
        {"design switch off",
         [] {
             auto q = section(IQT_RECTANGLE);
             q.btyp = 0;
             return q;
         }(),
         rectangle(30, 60), -10},
        {"edge across m",
         [] {
             auto q = section(IQT_RECTANGLE);
             q.brny = 7.6;
             return q;
         }(),
         rectangle(30, 60), -11},
        {"edge across n",
         [] {
             auto q = section(IQT_DOUBLE_T);
             // The height is 70 with both flanges, so 17.5 is the largest distance allowed.
             q.brnz = 17.6;
             return q;
         }(),
         RcDims{40, 20, 80, 15, 50, 15}, -11},
    };
    for (const Row& r : rows) {
        double out[3] = {7, 7, 7};
        EXPECT_EQ(rc_design_shear(1, 0, r.dims, r.quer, concrete(), forces, out), r.code) << r.name;
        EXPECT_EQ(out[0], 7.0) << r.name;
    }
    MateRecord timber = concrete();
    timber.kind = MAT_TIMBER;
    double out[3];
    EXPECT_EQ(rc_design_shear(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), timber, forces, out),
              -10);
}

// A strut failure reported by the library is not a valid stirrup value, and it has a code and
// legend of its own: not the bending design's "over-designed" code 3.
TEST_F(ConcreteDesignTest, CrushedStrutsAreReported) {
    // A result code of 1 from the shear library must reach the caller as RC_STRUTS_CRUSHED, even
    // though the answer still carries a stirrup value of 6.
    Recorder::shear_answer.ic = 1;
    const double forces[6] = {0, 2000, 0, 0, 0, 0};
    double out[3];
    const int code =
        rc_design_shear(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
    EXPECT_EQ(code, RC_STRUTS_CRUSHED);
    EXPECT_NE(code, -3);
    // The design returns negative codes while the legends are looked up by positive numbers, so
    // the sign has to be turned first.
    EXPECT_NE(rc_code_legend(-code).find("druckstrebe versagt"), std::string_view::npos);
    EXPECT_EQ(rc_code_legend(3), "\\ql Querschnitt ist überbemessen (mue=maxmue)");
    // Every code the design can return has its legend, so an error list never lacks one.
    for (int n = 1; n <= 13; ++n) EXPECT_FALSE(rc_code_legend(n).empty()) << n;
    // Numbers outside 1 to 13 give an empty text rather than an error; both ends of the range are
    // checked.
    EXPECT_TRUE(rc_code_legend(0).empty());
    EXPECT_TRUE(rc_code_legend(14).empty());
}

// Binary mode keeps line ends and form feeds exactly as written, which the byte-for-byte
// comparisons need. A file that can't be opened gives an empty string, so the comparison fails
// instead of the test crashing.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares the complete trace of one bending design: heading, input record, result and a closing
// form feed. Column widths and decimals are part of the expectation, so any change of format shows
// up here.
TEST_F(ConcreteDesignTest, BendingTrace) {
    test::TempDir dir;
    const auto path = dir / "pos~beme.txt";
    Recorder::bending_answer.Ab = 1800.0f;
    Recorder::bending_answer.As = 14.125f;
    Recorder::bending_answer.mue = 0.5f;
    rc_trace_open(path.string().c_str());
    ASSERT_NE(rc_trace_file(), nullptr);
    const double forces[6] = {0, 0, 0, 0, 300, 0};
    double out[2];
    rc_design_bending(7, 1.25, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
    // The file must be closed before it is read, because text still held in a buffer would be
    // missing from it.
    rc_trace_open(nullptr);
    EXPECT_EQ(rc_trace_file(), nullptr);

    // The figures follow from the fixture: 0.85 * 30 / 1.5 = 17.000 and 500 / 1.15 = 434.783. The
    // values of the result not scripted above stay 0, and layout 2 is the fixture's all-lower
    // setting.
    const std::string expected =
        "Stab 7, x=1.250, typ=1, iter=0, min.mue=0.000, max.mue=4.000\n\n"
        " iNorm        = 6\n"
        " iLaenderCode = 1\n"
        " iModus       = 1\n"
        " iBrand       = 0\n"
        "\n"
        " gamma      =      1.000    B_n        =      2.000\n"
        " B_betaR    =     17.000    S_betaS    =    434.783\n"
        " B_epsd     =     -2.000    S_epsd     =     -2.174\n"
        " B_epsu     =     -3.500    S_epsu     =      5.000\n"
        " B_epsz     =      0.000    S_epsz     =      2.174\n"
        " B_epsv     =      0.000    S_epsv     =      0.000\n"
        "\n"
        " S_n        =      1.000    S_n_ul     =      1.000\n"
        " S_betaS_ul =      0.000    S_betaS_ol =      0.000\n"
        " S_epsd_ul  =      0.000    S_epsd_ol  =      0.000\n"
        " S_epsu_ul  =      0.000    S_epsu_ol  =      0.000\n"
        " S_epsz_ul  =      0.000    S_epsz_ol  =      0.000\n"
        " S_epsv_ul  =      0.000    S_epsv_ol  =      0.000\n"
        "\n"
        " S_n_ol     =      1.000    S_n_ur     =      1.000\n"
        " S_betaS_ur =      0.000    S_betaS_or =      0.000\n"
        " S_epsd_ur  =      0.000    S_epsd_or  =      0.000\n"
        " S_epsu_ur  =      0.000    S_epsu_or  =      0.000\n"
        " S_epsz_ur  =      0.000    S_epsz_or  =      0.000\n"
        " S_epsv_ur  =      0.000    S_epsv_or  =      0.000\n"
        "\n"
        " N          =         0.0000000000\n"
        " My         =       300.0000000000\n"
        " Mz         =         0.0000000000\n"
        "\n"
        " iQuer      = 1\n"
        " iForm      = 0\n"
        " nZulagey   = 0\n"
        " nZulagez   = 0\n"
        " AsI_AsEcky =      0.000\n"
        " AsI_AsEckz =      0.000\n"
        "\n"
        " Quer[0]    =     30.000    hho        =      5.000\n"
        " Quer[1]    =     60.000    hhu        =      5.000\n"
        " Quer[2]    =      0.000    hhl        =      5.000\n"
        " Quer[3]    =      0.000    hhr        =      5.000\n"
        " Quer[4]    =      0.000    Asu        =      0.000\n"
        " Quer[5]    =      0.000    Aso        =      0.000\n"
        " Quer[6]    =      0.000    minMue     =      0.000\n"
        " Quer[7]    =      0.000    maxMue     =      4.000\n"
        " Quer[8]    =      0.000"
        "\n\n"
        " ic              = 0\n"
        " iBewehrungsForm = 2\n"
        "\n"
        " Ab    =  1800.000000\n"
        " As    =    14.125000\n"
        " mue   =     0.500000\n"
        " gam   =     0.000000\n"
        " dmk   =     0.000000\n"
        " alfM  =     0.000000\n"
        " alfK  =     0.000000\n"
        " alf0  =     0.000000\n"
        " y0    =     0.000000\n"
        " z0    =     0.000000\n"
        " ky    =     0.000000\n"
        " kz    =     0.000000\n"
        " eps0  =     0.000000\n"
        " eps1B =     0.000000\n"
        " eps2B =     0.000000\n"
        " eps2S =     0.000000\n"
        "\f\n\n";
    EXPECT_EQ(read_all(path), expected);
}

// The trace beside the position replaces a link there instead of writing through it; a trace
// that cannot replace its target (a folder there) is refused at once, with the file.
TEST_F(ConcreteDesignTest, TraceReplacesALinkAndSaysWhenItCannotBeWritten) {
    test::TempDir dir;
    const auto path = dir / "pos~beme.txt";
    const auto user_file = dir / "brief.txt";
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the link is made.
    std::ofstream(user_file) << "user's own";
    std::filesystem::create_symlink(user_file, path);
    const double forces[6] = {0, 0, 0, 0, 300, 0};
    double out[2];
    ASSERT_TRUE(rc_trace_open(path.string().c_str())) << rc_trace_error();
    rc_design_bending(7, 1.25, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
    // Closing reports success as well, so a trace that fails while being finished can be noticed
    // here and not only when opening.
    EXPECT_TRUE(rc_trace_open(nullptr)) << rc_trace_error();
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_NE(read_all(path).find("Stab 7"), std::string::npos);
    EXPECT_EQ(read_all(user_file), "user's own");

    std::filesystem::remove(path);
    // Creating the inner folder makes path itself a folder with something in it, which a trace
    // file cannot simply replace.
    std::filesystem::create_directories(path / "inhalt");
    EXPECT_FALSE(rc_trace_open(path.string().c_str()));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the path.
    EXPECT_EQ(rc_trace_error().rfind("Die Datei " + path.string(), 0), 0u) << rc_trace_error();
    // A failed open leaves no trace file, and the design must still run without one. The folder
    // and its content have to survive both steps.
    rc_design_bending(7, 1.25, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out);
    EXPECT_EQ(rc_trace_file(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(path / "inhalt"));
}

// The shear trace differs from the bending trace: it has no heading with member and position, and
// its columns are set with tabs. Vm is the only action here, so the file holds a single input and
// output block.
TEST_F(ConcreteDesignTest, ShearTrace) {
    test::TempDir dir;
    const auto path = dir / "pos~beme.txt";
    Recorder::shear_answer.asw = 7.5f;
    Recorder::shear_answer.z = 49.5f;
    QuerRecord q = section(IQT_RECTANGLE);
    q.thet = 40.0f;
    rc_trace_open(path.string().c_str());
    const double forces[6] = {0, 50, 0, 0, 0, 0};
    double out[3];
    rc_design_shear(7, 1.25, rectangle(30, 60), q, concrete(), forces, out);
    rc_trace_open(nullptr);
    // The tabs are uneven on purpose of the format checked, so they must be matched exactly. Note
    // that theta occurs twice: 40.00 is the input from the section, 0.00 the unscripted value in
    // the result.
    const std::string expected =
        "\n\nEINGABE **************************************************\n"
        "Vsd\t\t= 50.00\n"
        "VP\t\t= 0.00\n"
        "VAufl\t\t= 0.00\n"
        "xP   \t\t= 0.00\n"
        "Nd   \t\t= 0.00\n"
        "Md   \t\t= 0.00\n"
        "Mxd   \t= 0.00\n"
        "kz\t\t= 0.00\n"
        "Beton\t\t= N\n"
        "Trd\t\t= 0.00\n"
        "rhow_min\t= 0.00\n"
        "fck\t\t= 30.00\n"
        "fyk\t\t= 500.00\n"
        "gammac\t= 1.50\n"
        "gammas\t= 1.15\n"
        "tau011a\t= 0.00\n"
        "tau011b\t= 0.00\n"
        "tau012\t= 0.00\n"
        "tau02\t\t= 0.00\n"
        "tau03\t\t= 0.00\n"
        "iGI\t\t= 0\n"
        "k\t\t\t= 0\n"
        "K2\t\t= 0\n"
        "iPlatt\t= 0\n"
        "iQuer\t\t= 1\n"
        "d1\t\t= 5.00\n"
        "d2\t\t= 5.00\n"
        "As1\t\t= 0.00\n"
        "As2\t\t= 0.00\n"
        "As1s\t\t= 0.00\n"
        "As2s\t\t= 0.00\n"
        "phio\t\t= 0.00\n"
        "phiu\t\t= 0.00\n"
        "iBuegel\t= 1\n"
        "iVerfa\t= 0\n"
        "alpha\t\t= 0.00\n"
        "theta\t\t= 40.00\n"
        "iNoMindest= 1\n"
        "\nAUSGABE **************************************************\n"
        "Vrd1\t\t= 0.00\n"
        "Vrd2\t\t= 0.00\n"
        "Vrd3\t\t= 0.00\n"
        "asw\t\t= 7.50\n"
        "aswmin\t= 0.00\n"
        "aswQ\t\t= 0.00\n"
        "aswT\t\t= 0.00\n"
        "Vrd2T\t\t= 0.00\n"
        "AusnTQ\t= 0.00\n"
        "smaxl\t\t= 0.00\n"
        "smaxq\t\t= 0.00\n"
        "al\t\t= 0.00\n"
        "Td\t\t= 0.00\n"
        "delta_AL\t= 0.00\n"
        "AsT\t\t= 0.00\n"
        "theta\t\t= 0.00\n"
        "Tau0\t\t= 0.00\n"
        "Tau\t\t= 0.00\n"
        "G1\t\t= 0.00\n"
        "FA\t\t= 0.00\n"
        "FV\t\t= 0.00\n"
        "FB\t\t= 0.00\n"
        "z\t\t\t= 49.50\n"
        "uk\t\t= 0.00\n"
        "Ak\t\t= 0.00\n"
        "ib\t\t= 0\n"
        "ic\t\t= 0\n"
        "id\t\t= 0\n"
        "icDIN1045\t= 0\n";
    EXPECT_EQ(read_all(path), expected);
}

// The folder named missing does not exist, so no file can be opened there. The trace is optional:
// the design that follows still returns 0.
TEST_F(ConcreteDesignTest, TraceThatCannotBeOpenedIsNone) {
    test::TempDir dir;
    rc_trace_open((dir / "missing" / "pos~beme.txt").string().c_str());
    EXPECT_EQ(rc_trace_file(), nullptr);
    const double forces[6] = {0, 0, 0, 0, 300, 0};
    double out[2];
    EXPECT_EQ(
        rc_design_bending(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out),
        0);
}

// Through the real library: the beam of the design table and the stirrups for cot θ = 1.2.
TEST_F(ConcreteDesignTest, DesignTableBeamThroughTheLibrary) {
    // Replaces the recorder installed by SetUp with the default entry points, so both designs
    // below are really calculated.
    rc_library() = RcLibrary{};
    // The related moment M / (b d² fcd) in N and mm, with d = 600 - 50 = 550 and fcd = 17: 300e6 /
    // 1.54275e9 = 0.1945.
    const double mu = 300e6 / (300.0 * 550 * 550 * (0.85 * 30 / 1.5));
    // mu = alpha_R xi (1 - k_a xi) with the concrete at 3.5 per mille.
    const double a = 17.0 / 21.0, ka = 99.0 / 238.0;
    // Solves the quadratic from the line above for the relative depth of the compression zone. The
    // smaller root is the physical one, about 0.271; the larger would lie beyond the section.
    const double xi = (a - std::sqrt(a * a - 4 * a * ka * mu)) / (2 * a * ka);
    // The compression force of the concrete divided by the steel stress 434.78. Width and depth
    // are in cm here, so the area comes out in cm².
    const double as = a * xi * 30 * 55 * (0.85 * 30 / 1.5) / (500 / 1.15);
    EXPECT_NEAR(as, 14.14, 0.01);

    // One set of forces serves both designs: bending uses Mm = 300, and shear uses Vn = 200.
    const double forces[6] = {0, 0, 200, 0, 300, 0};
    double out[2];
    ASSERT_EQ(
        rc_design_bending(1, 0, rectangle(30, 60), section(IQT_RECTANGLE), concrete(), forces, out),
        0);
    EXPECT_NEAR(out[0], as, 1e-3 * as);
    EXPECT_EQ(out[1], 0.0);

    QuerRecord q = section(IQT_RECTANGLE);
    // The section takes the strut angle in degrees: atan(1 / 1.2) is about 39.81.
    q.thet = static_cast<float>(std::atan(1 / 1.2) * 180 / std::numbers::pi);
    // Norm 100 keeps the design code of 1100 but changes the country from 1 to 0, so the stirrups
    // are calculated with that country's setting.
    set_norm(100);
    double stirrups[3];
    ASSERT_EQ(rc_design_shear(1, 0, rectangle(30, 60), q, concrete(), forces, stirrups), 0);
    EXPECT_NEAR(stirrups[0], 0.0, 1e-12);
    // Stirrups per length are V / (z fyd cot θ), with z = 0.9 * 550 = 495 mm. That gives 0.774
    // mm²/mm, and the factor 10 turns it into 7.74 cm²/m. The entry for Vm stays 0 because there
    // is no such force.
    EXPECT_NEAR(stirrups[1], 200e3 / (495 * (500 / 1.15) * 1.2) * 10, 2e-3);
    EXPECT_NEAR(stirrups[1], 7.74, 0.005);
}

// A solid section object of the section library from its outline (y to the right, z upwards).
struct SolidObject {
    // Owned by this struct: the constructor creates the library object and the destructor deletes
    // it, so the handle is valid only while the struct lives.
    int handle;
    explicit SolidObject(const std::vector<std::array<double, 2>>& outline) {
        handle = TEQ_PRO_Create();
        TEQ_PRO_Init(handle, 1);
        for (size_t i = 0; i < outline.size(); ++i) {
            const auto& a = outline[i];
            // The modulo joins the last corner to the first. Outlines are therefore passed without
            // repeating their starting point, and have as many lines as corners.
            const auto& b = outline[(i + 1) % outline.size()];
            WLine l;
            l.y1 = a[0], l.z1 = a[1], l.y2 = b[0], l.z2 = b[1];
            TEQ_PRO_AddWLine(handle, l);
        }
        // The calculation follows the last line, since the section values depend on the closed
        // outline. A constructor can't return an error, so a failure is reported as a test
        // failure.
        EXPECT_EQ(TEQ_PRO_Calculate(handle), 0);
    }
    ~SolidObject() { TEQ_PRO_Delete(handle); }
    // A copy would hold the same handle, and the second destructor would delete the object again.
    SolidObject(const SolidObject&) = delete;
    SolidObject& operator=(const SolidObject&) = delete;
};

// 30 wide, 60 high, starting at the upper left corner.
std::vector<std::array<double, 2>> rectangle_outline() {
    // These corners run clockwise, while the polygon below runs the other way round.
    return {{-15, 30}, {15, 30}, {15, -30}, {-15, -30}};
}

// Spaces the corners evenly on a circle of radius r, starting on the positive y axis. The number
// of corners sets the number of outline lines, which the test of the element limit relies on.
std::vector<std::array<double, 2>> polygon_outline(int corners, double r) {
    std::vector<std::array<double, 2>> out;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// Checks that both designs, given a handle, read the same dimensions from the object that other
// tests pass directly. The tolerance applies to the measured values; the records hold exactly 30
// and 60.
TEST_F(ConcreteDesignTest, SectionObjectGivesTheDimensions) {
    SolidObject rect(rectangle_outline());
    RcDims dims;
    ASSERT_TRUE(rc_section_dims(rect.handle, dims));
    EXPECT_NEAR(dims.web_width, 30, 1e-9);
    EXPECT_NEAR(dims.web_height, 60, 1e-9);
    const double forces[6] = {0, 40, 0, 0, 80, 0};
    double out[3] = {7, 7, 7};
    EXPECT_EQ(rc_design_bending(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), forces, out),
              0);
    ASSERT_EQ(Recorder::bending_calls.size(), 1u);
    EXPECT_EQ(Recorder::bending_calls[0].Quer[0], 30.0f);
    EXPECT_EQ(Recorder::bending_calls[0].Quer[1], 60.0f);
    EXPECT_EQ(rc_design_shear(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), forces, out),
              0);
    ASSERT_EQ(Recorder::shear_calls.size(), 1u);
    // The order is the reverse of the bending record because the force is Vm: the height lies
    // across it and the width along it.
    EXPECT_EQ(Recorder::shear_calls[0].Quer[0], 60.0f);
    EXPECT_EQ(Recorder::shear_calls[0].Quer[1], 30.0f);

    // An object without values: nothing designed, nothing written.
    out[0] = out[1] = out[2] = 7;
    // The moment of 80 is too large for the early answer to small forces, so the dimensions are
    // needed and the missing object leads to a refusal.
    EXPECT_EQ(rc_design_bending(1, 0, 99999, section(IQT_RECTANGLE), concrete(), forces, out), -10);
    EXPECT_EQ(rc_design_shear(1, 0, 99999, section(IQT_RECTANGLE), concrete(), forces, out), -10);
    EXPECT_EQ(out[0], 7.0);
}

// A stand-in for the load combinations: every set is a combination of its own, and code 6 picks
// the set with the greatest fourth value.
struct SetsAsCombinations {
    // Any non-zero mode will do for these tests; none() below returns 0, which makes the design
    // refuse with -10.
    static int mode() { return 51; }
    static int extreme(int m, int n, int column, const int* cases, const double* values,
                       double* out, double, int*) {
        EXPECT_EQ(n, 4);
        EXPECT_EQ(column, 6);
        int best = -1;
        // The values lie row by row, n per set, so index i * n + 3 is the fourth value of set i.
        // The strict comparison keeps the earlier set on a tie.
        for (int i = 0; i < m; ++i)
            if (best < 0 || values[i * n + 3] > values[best * n + 3]) best = i;
        // Without sets nothing is written to out, and 0 is returned in place of a set number.
        if (best < 0) return 0;
        for (int j = 0; j < n; ++j) out[j] = values[best * n + j];
        // Returns the caller's number for the set, such as 11, not its index; this is what appears
        // later as the governing combination.
        return cases[best];
    }
    static int none() { return 0; }
};

// The recorder answers As = |My| / 10 at the tension face, and code 3 when asked to.
struct MomentRecorder {
    // The fixture does not reset this switch, so a test that uses this recorder sets it before
    // designing.
    static inline bool fail_hogging = false;
    static int bending(const RcBendingInput* in, RcBendingResult* out) {
        // Records the call and fills in the scripted answer first; the lines after it overwrite
        // three fields. In the other order the scripted values would win.
        Recorder::bending(in, out);
        out->As = std::abs(in->My) / 10;
        out->iBewehrungsForm = in->My >= 0 ? RC_LAYOUT_ALL_LOWER : RC_LAYOUT_ALL_UPPER;
        out->ic = fail_hogging && in->My < 0 ? 3 : 0;
        return out->ic;
    }
};

TEST_F(ConcreteDesignTest, PartialElementsTakeTheirGoverningCombination) {
    // Both hooks are needed: the mode tells that combinations are available, and the second picks
    // the governing one for each partial element.
    rc_combination() = {SetsAsCombinations::mode, SetsAsCombinations::extreme};
    rc_library().bending = MomentRecorder::bending;
    MomentRecorder::fail_hogging = false;
    SolidObject rect(rectangle_outline());
    // Stress at a corner (y, z): 1000 (My z / Iy - Mz y / Iz), Iy = 30·60³/12, Iz = 60·30³/12.
    // Upper corners: set 11 gives 5.56, set 13 at most 4.44; lower corners: set 12 gives 5.56.
    const int sets[3] = {11, 12, 13};
    const double forces[3][6] = {{0, 0, 0, 0, 100, 0}, {0, 0, 0, 0, -100, 0}, {0, 0, 0, 0, 0, 40}};
    double out[2] = {7, 7};
    int governing[2] = {7, 7};
    // The sets are searched at each corner, and each distinct governing combination is then
    // designed once. Set 13 governs nowhere, so it never reaches the library.
    EXPECT_EQ(rc_design_bending_parts(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), 3,
                                      sets, forces, out, governing),
              0);
    // Four corners, two distinct governing combinations: two designs.
    ASSERT_EQ(Recorder::bending_calls.size(), 2u);
    EXPECT_EQ(Recorder::bending_calls[0].My, 100.0f);
    EXPECT_EQ(Recorder::bending_calls[1].My, -100.0f);
    // The outputs hold the largest value per face over both designs: (10, 0) from set 11 and (0,
    // 10) from set 12 give (10, 10). The governing entries name the set behind each face
    // separately.
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 10.0);
    EXPECT_EQ(governing[0], 11);
    EXPECT_EQ(governing[1], 12);

    // The first failure ends the loop with its combination in both; the outputs keep the
    // largest values found before it.
    MomentRecorder::fail_hogging = true;
    EXPECT_EQ(rc_design_bending_parts(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), 3,
                                      sets, forces, out, governing),
              -3);
    // The outputs start again from 0 in this call. Set 11 adds 10 below; set 12 then fails, and
    // its 10 above is not taken over, so the upper value is 0 and not the 10 of the previous call.
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(governing[0], 12);
    EXPECT_EQ(governing[1], 12);
}

// Covers the largest number of partial elements and the cases without usable combinations. The
// forces have one set only, so it governs everywhere and any repeated design would show in the
// call count.
TEST_F(ConcreteDesignTest, PartialElementLimitsAndRefusals) {
    rc_combination() = {SetsAsCombinations::mode, SetsAsCombinations::extreme};
    const int sets[1] = {5};
    const double forces[1][6] = {{-100, 0, 0, 0, 20, 0}};
    double out[2];
    int governing[2];
    QuerRecord circle = section(IQT_CIRCLE);
    {
        SolidObject forty(polygon_outline(40, 20));
        // One partial element comes from each outline line, so 40 corners reach the limit exactly
        // and are still accepted.
        EXPECT_EQ(TEQ_PRO_GetnTqe(forty.handle, 0), 40);
        EXPECT_EQ(rc_design_bending_parts(1, 0, forty.handle, circle, concrete(), 1, sets, forces,
                                          out, governing),
                  0);
        // The same governing forces at every element: designed once.
        EXPECT_EQ(Recorder::bending_calls.size(), 1u);
        EXPECT_EQ(governing[0], 5);
    }
    Recorder::bending_calls.clear();
    {
        // One element more is refused with -13 before any design. Unlike the refusals of the
        // single design, this one sets the outputs to 0.
        SolidObject many(polygon_outline(41, 20));
        out[0] = out[1] = 7;
        EXPECT_EQ(rc_design_bending_parts(1, 0, many.handle, circle, concrete(), 1, sets, forces,
                                          out, governing),
                  -13);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_TRUE(Recorder::bending_calls.empty());
    }
    SolidObject rect(rectangle_outline());
    // Only the mode changes here, while the function that picks the combination stays in place, so
    // the refusal is due to the mode of 0.
    rc_combination().mode = SetsAsCombinations::none;
    EXPECT_EQ(rc_design_bending_parts(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), 1,
                                      sets, forces, out, governing),
              -10);
    // With no hooks installed at all the result is the same -10, so a caller need not set them up
    // to get a defined answer.
    rc_combination() = RcCombination{};
    EXPECT_EQ(rc_design_bending_parts(1, 0, rect.handle, section(IQT_RECTANGLE), concrete(), 1,
                                      sets, forces, out, governing),
              -10);
}

}  // namespace
}  // namespace rumo
