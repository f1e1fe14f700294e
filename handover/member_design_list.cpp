// The list of member-design positions; see member_design_list.h.
#include "handover/member_design_list.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "frame/position_names.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"

namespace rumo {

namespace {

// Finds the member-design files beside a model, reads back the settings stored in them, shows them
// as text and deletes them. The paths in the lines of member_design_list are the kind of input
// member_design_common and member_design_delete take, and the common settings become display text
// in member_design_settings_text. Listing and comparing both go through read_position, which opens
// the file anew each time, so they see what is on disk at that moment. A file that cannot be read
// is skipped without a report.
std::string quil_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_quilx", text);
}

// The file's last change in local time.
std::tm local_change_time(const std::filesystem::path& file) {
    // The error_code overload keeps a file that vanished after the listing from throwing. The
    // zeroed time returned then prints as 00.01.1900 00:00.
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(file, ec);
    std::tm tm{};
    if (ec) return tm;
    // file_clock may count from another epoch than system_clock, so the stamp is converted before
    // to_time_t can take it.
    const auto sys = std::chrono::file_clock::to_sys(stamp);
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    localtime_r(&t, &tm);
    return tm;
}

struct PositionValues {
    int group = 0, plastic = 0, load_point = 0, letter = 0;
    double force_limit = 0, moment_limit = 0;
    std::string module;
};

// Reads a position's "rumo_bd" settings; false when the file is no member-design position.
bool read_position(const std::filesystem::path& file, PositionValues& v) {
    const int doc = KVDOM_OpenDoc(file.c_str());
    if (doc <= 0) return false;
    KvdomElement root = KVDOM_GetRootElement(doc);
    KvdomElement bd = KVDOM_FindFirstChild(root, "rumo_bd");
    const bool ok = root && bd;
    if (ok) {
        v.group = KVDOM_GetInt(bd, "Stabzug");
        v.plastic = KVDOM_GetInt(bd, "Plast");
        v.load_point = KVDOM_GetInt(bd, "Lexz");
        v.letter = KVDOM_GetInt(bd, "Llnb");
        v.force_limit = KVDOM_GetDouble(bd, "Lggf");
        v.moment_limit = KVDOM_GetDouble(bd, "Lggm");
        v.module = KVDOM_GetString(root, "modulename");
    }
    // Reached with and without a "rumo_bd" element, so an opened document is closed on both paths.
    KVDOM_CloseDoc(doc);
    return ok;
}

// Folds one file's value into the common one. The marker sticks, because a later ordinary value
// differs from it too: 10, 20, 10 gives 10, then -999, then -999 again.
template <class T>
void merge(T& common, T value, bool first) {
    if (first)
        common = value;
    else if (common != value)
        common = static_cast<T>(MEMBER_DESIGN_DIFFERS);
}

}  // namespace

// The length test comes first, so the later subtraction of 4 cannot underflow. For base "Hall" the
// head has 8 characters: "Hall~BD-001.kvx" has 15 and "Hall~BD-001A.kvx" 16. The three or four
// characters themselves are not checked for being digits.
bool member_design_name_matches(const std::string& base, const std::string& name) {
    const std::string head = base + "~BD-";
    // Three digits, or three and a letter: three or four characters before ".kvx".
    return (name.size() == head.size() + 7 || name.size() == head.size() + 8) &&
           name.compare(0, head.size(), head) == 0 && name.compare(name.size() - 4, 4, ".kvx") == 0;
}

std::vector<MemberDesignListLine> member_design_list(const std::filesystem::path& position) {
    std::vector<MemberDesignListLine> out;
    if (position.empty()) return out;
    const std::string base = position_base(position).filename().string();
    // The position's own files only: "<base>~BD-001.kvx" beside a position "<base>~BD-001" is
    // that position's.
    for (const std::filesystem::path& file : position_companions(position_base(position))) {
        const std::string name = file.filename().string();
        if (!member_design_name_matches(base, name)) continue;
        PositionValues v;
        if (!read_position(file, v)) continue;
        const std::tm tm = local_change_time(file);
        out.push_back(
            {format_c("%.2d.%.2d.%.4d  %.2d:%.2d   %s:  %s", tm.tm_mday, tm.tm_mon + 1,
                      tm.tm_year + 1900, tm.tm_hour, tm.tm_min, v.module.c_str(), name.c_str()),
             file});
    }
    // The text starts with the day, so 02.03.2024 comes before 15.01.2024.
    std::sort(out.begin(), out.end(),
              [](const MemberDesignListLine& a, const MemberDesignListLine& b) {
                  return a.text < b.text;
              });
    return out;
}

