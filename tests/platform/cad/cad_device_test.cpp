// The CAD drawing device: command-buffer records read back by an independent struct reader, the
// dimension texts and the generic dimension chain, and the flush that keeps its records when the
// executor fails.
#include "platform/cad/buffer_device.h"
#include "platform/cad/command_buffer.h"
#include "platform/cad/font_measure.h"
#include "platform/cad/text_width_cache.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>

namespace rumo {
namespace {

// Keeps every buffer it is handed; fails while `failures` is above 0.
class RecordingExecutor : public ICommandExecutor {
  public:
    bool Execute(const std::string& buffer, std::string& error) override {
        // The count drops before the call returns, so failures = 1 refuses exactly one buffer and
        // lets the next through. A refused buffer is not stored, which lets the tests count what
        // was accepted.
        if (failures > 0) {
            --failures;
            error = "executor failed";
            return false;
        }
        buffers.push_back(buffer);
        return true;
    }
    int failures = 0;
    std::vector<std::string> buffers;
};

// Deterministic widths: half the height per character, times the width factor.
double HalfHeightPerChar(const std::string& text, double h, const std::string&, double wf) {
    // The size is counted in bytes, which equals characters for Windows-1252 texts. "ABCD" at
    // height 0.2 with factor 1 gives 0.5 * 0.2 * 4 = 0.4.
    return 0.5 * h * static_cast<double>(text.size()) * wf;
}

// Writes the bytes to a temporary file and has a Python script print them, one line per record, so
// the check does not lean on ReadBuffer. A failing script is reported with its output, and that
// output is still split and returned.
std::vector<std::string> ReadBackLines(const std::string& bytes) {
    test::TempDir dir;
    const std::string path = (dir / "buffer.bin").string();
    test::spill_bytes(path, bytes);
    const auto [text, status] = test::run_python(RUMO_CAD_BUFFER_STRUCT, "'" + path + "'");
    EXPECT_EQ(status, 0) << text;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct GoldenCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; whatever
    // they need is passed in or stands at namespace scope.
    void (*draw)(CBufferDevice&);
    std::vector<std::string> expected;  // after the header line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const GoldenCase& row, std::ostream* os) {
    *os << row.name;
}

class CadBufferGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CadBufferGolden, RecordsReadBackByTheStructReader) {
    // The width cache is global and its key names no measure, so a width left by another test's
    // measure would be served here and shift the fitted texts.
    g_textWidthCache.clear();
    RecordingExecutor executor;
    CBufferDevice device(executor);
    // The position in a list is the number the draw functions pass: linetype 1 is MITTE. The
    // number beside a text style is its width factor.
    device.SetLists({{{"standard", 1.0}, {"schmal", 0.8}}, {"CONTINUOUS", "MITTE"}, {}, {}});
    device.SetMeasure(HalfHeightPerChar);
    ASSERT_EQ(device.Connect(), 1);
    GetParam().draw(device);
    ASSERT_EQ(device.Flush(), 1);
    ASSERT_EQ(executor.buffers.size(), 1u);
    std::vector<std::string> lines = ReadBackLines(executor.buffers[0]);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "header Brix-Objekte");
    // The header is the same for the whole table, so it is checked once and removed; the expected
    // lists then hold records alone.
    lines.erase(lines.begin());
    EXPECT_EQ(lines, GetParam().expected);
}

// Longer than the 511 characters a text record keeps. The record then reports len=512 because the
// length counts the closing zero byte. It stands at namespace scope so that a lambda without
// captures can use it.
const std::string kLong(600, 'x');

