// A section object: the geometry of one cross-section as the section library keeps it. A
// thin-walled object (kind 0) is a set of walls and connections; a solid object (kind 1) is a set
// of closed outlines made of lines, an outline inside another one being a hole. Values are
// computed from this geometry by section_values.h; the object itself only holds and transforms it.
//
// Objects serialise to a byte string of our own layout, so that a section database can store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/sections/section_records.h"

namespace rumo {

enum SectionKind : int { SECTION_THIN_WALLED = 0, SECTION_SOLID = 1 };

// Values published for a standard profile, in the object's own axes about its centroid (cm², cm⁴,
// cm⁶). Where one is given it stands for the value computed from the lines, which then serve
// stresses, design dimensions and drawing only: the lines of a rolled profile cannot carry its
// sloped flanges, toe radii and the torsion of its fillets as the published tables do.
struct PublishedValues {
    std::optional<double> area, iy, iz, iyz, it, iw;
    bool operator==(const PublishedValues&) const = default;
};

class SectionObject {
  public:
    int kind = SECTION_THIN_WALLED;
    int calc_type = 0;
    std::vector<WLine> lines;
    std::vector<int> groups;  // one group number per line
    // Kept through moving, mirroring and turning (the moments turn with the object); empty for
    // anything built or edited line by line.
    std::optional<PublishedValues> published;

    // Empties the object (published values too) and gives it a kind (anything but 1 is
    // thin-walled).
    void init(int new_kind);
    void add_line(const WLine& line, int group = 0);

    void move(double dy, double dz);
    // Mirror mode 0 mirrors at the y axis (z -> -z), 1 at the z axis (y -> -y), 2 at both.
    // Returns false for another mode (the object is unchanged).
    bool mirror(int mode);
    // Turns the object about the origin by `angle` (rad, from y towards z).
    void rotate(double angle);

    std::vector<std::byte> serialise() const;
    // Reads what serialise wrote; nullopt for bytes that are not a complete, valid object.
    static std::optional<SectionObject> deserialise(std::span<const std::byte> bytes);
};

}  // namespace rumo