// `first` stays true until a file has been read, so unreadable files at the front do not spoil the
// comparison, and if none can be read each setting keeps its marker.
MemberDesignSettings member_design_common(const std::vector<std::filesystem::path>& files) {
    MemberDesignSettings s;
    bool first = true;
    for (const std::filesystem::path& file : files) {
        PositionValues v;
        if (!read_position(file, v)) continue;
        // Reduced to 0 or 1 before merging, so that files with different non-zero "Plast" values
        // still count as equal. rfind with start 0 is a prefix test.
        const int plastic = v.plastic != 0 && v.module.rfind("S4", 0) == 0 ? 1 : 0;
        merge(s.group, v.group, first);
        merge(s.plastic, plastic, first);
        merge(s.load_point, v.load_point, first);
        merge(s.letter, v.letter, first);
        merge(s.force_limit, v.force_limit, first);
        merge(s.moment_limit, v.moment_limit, first);
        first = false;
    }
    return s;
}

MemberDesignSettingsText member_design_settings_text(const MemberDesignSettings& s,
                                                     const std::string& group_name_or_empty) {
    MemberDesignSettingsText t;
    // The stored group is 0-based and shown 1-based: group 4 named "Frame" gives " 005 Frame".
    if (s.group != MEMBER_DESIGN_DIFFERS)
        t.group = group_name_or_empty.empty()
                      ? std::string(" 000 Gesamtsystem")
                      : format_c(" %.3i %s", s.group + 1, group_name_or_empty.c_str());
    if (s.plastic != MEMBER_DESIGN_DIFFERS)
        t.check = quil_translate(s.plastic ? " Nachweis plastisch" : " Nachweis elastisch");
    // The marker -999 fits neither branch, so differing letters leave the text empty. Letter 3
    // gives 'A' + 2 = 'C'.
    if (s.letter == 0)
        t.loads = format_c(" %s", quil_translate("LB: Lastfälle + Einwirkungen").c_str());
    else if (s.letter > 0 && s.letter <= 26)
        t.loads = format_c(" %s %c", quil_translate("NB: Kollektive aus Gruppe").c_str(),
                           'A' + s.letter - 1);
    if (s.load_point != MEMBER_DESIGN_DIFFERS) {
        // The tens digit picks y and the units digit z: 13 gives " y.M / z.max". The clamps keep
        // an odd code from a file inside the tables.
        static const char* const y[4] = {" y.S", " y.M", " y.min", " y.max"};
        static const char* const z[4] = {" / z.S", " / z.M", " / z.min", " / z.max"};
        t.load_point = std::string(y[std::clamp(s.load_point / 10, 0, 3)]) +
                       z[std::clamp(s.load_point % 10, 0, 3)];
    }
    if (s.force_limit != MEMBER_DESIGN_DIFFERS) t.force = format_c("%.2lf ", s.force_limit);
    if (s.moment_limit != MEMBER_DESIGN_DIFFERS) t.moment = format_c("%.2lf ", s.moment_limit);
    return t;
}

int member_design_delete(const std::vector<std::filesystem::path>& files) {
    int removed = 0;
    for (const std::filesystem::path& file : files) {
        std::error_code ec;
        // The count covers position files alone; a companion that does not exist is no error.
        if (std::filesystem::remove(file, ec)) ++removed;
        for (const char* ext : {".teq", ".rtf"}) {
            std::filesystem::path companion = file;
            companion.replace_extension(ext);
            std::filesystem::remove(companion, ec);
        }
    }
    return removed;
}

}  // namespace rumo
