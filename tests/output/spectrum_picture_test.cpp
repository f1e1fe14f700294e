// The document's spectrum pictures: the engine's curve of the asked direction alone, painted on
// 400 x 150 pixels and encoded as PNG.
#include "output/ui/spectrum_picture.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "engine/spectra.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/engine/spectrum_fixture.h"

namespace rumo {
namespace {

bool has_colour(const QImage& image, QColor c) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == c) return true;
    return false;
}

struct PictureRow {
    const char* name;
    int direction;
    QColor curve, other;
};

void PrintTo(const PictureRow& row, std::ostream* os) {
    *os << row.name;
}

class SpectrumPicture : public ::testing::TestWithParam<PictureRow> {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        const SystemRecord sys = test::en_type1_b();
        dbm_put(CHAP_RUMO, 1, &sys);
    }
    void TearDown() override { dbm_free_chapters(); }
};

TEST_P(SpectrumPicture, IsThe400By150PngOfItsDirection) {
    const std::vector<unsigned char> png = spectrum_picture_png(GetParam().direction);
    const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 150);
    EXPECT_TRUE(has_colour(image, GetParam().curve));
    EXPECT_FALSE(has_colour(image, GetParam().other));
    EXPECT_TRUE(has_colour(image, QColor(0, 0, 0)));  // the labels
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SpectrumPicture,
    ::testing::Values(PictureRow{"Horizontal", QUAKE_BIT_H, QColor(0, 0, 200), QColor(150, 0, 200)},
                      PictureRow{"Vertical", QUAKE_BIT_V, QColor(150, 0, 200), QColor(0, 0, 200)}),
    [](const ::testing::TestParamInfo<PictureRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
