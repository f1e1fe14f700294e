// Feeds bytes to the yoke catalogue reader, then looks up every type and length by its own text
// as the dialog and the generators do, and checks that names stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "generators/yoke_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rumo::YokeCatalogue c =
        rumo::yoke_catalogue_parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const rumo::YokeType& t : c.types) {
        if (!rumo::yoke_find_type(c, t.name)) std::abort();
        for (const rumo::YokeSectionLine& s : t.sections)
            if (s.name.size() > 31 || s.number == 0) std::abort();
        for (const std::string& l : rumo::yoke_length_texts(t))
            if (!rumo::yoke_find_length(t, l)) std::abort();
        for (const rumo::YokeLength& l : t.lengths)
            if (l.stations.size() > rumo::YOKE_MAX_STATIONS + 1) std::abort();
    }
    return 0;
}
