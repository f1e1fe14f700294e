// The pages of rumod's sheet that exist, by their place in the sheet (tables/sheet_state.h).
#pragma once

namespace rumo::tables {

class TabsPage;

// A new page for the tab, or nullptr for a tab whose page is not there yet.
TabsPage* make_table_page(int page);

}  // namespace rumo::tables
