// The load toolbox's presenter; see load_toolbox.h.
#include "edit/load_toolbox.h"

#include <cmath>

#include "edit/edit_texts.h"
#include "edit/load_page.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_order.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Applies one operation to many loads at once: put on all, delete, scale, copy, move or change
// type. fill prepares the lists and corrects remembered settings that no longer fit; the choose
// and enter methods then update the choice and redraw the preview. run writes to the store,
// limited to objects that are not outside the shown part, while cancel only removes the preview.
// Their results 0, 1 and 2 are the codes LoadPage::end_toolbox tells apart. Operation, factors and
// source type live in a static object and carry over to the next toolbox.
constexpr double FACTOR_LIMIT = 10;
constexpr double FACTOR_FLOOR = 0.001;

// Each type here needs a partner in load_type_change_targets. Without one target_type_ stays 0 and
// the type change skips every load.
const int kChangeableTypes[] = {LOAD_FLK, LOAD_MLK, LOAD_FGK, LOAD_MGK, LOAD_FLS, LOAD_MLS,
                                LOAD_FGS, LOAD_MGS, LOAD_SLX, LOAD_SLY, LOAD_SLZ, LOAD_SGX,
                                LOAD_SGY, LOAD_SGZ, LOAD_SPX, LOAD_SPY, LOAD_SPZ};

bool acts(int type, const SystemRecord& sys) {
    for (int slot = 0; slot < 3; ++slot)
        if (loadtype_value(type, LTV_COMPONENT0 + slot, sys.dof_active) > 0) return true;
    return false;
}

std::string type_text(int type) {
    return format_c("%s %s", edit_translate(cp1252_to_utf8(loadtype_text(type, LTT_CODE))).c_str(),
                    edit_translate(cp1252_to_utf8(loadtype_text(type, LTT_TEXT))).c_str());
}

}  // namespace

LoadToolboxSettings& load_toolbox_settings() {
    static LoadToolboxSettings settings;
    return settings;
}

// Groups count from 0, their records from 1: group 2 reads record 3 and prints 003. A number out
// of range or without a record gives the line for the whole system, 000.
std::string toolbox_group_line(int group) {
    AgrpRecord a;
    if (group < 0 || group >= MAX_GROUPS || dbm_get(CHAP_AGRP, group + 1, &a) < 1)
        return format_c(" %s %.3i %s", edit_translate("Gruppe").c_str(), 0,
                        edit_translate("Gesamtsystem").c_str());
    return format_c(" %s %.3i %s", edit_translate("Gruppe").c_str(), group + 1,
                    record_name_get(a.name, sizeof a.name).c_str());
}

// The first eight types have exactly one partner, two numbers up or down, so this depends on the
// order of the type constants. The types from LOAD_SLX to LOAD_SPZ can become any other of that
// range that acts in the system. Other types give an empty list.
std::vector<int> load_type_change_targets(int type, const SystemRecord& sys) {
    switch (type) {
        case LOAD_FLK:
        case LOAD_MLK:
        case LOAD_FLS:
        case LOAD_MLS:
            return {type + 2};
        case LOAD_FGK:
        case LOAD_MGK:
        case LOAD_FGS:
        case LOAD_MGS:
            return {type - 2};
        default:
            break;
    }
    std::vector<int> targets;
    if (type < LOAD_SLX || type > LOAD_SPZ) return targets;
    for (int t = LOAD_SLX; t <= LOAD_SPZ; ++t)
        if (t != type && acts(t, sys)) targets.push_back(t);
    return targets;
}

LoadToolbox::LoadToolbox(EditServices& services, LastRecord& record, int template_load)
    : services_(services), record_(record), template_load_(template_load) {}

