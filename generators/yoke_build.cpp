// Dispatch to the yoke generators.
#include "generators/yoke_build.h"

#include "generators/gen_texts.h"

namespace rumo {

int yoke_generate(GenServices& s, const YokeInput& in) {
    s.message(gen_translate("Für diesen Jochtyp ist kein Generator vorhanden."));
    (void)in;
    return 0;
}

}  // namespace rumo
