// The request writers and the bounded answer readers of picks.
#include "platform/cad/pick_exchange.h"

#include "platform/cad/command_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rumo {

namespace {

double LoadDouble(const std::string& s, size_t at) {
    uint64_t u = 0;
    for (int b = 0; b < 8; ++b)
        u |= static_cast<uint64_t>(static_cast<unsigned char>(s[at + static_cast<size_t>(b)]))
             << (8 * b);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

}  // namespace

std::string WritePolylineRequest(int maximum, const std::string& prompt) {
    cadbuf::RecordWriter w;
    std::string out = "B";
    w.Int(1);
    out += w.bytes();
    w.clear();
    out += 'I';
    w.Int(maximum);
    out += w.bytes();
    w.clear();
    out += 'M';
    w.String(prompt);
    return out + w.bytes();
}

std::string WritePointRequest(bool fromLast, double lastX, double lastY,
                              const std::vector<PickGuideLine>& lines, const std::string& prompt) {
    std::string out;
    cadbuf::RecordWriter w;
    if (fromLast) {
        out += 'P';
        for (double v : {lastX, lastY, 0.0}) w.Double(v);
        out += w.bytes();
        w.clear();
    }
    for (const PickGuideLine& l : lines) {
        out += 'L';
        for (double v : {l.x1, l.y1, 0.0, l.x2, l.y2, 0.0}) w.Double(v);
        out += w.bytes();
        w.clear();
    }
    if (!prompt.empty()) {
        out += 'M';
        w.String(prompt);
        out += w.bytes();
    }
    return out;
}

int ReadPolylineAnswer(const std::string& answer, int limit, std::vector<double>& xs,
                       std::vector<double>& ys) {
    xs.clear();
    ys.clear();
    if (answer.size() < 4) return 0;
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(answer[static_cast<size_t>(b)]))
             << (8 * b);
    const auto stored = static_cast<int32_t>(u);
    const size_t present = (answer.size() - 4) / 16;
    const size_t n = std::min({static_cast<size_t>(std::max(stored, 0)),
                               static_cast<size_t>(std::max(limit, 0)), present});
    for (size_t i = 0; i < n; ++i) {
        xs.push_back(LoadDouble(answer, 4 + 16 * i));
        ys.push_back(LoadDouble(answer, 12 + 16 * i));
    }
    return static_cast<int>(n);
}

bool ReadPointAnswer(const std::string& answer, double& x, double& y) {
    if (answer.size() < 16) return false;
    x = LoadDouble(answer, 0);
    y = LoadDouble(answer, 8);
    return true;
}

}  // namespace rumo
