// The seven values by material kind (record offsets +80..+128, fields 1410..1416) with their
// label, unit, range and role, kept in one table so the object dialog's material page and the
// table program's material page show and check them alike. Also the kind list, the timber
// products and the service classes those pages offer.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace rumo {

constexpr int MATERIAL_VALUE_COUNT = 7;

enum class MaterialValueRole {
    absent,     // shown empty and disabled
    strength,   // read-only for a database material or while results exist
    threshold,  // editable even while results exist
};

struct MaterialValueRow {
    MaterialValueRole role = MaterialValueRole::absent;
    const char* label = "";    // before the field
    const char* unit = "";     // after the field
    const char* tooltip = "";  // empty: none
    double min = 0;
    double max = 0;
};

// Row `row` (0..6) of kind `kind` (1 steel .. 4 aluminium); an absent row for any other kind.
const MaterialValueRow& material_value_row(int kind, int row);

// The record's value of row `row`: strength[0..3], then extra1..extra3.
double& material_value(MateRecord& m, int row);
double material_value(const MateRecord& m, int row);

// The entries of the kind list, index = kind: "ohne Nachweise oder Bemessung", then per kind
// "%s (%s) %s" of the kind name, the long name of the design code `base` + kind and "Nachweise"
// or "Bemessung".
std::vector<std::string> material_kind_list(int base);

// "NH+LH", "BSH", "OSB2", "OSB3", "OSB4", "FSH"; "" outside 0..5.
const char* timber_product_text(int product);

// The highest service class that timber product `product` allows: OSB2 1, OSB3 and OSB4 2, else 3.
int timber_max_service_class(int product);

// The service classes up to `max_class` (1..3), in order.
std::vector<std::string> service_class_texts(int max_class);

}  // namespace rumo
