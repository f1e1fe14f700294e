// The running program's editing services; see live_services.h.
#include "edit/ui/live_services.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include <QString>
#include <QWidget>

#include "frame/group_tests.h"
#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/ui/groups_tab.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "store/model_rules.h"
#include "view/camera.h"
#include "view/member_geometry.h"
#include "view/picture_output.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/load_lists.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {

namespace {

// Connects the editing code to the running program. LiveServices answers general requests through
// global functions, the global header record and optional hooks, and hands out one LiveView for
// what concerns the picture. LiveView works by compiling or deleting OpenGL display lists and by
// setting global drawing switches that the scene reads later. Compiling needs the view's context,
// so those methods first call view_make_current(). Most of them do not repaint, so a caller makes
// its changes and then asks for repaint().
constexpr int COLOUR_MARK_1 = 28;  // "Markierung 1"

// When view_make_current() fails, the list work is dropped and not made up later; settings stored
// in globals still take effect.
class LiveView final : public ViewSink {
  public:
    void build_node(int nr) override {
        if (view_make_current()) gl_build_nodes(nr);
    }
    void build_coupling(int nr) override {
        if (view_make_current()) gl_build_couplings(nr);
    }
    void build_member(int nr) override {
        if (view_make_current()) gl_build_members(nr);
    }
    void build_section(int nr) override {
        if (view_make_current()) gl_build_sections(nr);
    }
    void build_hinge_type(int nr) override {
        if (view_make_current()) gl_build_hinges(nr);
    }
    // Number 0 asks for the whole block, where the single builds pass an object's number.
    void build_all(MarkBlock block) override {
        if (!view_make_current()) return;
        if (block == MarkBlock::nodes) gl_build_nodes(0);
        if (block == MarkBlock::couplings) gl_build_couplings(0);
        if (block == MarkBlock::members) gl_build_members(0);
    }
    // Only records which state list is highlighted and touches no list. A kind other than the
    // three tested ones is taken as a hinge type.
    void highlight(HighlightKind kind, int nr) override {
        const ListBlock block = kind == HighlightKind::kosy       ? BLOCK_KOSY_STATES
                                : kind == HighlightKind::material ? BLOCK_MATERIAL_STATES
                                : kind == HighlightKind::section  ? BLOCK_SECTION_STATES
                                                                  : BLOCK_HINGE_TYPE_STATES;
        g_highlight_list = list_id(block, nr);
    }
    // Changes only the page's bit and leaves the user's own switch alone: 1 becomes 3 when on and
    // 1 again when off.
    void page_symbols(PageSymbols symbols, bool on) override {
        int32_t& word = scene_draw_settings()[switch_of(symbols)];
        word = on ? (word | PAGE_BIT) : (word & ~PAGE_BIT);
    }
    void update_member_geometry(int nr) override { geo_update_members(nr); }
    void mark(MarkBlock block, int nr) override { mark_in(block, nr, COLOUR_MARK_1); }
    void mark_candidate(MarkBlock block, int nr) override { mark_in(block, nr, CANDIDATE_COLOUR); }
    // Replaces the object's state lists by ones that set the given colour, and for members also a
    // wider line.
    void mark_in(MarkBlock block, int nr, int colour) {
        if (!view_make_current()) return;
        for (const ListBlock b : blocks(block)) {
            const int id = list_id(b, nr);
            // 0 is not a valid list name in OpenGL, so a number without a list is skipped.
            if (id == 0) continue;
            glDeleteLists(static_cast<GLuint>(id), 1);
            glNewList(static_cast<GLuint>(id), GL_COMPILE);
            // Recorded as a call, not as a copy, so the mark follows a later change of the colour
            // list.
            glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + colour));
            if (block == MarkBlock::members) {
                GLfloat width = 1;
                // A query is executed at once and never compiled, so the width current at this
                // moment is read and its double is stored in the list: 1.5 gives a fixed 3.
                glGetFloatv(GL_LINE_WIDTH, &width);
                glLineWidth(2 * width);
            }
            glEndList();
        }
    }
    // Deletes the state lists of objects 1 to count; OpenGL ignores calls to a list that no longer
    // exists, so the marks vanish. This relies on consecutive ids within a block.
    void unmark_all(MarkBlock block, int count) override {
        if (count < 1 || !view_make_current()) return;
        for (const ListBlock b : blocks(block)) {
            const int first = list_id(b, 1);
            // The limit to the block's size keeps the deletion out of other lists: with count 500
            // and size 200, 200 are deleted.
            if (first != 0)
                glDeleteLists(static_cast<GLuint>(first),
                              static_cast<GLsizei>(std::min(count, g_gl_blocks[b].size)));
        }
    }
    void repaint() override { view_repaint(); }
    void rebuild_all() override {
        if (view_make_current()) gl_build_objects();
    }
    void fit_view() override { view_fit(); }
    void show_preview(const ToolboxPreview& preview) override {
        if (view_make_current()) {
            // Deleted in either case, so an empty preview clears the old picture.
            glDeleteLists(LIST_PREVIEW, 1);
            if (!preview.empty()) {
                glNewList(LIST_PREVIEW, GL_COMPILE);
                for (const PreviewLine& l : preview.lines) {
                    // Called outside glBegin and glEnd, between which only a few commands are
                    // allowed; hence a separate pair for each line.
                    glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + l.colour));
                    glBegin(GL_LINES);
                    glVertex3d(l.a[0], l.a[1], l.a[2]);
                    glVertex3d(l.b[0], l.b[1], l.b[2]);
                    glEnd();
                }
                glCallList(COLOUR_LIST_BASE + COLOUR_MARK_1);
                glPointSize(5.0f);
                glBegin(GL_POINTS);
                for (const PreviewPoint& p : preview.points) glVertex3d(p[0], p[1], p[2]);
                glEnd();
                // State set in a list remains after it has run, so the point size returns to the
                // OpenGL default of 1.
                glPointSize(1.0f);
                glEndList();
            }
        }
        repaint();
    }
    void pick_state(int mode, int first, int second) override {
        g_assign_mode = mode;
        g_rubber_nodes[0] = first;
        g_rubber_nodes[1] = second;
    }
    // The load page's display is on while the page shows a load case or the self weight and goes
    // off with its list; a result picture is left as it is.
    void build_loads(int load_case, int highlighted, const int* scales) override {
        // Only 0 and 1 are exchanged here: content 1 with load case -1 goes to 0, while a content
        // of 2 stays. This happens before the context check and so does not depend on it.
        if (load_case >= 0 && g_view_content == 0) g_view_content = 1;
        if (load_case < 0 && g_view_content == 1) g_view_content = 0;
        if (view_make_current()) gl_build_loads(1, load_case, highlighted, 0, 0, scales, 1.0);
    }
    void build_preview_loads(int load_case, int type_filter, int display_type,
                             double factor) override {
        // The first argument is 2 where build_loads() passes 1. No load is highlighted, and a
        // single factor is given in place of the scales.
        if (view_make_current())
            gl_build_loads(2, load_case, 0, type_filter, display_type, nullptr, factor);
    }
    void set_caption(const std::string& text) override { g_view_caption = text; }
    void set_equal_loads(bool on) override { scene_draw_settings()[DRAW_EQUAL_LOADS] = on ? 1 : 0; }
    void transparent_sections(bool on) override {
        // Shares its word with the section switch of page_symbols(), so only bit value 4 may
        // change: 3 becomes 7 and then 3 again.
        int32_t& word = scene_draw_settings()[DRAW_SECTIONS];
        word = on ? (word | TRANSPARENT_BIT) : (word & ~TRANSPARENT_BIT);
    }
    void set_value_labels(bool on) override {
        int32_t& word = scene_draw_settings()[DRAW_LABEL_SWITCHES];
        // Only the lowest bit belongs to the value labels, and value_labels() reads the same one;
        // the other bits are kept.
        word = on ? (word | 1) : (word & ~1);
    }
    bool value_labels() override { return (scene_draw_settings()[DRAW_LABEL_SWITCHES] & 1) != 0; }
    void set_value_font_size(int size) override {
        scene_size_settings()[SIZE_FONT0 + 3] = size;
        // The stored size alone does not alter the font's existing lists, so they are rebuilt.
        if (view_make_current()) gl_symbols(SYM_FONT3);
    }
    int value_font_size() override { return scene_size_settings()[SIZE_FONT0 + 3]; }

  private:
    static constexpr int32_t PAGE_BIT = 2;         // the user's own switch is bit value 1
    static constexpr int32_t TRANSPARENT_BIT = 4;  // sections drawn transparently
    // The display switches of "Draw" that the drawing reads for these symbols.
    enum : int {
        // These are positions in the array of scene_draw_settings(), so they must match the order
        // the drawing code uses.
        DRAW_AXES_NODES = 6,
        DRAW_AXES_COUPLINGS = 7,
        DRAW_SUPPORTS = 9,
        DRAW_HINGES_MEMBERS = 10,
        DRAW_HINGES_COUPLINGS = 11,
        DRAW_SECTIONS = 12,
    };

    static int switch_of(PageSymbols symbols) {
        switch (symbols) {
            case PageSymbols::node_axes:
                return DRAW_AXES_NODES;
            case PageSymbols::coupling_axes:
                return DRAW_AXES_COUPLINGS;
            case PageSymbols::supports:
                return DRAW_SUPPORTS;
            case PageSymbols::member_hinges:
                return DRAW_HINGES_MEMBERS;
            case PageSymbols::coupling_hinges:
                return DRAW_HINGES_COUPLINGS;
            case PageSymbols::sections:
                return DRAW_SECTIONS;
        }
        // Reached only by a value outside the enumerators. Leaving out a default case lets the
        // compiler warn when one is added.
        return DRAW_AXES_NODES;
    }
    static std::vector<ListBlock> blocks(MarkBlock block) {
        switch (block) {
            case MarkBlock::nodes:
                return {BLOCK_NODE_STATES};
            case MarkBlock::couplings:
                return {BLOCK_COUPLING_STATES};
            case MarkBlock::members:
                // Members have two state blocks, so marking and unmarking must treat both.
                return {BLOCK_MEMBER_STATES_A, BLOCK_MEMBER_STATES_B};
        }
        return {};
    }
};

