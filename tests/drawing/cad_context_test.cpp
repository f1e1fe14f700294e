// The CAD context over a recording device: linetype rules, the swapped text-style factors, the
// building of dimension chains and the order of an output; and the DXF device it makes by default.
#include "drawing/cad_context.h"
#include "platform/cad/text_width_cache.h"
#include "platform/text/c_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rumo {
namespace {

// Records the calls the context makes, as text.
class CallRecorder : public CCadDevice {
  public:
    // log returns void, so the comma operator supplies the return value: the call is recorded
    // first, then 1 is handed back as the result.
    int Connect() override { return log("Connect"), 1; }
    void BeginOutput() override { log("BeginOutput"); }
    int EndOutput() override { return log("EndOutput"), 1; }
    // The result comes from flushResult, so a test can make the flush fail by setting it to 0;
    // FlushError then yields flushError instead of an empty string.
    int Update(int n) override { return log("Update(" + std::to_string(n) + ")"), flushResult; }
    int SaveAs(const std::string& path) override { return log("SaveAs(" + path + ")"), 1; }
    std::string FlushError() const override { return flushResult ? std::string() : flushError; }
    std::string FileExtension() const override { return ".dxf"; }
    int SetLinetype(int i) override { return log("SetLinetype(" + std::to_string(i) + ")"), 1; }
    int SetDimStyle(int i) override { return log("SetDimStyle(" + std::to_string(i) + ")"), i; }
    // Not logged, so reading the scale leaves no entry in the call lists the tests compare.
    double GetDimStyleScale(int) override { return dimScale; }
    int Line(double x1, double y1, double x2, double y2) override {
        log("Line(" + num(x1) + "," + num(y1) + "," + num(x2) + "," + num(y2) + ")");
        return 1;
    }
    // Kept as raw doubles instead of text, because the angles are compared more closely than the
    // six significant digits of num allow.
    int Arc(double cx, double cy, double r, double a1, double a2) override {
        arcs.push_back({cx, cy, r, a1, a2});
        return 1;
    }
    int SetTextStyle(const std::string& style, double h, const std::string& just, double f1,
                     double f2) override {
        log("SetTextStyle(" + style + "," + num(h) + "," + just + "," + num(f1) + "," + num(f2) +
            ")");
        return 1;
    }
    double TextWidth(const std::string& text) override {
        return log("TextWidth(" + text + ")"), 1.5;
    }
    int DimensionChain(double* xs, double* ys, int n, double ax, double ay, double cx, double cy,
                       double e, double s, int colour, bool show) override {
        chain("DimensionChain", xs, ys, n, ax, ay, cx, cy, e, s, colour, show);
        return 1;
    }
    int DimensionChainAround(double* xs, double* ys, int n, double ax, double ay, double cx,
                             double cy, double e, double s, int colour, bool show) override {
        chain("DimensionChainAround", xs, ys, n, ax, ay, cx, cy, e, s, colour, show);
        return 1;
    }

    // %g drops trailing zeros, so 1.0 becomes "1"; the expected strings in the tests depend on
    // this form.
    static std::string num(double v) { return format_c("%g", v); }
    void log(const std::string& s) { calls->push_back(s); }
    void chain(const char* name, double* xs, double* ys, int n, double ax, double ay, double cx,
               double cy, double e, double s, int colour, bool show) {
        std::string text = std::string(name) + "(";
        for (int i = 0; i < n; ++i) text += "(" + num(xs[i]) + "," + num(ys[i]) + ")";
        text += " A(" + num(ax) + "," + num(ay) + ") C(" + num(cx) + "," + num(cy) +
                ") E=" + num(e) + " S=" + num(s) + " colour=" + std::to_string(colour) +
                (show ? " show" : " hide") + ")";
        log(text);
    }

