// The parameter file of the noise wall with cantilevers.
#include "generators/lsw_params_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "frame/position_file_owner.h"
#include "generators/gen_texts.h"
#include "generators/lsw_cantilever.h"
#include "generators/private_profile.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

constexpr const char* kSection = "LSW";
constexpr size_t kMaxProfileName = 31;

// Reads values one after the other as the C library's scanf does: blanks are skipped, a value that
// cannot be read ends the line, and every later value keeps what it had. A value that is there
// but is no finite number is remembered, so that the line can be named.
class ValueScan {
  public:
    explicit ValueScan(std::string text) : s_(std::move(text)) {}

    template <class T>
    ValueScan& operator>>(T& value) {
        skip();
        if (!ok_) return *this;
        if (pos_ == s_.size()) {
            ok_ = false;
            return *this;
        }
        size_t i = pos_;
        if (i < s_.size() && s_[i] == '+') ++i;
        T v{};
        const auto [end, ec] = std::from_chars(s_.data() + i, s_.data() + s_.size(), v);
        if (ec != std::errc() || !finite(v)) {
            ok_ = false;
            unreadable_ = true;
            return *this;
        }
        value = v;
        pos_ = static_cast<size_t>(end - s_.data());
        ++taken_;
        return *this;
    }

    // What follows the blanks after the last value read; empty when a value failed.
    std::string_view rest() {
        skip();
        return ok_ ? std::string_view(s_).substr(pos_) : std::string_view();
    }

    // A value was there that is not a finite number (the values from it on were not taken).
    bool unreadable() const { return unreadable_; }
    // How many values were taken.
    int taken() const { return taken_; }

  private:
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    static bool finite(double v) { return std::isfinite(v); }
    static bool finite(int32_t) { return true; }

    std::string s_;
    size_t pos_ = 0;
    bool ok_ = true;
    bool unreadable_ = false;
    int taken_ = 0;
};

std::string key_name(char letter, int i) {
    return format_c("%c%.2i", letter, i);
}

std::string value_or(const PrivateProfile& ini, const std::string& key, const char* fallback) {
    return ini.get(kSection, key).value_or(fallback);
}

// Takes a count read from the file at its bound, with a note.
void bound(int32_t& value, int lo, int hi, const char* what, std::vector<std::string>& notes) {
    if (value >= lo && value <= hi) return;
    const int32_t was = value;
    value = std::clamp<int32_t>(value, lo, hi);
    notes.push_back(format_c("%s %i ", gen_translate(what).c_str(), static_cast<int>(was)) +
                    gen_translate("ist nicht zulässig, verwendet wird") +
                    format_c(" %i.", static_cast<int>(value)));
}

}  // namespace