void LoadToolbox::fill() {
    const SystemRecord& sys = services_.header();
    StlbRecord st;
    const std::string name = dbm_get(CHAP_STLB, record_.lc, &st) > 0
                                 ? record_name_get(st.name, sizeof st.name)
                                 : std::string();
    caption_ = format_c(" %s: %s %i %s", edit_translate("Toolbox").c_str(),
                        edit_translate("Lastfall").c_str(), record_.lc, name.c_str());
    refresh_group();

    filter_items_ = {{edit_translate("alle Lasttypen"), 0}};
    for (const ListEntry& e : load_type_items(sys)) filter_items_.push_back(e);
    filter_ = 0;

    source_items_.clear();
    for (const int nr : dbm_pack_order(CHAP_STLB)) {
        // The current case is left out, as copying or moving needs a different case to take loads
        // from.
        if (nr == record_.lc || dbm_get(CHAP_STLB, nr, &st) < 1) continue;
        source_items_.push_back(
            {format_c("%4i: %s", nr, record_name_get(st.name, sizeof st.name).c_str()), nr});
    }
    source_index_ = 0;
    LoadToolboxSettings& set = load_toolbox_settings();
    // The remembered operation may be a copy or move from an earlier run. Without another load
    // case it has no source, so scaling takes its place.
    if (source_items_.empty() &&
        (set.operation == LOAD_TOOL_COPY || set.operation == LOAD_TOOL_MOVE))
        set.operation = LOAD_TOOL_SCALE;

    source_type_items_.clear();
    for (const int t : kChangeableTypes)
        if (acts(t, sys)) source_type_items_.push_back({type_text(t), t});
    // A remembered source type may not act in this system; the first offered type replaces it.
    // This must come before fill_targets, which reads it.
    if (index_of_data(source_type_items_, set.source_type) < 0 && !source_type_items_.empty())
        set.source_type = source_type_items_.front().data;
    fill_targets();
    set_source_case();
    preview();
}

void LoadToolbox::fill_targets() {
    target_items_.clear();
    for (const int t :
         load_type_change_targets(load_toolbox_settings().source_type, services_.header()))
        target_items_.push_back({type_text(t), t});
    target_type_ = target_items_.empty() ? 0 : target_items_.front().data;
}

// Has to run after a change of operation or source and before preview, which reads source_case_.
// -1 stands for no source: putting on all works from the page's record, not from stored loads.
// Deleting, scaling and changing types work on the current case.
void LoadToolbox::set_source_case() {
    switch (load_toolbox_settings().operation) {
        case LOAD_TOOL_PUT_ON_ALL:
            source_case_ = -1;
            break;
        case LOAD_TOOL_COPY:
        case LOAD_TOOL_MOVE:
            source_case_ =
                source_items_.empty() ? -1 : source_items_[static_cast<size_t>(source_index_)].data;
            break;
        default:
            source_case_ = record_.lc;
    }
}

// Passes the view a source type, a resulting type and a factor. Outside a type change both types
// are the filter, and operations below LOAD_TOOL_SCALE preview at factor 1, so the order of the
// operation constants matters.
void LoadToolbox::preview() {
    const LoadToolboxSettings& set = load_toolbox_settings();
    ViewSink& view = services_.view();
    if (set.operation == LOAD_TOOL_CHANGE_TYPE)
        view.build_preview_loads(source_case_, set.source_type, target_type_, set.type_factor);
    else
        view.build_preview_loads(source_case_, filter_, filter_,
                                 set.operation >= LOAD_TOOL_SCALE ? set.factor : 1.0);
    view.repaint();
}

void LoadToolbox::choose_operation(int op) {
    // state() decides which operations are possible, so copy and move are refused while there is
    // no source case.
    if (op < 0 || op >= LOAD_TOOL_OPERATIONS || !state().operation_enabled[static_cast<size_t>(op)])
        return;
    load_toolbox_settings().operation = op;
    set_source_case();
    preview();
}

void LoadToolbox::choose_filter(int type) {
    if (index_of_data(filter_items_, type) < 0) return;
    filter_ = type;
    preview();
}

void LoadToolbox::choose_source(int lc) {
    const int i = index_of_data(source_items_, lc);
    if (i < 0) return;
    source_index_ = i;
    set_source_case();
    preview();
}

void LoadToolbox::choose_source_type(int type) {
    if (index_of_data(source_type_items_, type) < 0) return;
    load_toolbox_settings().source_type = type;
    fill_targets();
    preview();
}

void LoadToolbox::choose_target_type(int type) {
    if (index_of_data(target_items_, type) < 0) return;
    target_type_ = type;
    preview();
}