    // Not owned and null at first: it must be set before the first logged call, since log
    // dereferences it unchecked.
    std::vector<std::string>* calls = nullptr;
    // Each entry is {cx, cy, r, a1, a2}, so index 2 is the radius and 3 and 4 are the start and
    // end angles.
    std::vector<std::array<double, 5>> arcs;
    double dimScale = 0.15;
    int flushResult = 1;
    std::string flushError;
};

class CadContextTest : public ::testing::Test {
  protected:
    CadContextTest() {
        // The context takes ownership of the device; the raw pointer is saved beforehand so that
        // tests can still adjust and inspect it.
        context.SetDeviceFactory([this] {
            auto d = std::make_unique<CallRecorder>();
            d->calls = &calls;
            recorder = d.get();
            return d;
        });
        EXPECT_TRUE(context.Connect());
        // Drops the entry logged by Connect, so each test starts from an empty list.
        calls.clear();
    }
    // Declared before context and therefore destroyed after it, which keeps the device's pointer
    // to this list valid while the context is torn down.
    std::vector<std::string> calls;
    CallRecorder* recorder = nullptr;
    CCadContext context;
};

// SetLinetype(3) alone sends nothing to the device. Kind 2 switches to 0 for its line, and the
// next line of kind 1 brings back the remembered 3. The z value 9 is dropped.
TEST_F(CadContextTest, LineKindTwoDrawsInLinetypeZero) {
    context.SetLinetype(3);
    context.Line(CPoint3D(0, 0, 0), CPoint3D(1, 2, 9), 2);
    context.Line(CPoint3D(0, 0, 0), CPoint3D(1, 2, 9), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetLinetype(0)", "Line(0,0,1,2)", "SetLinetype(3)",
                                               "Line(0,0,1,2)"}));
}

TEST_F(CadContextTest, CircleAndArcAngles) {
    context.Circle(CPoint3D(1, 1, 0), 2, 0);
    context.Arc(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(0, 1, 0), 0);
    // Start and end exchanged: the angles go out as pi/2 to 0, without raising the end to 2 pi.
    context.Arc(CPoint3D(0, 0, 0), CPoint3D(0, 1, 0), CPoint3D(1, 0, 0), 0);
    ASSERT_EQ(recorder->arcs.size(), 3u);
    EXPECT_EQ(recorder->arcs[0][4], 6.283184307179586);
    EXPECT_EQ(recorder->arcs[0][3], 0.0);
    EXPECT_DOUBLE_EQ(recorder->arcs[1][2], 1.0);
    EXPECT_DOUBLE_EQ(recorder->arcs[1][3], 0.0);
    EXPECT_DOUBLE_EQ(recorder->arcs[1][4], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(recorder->arcs[2][3], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(recorder->arcs[2][4], 0.0);
}

TEST_F(CadContextTest, TextWidthPassesTheFactorsSwappedAndKeepsTheStyle) {
    EXPECT_DOUBLE_EQ(context.TextWidth("titel", "Ansicht", 0.5, 0.3, 0.75), 1.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetTextStyle(titel,0.5,ZU,0.75,0.3)",
                                               "TextWidth(Ansicht)"}));
    EXPECT_EQ(context.TextStyleName(), "titel");
    EXPECT_EQ(context.FactorA(), 0.3);
    EXPECT_EQ(context.FactorB(), 0.75);
}

// The factor is the height passed in divided by the device's scale: 0.25 / 0.15 = 1.6667. The
// start point is divided by the last argument: 2 / 0.05 = 40 and 3 / 0.05 = 60.
TEST_F(CadContextTest, ChainScaleFactorAndDrawingFactor) {
    context.SetDimChainStyle(0, 0, true, 4);
    context.BeginDimChain(0.25, CPoint3D(2, 3, 0), CPoint3D(4, 3, 0), CPoint3D(2, 5, 0), 0.05);
    EXPECT_NEAR(context.ChainScaleFactor(), 1.6667, 0.00005);
    EXPECT_EQ(context.ChainXs(), std::vector<double>{40});
    EXPECT_EQ(context.ChainYs(), std::vector<double>{60});
    // A zero scale cannot be a divisor, so the factor falls back to 1.
    recorder->dimScale = 0;
    context.BeginDimChain(0.25, CPoint3D(2, 3, 0), CPoint3D(4, 3, 0), CPoint3D(2, 5, 0), 0.05);
    EXPECT_EQ(context.ChainScaleFactor(), 1.0);
}

