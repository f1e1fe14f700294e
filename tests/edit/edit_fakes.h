// Stand-ins for the services of the editing logic: a view sink that records what it was asked to
// do (a build of an object whose record is gone is the removal of its list, as in the view), and
// services over the program's store with a settable header, result state and group B.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "edit/edit_services.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "view/member_geometry.h"

namespace rumo {

// Names the rows of a table test after their `name`.
struct EditRowName {
    // A template, so one functor serves the row type of any table as long as it has a `name`
    // member.
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        // The text becomes part of the test's name, so GoogleTest needs it to be unique within its
        // suite and made of letters, digits and underscores.
        return p.param.name;
    }
};

// Turns most view calls into one line of text each, in the order they arrive, and keeps the label
// settings as plain values that can be read back. Tests compare these texts literally, so a
// changed wording here breaks the tests that look for it. Nothing is drawn.
class RecordingView final : public ViewSink {
  public:
    // Nothing here empties the list, so it still holds the calls made while a page was being
    // filled.
    std::vector<std::string> calls;
    int repaints = 0;

    // Nodes, couplings, members and hinge types go through build(), which looks into the store to
    // tell a build from a removal.
    void build_node(int nr) override { build("node", CHAP_KNOT, nr); }
    void build_coupling(int nr) override { build("coupling", CHAP_KOPP, nr); }
    void build_member(int nr) override { build("member", CHAP_STAB, nr); }
    // Logged without a look into the store, so the text is the same whether or not the section
    // exists.
    void build_section(int nr) override { calls.push_back(format_c("section %i", nr)); }
    void build_hinge_type(int nr) override { build("hinge type", CHAP_GELE, nr); }
    void build_all(MarkBlock block) override {
        calls.push_back(format_c("build all %s", name(block)));
    }
    // Any kind other than the three named is logged as "type", which is what the hinge type tests
    // look for.
    void highlight(HighlightKind kind, int nr) override {
        calls.push_back(format_c("highlight %s %i",
                                 kind == HighlightKind::kosy       ? "kosy"
                                 : kind == HighlightKind::material ? "material"
                                 : kind == HighlightKind::section  ? "section"
                                                                   : "type",
                                 nr));
    }
    void page_symbols(PageSymbols symbols, bool on) override {
        // Indexed by the enumerator's value, so the order must match PageSymbols, and a new
        // enumerator needs its name here or the access runs past the end.
        static const char* const names[] = {"node axes",     "coupling axes",   "supports",
                                            "member hinges", "coupling hinges", "sections"};
        calls.push_back(
            format_c("page symbols %s %s", names[static_cast<int>(symbols)], on ? "on" : "off"));
    }
    // The geometry is computed for real: the member page reads it back.
    void update_member_geometry(int nr) override {
        calls.push_back(format_c("geometry member %i", nr));
        geo_update_members(nr);
    }
    void mark(MarkBlock block, int nr) override {
        calls.push_back(format_c("mark %s %i", name(block), nr));
    }
    void mark_candidate(MarkBlock block, int nr) override {
        calls.push_back(format_c("mark candidate %s %i", name(block), nr));
    }
    void unmark_all(MarkBlock block, int count) override {
        calls.push_back(format_c("unmark %s 1..%i", name(block), count));
    }
    // Counted but not logged, so repaints do not show up between the recorded calls.
    void repaint() override { ++repaints; }
    void invalidate_result_scale() override { calls.push_back("invalidate result scale"); }
    void transparent_sections(bool on) override {
        calls.push_back(on ? "transparent sections on" : "transparent sections off");
    }
    void fit_view() override { calls.push_back("fit"); }
    void pick_state(int mode, int first, int second) override {
        calls.push_back(format_c("pick mode %i ends %i %i", mode, first, second));
    }
    // The last argument is neither named nor logged; a test cannot see it through this fake.
    void build_loads(int load_case, int highlighted, const int*) override {
        calls.push_back(format_c("loads %i %i", load_case, highlighted));
    }
    void build_preview_loads(int load_case, int type_filter, int display_type,
                             double factor) override {
        // %g drops trailing zeros, so a factor of 1.0 is logged as "1" and 0.50 as "0.5".
        calls.push_back(
            format_c("preview loads %i %i %i %g", load_case, type_filter, display_type, factor));
    }
    void set_caption(const std::string& text) override { calls.push_back("caption " + text); }
    void set_equal_loads(bool on) override {
        calls.push_back(on ? "equal loads on" : "equal loads off");
    }
    // Kept as a value and not logged, so that value_labels() can return what was last set; the
    // font size works the same way.
    void set_value_labels(bool on) override { labels_on = on; }
    bool value_labels() override { return labels_on; }
    void set_value_font_size(int size) override { font_size = size; }
    int value_font_size() override { return font_size; }
    bool labels_on = false;
    int font_size = 10;
    void show_preview(const ToolboxPreview& p) override {
        // Only the numbers of lines and points are recorded, not their coordinates.
        calls.push_back(format_c("preview %zu lines %zu points", p.lines.size(), p.points.size()));
    }

