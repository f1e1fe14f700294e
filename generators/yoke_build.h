// The railway-yoke generators: carrying yokes (types beginning with 'T', built as a box of four
// chords with plates and side members) and catching yokes (two girders with plates and
// strengthened ends). Both read the chosen type and length from the catalogue, refuse a catalogue
// block or single loads they cannot build with a message, and follow the replace-or-add protocol.
#pragma once

#include <string>
#include <vector>

#include "generators/gen_framework.h"
#include "generators/yoke_catalogue.h"
#include "generators/yoke_params.h"

namespace rumo {

// What a generator needs from the dialog.
struct YokeInput {
    const YokeParams& params;
    const std::vector<YokeLoad>& loads;
    const YokeCatalogue& catalogue;
    const MateRecord& material;
};

// A carrying yoke: four chords at the corners of a box, top and bottom plates and side members at
// the catalogue's stations tied to the chords by couplings, bearings, line and single loads.
int build_carrying_yoke(GenServices& services, const YokeInput& in);
// A catching yoke: two girders joined by plates, strengthened over parts of their length.
int build_catching_yoke(GenServices& services, const YokeInput& in);

// The values of the parameters and single loads the generators use, checked against the ranges
// the dialog and the parameter file hold them to: empty when all hold, else the first refused one
// named ("Cxl [kN/m]: nan !", "Einzellast 3, Fz [kN]: 1e+300 !").
std::string yoke_values_refused(const YokeParams& p, const std::vector<YokeLoad>& loads);

// Calls the carrying-yoke generator for a type beginning with 'T', else the catching-yoke
// generator. Both refuse values yoke_values_refused names with a warning "Unzulässiger Wert"
// before anything is asked or written. Returns 1 (replaced), 2 (added) or 0 (cancelled or refused;
// nothing written).
int yoke_generate(GenServices& services, const YokeInput& in);

}  // namespace rumo
