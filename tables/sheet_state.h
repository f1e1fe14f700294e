// What every page of the table input reads of the program: the model's system record as it was
// read at start (written back before the model is saved), the test flags, the handle of the
// position's section database, and the pages of the sheet in their order with their help topics.
#pragma once

#include <string>

#include "store/records.h"

namespace rumo::tables {

// The system record (chapter RUMO, record 1); the pages read the system type from it.
extern SystemRecord g_tabHeader;
// Test flags from the host setting "getp/Test" ("%i,"); bit 3 (value 8) shows internal columns.
extern int g_testFlags;
// Handle of the position's section database as the model load returned it, -1 when none.
extern int g_sectionDb;

constexpr int TEST_SHOW_INTERNAL = 8;

// The pages of the sheet in tab order.
enum SheetPage : int {
    PAGE_KOSY = 0,
    PAGE_GELE,
    PAGE_MATE,
    PAGE_QUER,
    PAGE_KNOT,
    PAGE_KOPP,
    PAGE_STAB,
    PAGE_LAST,
    PAGE_COUNT
};

// German caption of a page's tab ("Ko.-Systeme" ... "Lasten"), the chapter it edits and its help
// topic ("/tab_kosy.htm" ...); nullptr and 0 outside 0..PAGE_COUNT-1.
const char* page_caption(int page);
int page_chapter(int page);
const char* page_help_topic(int page);

// The test flags from a "getp/Test" text: its first "%i," number; 0 when it holds none.
int test_flags_from_text(const std::string& text);

// The sheet's top-left corner from a "getp/WsaveTD" text ("%i,%i,"): (10, 10) when the text is
// empty or holds no number; a missing second number keeps 10.
struct SheetPosition {
    int x = 10;
    int y = 10;
};
SheetPosition sheet_position_from_text(const std::string& text);

}  // namespace rumo::tables
