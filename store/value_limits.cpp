// The input value limit and the short form of refused values.
#include "store/value_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/records.h"

namespace rumo {

namespace {

// Both lengths count bytes. A text of 24 bytes is shown whole; one of 25 becomes at most 20 bytes
// and three dots, so a cut text is never longer than the longest one shown as typed.
constexpr std::size_t kShownAsTyped = 24;
constexpr std::size_t kCutAt = 20;

// Record numbers run from 1 to nrec inclusive. A record for which sget returns 0 or less is passed
// over without a message.
template <class R, class F>
void each_record(const RecordStore& src, int ic, F f) {
    const int n = src.nrec(ic);
    R r;  // one for all records, each copied over it whole
    for (int i = 1; i <= n; ++i)
        if (src.sget(ic, i, &r) > 0) f(r);
}

// One line per input value past the input limits ("Knoten 5, x: 1e+300"). A load checks every
// record, nearly always with every value in range: the object's and the field's names are only
// put together for a value out of range.
class LimitCheck {
  public:
    // Both arguments are kept as references, so the store and the translate function must outlive
    // the object.
    LimitCheck(const RecordStore& src, const Translate& translate) : src_(src), tr_(translate) {}

    std::vector<std::string> run() {
        each_record<KosyRecord>(src_, CHAP_KOSY, [&](const KosyRecord& r) {
            object("Koordinatensystem", r.nr);
            value("phi.x''", r.phi_x);
            value("phi.y'", r.phi_y);
            value("phi.z", r.phi_z);
        });
        each_record<GeleRecord>(src_, CHAP_GELE, [&](const GeleRecord& r) {
            object("Lager, Gelenk", r.nr);
            static const char* const kDof[6] = {"ux", "uy", "uz", "phi.x", "phi.y", "phi.z"};
            for (int i = 0; i < 6; ++i) value(kDof[i], r.spring[i]);
        });
        each_record<MateRecord>(src_, CHAP_MATE, [&](const MateRecord& r) {
            object("Material", r.nr);
            value("E", r.E);
            value("G", r.G);
            value("alpha.t", r.alpha_t);
            value("gamma", r.gamma);
            value("gamma.M", r.gamma_m);
            for (int i = 0; i < 4; ++i) numbered("f%d", i + 1, r.strength[i]);
        });
        each_record<QuerRecord>(src_, CHAP_QUER, [&](const QuerRecord& r) {
            object("Querschnitt", r.nr);
            value("dphi", r.dphi);
            value("phi.y-1", r.phi_y1);
            value("hy", r.hy);
            value("hz", r.hz);
            value("Ax", r.Ax);
            value("A1", r.A1);
            value("A2", r.A2);
            value("Ix", r.Ix);
            value("I1", r.I1);
            value("I2", r.I2);
        });
        each_record<KnotRecord>(src_, CHAP_KNOT, [&](const KnotRecord& r) {
            object("Knoten", r.nr);
            // Two opposite corners of the allowed cube are 2 * sqrt(3) * 1e37, about 3.46e37,
            // apart, which still fits a float. With INPUT_REAL_MAX as the limit the distance could
            // exceed it.
            value("x", r.x, INPUT_COORD_MAX);
            value("y", r.y, INPUT_COORD_MAX);
            value("z", r.z, INPUT_COORD_MAX);
            // This label is a word and goes through tr_, while the other field labels are symbols
            // shown as they stand. The test is written out so that the translation runs only for a
            // refused value.
            if (!input_fits(r.mass)) beyond(tr_("Masse"), r.mass);
        });
        each_record<KoppRecord>(src_, CHAP_KOPP, [&](const KoppRecord& r) {
            object("Kopplung", r.nr);
            value("d/D", r.hinge_pos);
        });
        each_record<StabRecord>(src_, CHAP_STAB, [&](const StabRecord& r) {
            object("Stab", r.nr);
            value("phi.x''", r.phi_x);
            // The clamp keeps the index within 0 .. MAX_SEGMENTS - 1 even when the stored count is
            // negative or too large.
            for (int i = 0; i < std::clamp(r.nseg, 0, MAX_SEGMENTS); ++i)
                numbered("L.%d", i + 1, r.seg_len[i]);
        });
        // The number shown for a load is its place among the records read, so object() has to run
        // for each record, including those whose values fit.
        int load = 0;
        each_record<LastRecord>(src_, CHAP_LAST, [&](const LastRecord& r) {
            object("Last", ++load);
            value("a", r.a);
            value("b", r.b);
            value("X", r.x);
            value("Y", r.y);
            value("Z", r.z);
        });
        // A member is not moved by a plain return, hence the std::move. It takes the lines out of
        // the object, so run() is meant for one call per object.
        return std::move(lines_);
    }