Entry LoadToolbox::enter_factor(int which, std::string_view text) {
    Entry e;
    if (which < 0 || which > 1) return e;
    double& factor =
        which == 0 ? load_toolbox_settings().factor : load_toolbox_settings().type_factor;
    const NumberCheck check = tool_number_check(text, 3, factor, -FACTOR_LIMIT, FACTOR_LIMIT);
    e.accepted = check.accepted;
    e.message = check.message;
    e.shown = check.shown;
    if (!check.accepted) return e;
    double value = check.value;
    // A factor near zero would wipe out the loads it is applied to, so it becomes 1: typing 0.0004
    // shows 1.000. Negative factors are allowed and reverse the load.
    if (std::abs(value) < FACTOR_FLOOR) value = 1;
    e.changed = value != factor;
    factor = value;
    e.shown = format_c("%.3lf", value);
    preview();
    return e;
}

bool LoadToolbox::inside(const LastRecord& l) const {
    if (l.target_kind == LOAD_ON_NODE) return !services_.is_outside(CHAP_KNOT, l.target);
    if (l.target_kind == LOAD_ON_MEMBER) return !services_.is_outside(CHAP_STAB, l.target);
    return true;
}

bool LoadToolbox::passes_filter(const LastRecord& l) const {
    return filter_ == 0 || l.type == filter_;
}

int LoadToolbox::run() {
    // Taken before the first write, so that undo covers the whole operation.
    services_.push_undo();
    const int cases_before = dbm_nrec(CHAP_STLB);
    const LoadToolboxSettings& set = load_toolbox_settings();
    const int lc = record_.lc;
    const int self_weight = services_.header().self_weight_lc;
    const int slots = dbm_mrec(CHAP_LAST);
    LastRecord l;
    switch (set.operation) {
        case LOAD_TOOL_PUT_ON_ALL: {
            const bool node = record_.target_kind == LOAD_ON_NODE;
            const int chapter = node ? CHAP_KNOT : CHAP_STAB;
            // The object that carries the page's load gets no second one.
            LastRecord carried;
            // Stays 0 when no stored load is selected or it sits on the other kind of object; the
            // loop starts at 1, so 0 excludes nothing. With the page's load on member 4 of 1 to 6,
            // members 1, 2, 3, 5 and 6 get one.
            const int own = template_load_ > 0 &&
                                    dbm_get(CHAP_LAST, template_load_, &carried) > 0 &&
                                    carried.target_kind == record_.target_kind
                                ? carried.target
                                : 0;
            for (int nr = 1; nr <= dbm_mrec(chapter); ++nr) {
                if (nr == own || dbm_get(chapter, nr, nullptr) < 1 ||
                    services_.is_outside(chapter, nr))
                    continue;
                l = record_;
                l.lc = lc;
                l.target = nr;
                load_clear_hidden_values(l, services_.header().dof_active);
                dbm_put(CHAP_LAST, first_free_load_slot(), &l);
            }
            break;
        }
        case LOAD_TOOL_DELETE:
            for (int nr = 1; nr <= slots; ++nr)
                if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == lc && passes_filter(l) && inside(l))
                    dbm_del(CHAP_LAST, nr);
            // Deleting may leave the case without loads, so the load cases are brought in line
            // here.
            lastfall_sync(self_weight);
            break;
        case LOAD_TOOL_SCALE:
        case LOAD_TOOL_COPY:
        case LOAD_TOOL_MOVE:
            // Scaling has the current case as its source and rewrites each load in place. Moving
            // keeps the slot and changes the case; copying takes a free slot. A copy may land in a
            // slot the loop still reaches, but it already carries the target case and no longer
            // matches source_case_.
            for (int nr = 1; nr <= slots; ++nr) {
                if (dbm_get(CHAP_LAST, nr, &l) < 1 || l.lc != source_case_ || !passes_filter(l) ||
                    !inside(l))
                    continue;
                l.lc = lc;
                // The factor applies to the three values only, not to the positions: (0, 0, 5)
                // with factor 2 becomes (0, 0, 10).
                l.x *= set.factor;
                l.y *= set.factor;
                l.z *= set.factor;
                dbm_put(CHAP_LAST, set.operation == LOAD_TOOL_COPY ? first_free_load_slot() : nr,
                        &l);
            }
            // Only a move takes loads away from another case; scaling and copying leave the source
            // case's loads where they are.
            if (set.operation == LOAD_TOOL_MOVE) lastfall_sync(self_weight);
            break;
        case LOAD_TOOL_CHANGE_TYPE:
            for (int nr = 1; nr <= slots; ++nr) {
                if (dbm_get(CHAP_LAST, nr, &l) < 1 || l.lc != lc || l.type != set.source_type ||
                    !inside(l) || target_type_ == 0)
                    continue;
                // Target, reference and positions are kept; just the type and the scaled values
                // change.
                l.type = target_type_;
                l.x *= set.type_factor;
                l.y *= set.type_factor;
                l.z *= set.type_factor;
                dbm_put(CHAP_LAST, nr, &l);
            }
            break;
        default:
            break;
    }
    services_.view().build_preview_loads(-1, 0, 0, 1.0);
    services_.view().repaint();
    // A changed number of load cases means the page must read its case list again, not only the
    // loads.
    return dbm_nrec(CHAP_STLB) != cases_before ? 2 : 1;
}

