// The toolbox's values and rules without a window; see toolbox_pages.h.
#include "edit/toolbox_pages.h"

#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/section_link.h"

namespace rumo {

namespace {

// Supplies the toolbox's tab table and keeps the remembered tab and the clean-up page's values in
// static storage for the whole run. It also carries out the OK of the delete and clean-up pages:
// tbx_position_scope gathers what the database part needs, the run functions pass it to the
// clean-up engine, and the resulting report provides the failure text.
struct TabDef {
    const char* label;
    const char* help;
};

// Indexed by ToolboxTab, so the rows must keep the order of that enum: row 8 belongs to
// TBX_DELETE.
constexpr TabDef TABS[TBX_TABS] = {
    {"Versch.+kopieren", "/tool_trl_cop.htm"}, {"Drehen+kopieren", "/tool_rot_cop.htm"},
    {"Verschieben", "/tool_trl.htm"},          {"Drehen", "/tool_rot.htm"},
    {"Stab teilen,anfügen", "/tool_div.htm"},  {"Stab verschneiden", "/tool_cut.htm"},
    {"Stab ändern", "/tool_mod.htm"},          {"Knoten ändern", "/tool_nodes.htm"},
    {"Teilbereiche Löschen", "/tool_del.htm"}, {"System bereinigen", "/tool_clean.htm"},
};

int g_tbx_tab = 0;

bool valid_tab(int tab) {
    return tab >= 0 && tab < TBX_TABS;
}

}  // namespace

const char* tbx_tab_label(int tab) {
    return valid_tab(tab) ? TABS[tab].label : nullptr;
}

const char* tbx_help_topic(int tab) {
    return valid_tab(tab) ? TABS[tab].help : nullptr;
}

// Returns the remembered tab, not `param`: with tab 3 remembered, 4 gives 4, but -1 and 12 both
// give 3.
int tbx_open_tab(int param) {
    tbx_remember_tab(param);
    return g_tbx_tab;
}

int tbx_remembered_tab() {
    return g_tbx_tab;
}

void tbx_remember_tab(int tab) {
    if (valid_tab(tab)) g_tbx_tab = tab;
}

std::string tbx_status_line(int current_group, const char* verb) {
    // Group index 0 appears as 001, and -1 as 000.
    return format_c(" %s %.3i %s",
                    tbx_translate("Es werden alle Objekte der aktuellen Gruppe").c_str(),
                    current_group + 1, tbx_translate(verb).c_str());
}

void CleanupPageValues::set_bit(int bit, bool on) {
    // Bit 31 would be the sign bit and make the mask negative, which ok_enabled() takes for
    // nothing chosen.
    if (bit < 0 || bit > 30) return;
    if (on)
        mask |= 1 << bit;
    else
        mask &= ~(1 << bit);
    // Clearing bit 3 takes bit 13 along, and setting bit 13 while bit 3 is clear is undone at
    // once.
    normalise();
}

void CleanupPageValues::set_all(bool on) {
    constexpr int ALL = CLEAN_TASKS | CLEAN_PROJECT_DATABASE;
    // Needs no normalise(), as bits 3 and 13 change together.
    mask = on ? mask | ALL : mask & ~ALL;
}

void CleanupPageValues::normalise() {
    if (!(mask & CLEAN_UNUSED_SECTIONS)) mask &= ~CLEAN_PROJECT_DATABASE;
}

CleanupPageValues& tbx_cleanup_page_values() {
    static CleanupPageValues values;
    return values;
}

CleanupScope tbx_position_scope() {
    CleanupScope scope;
    scope.section_db = g_section_db.project;
    // The position's folder belongs to the name: a bare name would be taken in the working
    // folder, where another position of that name may live.
    const std::string position = host_get("file/dpfe").value_or("");
    // Without a position name the path stays empty and the second save is left out.
    if (!position.empty()) scope.db_copy_path = section_db_path(position);
    scope.db_file_unread = model_section_db_unread(position);
    scope.write_refusal = model_save_refusal(position);
    return scope;
}

CleanupReport tbx_cleanup_page_run(EditServices& services, const CleanupPageValues& values,
                                   const CleanupScope& scope) {
    services.push_undo();
    CleanupReport report = tbx_cleanup(values.mask, scope);
    // tbx_cleanup has no task for bit 8, so it is handled here, after the clean-up, and reaches
    // only the couplings that remain.
    if (values.mask & CLEAN_HINGE_POSITION) tbx_set_hinge_positions(values.a_over_l);
    // Follows the clean-up because the load cases are matched to the loads that are left.
    lastfall_sync(services.header().self_weight_lc);
    services.update_group_states();
    tbx_cleanup_update_view(services.view(), report);
    return report;
}

bool tbx_delete_page_run(EditServices& services, bool full, const CleanupScope& scope,
                         CleanupReport* report) {
    if (!services.ask(tbx_translate("Wollen Sie wirklich die gesamte\naktuelle Gruppe löschen?")))
        return false;
    CleanupReport done = tbx_group_delete(services, full, scope);
    // `report` may be null; the failures are then lost to the caller.
    if (report) *report = std::move(done);
    return true;
}

std::string tbx_cleanup_failure_text(const CleanupReport& report) {
    std::string text;
    for (const std::string& f : report.failures) {
        if (!text.empty()) text += '\n';
        text += f;
    }
    return text;
}

}  // namespace rumo
