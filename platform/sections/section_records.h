// Fixed layouts exchanged with the callers of the section library: the thin-walled line, the
// values of a section, of a partial element and the design dimensions. Callers read these records
// by byte offset, so every offset is pinned below.
//
// Coordinates are in cm in the section's own axes: y to the right, z upwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rumo {

// One line of a section object. For a thin-walled section (kind 0 object) a line of kind 0 is a
// wall of thickness t1 at the start and t2 at the end; kind 1 is a connection without thickness.
// For a solid section (kind 1 object) the lines chain into closed outlines; a thickness is
// ignored there. Looking from the start to the end, `r_left_*` is the corner radius on the left
// of the wall, `r_right_*` on the right, at the start (1) and the end (2). A corner between two
// walls takes the larger of the radii the two walls give it; mirroring exchanges left and right.
struct WLine {
    int8_t kind = 0;
    int8_t reserved[7] = {};
    double y1 = 0.0;
    double z1 = 0.0;
    double y2 = 0.0;
    double z2 = 0.0;
    double t1 = 0.0;
    double t2 = 0.0;
    double r_left1 = 0.0;
    double r_left2 = 0.0;
    double r_right1 = 0.0;
    double r_right2 = 0.0;
};
static_assert(sizeof(WLine) == 88);
static_assert(offsetof(WLine, y1) == 8 && offsetof(WLine, z1) == 16);
static_assert(offsetof(WLine, y2) == 24 && offsetof(WLine, z2) == 32);
static_assert(offsetof(WLine, t1) == 40 && offsetof(WLine, t2) == 48);
static_assert(offsetof(WLine, r_left1) == 56 && offsetof(WLine, r_left2) == 64);
static_assert(offsetof(WLine, r_right1) == 72 && offsetof(WLine, r_right2) == 80);

// Indexes of the 24 values of a section (`TEQEXT_GetValues`, `TEQ_PRO_GetResultTqs`).
// Extents and the shear centre are measured from the centroid; the centroid itself is given in
// the object's coordinates (moving the object by (-yc, -zc) puts it into the origin).
// Second moments are taken about axes through the centroid parallel to y and z.
enum SectionValue : int {
    SV_YMIN = 0,
    SV_YMAX = 1,
    SV_ZMIN = 2,
    SV_ZMAX = 3,
    SV_YC = 4,
    SV_ZC = 5,
    SV_PHI = 7,  // angle from y to principal axis 1, rad, within (-pi/4, pi/4]
    SV_YS = 8,   // shear centre
    SV_ZS = 9,
    SV_AREA = 10,      // cm2
    SV_IT_OPEN = 11,   // St-Venant torsion of the solid body or of the open walls, cm4
    SV_IT_CELLS = 12,  // St-Venant torsion of the closed cells (Bredt), cm4
    SV_IZ = 13,        // integral of y2 dA, cm4
    SV_IY = 14,        // integral of z2 dA, cm4
    SV_IW = 15,        // warping constant about the shear centre, cm6 (0 for a solid rectangle)
    SV_IYZ = 16,       // integral of y z dA, cm4
    SV_I2 = 19,        // principal moment about axis 2 (belongs to Mz), cm4
    SV_I1 = 20,        // principal moment about axis 1 (belongs to My), cm4
    SV_COUNT = 24      // 6, 17, 18, 21..23 are 0
};

struct SectionValues {
    double v[SV_COUNT] = {};
};
static_assert(sizeof(SectionValues) == 192);

// A partial element: a piece of a thin-walled section's wall or connection between the points
// where other lines join it, or an edge of a solid outline.
// Point numbers count the distinct end points of the section from 0. Coordinates from the centroid.
struct TqeRecord {
    int32_t p1 = 0;
    int32_t p2 = 0;
    double y1_abs = 0.0;  // end points in the object's coordinates
    double z1_abs = 0.0;
    double y2_abs = 0.0;
    double z2_abs = 0.0;
    double y1 = 0.0;  // +40: start point from the centroid
    double y2 = 0.0;
    double z1 = 0.0;  // +56
    double z2 = 0.0;
    double t1 = 0.0;
    double t2 = 0.0;
    // +88 and +160: what the stress factors of the element's points are made from, written by
    // the section computation and read back by TEQEXT_Stresses (stresses.h gives the meaning).
    double stress_data[7] = {};
    double length = 0.0;  // +144, cm
    int32_t kind = 0;     // +152: 0 wall or outline edge, 1 connection without thickness
    int32_t stress_flag = 0;
    double stress_data_tail[4] = {};
};
static_assert(sizeof(TqeRecord) == 192);
static_assert(offsetof(TqeRecord, y1) == 40 && offsetof(TqeRecord, z1) == 56);
static_assert(offsetof(TqeRecord, length) == 144 && offsetof(TqeRecord, kind) == 152);
static_assert(offsetof(TqeRecord, stress_data) == 88 && offsetof(TqeRecord, stress_flag) == 156);
static_assert(offsetof(TqeRecord, stress_data_tail) == 160);

// Design dimensions (`TEQ_PRO_GetResultSqs`), cm. For an I, T or channel section the web is the
// wall between the flanges (height = clear height between them); the upper flange is the one at the
// larger z. For a solid rectangle the web height is its side along n (the side nearer to z) and the
// width its side along m; for a solid circle the web height is the radius.
struct SqsRecord {
    double reserved0 = 0.0;
    double web_height = 0.0;  // +8
    double web_width = 0.0;   // +16
    double total_height = 0.0;
    double total_width = 0.0;
    double reserved1[6] = {};
    double upper_width = 0.0;  // +88
    double reserved2[2] = {};
    double upper_thickness = 0.0;  // +112
    double lower_width = 0.0;      // +120
    double reserved3[2] = {};
    double lower_thickness = 0.0;  // +144
};
static_assert(sizeof(SqsRecord) == 152);
static_assert(offsetof(SqsRecord, web_height) == 8 && offsetof(SqsRecord, web_width) == 16);
static_assert(offsetof(SqsRecord, upper_width) == 88 &&
              offsetof(SqsRecord, upper_thickness) == 112);
static_assert(offsetof(SqsRecord, lower_width) == 120 &&
              offsetof(SqsRecord, lower_thickness) == 144);

// An outline point: a pen flag of 0 starts a new contour.
struct OutlinePoint {
    double y = 0.0;
    double z = 0.0;
    double pen = 0.0;
};
static_assert(sizeof(OutlinePoint) == 24);

}  // namespace rumo
