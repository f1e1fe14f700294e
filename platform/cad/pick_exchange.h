// Picks in the CAD as a request and an answer: the request tells the CAD what to pick, the answer
// holds what the user picked. Little-endian; int 32-bit, double 64-bit; a tag is one ASCII byte; a
// string is int n (length + 1) and n bytes with the zero.
//
//   polyline request:  'B' int 1, 'I' int maximum, 'M' string prompt
//   point request:     'P' x y 0 (from the last point, when asked), 'L' x1 y1 0 x2 y2 0 per guide
//                      line, 'M' string prompt (when not empty)
//   polyline answer:   int n, n pairs x y
//   point answer:      x y
//
// A pick server carries the exchange to whatever shows the drawing; the DXF device has none.
#pragma once

#include <string>
#include <vector>

namespace rumo {

class IPickServer {
  public:
    virtual ~IPickServer() = default;
    // Hands the request to the CAD and waits at most `timeoutMs` for the answer; false when no
    // answer came (cancelled, no CAD, time out). `kind` is 'L' for a polyline, 'P' for a point.
    virtual bool Exchange(char kind, const std::string& request, std::string& answer,
                          int timeoutMs) = 0;
};

inline constexpr int kPickTimeoutMs = 120000;
// Never more points than a view can hold members.
inline constexpr int kMaxPickPoints = 64000;

std::string WritePolylineRequest(int maximum, const std::string& prompt);
struct PickGuideLine {
    double x1, y1, x2, y2;
};
std::string WritePointRequest(bool fromLast, double lastX, double lastY,
                              const std::vector<PickGuideLine>& lines, const std::string& prompt);

// The points of a polyline answer: the stored count clamped to `limit` and to the pairs present.
// An empty answer has no points.
int ReadPolylineAnswer(const std::string& answer, int limit, std::vector<double>& xs,
                       std::vector<double>& ys);
// False when the answer holds fewer than two doubles (x and y then unchanged).
bool ReadPointAnswer(const std::string& answer, double& x, double& y);

}  // namespace rumo
