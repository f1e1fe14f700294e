// The program-wide state of the table input and the page table of its sheet.
#include "tables/sheet_state.h"

#include <cstdio>

#include "store/chapters.h"

namespace rumo::tables {

SystemRecord g_tabHeader;
int g_testFlags = 0;
int g_sectionDb = -1;

namespace {

struct PageRow {
    const char* caption;
    int chapter;
    const char* topic;
};

constexpr PageRow kPages[PAGE_COUNT] = {
    {"Ko.-Systeme", CHAP_KOSY, "/tab_kosy.htm"}, {"Lager + Gelenke", CHAP_GELE, "/tab_gele.htm"},
    {"Materialien", CHAP_MATE, "/tab_mate.htm"}, {"Querschnitte", CHAP_QUER, "/tab_quer.htm"},
    {"Knoten", CHAP_KNOT, "/tab_knot.htm"},      {"Kopplungen", CHAP_KOPP, "/tab_kopp.htm"},
    {"Stäbe", CHAP_STAB, "/tab_stab.htm"},       {"Lasten", CHAP_LAST, "/tab_last.htm"},
};

bool valid(int page) {
    return page >= 0 && page < PAGE_COUNT;
}

}  // namespace

const char* page_caption(int page) {
    return valid(page) ? kPages[page].caption : nullptr;
}

int page_chapter(int page) {
    return valid(page) ? kPages[page].chapter : 0;
}

const char* page_help_topic(int page) {
    return valid(page) ? kPages[page].topic : nullptr;
}

// Integers scan alike in every locale; "%i" also takes the hexadecimal and octal forms the host
// settings may hold.
int test_flags_from_text(const std::string& text) {
    int flags = 0;
    if (std::sscanf(text.c_str(), "%i,", &flags) != 1) return 0;
    return flags;
}

SheetPosition sheet_position_from_text(const std::string& text) {
    SheetPosition p;
    if (text.empty()) return p;
    int x = 10;
    int y = 10;
    const int n = std::sscanf(text.c_str(), "%i,%i,", &x, &y);
    if (n >= 1) p.x = x;
    if (n >= 2) p.y = y;
    return p;
}

}  // namespace rumo::tables
