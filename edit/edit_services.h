// What the editing logic needs from the rest of the program, behind small interfaces so that the
// record operations and page presenters run in tests without a window or an OpenGL context: the
// view's display lists and repaint, the user interface's system record, the result state, the
// group rules, the clean-up of dangling objects, the undo ring and the message box.
#pragma once

#include <string>

#include "edit/toolbox_preview.h"
#include "store/records.h"

namespace rumo {

// Objects whose look a page changes through their marker lists.
enum class MarkBlock { nodes, couplings, members };

// Symbols that a page keeps drawn while it is open, whatever the user's display switches say.
enum class PageSymbols {
    node_axes,
    coupling_axes,
    supports,
    member_hinges,
    coupling_hinges,
    sections  // the member bodies with their cross-sections
};

// Objects that have no list of their own in the view but a state list that the lists of the
// objects using them call: drawn highlighted, it shows where the object is used.
enum class HighlightKind { kosy, hinge_type, material, section };

// The display lists of the model's objects. A build of an object whose record is gone removes
// its list; so does every build after a delete, and that is how pages remove lists.
class ViewSink {
  public:
    virtual ~ViewSink() = default;
    virtual void build_node(int nr) = 0;
    virtual void build_coupling(int nr) = 0;
    virtual void build_member(int nr) = 0;
    // The section bodies drawn for the members that use section `nr`.
    virtual void build_section(int /*nr*/) {}
    // The symbol of support and hinge type `nr`.
    virtual void build_hinge_type(int /*nr*/) {}
    // Every node, coupling or member list (after a coordinate system or type came or went).
    virtual void build_all(MarkBlock /*block*/) {}
    // Draws the state list of object `nr` highlighted; 0 draws none.
    virtual void highlight(HighlightKind /*kind*/, int /*nr*/) {}
    // The page's bit in the display switch of `symbols`; the user's own bit is left alone.
    virtual void page_symbols(PageSymbols /*symbols*/, bool /*on*/) {}
    // Length, angles and segment lengths of a member from its end nodes (stored in its record).
    virtual void update_member_geometry(int nr) = 0;
    // Marks object `nr` in colour "Markierung 1" through its marker list.
    virtual void mark(MarkBlock block, int nr) = 0;
    // Marks object `nr` in colour 29, the object a page offers as the partner of its marked one.
    virtual void mark_candidate(MarkBlock block, int nr) { mark(block, nr); }
    // Deletes the marker lists of objects 1..count.
    virtual void unmark_all(MarkBlock block, int count) = 0;
    virtual void repaint() = 0;
    // Forgets the cached scaling of the result display, so utilisations are drawn again against
    // changed material values.
    virtual void invalidate_result_scale() {}
    // Fits the camera to the model after objects came, went or moved.
    virtual void fit_view() {}
    // Rebuilds the lists of every object (types, sections, nodes, couplings, members) after a
    // change of many chapters, and fits the view to the model.
    virtual void rebuild_all() {}
    // Compiles `preview` into the view's preview list (drawn in every frame in colour 28) and
    // repaints; an empty preview deletes the list.
    virtual void show_preview(const ToolboxPreview& /*preview*/) {}
    // The meaning of picks (0 show, 1 transfer, 2 ends; the view shows a pick cursor above 0) and
    // the ends of a new object picked so far: the view draws a rubber band from the first.
    virtual void pick_state(int /*assign_mode*/, int /*first_end*/, int /*second_end*/) {}
    // The load display of the load page: the loads of `load_case` with load `highlighted` marked,
    // the self weight for 0, the list deleted for -1; `scales` per load category in percent.
    virtual void build_loads(int load_case, int highlighted, const int* scales) = 0;
    // The second load display, the toolboxes' preview: the loads of `load_case` (-1 deletes the
    // list); with `type_filter` > 0 only loads of that type, drawn as `display_type` when that is
    // above 0 too; every value times `factor`.
    virtual void build_preview_loads(int /*load_case*/, int /*type_filter*/, int /*display_type*/,
                                     double /*factor*/) {}
    // The section bodies drawn transparently over everything else (the reinforcement dialog's
    // "QS einblenden").
    virtual void transparent_sections(bool /*on*/) {}
    // The view's display switch that draws every load at the full length of its category.
    virtual void set_equal_loads(bool /*on*/) {}
    // The value labels of loads and results (bit 0 of the label switches) and the size of their
    // font (label font 3, 1..50); a new size rebuilds the view's fonts.
    virtual void set_value_labels(bool /*on*/) {}
    virtual bool value_labels() { return false; }
    virtual void set_value_font_size(int /*size*/) {}
    virtual int value_font_size() { return 10; }
    // What the view shows, in its status bar and as the print title.
    virtual void set_caption(const std::string& text) = 0;
};

class EditServices {
  public:
    virtual ~EditServices() = default;
    virtual ViewSink& view() = 0;
    // The user interface's copy of the system record (system type, current group).
    virtual const SystemRecord& header() = 0;
    // Changes the user interface's copy of the system record (the store's record 1 is written by
    // whoever closes the edit).
    virtual void set_header(const SystemRecord& sys) = 0;
    // True while a result chapter holds records: the pages are read-only then.
    virtual bool results_exist() = 0;
    // Group B, 0-based, -1 none: new members and couplings go into it.
    virtual int group_b() = 0;
    // Whether node, coupling or member `nr` lies outside the current group.
    virtual bool is_outside(int chapter, int nr) = 0;
    // Recomputes node group bits and group states after objects came or went.
    virtual void update_group_states() = 0;
    // Deletes what lost its target: mode 1 couplings and members without an end node, then
    // (every mode) loads on missing nodes and members.
    virtual void purge(int mode) = 0;
    // Pushes an undo copy before a change; only the toolboxes ask for it. Does nothing unless the
    // program plugs its undo ring in.
    virtual void push_undo() {}
    // Refills the group tools' list of materials, sections, load cases and hinge types when it is
    // open, after one of those changed.
    virtual void refresh_property_list() {}
    // The display-parameter dialog on its groups tab (the toolboxes' "Gruppe definieren").
    virtual void open_groups() {}
    // The frame's hint `nr`, unless the user switched hints off.
    virtual void show_hint(int /*nr*/) {}
    // A plain message box with an OK button and no caption.
    virtual void message(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask(const std::string& question) = 0;
};

}  // namespace rumo
