// The shared helpers of the design-check chapters per member; see check_rows.h.
#include "output/check_rows.h"

#include <algorithm>

#include "engine/combinations.h"
#include "engine/result_rows.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

bool rtf_check_no_combinations(int level) {
    if (combi_count() != 0) return false;
    if (g_rtf_set_without_combinations_said) return true;
    g_rtf_set_without_combinations_said = true;
    RTFX_Paragraph(level, LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf",
                                        "Ausgabe nicht möglich, da keine Kombinationen der "
                                        "Einwirkungen vorhanden sind!"));
    return true;
}

void rtf_check_chapter(int level, int code, int case_filter, const member_row_fn& row) {
    if (rtf_check_no_combinations(0)) return;
    const ResultItem item = result_item_of(code);
    rtf_chapter_start(level);
    rtf_member_walk(item.source, MEMBER_FORCES_DEFORMED, case_filter, row);
    rtf_chapter_end(item.set_group, false);
}

int rtf_check_sign(int source, const QuerRecord& quer) {
    if (source != RESULTS_NB) return 0;
    // The last digit carries the property; the tens are a percentage.
    const int property = quer.DBZ % 10;
    return property > 0 ? 1 : property < 0 ? -1 : 0;
}

void rtf_check_rows(int n, int governing, const std::function<bool(int record, bool first)>& row) {
    if (combi_mode() != 0) {
        if (governing >= 0) row(governing, true);
        return;
    }
    bool first = true;
    const int flagged = std::min(n, RESULT_ROWS_MAX);
    for (int j = 0; j < flagged; ++j)
        if (g_rtf_cases[j] && row(j, first)) first = false;
}

void rtf_check_lead_cells(int member, int sign, double x, int section, char letter, bool first) {
    RTFX_CellInt(sign < 0 ? "\\cf16 -@0" : sign > 0 ? "\\cf16 +@0" : "\\cf16 @0", member);
    RTFX_CellDouble(first ? "@3" : "\\cf16 @3", x);
    RTFX_CellInt(first ? "@0" : "\\cf16 @0", section);
    RTFX_CellText(std::string(first ? " " : "\\cf16 ") + letter);
}

void rtf_check_layout(const std::vector<double>& widths) {
    RTFX_BeginTable(static_cast<int>(widths.size()), widths.data());
}

void rtf_check_object_row(int member, const std::vector<double>& object_widths,
                          const std::vector<double>& data_widths) {
    StabRecord s;
    if (dbm_get(CHAP_STAB, member, &s) <= 0) s = StabRecord{};
    rtf_check_layout(object_widths);
    RTFX_RowStyle(3);
    RTFX_CellInt("\\b @0", member);
    RTFX_CellText(format_c("\\b ( %i {\\f2Þ} %i )", s.node_a, s.node_b));
    RTFX_CellText("\\b " + rtf_escape_field(s.name, sizeof s.name));
    rtf_check_layout(data_widths);
    RTFX_RowStyle(0);
}

}  // namespace rumo
