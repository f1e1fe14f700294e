// The pages of rumod's sheet.
#include "tables/ui/table_pages.h"

#include "tables/sheet_state.h"
#include "tables/ui/kosy_table_page.h"
#include "tables/ui/last_table_page.h"
#include "tables/ui/mate_table_page.h"
#include "tables/ui/object_table_pages.h"
#include "tables/ui/stab_table_page.h"
#include "tables/ui/quer_table_page.h"

namespace rumo::tables {

// Maps a tab number to a newly allocated page, built without a parent, so the caller has to take
// ownership of it. The page's init_page() is not called here and has to run before its first
// load().
TabsPage* make_table_page(int page) {
    switch (page) {
        case PAGE_KOSY:
            return new KosyTablePage;
        case PAGE_MATE:
            return new MateTablePage;
        case PAGE_GELE:
            return new GeleTablePage;
        case PAGE_QUER:
            return new QuerTablePage;
        case PAGE_KNOT:
            return new KnotTablePage;
        case PAGE_KOPP:
            return new KoppTablePage;
        case PAGE_STAB:
            return new StabTablePage;
        case PAGE_LAST:
            return new LastTablePage;
        // Numbers outside the sheet end here too, so the result needs a null test.
        default:
            return nullptr;
    }
}

}  // namespace rumo::tables
