// The railway-yoke generators: carrying yokes (types beginning with 'T', built as a box of four
// chords with plates and side members) and catching yokes (two girders with plates and
// strengthened ends). Both read the chosen type and length from the catalogue, refuse a catalogue
// block or single loads they cannot build with a message, and follow the replace-or-add protocol.
#pragma once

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

// Calls the carrying-yoke generator for a type beginning with 'T', else the catching-yoke
// generator. Returns 1 (replaced), 2 (added) or 0 (cancelled or refused; nothing written).
int yoke_generate(GenServices& services, const YokeInput& in);

}  // namespace rumo
