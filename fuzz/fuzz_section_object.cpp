// Feeds bytes as a section object stored in a section database: decoded, then every value the
// programs ask of it computed (values, outline, stresses through the library calls).
#include <cmath>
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
    if (rumo::compute_section(*object, results)) {
        // Stress factors are numbers or a status, never NaN.
        for (const auto& part : results.parts)
            for (int edge = -1; edge <= 1; ++edge)
                for (double t : {0.0, 0.5, 1.0}) {
                    double k[rumo::K_COUNT];
                    rumo::TEQEXT_Stresses(results.values, part, results.type_code, edge, t, 0, 0,
                                          k);
                    for (double x : k)
                        if (!std::isfinite(x)) __builtin_trap();
                }
    }

    // The same object through the handles the section link uses, haunched against itself.
    const int start = rumo::TEQ_PRO_Create();
    if (rumo::section_object_set(start, *object)) {
        rumo::SectionValues v;
        rumo::TEQEXT_GetValues(start, v);
        double angle = 0;
        rumo::TEQEXT_GetInfo(start, angle);
        // The plastic check gives a number for any section: finite, or the refusal -1.
        const double forces[8] = {10.0, 1.0, 2.0, 0.01, 3.0, 0.5, 0.0, 0.0};
        const double u = rumo::TEQEXT_CheckValue(start, 235.0, forces);
        if (std::isnan(u)) __builtin_trap();
        const int mid = rumo::TEQEXT_Interpolate(start, start, 0.5);
        if (mid >= 0) rumo::TEQ_PRO_Delete(mid);
    }
    rumo::TEQ_PRO_Delete(start);
    return 0;
}
