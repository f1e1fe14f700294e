// The sheet's page table and the host texts it reads: test flags ("%i,") and the sheet's
// position ("%i,%i,").
#include "tables/sheet_state.h"

#include <gtest/gtest.h>

#include "store/chapters.h"

namespace rumo::tables {
namespace {

// The rows of `want` are indexed by page number, so their order is itself under test. The array is
// sized by PAGE_COUNT: a page added without a row here leaves a null caption and topic to compare
// against, while a surplus row does not compile.
TEST(SheetState, PagesInTheProgramsOrderWithTheirChaptersAndHelpTopics) {
    const struct {
        const char* caption;
        int chapter;
        const char* topic;
    } want[PAGE_COUNT] = {
        {"Ko.-Systeme", CHAP_KOSY, "/tab_kosy.htm"},
        {"Lager + Gelenke", CHAP_GELE, "/tab_gele.htm"},
        {"Materialien", CHAP_MATE, "/tab_mate.htm"},
        {"Querschnitte", CHAP_QUER, "/tab_quer.htm"},
        {"Knoten", CHAP_KNOT, "/tab_knot.htm"},
        {"Kopplungen", CHAP_KOPP, "/tab_kopp.htm"},
        {"Stäbe", CHAP_STAB, "/tab_stab.htm"},
        {"Lasten", CHAP_LAST, "/tab_last.htm"},
    };
    for (int i = 0; i < PAGE_COUNT; ++i) {
        EXPECT_STREQ(page_caption(i), want[i].caption) << i;
        EXPECT_EQ(page_chapter(i), want[i].chapter) << i;
        EXPECT_STREQ(page_help_topic(i), want[i].topic) << i;
    }
    // The nearest numbers on either side of the valid range 0 to PAGE_COUNT - 1 must give null
    // texts and chapter 0.
    for (int outside : {-1, static_cast<int>(PAGE_COUNT)}) {
        EXPECT_EQ(page_caption(outside), nullptr);
        EXPECT_EQ(page_chapter(outside), 0);
        EXPECT_EQ(page_help_topic(outside), nullptr);
    }
}

TEST(SheetState, TestFlagsAndSheetPositionFromTheirHostTexts) {
    // Each text goes through both readers. A number that can't be read falls back on its own,
    // flags to 0 and x or y to 10: "8," gives flags 8 and position (8, 10). Hexadecimal counts
    // too, 0x18 being 16 + 8 = 24.
    const struct {
        const char* text;
        int flags;
        int x, y;
    } rows[] = {
        {"", 0, 10, 10},           {"8,", 8, 8, 10},   {"250,120,", 250, 250, 120},
        {"0x18,", 24, 24, 10},     {"abc", 0, 10, 10}, {"-5,-7,", -5, -5, -7},
        {" 12 , 40,", 12, 12, 10},
    };
    // The quotes in the message keep an empty text or outer blanks visible when a row fails.
    for (const auto& r : rows) {
        EXPECT_EQ(test_flags_from_text(r.text), r.flags) << '"' << r.text << '"';
        const SheetPosition p = sheet_position_from_text(r.text);
        EXPECT_EQ(p.x, r.x) << '"' << r.text << '"';
        EXPECT_EQ(p.y, r.y) << '"' << r.text << '"';
    }
}

}  // namespace
}  // namespace rumo::tables