// The store is untouched, but the operation, factors and source type chosen so far remain for the
// next toolbox.
int LoadToolbox::cancel() {
    services_.view().build_preview_loads(-1, 0, 0, 1.0);
    services_.view().repaint();
    return 0;
}

LoadToolboxState LoadToolbox::state() const {
    LoadToolboxState s;
    const LoadToolboxSettings& set = load_toolbox_settings();
    const int op = set.operation;
    s.caption = caption_;
    s.group_line = group_line_;
    const bool node = record_.target_kind == LOAD_ON_NODE;
    s.put_on_all_text = edit_translate("ausgewählte Last auf alle") + " " +
                        edit_translate(node ? "Knoten" : "Stäbe") + " " +
                        edit_translate("aufbringen");
    s.template_type = format_c(
        " %s %s", edit_translate(cp1252_to_utf8(loadtype_text(record_.type, LTT_CODE))).c_str(),
        edit_translate(cp1252_to_utf8(loadtype_text(record_.type, LTT_TEXT))).c_str());
    s.operation = op;
    s.operation_enabled.fill(true);
    s.operation_enabled[LOAD_TOOL_COPY] = s.operation_enabled[LOAD_TOOL_MOVE] =
        !source_items_.empty();

    s.filter.items = filter_items_;
    s.filter.selected = index_of_data(filter_items_, filter_);
    // These range checks rely on the operation constants running from delete over scale and copy
    // to move. The shown flags below copy the enabled flags, so a field that does not apply is
    // hidden as well.
    s.filter.enabled = op >= LOAD_TOOL_DELETE && op <= LOAD_TOOL_MOVE;
    s.sources.items = source_items_;
    s.sources.selected = source_items_.empty() ? -1 : source_index_;
    s.sources.enabled = op == LOAD_TOOL_COPY || op == LOAD_TOOL_MOVE;
    s.source_types.items = source_type_items_;
    s.source_types.selected = index_of_data(source_type_items_, set.source_type);
    s.source_types.enabled = op == LOAD_TOOL_CHANGE_TYPE;
    s.target_types.items = target_items_;
    s.target_types.selected = index_of_data(target_items_, target_type_);
    s.target_types.enabled = op == LOAD_TOOL_CHANGE_TYPE;
    s.factor.text = format_c("%.3lf", set.factor);
    s.factor.enabled = op >= LOAD_TOOL_SCALE && op <= LOAD_TOOL_MOVE;
    s.type_factor.text = format_c("%.3lf", set.type_factor);
    s.type_factor.enabled = op == LOAD_TOOL_CHANGE_TYPE;
    s.filter_shown = s.filter.enabled;
    s.source_shown = s.sources.enabled;
    s.factor_shown = s.factor.enabled;
    s.type_change_shown = op == LOAD_TOOL_CHANGE_TYPE;
    return s;
}

}  // namespace rumo