// Each hook may be unset and is tested before the call. Without one, results_exist() gives false,
// group_b() gives -1 and the other calls do nothing.
class LiveServices final : public EditServices {
  public:
    explicit LiveServices(LiveHooks hooks) : hooks_(std::move(hooks)) {}

    ViewSink& view() override { return view_; }
    const SystemRecord& header() override { return g_header; }
    void set_header(const SystemRecord& sys) override { g_header = sys; }
    bool results_exist() override { return hooks_.results_exist && hooks_.results_exist(); }
    int group_b() override { return hooks_.group_b ? hooks_.group_b() : -1; }
    bool is_outside(int chapter, int nr) override { return grp_is_outside(chapter, nr) != 0; }
    void update_group_states() override { grp_update_states(); }
    void purge(int mode) override { model_purge(mode); }
    void push_undo() override {
        if (hooks_.push_undo) hooks_.push_undo();
    }
    void refresh_property_list() override { groups_tab_refill_properties(); }
    void open_groups() override {
        if (hooks_.open_groups) hooks_.open_groups();
    }
    void show_hint(int nr) override {
        if (hooks_.show_hint) hooks_.show_hint(nr);
    }
    // The program's message boxes: its product name as caption, German buttons.
    void message(const std::string& text) override {
        // Without a stored name the box gets an empty caption.
        show_box(BoxKind::warning, host_get("KV-Name/").value_or(""), text);
    }
    bool ask(const std::string& question) override {
        // Only the result 1 counts as yes; any other way of ending the box is a no.
        return show_box(BoxKind::question, host_get("KV-Name/").value_or(""), question) == 1;
    }

  private:
    LiveHooks hooks_;
    // Held by value, so the reference from view() is valid only as long as this object.
    LiveView view_;
};

}  // namespace

// The caller owns the result and must keep it alive while pages or dialogs still use it.
std::unique_ptr<EditServices> make_live_services(QWidget* /*owner*/, LiveHooks hooks) {
    return std::make_unique<LiveServices>(std::move(hooks));
}

}  // namespace rumo
