// Feeds bytes to the BMP reader of the background picture: it must refuse or read, and a read
// picture must have exactly the rows it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "view/picture_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rumo::BmpPicture p;
    if (rumo::bmp_parse(data, size, p)) {
        const size_t row = (3 * size_t(p.width) + 3) / 4 * 4;
        if (p.bgr.size() != row * size_t(p.height)) std::abort();
    }
    return 0;
}