  private:
    // Sets the name and number that later beyond() calls print, so it must come before the values
    // of its record. Only the pointer is kept; the callers pass string literals.
    void object(const char* what, int nr) {
        what_ = what;
        nr_ = nr;
    }
    void value(const char* field, double v, double max = INPUT_REAL_MAX) {
        if (!input_fits(v, max)) beyond(field, v);
    }
    void numbered(const char* format, int i, double v) {
        if (!input_fits(v)) beyond(format_c(format, i), v);
    }
    void beyond(const std::string& field, double v) {
        if (lines_.size() < kLimitLines)
            lines_.push_back(tr_(what_) + format_c(" %d", nr_) + ", " + field + ": " +
                             short_value(v));
        else if (lines_.size() == kLimitLines)
            lines_.push_back("...");
    }

    static constexpr size_t kLimitLines = 20;
    const RecordStore& src_;
    const Translate& tr_;
    const char* what_ = "";
    int nr_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace

// Both ends of the range are allowed. NaN and the infinities fail whatever `max` is.
bool input_fits(double value, double max) {
    return std::isfinite(value) && std::fabs(value) <= max;
}

// With three decimals -1234.5 gives "-1234.500", while 1e9 gives "1e+09". The clamp turns a
// negative count into 0, since printf treats a negative precision as missing and prints six
// decimals.
std::string short_value(double value, int decimals) {
    if (std::isfinite(value) && std::fabs(value) < 1e9)
        return format_c("%.*f", std::clamp(decimals, 0, 20), value);
    return format_c("%g", value);
}

std::string short_value_text(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.size() <= kShownAsTyped) return std::string(text);
    std::string number(text);
    // from_chars knows only the point as decimal mark. A text with both marks, such as
    // "1.000,5...", ends up with two points, is not read to its end and is cut as text.
    std::replace(number.begin(), number.end(), ',', '.');
    const bool negative = !number.empty() && number.front() == '-';
    // The sign is skipped by hand because from_chars refuses a leading '+'. It accepts '-',
    // though, so the condition below also rejects a second sign, as in "+-5".
    const std::size_t from = !number.empty() && (number.front() == '-' || number.front() == '+');
    double value = 0;
    const char* begin = number.data() + from;
    const char* end = number.data() + number.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (stop == end && from < number.size() && *begin != '-' && *begin != '+') {
        // Past the range of a double the value is infinite, or zero below it.
        if (ec == std::errc::result_out_of_range) {
            // On this error from_chars leaves `value` unchanged, so the sign of the exponent
            // decides between zero and infinity.
            const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
            value = e + 1 < end && e[1] == '-' ? 0.0 : HUGE_VAL;
        } else if (ec != std::errc()) {
            return std::string(text.substr(0, kCutAt)) + "...";
        }
        return format_c("%g", negative ? -value : value);
    }
    // Cut on a character's first byte, so a UTF-8 text stays whole.
    std::size_t cut = kCutAt;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // If a two-byte character starts at byte 19, byte 20 is its second byte and the cut moves back
    // to 19.
    return std::string(text.substr(0, cut)) + "...";
}

std::vector<std::string> values_beyond_limits(const RecordStore& store,
                                              const Translate& translate) {
    return LimitCheck(store, translate).run();
}

}  // namespace rumo
