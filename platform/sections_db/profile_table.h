// The standard profile series of the global section database, kept as readable tables under
// resources/profiles/ (one CSV file per series, named after its folder). Each row holds the
// published dimensions of one profile and its published section values, which the database's
// section objects carry for the calculation.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// How a series' dimensions describe its outline.
enum class ProfileShape {
    i_parallel,  // I or H with parallel flanges
    i_tapered,   // I with flanges sloped 14 %, tf at a quarter of b from the tip
    channel,     // U with flanges sloped 8 % (h <= 300) or 5 %, tf at b/2 from the back
    tee,         // T with flange and stem sloped 2 %, t at the middle of each
    angle,       // L, legs of constant thickness t (tw = tf)
};

struct ProfileSeries {
    std::string_view folder;  // folder in the database and file name of the table
    ProfileShape shape;
};

// Every series the global database holds, in the order the database is built.
std::span<const ProfileSeries> profile_series();

// One row of a table. Lengths in mm (h the height along z, b the width along y; for angles h is
// the longer leg), A in cm², second moments in cm⁴ about centroidal axes: Iy about the axis
// parallel to the flanges (for angles: parallel to the shorter leg), Iz about the one normal to
// it; It in cm⁴, Iw in cm⁶. For angles Iu and Iv are the principal moments and tan_alpha the
// tangent of the angle between the y and u axes. A value left empty in the table was not
// published (or not confirmed) and is taken from the section's lines.
struct ProfileRow {
    std::string name;  // the profile's name, e.g. "IPE 200"; entry "\IPE\IPE 200"
    double h = 0, b = 0, tw = 0, tf = 0;
    double r1 = 0;  // root radius
    double r2 = 0;  // toe radius (0 where the toes are sharp)
    double area = 0;
    double iy = 0;
    std::optional<double> iz, it, iw, iu, iv, tan_alpha;
};

// Reads a table: a header line "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana" (or the older
// "name,h,b,tw,tf,r1,r2,A,Iy" without the later columns), then one profile per line; A and Iy
// are required, the later columns may be empty. Numbers are read independently of the locale.
// Returns false with a message naming the line when the file cannot be read, a line has the
// wrong number of fields, a number does not parse, a dimension or value is not positive, or Iu
// and Iv are not given together; `rows` is then left empty.
bool read_profile_table(const std::string& path, std::vector<ProfileRow>& rows, std::string& error);

// The same for a table already in memory; `source` names it in messages.
bool parse_profile_table(std::string_view text, std::string_view source,
                         std::vector<ProfileRow>& rows, std::string& error);

}  // namespace rumo
