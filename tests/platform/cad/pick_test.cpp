// Picks through a fake pick server: the requests byte by byte, empty and oversized answers, two
// points, and the prompt kept for a later pick.
#include "platform/cad/buffer_device.h"
#include "platform/cad/dxf_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rumo {
namespace {

// Runs the device's pick calls against a fake server that records each request and hands back a
// prepared answer, so both directions of the exchange can be compared byte for byte. A test sets
// the answer, calls the device, and then checks the returned values and the recorded request
// against bytes built by the little-endian helpers. The fixture connects the device to the server
// first; the DXF test stands apart and sets no server.
class NullExecutor : public ICommandExecutor {
  public:
    bool Execute(const std::string&, std::string&) override { return true; }
};

class FakePickServer : public IPickServer {
  public:
    bool Exchange(char kind, const std::string& request, std::string& answer,
                  int timeoutMs) override {
        kinds += kind;
        requests.push_back(request);
        EXPECT_GT(timeoutMs, 0);
        // The request is already recorded here, so a refused exchange still shows up in requests,
        // while answer stays untouched.
        if (!answerGiven) return false;
        answer = next;
        return true;
    }
    std::string kinds, next;
    bool answerGiven = true;
    std::vector<std::string> requests;
};

// Low byte first whatever the host's byte order: 6 becomes 06 00 00 00 and -4 becomes FC FF FF FF.
std::string LittleInt(int32_t v) {
    std::string s(4, '\0');
    for (int b = 0; b < 4; ++b)
        s[static_cast<size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xff);
    return s;
}

std::string LittleDouble(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    std::string s(8, '\0');
    for (int b = 0; b < 8; ++b)
        s[static_cast<size_t>(b)] = static_cast<char>((u >> (8 * b)) & 0xff);
    return s;
}

// The stored count is not checked against the values, so a row can claim more points than its
// bytes hold.
std::string Points(int32_t stored, std::initializer_list<double> values) {
    std::string s = LittleInt(stored);
    for (double v : values) s += LittleDouble(v);
    return s;
}

class PickTest : public ::testing::Test {
  protected:
    PickTest() : device(executor) {
        device.SetPickServer(&server);
        EXPECT_EQ(device.Connect(), 1);
    }
    // Members are built in this order and destroyed in reverse: the device takes the executor in
    // its constructor and is given a pointer to the server, so both must outlive it.
    NullExecutor executor;
    FakePickServer server;
    CBufferDevice device;
};

TEST_F(PickTest, PointFromTheLastPointWithNoEarlierPickSendsTheOrigin) {
    // A point answer is two bare doubles, 16 bytes without a count, although the request carries
    // three coordinates.
    server.next = LittleDouble(2.5) + LittleDouble(-1);
    double x = 0, y = 0;
    ASSERT_EQ(device.GetPoint(x, y, true, 0, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(server.requests[0], "P" + LittleDouble(0) + LittleDouble(0) + LittleDouble(0));
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, -1);
    // The next pick starts from the point just picked, with its guide line and prompt.
    const double x1[] = {1}, y1[] = {2}, x2[] = {3}, y2[] = {4};
    device.SetPrompt("Punkt");
    device.GetPoint(x, y, true, 1, x1, y1, x2, y2);
    // The length 6 counts the five letters and the closing zero; without the explicit size,
    // std::string would stop before that zero.
    EXPECT_EQ(server.requests[1], "P" + LittleDouble(2.5) + LittleDouble(-1) + LittleDouble(0) +
                                      "L" + LittleDouble(1) + LittleDouble(2) + LittleDouble(0) +
                                      LittleDouble(3) + LittleDouble(4) + LittleDouble(0) + "M" +
                                      LittleInt(6) + std::string("Punkt\0", 6));
}

TEST_F(PickTest, ShortPointAnswerSetsTheReadErrorPrompt) {
    // Only 8 of the 16 bytes arrive. The call still returns 1 and leaves x alone, unlike a refused
    // exchange, which returns 0.
    server.next = LittleDouble(1);
    double x = 7, y = 8;
    EXPECT_EQ(device.GetPoint(x, y, false, 0, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(device.Prompt(), "\nFehler beim Lesen einer tmp-Datei!");
    server.answerGiven = false;
    EXPECT_EQ(device.GetPoint(x, y, false, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

struct PolylineCase {
    const char* name;
    std::string answer;
    int maximum;
    int count;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw answer bytes.
void PrintTo(const PolylineCase& row, std::ostream* os) {
    *os << row.name;
}

class PickPolyline : public PickTest, public ::testing::WithParamInterface<PolylineCase> {};

TEST_P(PickPolyline, CountClampedToTheMaximumAndTheBytesPresent) {
    server.next = GetParam().answer;
    // The -9 marks unwritten entries. The check at index count needs a count of at most 3 to stay
    // inside the array.
    double xs[4] = {-9, -9, -9, -9}, ys[4] = {-9, -9, -9, -9};
    EXPECT_EQ(device.GetPolyline("Linie", xs, ys, GetParam().maximum), GetParam().count);
    EXPECT_EQ(server.requests[0], "B" + LittleInt(1) + "I" + LittleInt(GetParam().maximum) + "M" +
                                      LittleInt(6) + std::string("Linie\0", 6));
    if (GetParam().count > 0) {
        EXPECT_EQ(xs[0], 1.0);
    }
    EXPECT_EQ(xs[GetParam().count], -9);  // nothing written past the count
}

// HugeCountFewBytes claims 0x7fffffff points but brings 24 bytes, one whole 16-byte pair, so the
// count is 1. MoreThanTheMaximum brings four pairs and is cut to 3.
INSTANTIATE_TEST_SUITE_P(
    Answers, PickPolyline,
    ::testing::Values(PolylineCase{"Empty", "", 4, 0},
                      PolylineCase{"ZeroPoints", Points(0, {}), 4, 0},
                      PolylineCase{"TwoPoints", Points(2, {1, 2, 3, 4}), 4, 2},
                      PolylineCase{"MoreThanTheMaximum", Points(5, {1, 2, 3, 4, 5, 6, 7, 8}), 3, 3},
                      PolylineCase{"HugeCountFewBytes", Points(0x7fffffff, {1, 2, 3}), 3, 1},
                      PolylineCase{"NegativeCount", Points(-4, {1, 2}), 3, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct TwoPointCase {
    const char* name;
    std::string answer;
    int result;
};

void PrintTo(const TwoPointCase& row, std::ostream* os) {
    *os << row.name;
}

class PickTwoPoints : public PickTest, public ::testing::WithParamInterface<TwoPointCase> {};

TEST_P(PickTwoPoints, ExactlyTwoPointsSucceed) {
    server.next = GetParam().answer;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(device.GetTwoPoints("", x1, y1, x2, y2), GetParam().result);
    if (GetParam().result) {
        EXPECT_EQ(x2, 3);
    }
}

// Three points give 0: a surplus point fails the call instead of being dropped.
INSTANTIATE_TEST_SUITE_P(Answers, PickTwoPoints,
                         ::testing::Values(TwoPointCase{"One", Points(1, {1, 2}), 0},
                                           TwoPointCase{"Two", Points(2, {1, 2, 3, 4}), 1},
                                           TwoPointCase{"Three", Points(3, {1, 2, 3, 4, 5, 6}), 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PickTest, EmptyPromptRepeatsTheFirstPrompt) {
    server.next = Points(0, {});
    double xs[2], ys[2];
    device.GetPolyline("Erster Punkt", xs, ys, 2);
    device.GetPolyline("", xs, ys, 2);
    // Stops the test here if a request is missing, since the next line indexes both.
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0], server.requests[1]);
    EXPECT_EQ(server.kinds, "LL");
}

TEST(PickDxf, TheDxfDeviceHasNoPickServer) {
    CDxfDevice device;
    // Connecting succeeds, so the zeros below do not come from a failed connection.
    ASSERT_EQ(device.Connect(), 1);
    double xs[2], ys[2], x = 0, y = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(device.GetPolyline("", xs, ys, 2), 0);
    EXPECT_EQ(device.GetPoint(x, y, true, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(device.GetTwoPoints("", x, y, x2, y2), 0);
}

}  // namespace
}  // namespace rumo
