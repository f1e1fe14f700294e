// Feeds bytes as a section object stored in a section database: decoded, then every value the
// programs ask of it computed (values, outline, stresses through the library calls).
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/sections/section_object.h"
#include "platform/sections/section_values.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    auto object = rumo::SectionObject::deserialise(bytes);
    if (!object) return 0;
    rumo::SectionResults results;
    rumo::compute_section(*object, results);

    // The same object through the handles the section link uses, haunched against itself.
    const int start = rumo::TEQ_PRO_Create();
    if (rumo::section_object_set(start, *object)) {
        rumo::SectionValues v;
        rumo::TEQEXT_GetValues(start, v);
        double angle = 0;
        rumo::TEQEXT_GetInfo(start, angle);
        const int mid = rumo::TEQEXT_Interpolate(start, start, 0.5);
        if (mid >= 0) rumo::TEQ_PRO_Delete(mid);
    }
    rumo::TEQ_PRO_Delete(start);
    return 0;
}
