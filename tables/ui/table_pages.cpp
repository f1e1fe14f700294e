// The pages of rumod's sheet.
#include "tables/ui/table_pages.h"

#include "tables/sheet_state.h"
#include "tables/ui/kosy_table_page.h"

namespace rumo::tables {

TabsPage* make_table_page(int page) {
    switch (page) {
        case PAGE_KOSY:
            return new KosyTablePage;
        default:
            return nullptr;
    }
}

}  // namespace rumo::tables
