// Section objects of the standard shapes, from their dimensions in cm: the shapes that parametric
// section names build, rolled I profiles from their table dimensions, and the doubled and halved
// profiles made from a stored one.
#pragma once

#include "platform/sections/section_object.h"

namespace rumo {

// Solid rectangle, width b along y and height h along z, centred on the origin.
SectionObject make_solid_rectangle(double b, double h);

// Closed thin-walled rectangle of outer height h and width b, wall thickness t, drawn at
// mid-thickness (bottom, right, top, left; counter-clockwise) with the given corner radii of the
// outer and the inner face (0 for sharp corners).
SectionObject make_hollow_rectangle(double h, double b, double t, double r_outer, double r_inner);

// Ellipse of outer diameters d1 along y and d2 along z as 36 straight lines of 10 degrees, starting
// at (half-axis y, 0). t = 0 gives a solid section, else a thin-walled ring at mid-thickness.
SectionObject make_ellipse(double d1, double d2, double t);

// Welded I-section of total height h: lower flange b1 x t1, upper flange b2 x t2, web thickness s.
SectionObject make_welded_i(double b1, double t1, double b2, double t2, double h, double s);

// Rolled I-section (IPE, HE...) of height h, flange width b, web tw, flange tf and root radius r.
SectionObject make_rolled_i(double h, double b, double tw, double tf, double r);

// Two copies of a thin-walled profile back to back: with ymin the least y and tmax the largest
// thickness of all lines, every line moves by tmax - ymin in y, a copy mirrored at y = 0 is added,
// and two connections join -tmax and +tmax at the least and the largest z. Published values of
// the single (area and both moments at least) give those of the pair.
SectionObject make_double(const SectionObject& single);

// The lower half of a profile: every z above the middle of the z range is cut to the middle, and
// a line lying entirely there becomes the point (0, middle).
SectionObject make_half(const SectionObject& whole);

}  // namespace rumo
