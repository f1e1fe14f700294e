// Pictures of a section object for documents: the outline drawn as a short prism in an oblique
// projection, as a PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace rumo {

// The projection: the member axis x and the section axes y and z are drawn at `angle` degrees
// from the picture's horizontal (counter-clockwise), each scaled by its factor.
struct Projection {
    double angle[3] = {7.0, 138.0, 90.0};
    double scale[3] = {1.0, 0.5, 1.0};
};

// The outline of section object `object` at x = 0 and at a depth of half its size, joined at
// every outline point, black on white in a picture of `width` x `height` pixels. Empty when the
// object has no outline.
std::vector<unsigned char> section_picture_png(int object, const Projection& projection, int width,
                                               int height);

// An 8-bit grey picture (rows top down, `width` bytes each) as PNG bytes, deflated. Empty when
// the size does not fit the pixels.
std::vector<unsigned char> png_encode_grey(int width, int height,
                                           const std::vector<std::uint8_t>& pixels);

}  // namespace rumo
