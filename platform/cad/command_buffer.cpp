// Writing and reading the records of the command buffer.
#include "platform/cad/command_buffer.h"

#include <algorithm>
#include <cstring>

namespace rumo::cadbuf {

// Shifting the unsigned value puts the low byte first whatever the byte order of the machine: 258
// becomes 02 01 00 00 and -1 becomes four FF bytes.
void RecordWriter::Int(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) bytes_.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
}

// Copies the bit pattern instead of converting the number, so the value is kept exactly. 1.0 is
// written as six zero bytes, then F0 3F.
void RecordWriter::Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int b = 0; b < 8; ++b) bytes_.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
}

// Both cuts come before the length is written, because the length must match the bytes that
// follow. "AB" becomes 03 00 00 00 41 42 00; an empty text still takes a length of 1 and its zero
// byte.
void RecordWriter::String(std::string_view text) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.size() > kMaxString) text = text.substr(0, kMaxString);
    Int(static_cast<int32_t>(text.size() + 1));
    bytes_.append(text);
    bytes_.push_back('\0');
}

void RecordWriter::Pairs(const std::vector<double>& xs, const std::vector<double>& ys) {
    // Surplus values in the longer list are dropped, so the count always matches the pairs
    // written.
    const size_t n = std::min(xs.size(), ys.size());
    Int(static_cast<int32_t>(n));
    for (size_t k = 0; k < n; ++k) {
        Double(xs[k]);
        Double(ys[k]);
    }
}

namespace {

// The fields after the code: 'd' double, 'i' int, 's' string, 'P' a pair count and its pairs,
// 'T' one string per pair minus one.
const char* LayoutOf(int32_t code) {
    // Records carry no length of their own, so these layouts are the only way to find where the
    // next one starts. They must match the written field order exactly, and a new code needs its
    // case here. 'T' has to follow 'P', whose pairs set the number of texts.
    switch (code) {
        case kLine:
            return "ddddddis";
        case kReferToGroup:
            return "s";
        case kEndGroup:
            // An empty layout is a valid record of just its code, unlike the null pointer for an
            // unknown code.
            return "";
        case kBeginGroup:
            return "s";
        case kArc:
            return "dddddddddis";
        case kText:
            return "dddddiss";
        case kMarker:
            return "";
        case kHatch:
            return "Pddis";
        case kChainAt:
            return "Pddddddiii"
                   "T";
        case kChainAround:
            return "Pdddddddiii"
                   "T";
        case kConvert:
            return "s";
        case kLayer:
            return "i";
        default:
            return nullptr;
    }
}

// A cursor over bytes it does not own, which must outlive it. pos_ advances only after a length
// check and so stays within the view, which keeps the subtractions from wrapping round.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Int(int32_t& v) {
        if (bytes_.size() - pos_ < 4) return false;
        uint32_t u = 0;
        // Going through unsigned char stops bytes from 0x80 up from being sign-extended over the
        // higher bits.
        for (int b = 0; b < 4; ++b)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + b])) << (8 * b);
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    bool Double(double& v) {
        if (bytes_.size() - pos_ < 8) return false;
        uint64_t u = 0;
        for (int b = 0; b < 8; ++b)
            u |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + b])) << (8 * b);
        std::memcpy(&v, &u, sizeof v);
        pos_ += 8;
        return true;
    }
    // A string of n bytes with its zero at the end; n is 1..512 and present in full.
    bool String(std::string& s, std::string& why) {
        int32_t n = 0;
        if (!Int(n)) {
            why = "string length missing";
            return false;
        }
        // Comes before the conversion to size_t, where a negative length would turn into a huge
        // one.
        if (n < 1 || n > static_cast<int32_t>(kMaxString + 1)) {
            why = "string length " + std::to_string(n) + " out of range";
            return false;
        }
        if (bytes_.size() - pos_ < static_cast<size_t>(n)) {
            why = "string of " + std::to_string(n) + " bytes runs past the end";
            return false;
        }
        if (bytes_[pos_ + static_cast<size_t>(n) - 1] != '\0') {
            why = "string without its zero byte";
            return false;
        }
        s.assign(bytes_.data() + pos_, static_cast<size_t>(n) - 1);
        const size_t inner = s.find('\0');
        if (inner != std::string::npos) s.resize(inner);
        // Steps over all n bytes even if the text was shortened at an inner zero, so the next
        // field is read from its proper place.
        pos_ += static_cast<size_t>(n);
        return true;
    }
    size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - pos_; }

  private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

}  // namespace

// Reads the name, then records until the bytes run out, as there is no record count or end mark. A
// buffer with only the name succeeds with no records; one to three stray bytes at the end fail as
// a cut-off code. On success `error` is left as it was.
bool ReadBuffer(std::string_view bytes, Buffer& out, std::string& error) {
    out = Buffer{};
    Reader in(bytes);
    std::string why;
    if (!in.String(out.objectsName, why)) {
        error = "header: " + why;
        return false;
    }
    while (!in.atEnd()) {
        const size_t at = in.pos();
        Record r;
        const auto fail = [&](const std::string& what) {
            // The record being read is not stored yet, hence the + 1; the byte position is that of
            // its code.
            error = "record " + std::to_string(out.records.size() + 1) + " at byte " +
                    std::to_string(at) + ": " + what;
            return false;
        };
        if (!in.Int(r.code)) return fail("code cut off");
        const char* layout = LayoutOf(r.code);
        if (!layout) return fail("unknown code " + std::to_string(r.code));
        for (const char* f = layout; *f; ++f) {
            switch (*f) {
                case 'd': {
                    double v;
                    if (!in.Double(v)) return fail("field cut off");
                    r.d.push_back(v);
                    break;
                }
                case 'i': {
                    int32_t v;
                    if (!in.Int(v)) return fail("field cut off");
                    r.i.push_back(v);
                    break;
                }
                case 's': {
                    std::string s;
                    if (!in.String(s, why)) return fail(why);
                    r.s.push_back(std::move(s));
                    break;
                }
                case 'P': {
                    int32_t n;
                    if (!in.Int(n)) return fail("point count cut off");
                    // A pair takes 16 bytes, so with 40 bytes left at most 2 pairs are accepted.
                    // This limits the memory a wrong count can claim, and it lets the loop below
                    // ignore the results of Double.
                    if (n < 0 || static_cast<size_t>(n) > in.left() / 16)
                        return fail("point count " + std::to_string(n) + " out of range");
                    for (int32_t k = 0; k < n; ++k) {
                        double x, y;
                        in.Double(x);
                        in.Double(y);
                        r.xs.push_back(x);
                        r.ys.push_back(y);
                    }
                    break;
                }
                case 'T': {
                    // Counting from 1 gives one text fewer than points, 3 for 4 points, and none
                    // for 0 or 1 without an unsigned underflow.
                    for (size_t k = 1; k < r.xs.size(); ++k) {
                        std::string s;
                        if (!in.String(s, why)) return fail(why);
                        r.s.push_back(std::move(s));
                    }
                    break;
                }
            }
        }
        // Only complete records get here, so a failed one leaves nothing half-filled in the list.
        out.records.push_back(std::move(r));
    }
    return true;
}

}  // namespace rumo::cadbuf
