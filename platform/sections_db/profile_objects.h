// Section objects of the standard profiles, built from their table dimensions: thin-walled lines at
// mid-thickness with the mean thickness of sloped flanges and the root radius at the inner
// corners (toe radii are not part of the thin-walled model). Each object carries the table's
// published values, which stand for those of its lines in the calculation; the lines serve
// stresses, design dimensions and drawing.
#pragma once

#include "platform/sections/section_object.h"
#include "platform/sections_db/profile_table.h"

namespace rumo {

SectionObject profile_object(const ProfileRow& row, ProfileShape shape);

}  // namespace rumo
