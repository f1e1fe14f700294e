// The steel values of a member in the design programs' exchange files: eight "Eigenschaft"
// elements made from one material record.
#pragma once

#include "platform/xml/kvdom.h"
#include "store/records.h"

namespace rumo {

// Values the design programs need at least: a yield strength for thick parts and a tensile
// strength that are not entered (or lower) are written as these.
constexpr double MATERIAL_FYKT_FLOOR = 215.0;
constexpr double MATERIAL_FUK_FLOOR = 360.0;

// Appends the eight "Eigenschaft" children ("Name", "Kurzname", "Dimension", "Einheit", "Wert01")
// below `parent`, in their fixed order. Never removes anything: the caller deletes or creates
// the parent first. Nothing happens for a null parent.
void position_write_material(KvdomElement parent, const MateRecord& material);

}  // namespace rumo
