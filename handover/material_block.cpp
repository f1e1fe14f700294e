// The material property block; see material_block.h.
#include "handover/material_block.h"

#include <algorithm>

namespace rumo {

namespace {

// Turns one material record into eight "Eigenschaft" elements. A fixed table supplies the texts of
// each property, and a value array built from the record supplies the numbers; row i of the table
// belongs to entry i of the array.
struct Property {
    const char* name;  // the design programs read these texts, spelling included
    const char* short_name;
    const char* dimension;
    const char* unit;
};

constexpr Property kProperties[8] = {
    {"Elastizitätsmodul", "E", "F/L2", "N/mm²"},
    {"Schubmodul", "G", "F/L2", "MN/m²"},
    {"Sreckgrenze", "fyk", "F/L2", "MN/m²"},
    {"Sreckgrenze t>40mm", "fykt", "F/L2", "MN/m²"},
    {"Zugfestigkeit", "fuk", "F/L2", "MN/m²"},
    {"Temperatur-Beiwert", "alpha_t", "", ""},
    {"Teilsicherheitsbeiwert", "gamma_m", "", ""},
    {"spezifisches Gewicht", "gamma", "F/L3", "kN/m³"},
};

}  // namespace

void position_write_material(KvdomElement parent, const MateRecord& m) {
    if (!parent) return;
    // Same order as kProperties; a value moved here alone would appear under another property's
    // name. The floors work through std::max: an fykt of 0 is written as 215, one of 255 stays
    // 255.
    const double values[8] = {
        m.E,
        m.G,
        m.strength[0],
        std::max(m.strength[1], MATERIAL_FYKT_FLOOR),
        std::max(m.strength[2], MATERIAL_FUK_FLOOR),
        m.alpha_t,
        m.gamma_m,
        m.gamma,
    };
    for (int i = 0; i < 8; ++i) {
        const Property& p = kProperties[i];
        KvdomElement e = KVDOM_AddChildElement(parent, "Eigenschaft");
        KVDOM_SetString(e, "Name", p.name);
        KVDOM_SetString(e, "Kurzname", p.short_name);
        KVDOM_SetString(e, "Dimension", p.dimension);
        KVDOM_SetString(e, "Einheit", p.unit);
        KVDOM_SetDouble(e, "Wert01", values[i]);
    }
}

}  // namespace rumo
