// The texts of the spectrum picture read back from pixels: each painted alone on a canvas wider
// than the picture, none may leave the picture's white area, and no two may cover the same
// pixel, for the sizes of the dynamic page's preview, the dialogs and the document.
#include "output/ui/spectrum_draw.h"

#include <QImage>
#include <QPainter>

#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/engine/spectrum_fixture.h"

namespace rumo {
namespace {

struct TextPictureRow {
    const char* name;
    int width, height;
    double period;  // marks the values at this period when above 0
};

void PrintTo(const TextPictureRow& row, std::ostream* os) {
    *os << row.name;
}

std::string text_picture_name(const ::testing::TestParamInfo<TextPictureRow>& info) {
    return info.param.name;
}

class SpectrumTexts : public ::testing::TestWithParam<TextPictureRow> {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
};

constexpr int kMargin = 40;

// The pixels (in picture coordinates) that one text covers when painted alone.
std::set<std::pair<int, int>> pixels_of(const SpectrumTextLayout& layout, const PlacedText& text,
                                        int width, int height) {
    QImage canvas(width + 2 * kMargin, height + 2 * kMargin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter dc(&canvas);
        dc.translate(kMargin, kMargin);
        dc.setFont(layout.font);
        dc.setPen(Qt::black);
        dc.drawText(text.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text.text);
    }
    std::set<std::pair<int, int>> covered;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixelColor(x, y).lightness() < 160)
                covered.insert({x - kMargin, y - kMargin});
    return covered;
}

TEST_P(SpectrumTexts, NoTextLeavesThePictureOrCoversAnother) {
    const TextPictureRow& row = GetParam();
    const SystemRecord sys = test::en_type1_b();
    const SpectrumPlot plot = spectrum_plot(sys, row.width, row.height, 7, row.period, 0, 1.0);
    const SpectrumTextLayout layout = spectrum_text_layout(plot);
    ASSERT_EQ(layout.texts.size(), plot.texts.size());
    std::set<std::pair<int, int>> all;
    bool unit_seen = false, period_seen = false;
    for (const PlacedText& text : layout.texts) {
        SCOPED_TRACE(text.text.toStdString());
        const std::set<std::pair<int, int>> mine = pixels_of(layout, text, row.width, row.height);
        if (text.text.trimmed().isEmpty()) continue;
        EXPECT_FALSE(mine.empty());
        for (const auto& [x, y] : mine) {
            EXPECT_TRUE(x >= 0 && y >= 0 && x < row.width - 3 && y < row.height - 3)
                << "pixel at " << x << ", " << y;
            EXPECT_EQ(all.count({x, y}), 0u) << "pixel at " << x << ", " << y << " painted twice";
        }
        all.insert(mine.begin(), mine.end());
        unit_seen = unit_seen || text.text == QString::fromUtf8("m/s²");
        period_seen = period_seen || text.text.contains("T=");
    }
    EXPECT_TRUE(unit_seen);
    EXPECT_EQ(period_seen, row.period > 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpectrumTexts,
                         ::testing::Values(TextPictureRow{"page_preview_small", 200, 90, 0.35},
                                           TextPictureRow{"page_preview", 300, 160, 0.35},
                                           TextPictureRow{"dialog", 260, 150, 0.0},
                                           TextPictureRow{"dialog_large", 420, 300, 0.0},
                                           TextPictureRow{"document", 400, 150, 0.0},
                                           TextPictureRow{"wide_with_period", 600, 200, 1.25}),
                         text_picture_name);

// The painted picture shows the unit whole: its pixels match those of the unit painted on its
// own, nothing of it cut at the left edge.
TEST_F(SpectrumTexts, UnitIsPaintedWhole) {
    const SystemRecord sys = test::en_type1_b();
    dbm_put(CHAP_RUMO, 1, &sys);
    const SpectrumPlot plot = spectrum_plot(sys, 300, 160, 7, 0, 0, 1.0);
    const SpectrumTextLayout layout = spectrum_text_layout(plot);
    const PlacedText* unit = nullptr;
    for (const PlacedText& t : layout.texts)
        if (t.text == QString::fromUtf8("m/s²")) unit = &t;
    ASSERT_NE(unit, nullptr);
    const std::set<std::pair<int, int>> alone = pixels_of(layout, *unit, 300, 160);
    QImage picture(300, 160, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    {
        QPainter dc(&picture);
        spectrum_paint(dc, plot);
    }
    for (const auto& [x, y] : alone) {
        ASSERT_TRUE(picture.rect().contains(x, y)) << x << ", " << y;
        EXPECT_LT(picture.pixelColor(x, y).lightness(), 200) << x << ", " << y;
    }
}

}  // namespace
}  // namespace rumo
