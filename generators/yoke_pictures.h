// The pictures of the railway yokes, drawn by the program itself so that the dialog and the yoke
// report show the same ones: side views of the old carrying yoke (370), the new carrying yoke
// (374) and the catching yoke (372) with their bearing nodes and bearing distances, and the
// cross-sections of the carrying yoke (371) and of the catching yoke (373) with the attack points
// 1 to 4 and the axes.
#pragma once

#include <cstdint>
#include <vector>

namespace rumo {

constexpr int YOKE_PICTURE_OLD = 370;
constexpr int YOKE_PICTURE_SECTION = 371;
constexpr int YOKE_PICTURE_CATCHING = 372;
constexpr int YOKE_PICTURE_CATCHING_SECTION = 373;
constexpr int YOKE_PICTURE_NEW = 374;

// An 8-bit grey picture, rows top down; empty for an unknown id.
struct YokePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
};

YokePicture yoke_picture(int id);
// The picture as PNG bytes; empty for an unknown id.
std::vector<unsigned char> yoke_picture_png(int id);

}  // namespace rumo
