// What the two yoke generators share: the check of the chosen catalogue block and of the single
// loads before anything is written, the interpolation tables in integer millimetres, the bearing
// positions, section values, the support types, the single loads and the closing steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generators/yoke_build.h"
#include "generators/yoke_load_cases.h"

namespace rumo {

// A table of six positions and values [mm] along the yoke: 0, X1, X2, L−X2, L−X1, L.
struct YokeTable {
    std::array<int64_t, 6> x{};
    std::array<int64_t, 6> v{};
};
YokeTable yoke_table(int64_t length, int64_t x1, int64_t x2, int64_t end_value,
                     int64_t middle_value);
// The value at s (0 ≤ s ≤ L) by linear interpolation with truncating integer division, and the
// interval used (positions A and B, values a and b) for slopes.
struct YokeInterpolated {
    int64_t value = 0;
    int64_t xa = 0, xb = 1, va = 0, vb = 0;
};
YokeInterpolated yoke_interpolate(const YokeTable& t, int64_t s);

// The type block and length the generators build from, checked.
struct YokeBlock {
    const YokeType* type = nullptr;
    const YokeLength* length = nullptr;
    std::vector<YokeStation> stations;
    int64_t last = 0;  // position of the last station [mm]
};
// The block of the chosen type and length with at least `p_values` "P=" and `l_values` "L="
// values, closed, with 2 to 100 stations lying within the length; nullopt with a German message.
std::optional<YokeBlock> yoke_block(const YokeInput& in, size_t p_values, size_t l_values,
                                    std::string& error);

// Bearing positions [mm]: xA = min(L − 1000, exl), xB = max(L − exr, xA + 1000).
std::pair<int64_t, int64_t> yoke_bearings(int64_t length, int ex_left, int ex_right);
// The bearings that lie more than 10 mm inside the segment from s to s + dx, in x order.
std::vector<std::pair<int64_t, int>> yoke_bearings_inside(int64_t s, int64_t dx, int64_t xa,
                                                          int64_t xb);
// The support types of a position: 11 at bearing A, 21 at bearing B (within 10 mm), else 0.
int yoke_support_base(int64_t s, int64_t xa, int64_t xb);

// The single loads outside 0..last as a German message, empty when all lie on the yoke.
std::string yoke_loads_refused(const std::vector<YokeLoad>& loads, int64_t last);

// False after the first value yoke_values_refused names was shown in a warning.
bool yoke_values_accepted(GenServices& services, const YokeInput& in);

// Whether the section name begins with "Bl." (a plate), any case.
bool yoke_is_plate(const std::string& name);

// The first four section values (extents from the centroid) of mapped section `nr` in metres.
std::array<double, 4> yoke_section_values(GenServices& s, int nr);

// A section of the catalogue block stored under its mapped number with the material.
void yoke_put_section(GenServices& s, int nr, const std::string& name, int material, int mirr,
                      double dphi);
// A stored section read back (mapped number); a zero record when missing.
QuerRecord yoke_get_section(GenServices& s, int nr);

// Writes the eight support types of both bearings.
void yoke_supports(GenServices& s, const YokeParams& p);

// A single load at ex on the member line `base` + l (positions `pos`): a member load between
// positions, a node load on a position; with moments when `moment` is set.
void yoke_single_load(GenServices& s, const YokeLoad& l, int base, const std::vector<int64_t>& pos,
                      const std::array<double, 3>* moment);

// The strengthened girder's name: the girder's, cut so that " verstärkt" fits the 31 bytes of a
// section record's name.
std::string yoke_strengthened_name(const std::string& girder);

// Title, packing, groups, system record and refresh; returns `mode`.
int yoke_finish(GenServices& s, const YokeParams& p, const std::string& title, int mode);

}  // namespace rumo