struct ChainModeCase {
    const char* name;
    int mode;
    std::string call;
};

// Found by GoogleTest through argument-dependent lookup; failure messages then show the row's name
// instead of its raw bytes.
void PrintTo(const ChainModeCase& row, std::ostream* os) {
    *os << row.name;
}

class CadContextChainMode : public CadContextTest,
                            public ::testing::WithParamInterface<ChainModeCase> {};

// Mode 0 starts the chain at the first point given and passes the second as A. Mode 1 exchanges
// the two, and mode 2 also reverses the finished list.
TEST_P(CadContextChainMode, PointOrderOfTheMode) {
    context.SetDimChainStyle(0, GetParam().mode, true, 4);
    calls.clear();
    // 0.15 equals the recorder's scale and the divisor is 1, so S is 1 and the coordinates arrive
    // unchanged.
    context.BeginDimChain(0.15, CPoint3D(1, 0, 0), CPoint3D(2, 0, 0), CPoint3D(0, 1, 0), 1);
    context.EndDimChain();  // one point: nothing drawn
    EXPECT_TRUE(calls.empty());
    // The start point must survive the EndDimChain that drew nothing: with these two it makes the
    // three points expected in the call.
    context.AddDimPoint(3, 0);
    context.AddDimPoint(4, 0);
    context.EndDimChain();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], GetParam().call);
}

// The lambda turns the row name into the test name suffix, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Modes, CadContextChainMode,
    ::testing::Values(
        ChainModeCase{"Plain", 0,
                      "DimensionChain((1,0)(3,0)(4,0) A(2,0) C(0,1) E=1 S=1 colour=4 show)"},
        ChainModeCase{"Around", 1,
                      "DimensionChainAround((2,0)(3,0)(4,0) A(1,0) C(0,1) E=1 S=1 colour=4 show)"},
        ChainModeCase{"AroundReversed", 2,
                      "DimensionChainAround((4,0)(3,0)(2,0) A(1,0) C(0,1) E=1 S=1 colour=4 show)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CadContextTest, OutputRunsInTheOrderFlushThenSave) {
    std::string error;
    const int result = context.Output(
        [this] {
            // Written to the same list as the device calls, which shows where the export falls
            // among them.
            calls.push_back("export");
            return 1;
        },
        "/tmp/pos", error);
    EXPECT_EQ(result, 1) << error;
    EXPECT_EQ(calls, (std::vector<std::string>{"BeginOutput", "export", "Update(0)",
                                               "SaveAs(/tmp/pos.dxf)", "EndOutput"}));
}

// EndOutput must still run after a failed flush, so that the output begun is closed; only SaveAs
// is skipped. The export lambda logs nothing here, hence no "export" entry.
TEST_F(CadContextTest, FailedFlushIsReportedAndNothingIsSaved) {
    recorder->flushResult = 0;
    recorder->flushError = "Die Datei /tmp/buf kann nicht geschrieben werden: Datei zu groß";
    std::string error;
    CadOutputStage failed = CadOutputStage::none;
    EXPECT_EQ(context.Output([] { return 1; }, "/tmp/pos", error, &failed), 0);
    EXPECT_EQ(failed, CadOutputStage::flush);
    EXPECT_EQ(error, recorder->flushError);
    EXPECT_EQ(calls, (std::vector<std::string>{"BeginOutput", "Update(0)", "EndOutput"}));
}

TEST(CadContextDisconnect, TwiceDoesNothingTheSecondTime) {
    CCadContext context;
    // Disconnect must also cope with a context that has never had a device.
    context.Disconnect();
    std::vector<std::string> calls;
    context.SetDeviceFactory([&calls] {
        auto d = std::make_unique<CallRecorder>();
        d->calls = &calls;
        return d;
    });
    EXPECT_TRUE(context.Connect());
    context.Disconnect();
    context.Disconnect();
    EXPECT_EQ(context.Device(), nullptr);
}

}  // namespace
}  // namespace rumo