    // Compares the whole text and says nothing about the order or the number of such calls.
    bool saw(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }

  private:
    // Every block other than nodes and couplings is reported as members.
    static const char* name(MarkBlock b) {
        return b == MarkBlock::nodes       ? "nodes"
               : b == MarkBlock::couplings ? "couplings"
                                           : "members";
    }
    // The record is looked up at the moment of the call; the null buffer asks only whether it
    // exists. The code under test must therefore store or delete the record before it tells the
    // view, or the log says "remove" where "build" is expected and the other way round.
    void build(const char* what, int chapter, int nr) {
        calls.push_back(
            format_c("%s %s %i", dbm_get(chapter, nr, nullptr) > 0 ? "build" : "remove", what, nr));
    }
};

// Tests steer it by setting its public fields and then read its counters and lists. Only the view,
// the header, the result state, the groups and the messages are faked; records, purge and member
// geometry go to the real store and model code.
class FakeEditServices final : public EditServices {
  public:
    RecordingView view_sink;
    // Held apart from the store: a test that initialises the model with another system type has to
    // set this field as well.
    SystemRecord sys = default_system_record(SYS_SPACE_FRAME);
    bool results = false;
    // Counted from 0 like the group mask; the starting value -1 is no valid index.
    int group_b_nr = -1;
    int group_updates = 0;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // The reply to every question until the test changes it.
    bool answer = true;

    ViewSink& view() override { return view_sink; }
    const SystemRecord& header() override { return sys; }
    void set_header(const SystemRecord& s) override { sys = s; }
    bool results_exist() override { return results; }
    int property_refreshes = 0;
    void refresh_property_list() override { ++property_refreshes; }
    int group_b() override { return group_b_nr; }
    // A member counts as outside if it is listed here or in `outside`; for other chapters only
    // `outside` is read.
    std::vector<int> outside_members;  // members outside the current group
    // Objects outside the current group, as (chapter, number).
    std::vector<std::pair<int, int>> outside;
    std::vector<int> hints;
    bool is_outside(int chapter, int nr) override {
        if (chapter == CHAP_STAB)
            for (int m : outside_members)
                if (m == nr) return true;
        for (const auto& o : outside)
            if (o.first == chapter && o.second == nr) return true;
        return false;
    }
    void show_hint(int nr) override { hints.push_back(nr); }
    int undo_pushes = 0;
    // Only counts the request; no group state is worked out again.
    void update_group_states() override { ++group_updates; }
    void purge(int mode) override { model_purge(mode); }
    // An undo copy holds the loads and load cases as they stand; undo() puts the last one back.
    struct UndoCopy {
        // The number is kept beside each record so that undo() can put it back in its old place,
        // gaps included.
        std::vector<std::pair<int, LastRecord>> loads;
        std::vector<std::pair<int, StlbRecord>> cases;
    };
    void push_undo() override {
        ++undo_pushes;
        UndoCopy c;
        LastRecord l;
        // Runs up to dbm_mrec and skips numbers without a record, so gaps in the numbering do not
        // end the copy early.
        for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
            if (dbm_get(CHAP_LAST, nr, &l) > 0) c.loads.emplace_back(nr, l);
        StlbRecord s;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STLB); ++nr)
            if (dbm_get(CHAP_STLB, nr, &s) > 0) c.cases.emplace_back(nr, s);
        undo_copies.push_back(c);
    }
    // Needs a push_undo() before it, since back() on an empty vector is undefined. Both chapters
    // are cleared first, otherwise loads and load cases added after the copy would remain. Records
    // of other chapters are not touched.
    void undo() {
        dbm_clear(CHAP_LAST);
        dbm_clear(CHAP_STLB);
        for (const auto& [nr, l] : undo_copies.back().loads) dbm_put(CHAP_LAST, nr, &l);
        for (const auto& [nr, s] : undo_copies.back().cases) dbm_put(CHAP_STLB, nr, &s);
        // Dropping the copy lets a second undo() go one step further back.
        undo_copies.pop_back();
    }
    std::vector<UndoCopy> undo_copies;
    void message(const std::string& text) override { messages.push_back(text); }
    bool ask(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
};

}  // namespace rumo
