// The hint texts and the rule of their "don't show again" box.
#include "frame/hints.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

struct HintCase {
    const char* name;
    int n;
    bool box;
    const char* first;
    const char* second;  // nullptr: one button
};

void PrintTo(const HintCase& row, std::ostream* os) {
    *os << row.name;
}

class HintTexts : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintTexts, FieldsSplitAtTheAtSign) {
    const HintCase& c = GetParam();
    const HintFields f = hint_fields(hint_resource(c.n));
    EXPECT_FALSE(f.text.empty());
    EXPECT_EQ(f.text.find('@'), std::string::npos);
    EXPECT_EQ(f.offer_box, c.box);
    ASSERT_TRUE(f.first.has_value());
    EXPECT_EQ(*f.first, c.first);
    EXPECT_EQ(f.second.has_value(), c.second != nullptr);
    if (c.second) {
        EXPECT_EQ(*f.second, c.second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hints, HintTexts,
    ::testing::Values(HintCase{"older_version", 0, true, "&weiter", nullptr},
                      HintCase{"type_change", 1, true, "&weiter", "&abbrechen"},
                      HintCase{"section_choice", 2, true, "weiter", nullptr},
                      HintCase{"newer_version", 5, false, "&ja", "&nein"},
                      HintCase{"cad_import", 7, true, "&weiter", "&abbrechen"},
                      HintCase{"code_change", 8, true, "&weiter", "&abbrechen"}),
    [](const ::testing::TestParamInfo<HintCase>& p) { return std::string(p.param.name); });

TEST(Hints, TextsAndEdges) {
    EXPECT_EQ(hint_fields(hint_resource(5)).text,
              "Die aufgerufene Position wurde mit einer neueren Version von KV-RUMO erstellt. Dies "
              "könnte zu Problemen bei der Bearbeitung führent.\nSoll die Position trotzdem "
              "geöffnet werden?");
    const HintFields dash = hint_fields(hint_resource(9));
    EXPECT_EQ(dash.text, "-");
    EXPECT_FALSE(dash.offer_box);
    EXPECT_FALSE(dash.first.has_value());
    EXPECT_TRUE(hint_resource(10).empty());
    EXPECT_TRUE(hint_resource(-1).empty());
    const HintFields extra = hint_fields("a@1@b@c@d");
    EXPECT_EQ(*extra.second, "c@d") << "only the first three at signs split";
}

TEST(Hints, TheBoxCountsAtEachClickButADeclinedQuestionIsAskedAgain) {
    // (before, after the clicks, hint, question, result) -> the mask left.
    struct Row {
        const char* name;
        int32_t before, clicked;
        int n;
        bool question;
        int result;
        int32_t left;
    } rows[] = {
        {"confirmed question", 0, 0x80, 7, true, 1, 0x80},
        {"cancelled question is asked again", 0, 0x2, 1, true, 0, 0},
        {"cancelled question keeps other bits", 0x100, 0x102, 1, true, 0, 0x100},
        {"cancelled question keeps an old bit", 0x2, 0, 1, true, 0, 0x2},
        {"box left alone", 0x2, 0x2, 7, true, 1, 0x2},
        {"one button closed counts", 0, 0x8, 3, false, 0, 0x8},
        {"one button confirmed", 0, 0x10, 4, false, 1, 0x10},
        {"beyond the mask", 0, 0, 40, true, 1, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(hint_mask_after(r.before, r.clicked, r.n, r.question, r.result), r.left)
            << r.name;
    EXPECT_EQ(hint_mask_toggled(0, 7), 0x80);
    EXPECT_EQ(hint_mask_toggled(0x80, 7), 0) << "ticked and unticked";
    EXPECT_EQ(hint_mask_toggled(0x5, 40), 0x5);
    EXPECT_TRUE(hint_suppressed(0x80, 7));
    EXPECT_FALSE(hint_suppressed(0x80, 6));
    EXPECT_FALSE(hint_suppressed(-1, 40));
}

}  // namespace
}  // namespace rumo