INSTANTIATE_TEST_SUITE_P(
    Records, CadBufferGolden,
    ::testing::Values(
        GoldenCase{"Line",
                   [](CBufferDevice& d) {
                       d.SetColor(3);
                       d.SetLinetype(1);
                       d.Line(1.5, 2, 3, 4);
                       // Index 7 lies outside the list of two, and the record falls back to
                       // "continuous" in lower case, which tells it apart from the list's own
                       // CONTINUOUS. The colour is not set again and stays 3.
                       d.SetLinetype(7);
                       d.Line(0, 0, -1, 0.25);
                   },
                   {"LINE 1.5 2.0 0.0 3.0 4.0 0.0 colour=3 ltype=MITTE",
                    "LINE 0.0 0.0 0.0 -1.0 0.25 0.0 colour=3 ltype=continuous"}},
        GoldenCase{"Text",
                   [](CBufferDevice& d) {
                       // The ß is one byte in the buffer, so "Maßstab" has 7 bytes and len is 8
                       // with the closing zero. The width factor of "schmal" does not show in the
                       // record, which carries the style name.
                       d.SetTextStyle("schmal", 0.25, "LU", 0.3, 0.75);
                       d.Text(
                           "Ma\xDF"
                           "stab",
                           1, 2, 0.5);
                   },
                   {"TEXT 1.0 2.0 0.0 0.5 0.25 colour=1 style=schmal text=Maßstab len=8"}},
        GoldenCase{"TextOf600CharactersIsCutTo511",
                   [](CBufferDevice& d) { d.Text(kLong, 0, 0, 0); },
                   {"TEXT 0.0 0.0 0.0 0.0 0.1 colour=1 style=standard text=" +
                    std::string(511, 'x') + " len=512"}},
        // "ABCD" at height 0.2 is 0.4 wide: centred on (1, 0) it starts at 0.8; upright on
        // (0, 1) it starts 0.2 below.
        GoldenCase{"FittedText",
                   [](CBufferDevice& d) {
                       d.SetTextStyle("standard", 0.2, "ZU", 0.3, 0.75);
                       d.FittedText("ABCD", 0, 0, 2, 0);
                       d.FittedText("ABCD", 0, 0, 0, 2);
                       // With "LU" the text starts at the first point instead of being centred.
                       // The two points coincide and give no direction, so the angle comes out as
                       // 0.
                       d.SetTextStyle("standard", 0.2, "LU", 0.3, 0.75);
                       d.FittedText("ABCD", 3, 3, 3, 3);
                   },
                   {"TEXT 0.8 0.0 0.0 0.0 0.2 colour=1 style=standard text=ABCD len=5",
                    "TEXT 0.0 0.8 0.0 1.5707963267948966 0.2 colour=1 style=standard text=ABCD "
                    "len=5",
                    "TEXT 3.0 3.0 0.0 0.0 0.2 colour=1 style=standard text=ABCD len=5"}},
        // 5 m at 1:100 in millimetres, divisor 1000: the points come back as 0 and 5 cm; the
        // dimension line point C = (0, 1) is one unit to the left of the direction.
        GoldenCase{"DimensionChain",
                   [](CBufferDevice& d) {
                       double xs[] = {0, 5000}, ys[] = {0, 0};
                       d.DimensionChain(xs, ys, 2, 5000, 0, 0, 1000, 1.6667, 1000, 7, true);
                       // The direction here is (0, 5000), so its left side is the negative x axis
                       // and C becomes (-1, 0). With false as the last argument both segments get
                       // a single blank as their text; with true the list of texts stays empty.
                       double hidden_x[] = {0, 2000, 5000}, hidden_y[] = {0, 0, 0};
                       d.DimensionChain(hidden_x, hidden_y, 3, 0, 5000, -1000, 0, 1, 1000, 7,
                                        false);
                   },
                   {"CHAIN 2 (0.0,0.0) (5.0,0.0) 0.0 1.0 5.0 0.0 1.6667 1000.0 style=0 chain=7 "
                    "colour=1 texts=[]",
                    "CHAIN 3 (0.0,0.0) (2.0,0.0) (5.0,0.0) -1.0 0.0 0.0 5.0 1.0 1000.0 style=0 "
                    "chain=7 colour=1 texts=[ ][ ]"}},
        GoldenCase{"ArcAndCircle",
                   [](CBufferDevice& d) {
                       d.Arc(0, 0, 1, 0, M_PI / 2);
                       // A circle has no record of its own: it arrives as an ARC running from 0 to
                       // the full turn.
                       d.Circle(2, 3, 0.5, 0, 6.283184307179586, 0);
                   },
                   {"ARC 0.0 0.0 0.0 1.0 0.0 1.5707963267948966 0.0 0.0 1.0 colour=1 "
                    "ltype=CONTINUOUS",
                    "ARC 2.0 3.0 0.0 0.5 0.0 6.283184307179586 0.0 0.0 1.0 colour=1 "
                    "ltype=CONTINUOUS"}},
        GoldenCase{"HatchAndGroups",
                   [](CBufferDevice& d) {
                       // BeginGroup and ReferToGroup build the name BrixObject-4 from the same
                       // number, so a reference finds its group when both calls get the same
                       // number.
                       d.BeginGroup(4);
                       d.HatchPolygon({0, 1, 1}, {0, 0, 1});
                       d.EndGroup();
                       d.ReferToGroup(4);
                   },
                   {"BEGIN BrixObject-4",
                    "HATCH 3 (0.0,0.0) (1.0,0.0) (1.0,1.0) 0.5 45.0 colour=1 pattern=FINETTA",
                    "END", "REFER BrixObject-4"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CadBufferDevice, DimensionChainDividesTheCallersPointsAndSetsTheStyleHeight) {
    RecordingExecutor executor;
    CBufferDevice device(executor);
    device.SetLists({{}, {}, {{"fein", 0.15}, {"grob", 0.35}}, {}});
    ASSERT_EQ(device.Connect(), 1);
    EXPECT_EQ(device.SetDimStyle(1), 1);
    double xs[] = {0, 2500}, ys[] = {500, 500};
    // The arrays are not const because the divisor is applied in place: 2500 / 500 = 5 and 500 /
    // 500 = 1. A caller that passes the same arrays again would have them divided twice.
    device.DimensionChain(xs, ys, 2, 2500, 500, 0, 1500, 1, 500, 1, true);
    EXPECT_DOUBLE_EQ(xs[1], 5.0);
    EXPECT_DOUBLE_EQ(ys[0], 1.0);
    // The height is the scale of the chosen style times the factor passed to the chain: 0.35 * 1.
    // It stays set on the device afterwards, as does the centred justification.
    EXPECT_DOUBLE_EQ(device.TextHeight(), 0.35);
    EXPECT_EQ(device.Justification(), "ZU");
    EXPECT_EQ(device.SetDimStyle(5), 0);  // out of range falls back to the first style
}

TEST(CadBufferDevice, EmptyDimensionStyleListAnswersTheBuiltInDefault) {
    RecordingExecutor executor;
    CBufferDevice device(executor);
    // The count reports what was listed, so it stays 0 although the name and scale calls still
    // answer with built-in values.
    EXPECT_EQ(device.GetDimStyleCount(), 0);
    EXPECT_EQ(device.GetDimStyleName(0), "Default");
    EXPECT_DOUBLE_EQ(device.GetDimStyleScale(3), 0.15);
}

TEST(CadBufferDevice, TextStyleChangeDetectionIgnoresCaseAndTakesTheWidthFactor) {
    RecordingExecutor executor;
    CBufferDevice device(executor);
    device.SetLists({{{"standard", 1.0}, {"Schmal", 0.8}}, {}, {}, {}});
    ASSERT_EQ(device.Connect(), 1);
    device.SetTextStyle("SCHMAL", 0.3, "zu", 0.3, 0.75);
    EXPECT_DOUBLE_EQ(device.WidthFactor(), 0.8);
    // The device keeps the spelling of the caller, not that of the list entry "Schmal" it matched.
    EXPECT_EQ(device.TextStyleName(), "SCHMAL");
    device.SetTextStyle("schmal", 0.3, "ZU", 0.3, 0.75);  // the same but for case: kept
    EXPECT_EQ(device.TextStyleName(), "SCHMAL");
    // A name that is not listed is accepted, and the width factor returns to 1.0 instead of
    // keeping the 0.8 of the style before.
    device.SetTextStyle("gibtsnicht", 0.3, "ZU", 0.3, 0.75);
    EXPECT_DOUBLE_EQ(device.WidthFactor(), 1.0);
    // An index beyond the list gives the built-in upper-case name, not the first entry "standard".
    EXPECT_EQ(device.GetTextStyleName(9), "STANDARD");
}

TEST(CadBufferDevice, FailedFlushKeepsItsRecordsForTheNextFlush) {
    RecordingExecutor executor;
    CBufferDevice device(executor);
    ASSERT_EQ(device.Connect(), 1);
    device.Line(0, 0, 1, 0);
    executor.failures = 1;
    EXPECT_EQ(device.Flush(), 0);
    EXPECT_EQ(device.LastError(), "executor failed");
    // Drawn after the refused flush, this line joins the one that was kept, so the next buffer
    // holds both in drawing order.
    device.Line(1, 0, 1, 1);
    ASSERT_EQ(device.Flush(), 1);
    // Nothing was drawn since the last success, yet the flush hands over a buffer with a header
    // and no records. That is why two buffers are expected.
    ASSERT_EQ(device.Flush(), 1);
    ASSERT_EQ(executor.buffers.size(), 2u);
    cadbuf::Buffer first, second;
    std::string error;
    ASSERT_TRUE(cadbuf::ReadBuffer(executor.buffers[0], first, error)) << error;
    ASSERT_TRUE(cadbuf::ReadBuffer(executor.buffers[1], second, error)) << error;
    ASSERT_EQ(first.records.size(), 2u);
    // The doubles of a line record run x1, y1, z1, x2, y2, z2, so index 3 is x2 and index 4 is y2.
    EXPECT_DOUBLE_EQ(first.records[0].d[3], 1.0);  // x2 of the line before the failure
    EXPECT_DOUBLE_EQ(first.records[1].d[4], 1.0);  // y2 of the line after it
    EXPECT_TRUE(second.records.empty());
    EXPECT_EQ(second.objectsName, "Brix-Objekte");
}

// Lowers this process's file-size limit for its lifetime; writes beyond it fail with EFBIG
// instead of ending the process, as in the programs.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal must be ignored before the limit drops, since its default action ends the
        // process at the first write beyond the limit.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Copying the old limits keeps the hard limit as it was. Only the soft one is lowered,
        // because a process without privileges could not raise a lowered hard limit again.
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order: the limit goes back up while the signal is still ignored, and the
    // former handler returns last.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another object's lifetime.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// A buffer that outgrows the file-size limit cannot be drawn: the flush fails once with the
// buffer's file and the system's reason, and the next output starts on a whole buffer.
TEST(CadBufferDevice, AFailedWriteIsSaidWithTheFileAndItsReasonAndTheNextFlushStartsAfresh) {
    RecordingExecutor executor;
    CBufferDevice device(executor);
    ASSERT_EQ(device.Connect(), 1);
    {
        // The limit ends with this block, so the later flush can write again. The coordinates
        // alone, six doubles per line, make 400 * 48 = 19200 bytes, well beyond 4096.
        const FileSizeLimit limit(4096);
        for (int i = 0; i < 400; ++i) device.Line(0, 0, i, 1);
        EXPECT_EQ(device.Flush(), 0);
    }
    EXPECT_EQ(device.FlushError(), "Die Datei " + device.BufferPath().string() +
                                       " kann nicht geschrieben werden: Datei zu groß");
    // When the file cannot be written, the executor is not called at all.
    EXPECT_TRUE(executor.buffers.empty());
    // Unlike a refusal by the executor, a failed write drops its records: the next buffer holds
    // this line and none of the 400 before it. The successful flush also empties the error text.
    device.Line(0, 0, 2, 2);
    ASSERT_EQ(device.Flush(), 1);
    EXPECT_EQ(device.FlushError(), "");
    ASSERT_EQ(executor.buffers.size(), 1u);
    cadbuf::Buffer buffer;
    std::string error;
    ASSERT_TRUE(cadbuf::ReadBuffer(executor.buffers[0], buffer, error)) << error;
    ASSERT_EQ(buffer.records.size(), 1u);
    EXPECT_DOUBLE_EQ(buffer.records[0].d[3], 2.0);
}

// TMPDIR naming a folder that is gone: the device cannot connect, and says why instead of
// throwing out of the program.
TEST(CadBufferDevice, AMissingTemporaryFolderIsSaidNotThrown) {
    const char* old = std::getenv("TMPDIR");
    // The value is copied at once because setenv may invalidate the pointer getenv returned. The
    // pointer itself serves later only to tell whether the variable was set.
    const std::string kept = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent/rumo-tmp", 1);
    RecordingExecutor executor;
    CBufferDevice device(executor);
    // Starts at -1 so that a throw before the assignment is not mistaken for the expected answer
    // 0.
    int connected = -1;
    EXPECT_NO_THROW(connected = device.Connect());
    if (old)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(connected, 0);
    EXPECT_NE(device.FlushError().find("/nonexistent/rumo-tmp ist nicht verwendbar"),
              std::string::npos)
        << device.FlushError();
}

// Dimension texts of a segment of the given length in metres.
struct DimTextCase {
    const char* name;
    double metres;
    // The digits at normal size: metres with two decimals from 1 m on, whole centimetres below.
    const char* main;
    // The millimetre digit, written raised; empty when it is zero.
    const char* raised;
};

void PrintTo(const DimTextCase& row, std::ostream* os) {
    *os << row.name;
}

class CadDimensionText : public ::testing::TestWithParam<DimTextCase> {};

TEST_P(CadDimensionText, MetresFromOneMetreElseCentimetresWithRaisedMillimetre) {
    const DimensionText t = FormatDimension(GetParam().metres);
    EXPECT_EQ(t.main, GetParam().main);
    EXPECT_EQ(t.raised, GetParam().raised);
}

// 2.456 m is 2456 mm, giving "2.45" and a raised "6"; 0.995 m gives "99" and "5". 0.0504 m is 50
// mm, so the digit 0 is left out. In doubles 0.29 * 100 falls just below 29, so simply cutting off
// the fraction would give 28.
INSTANTIATE_TEST_SUITE_P(Values, CadDimensionText,
                         ::testing::Values(DimTextCase{"Cm29", 0.29, "29", ""},
                                           DimTextCase{"M2_456", 2.456, "2.45", "6"},
                                           DimTextCase{"Cm5NoZeroDigit", 0.0504, "5", ""},
                                           DimTextCase{"M5", 5.0, "5.00", ""},
                                           DimTextCase{"Cm99_5", 0.995, "99", "5"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A wild divisor gives lengths far outside int; the text still comes out whole.
TEST(CadDimensionTextRange, HugeAndNonFiniteLengthsGiveTextNotUndefinedBehaviour) {
    const DimensionText huge = FormatDimension(-4.37e245);
    ASSERT_FALSE(huge.main.empty());
    EXPECT_EQ(huge.main[0], '-');
    EXPECT_EQ(huge.main.find('.'), std::string::npos);
    // In millimetres this is 3e10, already beyond a 32-bit int, and still it keeps its two
    // decimals. The huge value above comes out without a decimal point.
    EXPECT_EQ(FormatDimension(3e7).main, "30000000.00");
    EXPECT_FALSE(FormatDimension(std::nan("")).main.empty());
}

// A device that keeps what the generic chain draws.
class SketchDevice : public CCadDevice {
  public:
    struct Placed {
        std::string text;
        double x, y, angle, height;
    };
    int SetTextStyle(const std::string&, double height, const std::string& just, double,
                     double) override {
        // The style name and the width factor are ignored. The height must be kept because the
        // chain changes it between texts, and Text and TextWidth read it from here.
        textHeight_ = height;
        just_ = just;
        return 1;
    }
    double TextWidth(const std::string& text) override {
        return HalfHeightPerChar(text, textHeight_, "", 1.0);
    }
    int Text(const std::string& text, double x, double y, double angle) override {
        texts.push_back({text, x, y, angle, textHeight_});
        return 1;
    }
    int Line(double x1, double y1, double x2, double y2) override {
        lines.push_back({x1, y1, x2, y2});
        // The line is recorded first and then passed on to the base class, whose result is
        // returned to the chain.
        return CCadDevice::Line(x1, y1, x2, y2);
    }
    std::vector<Placed> texts;
    std::vector<std::array<double, 4>> lines;
};

TEST(CadGenericChain, FiveMetreMemberAtOneToHundredShowsFiveMetres) {
    SketchDevice d;
    d.SetTextStyle("standard", 0.15, "ZU", 0.3, 0.75);
    // These points are already in metres, whereas DimensionChain is given millimetres and a
    // divisor.
    const double xs[] = {0, 5}, ys[] = {0, 0};
    // E = 0.25 / 0.15: the text height becomes 0.25.
    ASSERT_EQ(d.DimensionChainAt(xs, ys, 2, 1, 0, 1, 0, 0.25 / 0.15, 1000, nullptr), 1);
    ASSERT_EQ(d.texts.size(), 1u);
    // The width is 0.5 * 0.25 * 4 = 0.5, so the text starts at 2.5 - 0.25 = 2.25 and stands 0.05
    // above the dimension line, at 1.05.
    const double h = 0.25, w = 0.5 * h * 4;  // "5.00"
    EXPECT_EQ(d.texts[0].text, "5.00");
    EXPECT_NEAR(d.texts[0].height, h, 1e-12);
    EXPECT_NEAR(d.texts[0].x, 2.5 - w / 2, 1e-12);
    EXPECT_NEAR(d.texts[0].y, 1 + h / 5, 1e-12);
    EXPECT_NEAR(d.texts[0].angle, 0, 1e-12);
    // The dimension line from (0, 1) to (5, 1) and three tick lines at each end.
    ASSERT_EQ(d.lines.size(), 7u);
    EXPECT_EQ(d.lines[0], (std::array<double, 4>{0, 1, 5, 1}));
    const double t = h / 5;  // the 45 degree tick of length t * 1.4142 reaches (t, t)
    // The tolerance is wider than for the texts because 1.4142 is a rounded root of 2: the tick
    // ends at about 0.0499995 instead of 0.05.
    EXPECT_NEAR(d.lines[2][2], t, 1e-4);
    EXPECT_NEAR(d.lines[2][3], 1 + t, 1e-4);
}

TEST(CadGenericChain, RaisedDigitSitsAfterTheMainTextAtHalfHeight) {
    SketchDevice d;
    d.SetTextStyle("standard", 0.2, "ZU", 0.3, 0.75);
    const double xs[] = {0, 2.456}, ys[] = {0, 0};
    d.DimensionChainAt(xs, ys, 2, 1, 0, 0, 0, 1, 1000, nullptr);
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].text, "2.45");
    EXPECT_EQ(d.texts[1].text, "6");
    const double h = 0.2, wMain = 0.5 * h * 4, wRaised = 0.5 * (h / 2);
    // With h = 0.2 the digit is 0.1 high and starts at 1.228 + 0.04 + 0.2 = 1.468, raised to about
    // 0.133.
    EXPECT_NEAR(d.texts[1].height, h / 2, 1e-12);
    // Starts h/5 + wMain/2 after the middle, raised by h/1.5, centred on its own width.
    EXPECT_NEAR(d.texts[1].x, 1.228 + h / 5 + wMain / 2, 1e-12);
    EXPECT_NEAR(d.texts[1].y, h / 1.5, 1e-12);
    // The chain halves the height for the raised digit and must put it back, or later texts would
    // come out at half size.
    EXPECT_NEAR(d.TextHeight(), h, 1e-12);
    (void)wRaised;
}

TEST(CadGenericChain, LeftwardSegmentIsWrittenFromItsEnd) {
    SketchDevice d;
    d.SetTextStyle("standard", 0.2, "ZU", 0.3, 0.75);
    const double xs[] = {3, 0}, ys[] = {0, 0};
    d.DimensionChainAt(xs, ys, 2, -1, 0, 0, 0, 1, 1000, "A");
    // The text passed in replaces the measured length, so neither "3.00" nor a raised digit is
    // drawn.
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].text, "A");
    EXPECT_NEAR(d.texts[0].angle, 0, 1e-12);  // reads from left to right
    // Left of the direction (-1, 0) would be below the line. The positive offset shows that the
    // text is lifted by its reading direction, not by that of the segment.
    EXPECT_NEAR(d.texts[0].y, 0.2 / 5, 1e-12);
}

struct BrokenBufferCase {
    const char* name;
    // A std::string with its own length, so the zero bytes inside a buffer survive.
    std::string bytes;
    const char* error;
};

void PrintTo(const BrokenBufferCase& row, std::ostream* os) {
    *os << row.name;
}

// The header takes 4 bytes of length, 12 characters and a zero byte, 17 in all, so the first
// integer here is the code of record 1 at byte 17, as the messages say.
std::string WithInts(std::initializer_list<int32_t> ints) {
    cadbuf::RecordWriter w;
    w.String("Brix-Objekte");
    for (int32_t v : ints) w.Int(v);
    return w.bytes();
}

class CadBufferBroken : public ::testing::TestWithParam<BrokenBufferCase> {};

TEST_P(CadBufferBroken, GivesAClearMessage) {
    cadbuf::Buffer buffer;
    std::string error;
    EXPECT_FALSE(cadbuf::ReadBuffer(GetParam().bytes, buffer, error));
    EXPECT_EQ(error, GetParam().error);
}

// A string's length includes its zero byte, so length 4 with "abcd" is complete but ends in "d".
// The ten bytes of CutLine hold one double and a quarter of the next. The two point counts are
// refused for their range, not as cut off fields.
INSTANTIATE_TEST_SUITE_P(
    Faults, CadBufferBroken,
    ::testing::Values(BrokenBufferCase{"Empty", "", "header: string length missing"},
                      BrokenBufferCase{"UnknownCode", WithInts({13}),
                                       "record 1 at byte 17: unknown code 13"},
                      BrokenBufferCase{"HugePointCount", WithInts({8, 0x7fffffff}),
                                       "record 1 at byte 17: point count 2147483647 out of range"},
                      BrokenBufferCase{"NegativePointCount", WithInts({9, -1}),
                                       "record 1 at byte 17: point count -1 out of range"},
                      BrokenBufferCase{"LongString", WithInts({2, 100000}),
                                       "record 1 at byte 17: string length 100000 out of range"},
                      BrokenBufferCase{"StringWithoutZero", WithInts({2, 4}) + "abcd",
                                       "record 1 at byte 17: string without its zero byte"},
                      BrokenBufferCase{"CutLine", WithInts({1}) + std::string(10, '\0'),
                                       "record 1 at byte 17: field cut off"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo

namespace rumo {
namespace {

// A measure that counts its calls and answers a fixed width per character.
struct CountingMeasure {
    int calls = 0;
    double perChar = 0.1;
    // The function holds a pointer to this object, so the object must stay in place and outlive
    // the device that uses it. In return, a later change of perChar takes effect at the next call.
    TextMeasure Fn() {
        return [this](const std::string& text, double, const std::string&, double) {
            ++calls;
            return perChar * static_cast<double>(text.size());
        };
    }
};

class CadTextWidth : public ::testing::Test {
  protected:
    CadTextWidth() : device(executor) {
        g_textWidthCache.clear();
        device.SetMeasure(measure.Fn());
        // An ASSERT cannot be used in a constructor because it returns a value-less result, so a
        // failed connection is noted and the test goes on.
        EXPECT_EQ(device.Connect(), 1);
        device.SetTextStyle("standard", 0.5, "ZU", 0.3, 0.75);
    }
    // Clears the global cache again so that the made-up widths do not reach tests that run later.
    ~CadTextWidth() override { g_textWidthCache.clear(); }
    // The order of these members matters: the device takes the executor in its constructor and
    // calls the measure by pointer, so it is built last and destroyed first.
    RecordingExecutor executor;
    CountingMeasure measure;
    CBufferDevice device;
};

TEST_F(CadTextWidth, MeasuredOnceThenServedFromTheCache) {
    EXPECT_DOUBLE_EQ(device.TextWidth("Stab"), 0.4);
    EXPECT_DOUBLE_EQ(device.TextWidth("Stab"), 0.4);
    EXPECT_EQ(measure.calls, 1);
    device.SetTextStyle("standard", 0.50000001, "ZU", 0.3, 0.75);  // "%lg" prints 0.5 again
    EXPECT_DOUBLE_EQ(device.TextWidth("Stab"), 0.4);
    EXPECT_EQ(measure.calls, 1);
    // The key joins text, height and style name. The height is printed with six significant
    // digits, which is why 0.50000001 finds the entry made for 0.5.
    EXPECT_EQ(g_textWidthCache.at(0).key, "Stab|0.5|standard");
}

TEST_F(CadTextWidth, ShortTextsGetAnAllowance) {
    // Two characters measure 0.2 and gain 0.14 times the height 0.5, together 0.27. From three
    // characters on the measured width is returned unchanged.
    EXPECT_DOUBLE_EQ(device.TextWidth("AB"), 0.2 + 0.14 * 0.5);
    EXPECT_DOUBLE_EQ(device.TextWidth("ABC"), 0.3);
}

TEST_F(CadTextWidth, ZeroIsNotCachedAndAFailingMeasureEndsInTheEstimate) {
    measure.perChar = 0;
    EXPECT_DOUBLE_EQ(device.TextWidth("Null"), 0.0);
    EXPECT_DOUBLE_EQ(device.TextWidth("Null"), 0.0);
    // A zero width is returned but not stored, so the second request measures again.
    EXPECT_EQ(measure.calls, 2);
    EXPECT_TRUE(g_textWidthCache.empty());
    // A negative width means that the measure failed. It is tried kMeasureAttempts times, then the
    // width is estimated as 0.6 * 0.5 * 6 = 1.8 for six characters, and the estimate is not stored
    // either.
    measure.perChar = -1;
    measure.calls = 0;
    EXPECT_DOUBLE_EQ(device.TextWidth("Fehler"), 0.6 * 0.5 * 6);
    EXPECT_EQ(measure.calls, CBufferDevice::kMeasureAttempts);
    EXPECT_TRUE(g_textWidthCache.empty());
}

TEST_F(CadTextWidth, KeysSortInByteOrder) {
    for (const char* text : {"Zug",
                             "\xDC"
                             "ber",
                             "Auflager", "auflager", "Ast"})
        device.TextWidth(text);
    std::vector<std::string> keys;
    for (const TextWidthEntry& e : g_textWidthCache) keys.push_back(e.key);
    // Bytes compare as unsigned: capitals come before small letters and 0xDC comes last. Compared
    // as signed characters, 0xDC would be negative and come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"Ast|0.5|standard", "Auflager|0.5|standard",
                                              "Zug|0.5|standard", "auflager|0.5|standard",
                                              "\xDC"
                                              "ber|0.5|standard"}));
    size_t at = 99;
    EXPECT_TRUE(TextWidthCacheFind("Ast|0.5|standard", at));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(TextWidthCacheFind("B|0.5|standard", at));
    // On a miss the position is where the key would be inserted: "B" belongs after "Ast" and
    // "Auflager", at 2.
    EXPECT_EQ(at, 2u);
}

TEST(CadFontMeasure, WidthGrowsLinearlyWithHeightAndReadsWindows1252) {
    const TextMeasure m = MakeFontMeasure();
    ASSERT_TRUE(m) << "the font " << kDefaultFontFile << " is missing";
    // The literal is split because "b" and "e" are hexadecimal digits and would otherwise be read
    // as part of the escape.
    const std::string heading =
        "\xDC"
        "berschrift";
    const double w1 = m(heading, 0.5, "standard", 1.0);
    EXPECT_GT(w1, 0.5 * 5);
    EXPECT_NEAR(m(heading, 1.0, "standard", 1.0), 2 * w1, 1e-12);
    EXPECT_NEAR(m(heading, 0.5, "standard", 0.8), 0.8 * w1, 1e-12);
    // U and its umlaut share one advance; the same text as UTF-8 bytes would be two characters.
    EXPECT_NEAR(m("Uberschrift", 0.5, "standard", 1.0), w1, 1e-12);
    EXPECT_GT(m("\xC3\x9C"
                "berschrift",
                0.5, "standard", 1.0),
              w1);
    // A font that cannot be loaded gives an empty function, so callers must test the result before
    // calling it.
    EXPECT_FALSE(MakeFontMeasure("/nonexistent/font.ttf"));
}

}  // namespace
}  // namespace rumo