namespace {

// Every key into `p`; values that are there but no finite number are named in `notes`. `taken`
// receives the number of values each key's line gave.
void parse_keys(const std::string& text, LswCantileverParams& p, std::vector<std::string>& notes,
                std::map<std::string, int>& taken) {
    PrivateProfile ini;
    ini.parse(text);
    const auto line = [&](const std::string& key, const char* fallback, const auto& read) {
        ValueScan scan(value_or(ini, key, fallback));
        read(scan);
        taken[key] = scan.taken();
        if (scan.unreadable())
            notes.push_back(format_c("%s: ", key.c_str()) +
                            gen_translate("Ein Wert ist keine Zahl; er und die folgenden Werte "
                                          "der Zeile wurden nicht übernommen."));
    };
    line("PAR", "4 1 11 2 1", [&](ValueScan& v) {
        v >> p.element_count >> p.base_count >> p.pile_segments >> p.field_count >>
            p.soil_layer_count;
    });
    bound(p.element_count, 1, 20, "Anzahl der Lärmschutzelemente", notes);
    bound(p.base_count, 1, 20, "Anzahl der Sockelelemente", notes);
    bound(p.pile_segments, 5, 20, "Anzahl der Pfahlstäbe", notes);
    bound(p.field_count, 1, LSW_CANT_MAX_FIELDS, "Anzahl der Felder", notes);
    bound(p.soil_layer_count, 1, LSW_MAX_LAYERS, "Anzahl der Bodenschichten", notes);

    auto& k = p.material_kinds;
    auto& c = p.material_choice;
    line("QS0", "-4 0 120.0 500.0 1.0",
         [&](ValueScan& v) { v >> k[0] >> c[0] >> p.element_d >> p.element_h >> p.element_t; });
    line("QS1", "-3 4 160.0 900.0",
         [&](ValueScan& v) { v >> k[1] >> c[1] >> p.base_d >> p.base_h; });
    line("QS2", "1 0 HEB 160", [&](ValueScan& v) {
        v >> k[2] >> c[2];
        if (const std::string_view name = v.rest(); !name.empty()) {
            p.profile_name = std::string(name.substr(0, kMaxProfileName));
            if (name.size() > kMaxProfileName)
                notes.push_back(gen_translate("Der Profilname ist zu lang und wurde gekürzt:") +
                                " " + p.profile_name);
        }
    });
    line("QS3", "1 0 508.0 5.000 6.3",
         [&](ValueScan& v) { v >> k[3] >> c[3] >> p.pile_d >> p.pile_length >> p.pile_t; });
    line("WDS", "0 1.0 1.0",
         [&](ValueScan& v) { v >> p.with_wind >> p.wind_pressure >> p.wind_suction; });
    for (size_t i = 0; i < LSW_PARTS; ++i) {
        // A kind outside the four parts' materials would select no material list.
        if (k[i] == 0 || std::abs(k[i]) > 4) bound(k[i], 1, 4, "Materialart", notes);
        bound(c[i], 0, 999, "Materialauswahl", notes);
    }

    for (int i = 0; i < p.field_count; ++i) {
        const auto f = static_cast<size_t>(i);
        line(key_name('F', i), "5.0 0.0 1", [&](ValueScan& v) {
            v >> p.field_lengths[f] >> p.field_angles[f] >> p.field_divisions[f];
        });
        bound(p.field_divisions[f], 1, 10, "Stabteilung", notes);
    }
    for (int i = 0; i <= p.field_count; ++i) {
        const auto s = static_cast<size_t>(i);
        line(key_name('S', i), "0.0 0.0 160.0 100.0", [&](ValueScan& v) {
            v >> p.cant_lengths[s] >> p.cant_angles[s] >> p.cant_heights[s] >> p.head_lengths[s];
        });
    }
    for (int i = 0; i < p.soil_layer_count; ++i) {
        const auto b = static_cast<size_t>(i);
        line(key_name('B', i), "10.0 1000.0 2000.0",
             [&](ValueScan& v) { v >> p.soil_d[b] >> p.soil_k_top[b] >> p.soil_k_bottom[b]; });
    }
}

// A real value outside the range of its edit in dialog 176 is not taken: it becomes the value a
// missing key gives, with a note.
void bound_real(double& value, double fallback, int control, const std::string& label,
                std::vector<std::string>& notes) {
    const LswRange* r = lsw_cant_range(control);
    if (!r || (value >= r->min && value <= r->max)) return;
    const auto shown = [r](double v) {
        return std::fabs(v) < 1e9 ? format_c("%.*f", r->decimals, v) : format_c("%g", v);
    };
    notes.push_back(label + " " + shown(value) + " " +
                    gen_translate("ist nicht zulässig, verwendet wird") + " " + shown(fallback) +
                    ".");
    value = fallback;
}

}  // namespace

LswCantileverParams lsw_cant_defaults() {
    LswCantileverParams p;
    std::vector<std::string> notes;
    std::map<std::string, int> taken;
    parse_keys("", p, notes, taken);
    return p;
}

std::string lsw_params_path() {
    const std::string base = host_get("file/dpf").value_or("");
    return base.empty() ? std::string() : base + "~lsw.gen";
}

std::vector<std::string> lsw_params_parse(const std::string& text, LswCantileverParams& p) {
    std::vector<std::string> notes;
    std::map<std::string, int> taken;
    parse_keys(text, p, notes, taken);
    // The values the file gave, each against its edit's range. A value a short or unreadable line
    // does not give keeps what it had, unless that is outside the range too: then it becomes the
    // value a missing key gives (the line itself was named), so that what is written reads back.
    const LswCantileverParams d = lsw_cant_defaults();
    const auto real = [&](double& v, double fallback, int control, const std::string& key,
                          int index, const std::string& name) {
        if (taken[key] > index) {
            bound_real(v, fallback, control, key + " " + name, notes);
        } else if (const LswRange* r = lsw_cant_range(control);
                   r && !(v >= r->min && v <= r->max)) {
            v = fallback;
        }
    };
    real(p.element_d, d.element_d, 1412, "QS0", 2, "d1");
    real(p.element_h, d.element_h, 1413, "QS0", 3, "h1");
    real(p.element_t, d.element_t, 1411, "QS0", 4, "t1");
    real(p.base_d, d.base_d, 1422, "QS1", 2, "d2");
    real(p.base_h, d.base_h, 1423, "QS1", 3, "h2");
    real(p.pile_d, d.pile_d, 1442, "QS3", 2, "d4");
    real(p.pile_length, d.pile_length, 1445, "QS3", 3, "H4");
    real(p.pile_t, d.pile_t, 1441, "QS3", 4, "t4");
    real(p.wind_pressure, d.wind_pressure, 1406, "WDS", 1, gen_translate("Druck"));
    real(p.wind_suction, d.wind_suction, 1407, "WDS", 2, gen_translate("Sog"));
    for (int i = 0; i < p.field_count; ++i) {
        const auto f = static_cast<size_t>(i);
        const std::string key = key_name('F', i);
        real(p.field_lengths[f], d.field_lengths[0], 1400, key, 0, "Li");
        real(p.field_angles[f], d.field_angles[0], 1401, key, 1, "φi");
    }
    for (int i = 0; i <= p.field_count; ++i) {
        const auto s = static_cast<size_t>(i);
        const std::string key = key_name('S', i);
        real(p.cant_lengths[s], d.cant_lengths[0], 1450, key, 0, "Le");
        real(p.head_lengths[s], d.head_lengths[0], 1451, key, 3, "d.e");
        // Height and angle belong to a cantilever; without one the dialog does not take them.
        if (p.cant_lengths[s] > 0) {
            real(p.cant_angles[s], d.cant_angles[0], 1453, key, 1, "φe");
            real(p.cant_heights[s], d.cant_heights[0], 1452, key, 2, "h.e");
        }
    }
    for (int i = 0; i < p.soil_layer_count; ++i) {
        const auto b = static_cast<size_t>(i);
        const std::string key = key_name('B', i);
        real(p.soil_d[b], d.soil_d[0], 1403, key, 0, "d");
        real(p.soil_k_top[b], d.soil_k_top[0], 1404, key, 1, "ko");
        real(p.soil_k_bottom[b], d.soil_k_bottom[0], 1405, key, 2, "ku");
    }
    return notes;
}

