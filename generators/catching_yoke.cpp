// The catching-yoke generator.
#include "generators/gen_texts.h"
#include "generators/yoke_common.h"

namespace rumo {

int build_catching_yoke(GenServices& s, const YokeInput& in) {
    (void)in;
    s.message(gen_translate("Für diesen Jochtyp ist kein Generator vorhanden."));
    return 0;
}

}  // namespace rumo
