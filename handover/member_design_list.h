// The list of member-design positions beside the model: which "~BD-???.kvx" and "~BD-???X.kvx"
// files exist, what each was made with, and deleting them with their section database and
// document. Every file is found and deleted by its full path in the position's folder; a list
// line carries its path, so the line text (module name included) never decides what is deleted.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rumo {

// Marks a common setting on which the selected positions differ (or none is selected).
constexpr int MEMBER_DESIGN_DIFFERS = -999;

struct MemberDesignListLine {
    std::string text;  // "%.2d.%.2d.%.4d  %.2d:%.2d   %s:  %s", UTF-8
    std::filesystem::path path;
};

// True when `name` matches "<base>~BD-????.kvx" with three or four characters in place of the
// marks (the writers make three digits, or three and a letter).
bool member_design_name_matches(const std::string& base, const std::string& name);

// The lines of the member-design positions beside `position` (the model's full path), sorted by
// their text. Files that cannot be read or have no "rumo_bd" element are left out.
std::vector<MemberDesignListLine> member_design_list(const std::filesystem::path& position);

// The settings common to `files`, MEMBER_DESIGN_DIFFERS where they differ or `files` is empty.
// plastic is 1 only when "Plast" is not 0 and the module name begins with "S4".
struct MemberDesignSettings {
    int group = MEMBER_DESIGN_DIFFERS;  // "Stabzug" (0-based, -1 whole system)
    int plastic = MEMBER_DESIGN_DIFFERS;
    int load_point = MEMBER_DESIGN_DIFFERS;  // "Lexz"
    int letter = MEMBER_DESIGN_DIFFERS;      // "Llnb": 0 linear, 1 = A ...
    double force_limit = MEMBER_DESIGN_DIFFERS;
    double moment_limit = MEMBER_DESIGN_DIFFERS;
};
MemberDesignSettings member_design_common(const std::vector<std::filesystem::path>& files);

// The texts of the settings lines (ids 2500..2505 of the page), empty for a value that differs.
// `group_name` gives the name of a group record (1-based) or nothing when there is none.
struct MemberDesignSettingsText {
    std::string group, check, load_point, force, moment, loads;
};
MemberDesignSettingsText member_design_settings_text(const MemberDesignSettings& s,
                                                     const std::string& group_name_or_empty);

// Deletes each file with its ".teq" and ".rtf" companions; returns the number of files removed.
int member_design_delete(const std::vector<std::filesystem::path>& files);

}  // namespace rumo