std::string lsw_params_text(const std::string& text, const LswCantileverParams& p) {
    PrivateProfile ini;
    ini.parse(text);
    const auto& k = p.material_kinds;
    const auto& c = p.material_choice;
    const int fields = std::clamp(p.field_count, 1, LSW_CANT_MAX_FIELDS);
    const int layers = std::clamp(p.soil_layer_count, 1, LSW_MAX_LAYERS);
    ini.set(kSection, "PAR",
            format_c(" %3i %3i %3i %3i %3i", p.element_count, p.base_count, p.pile_segments, fields,
                     layers));
    ini.set(
        kSection, "QS0",
        format_c(" %3i %3i %7.2f %7.2f %7.2f", k[0], c[0], p.element_d, p.element_h, p.element_t));
    ini.set(kSection, "QS1", format_c(" %3i %3i %7.2f %7.2f", k[1], c[1], p.base_d, p.base_h));
    ini.set(kSection, "QS2", format_c(" %3i %3i %s", k[2], c[2], p.profile_name.c_str()));
    ini.set(kSection, "QS3",
            format_c(" %3i %3i %7.2f %7.3f %7.2f", k[3], c[3], p.pile_d, p.pile_length, p.pile_t));
    ini.set(kSection, "WDS",
            format_c(" %3i %7.2f %7.2f", p.with_wind, p.wind_pressure, p.wind_suction));
    for (int i = 0; i < LSW_CANT_MAX_FIELDS; ++i) ini.set(kSection, key_name('F', i), std::nullopt);
    for (int i = 0; i < LSW_CANT_MAX_POSTS; ++i) ini.set(kSection, key_name('S', i), std::nullopt);
    for (int i = 0; i < LSW_MAX_LAYERS; ++i) ini.set(kSection, key_name('B', i), std::nullopt);
    for (int i = 0; i < fields; ++i) {
        const auto f = static_cast<size_t>(i);
        ini.set(kSection, key_name('F', i),
                format_c(" %7.3f %7.3f %3i", p.field_lengths[f], p.field_angles[f],
                         p.field_divisions[f]));
    }
    for (int i = 0; i <= fields; ++i) {
        const auto s = static_cast<size_t>(i);
        ini.set(kSection, key_name('S', i),
                format_c(" %7.3f %7.3f %7.2f %7.2f", p.cant_lengths[s], p.cant_angles[s],
                         p.cant_heights[s], p.head_lengths[s]));
    }
    for (int i = 0; i < layers; ++i) {
        const auto b = static_cast<size_t>(i);
        ini.set(kSection, key_name('B', i),
                format_c(" %7.2f %11.1f %11.1f", p.soil_d[b], p.soil_k_top[b], p.soil_k_bottom[b]));
    }
    return ini.text();
}

std::vector<std::string> lsw_params_read(const std::string& path, LswCantileverParams& p) {
    PrivateProfile ini;
    std::vector<std::string> notes;
    if (!path.empty() && !ini.load(path))
        notes.push_back(gen_translate("Die Parameterdatei kann nicht gelesen werden:") + " " +
                        path + "\n" + ini.error());
    std::vector<std::string> more = lsw_params_parse(ini.text(), p);
    notes.insert(notes.end(), more.begin(), more.end());
    return notes;
}

bool lsw_params_write(const std::string& path, const LswCantileverParams& p, std::string* why) {
    if (path.empty()) return false;
    // "<P>~lsw.gen" beside a position "<P>~lsw" is that position's generator file.
    if (std::string other = other_position_file(path); !other.empty()) {
        if (why) *why = std::move(other);
        return false;
    }
    PrivateProfile ini;
    // An unreadable file is replaced rather than merged into.
    ini.load(path);
    return write_file_atomic(path, lsw_params_text(ini.text(), p), why);
}

}  // namespace rumo
