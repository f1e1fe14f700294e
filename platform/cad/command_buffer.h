// The command buffer: the drawing records a buffer device writes between two flushes, in the byte
// format the CAD side executes. Little-endian; int = 32-bit signed, double = IEEE 754 binary64,
// string = int n (length + 1) and n bytes with the terminating zero, at most 511 characters (longer
// texts are cut). A buffer starts with the objects' name as a string, then records, each an int
// code and its fields. These numbers are a file format: never reuse or renumber a code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rumo::cadbuf {

enum RecordCode : int32_t {
    kLine = 1,          // x1 y1 0 x2 y2 0, colour, linetype name
    kReferToGroup = 2,  // group name
    kEndGroup = 3,
    kBeginGroup = 4,  // group name
    kArc = 5,         // cx cy 0 r a1 a2 0 0 1, colour, linetype name
    kText = 6,        // x y 0 angle height, colour, style name, text
    kMarker = 7,
    kHatch = 8,         // n, n pairs, scale, angle, colour, pattern name
    kChainAt = 9,       // n, n pairs, line point, direction, E, S, style, chain colour, colour,
                        // n - 1 texts
    kChainAround = 10,  // n, n pairs, point, distance, second point, E, S, style, two colours,
                        // n - 1 texts
    kConvert = 11,      // path of a drawing to take over
    // Written only by devices that carry layers (the DXF device): the layer number of the
    // records that follow.
    kLayer = 12,
};

inline constexpr const char* kObjectsName = "Brix-Objekte";
inline constexpr size_t kMaxString = 511;

// Appends fields in the buffer's encoding.
class RecordWriter {
  public:
    void Int(int32_t v);
    void Double(double v);
    // Cut to kMaxString characters (and at an inner zero byte, as the C strings were).
    void String(std::string_view text);
    void Pairs(const std::vector<double>& xs, const std::vector<double>& ys);

    const std::string& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

  private:
    std::string bytes_;
};

// One record as read back: the points of the pair list, the doubles, ints and strings in file
// order (the fields of the pair list's count excluded).
struct Record {
    int32_t code = 0;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> d;
    std::vector<int32_t> i;
    std::vector<std::string> s;
};

struct Buffer {
    std::string objectsName;
    std::vector<Record> records;
};

// Reads a whole buffer. Counts and lengths are checked against the bytes present (a pair count
// above what the rest of the buffer can hold, a string without its zero, an unknown code); on a
// fault the records read so far are kept, `error` says what and where, and the result is false.
bool ReadBuffer(std::string_view bytes, Buffer& out, std::string& error);

}  // namespace rumo::cadbuf
