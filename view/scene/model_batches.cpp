// Batches of the model; see model_batches.h.
#include "view/scene/model_batches.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "view/frames.h"
#include "view/line_runs.h"
#include "view/scene/colours.h"
#include "view/scene/label_atlas.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace rumo {
namespace {

bool g_enabled = true;

// A coupling of zero length: in the batch, with nothing to draw there.
constexpr unsigned NO_GEOMETRY = 0x80;

// Vertices (x, y, z) of one kind and, where the context has buffer objects, their copy in the
// driver's memory: uploaded once after each fill instead of copied from here at every draw.
struct Vertices {
    std::vector<float> xyz;
    GLuint buffer = 0;
    bool uploaded = false;

    void clear() {
        xyz.clear();
        uploaded = false;
    }
    int count() const { return static_cast<int>(xyz.size() / 3); }
};

// One kind: vertices of all objects in object order, the range of each object, what its list
// draws besides, and whether it changed since the fill.
struct Batch {
    bool filled = false;
    int slots = 0;
    Vertices vertices;
    std::vector<int> first;  // per object number: first vertex
    std::vector<int> count;  // vertices of the object, 0 none
    std::vector<unsigned char> flags;
    std::vector<unsigned char> changed;
    int changed_count = 0;
    // Nodes: the position; couplings: the middle (where their labels stand).
    std::vector<std::array<double, 3>> at;
    // Nodes: a second array for the nodes in the coupling colour.
    Vertices coupled;
    std::vector<int> coupled_first;
    // Members: frames and segments of the bodies.
    std::vector<std::array<double, 16>> frames;  // per object number
    std::vector<double> lengths;                 // per object number
    std::vector<int> first_segment;
    std::vector<batch::Segment> segments;
    // Members: straight runs of members of one segment each, one line per run, drawn instead
    // of their members' lines while every member of the run is drawn from the batch.
    Vertices straight;
    std::vector<int> straight_first;    // per run: first of its members in straight_members
    std::vector<int> straight_members;  // member numbers, run by run
    std::vector<int> straight_of;       // per object number: its run, -1 none
    // Per object number: whether it has a state list, asked in frame `marks_frame`.
    std::vector<unsigned char> marks;
    long marks_frame = -1;

    void reset(int n) {
        filled = false;
        slots = std::max(n, 0);
        vertices.clear();
        coupled.clear();
        segments.clear();
        first.assign(static_cast<size_t>(slots) + 1, 0);
        coupled_first.assign(static_cast<size_t>(slots) + 1, 0);
        count.assign(static_cast<size_t>(slots) + 1, 0);
        flags.assign(static_cast<size_t>(slots) + 1, 0);
        changed.assign(static_cast<size_t>(slots) + 1, 0);
        first_segment.assign(static_cast<size_t>(slots) + 2, 0);
        frames.clear();
        lengths.clear();
        at.clear();
        straight.clear();
        straight_first.clear();
        straight_members.clear();
        straight_of.clear();
        marks_frame = -1;
        changed_count = 0;
    }
    bool holds(int nr) const { return nr >= 1 && nr <= slots; }
};

Batch g_batches[batch::KIND_COUNT];
long g_frame = 0;
// Which objects have a state list in an off-screen picture's context.
std::vector<unsigned char> g_picture_marks[batch::KIND_COUNT];

void put(Vertices& v, double x, double y, double z) {
    v.xyz.push_back(static_cast<float>(x));
    v.xyz.push_back(static_cast<float>(y));
    v.xyz.push_back(static_cast<float>(z));
}

// Buffer objects are core from OpenGL 1.5 on. The arrays' buffer objects live in the window's
// context; an off-screen picture draws them from the arrays themselves.
bool has_buffers() {
    if (!gl_window_target()) return false;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

// Sets the vertex pointer to the array: to its buffer object, which is made and filled when
// missing or stale (a new context has none of the old one's), or else to the array itself.
void point_at(Vertices& v, bool buffers) {
    if (!buffers) {
        glVertexPointer(3, GL_FLOAT, 0, v.xyz.data());
        return;
    }
    if (v.buffer == 0 || !glIsBuffer(v.buffer)) {
        glGenBuffers(1, &v.buffer);
        v.uploaded = false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, v.buffer);
    if (!v.uploaded) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.xyz.size() * sizeof(float)),
                     v.xyz.data(), GL_STATIC_DRAW);
        v.uploaded = true;
    }
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
}

bool has_list(int id) {
    return id > 0 && glIsList(static_cast<GLuint>(id));
}

void call(int id) {
    if (id > 0) glCallList(static_cast<GLuint>(id));
}

// Whether any list of a small state block exists for the chapter's objects.
bool any_state(ListBlock block, int chapter) {
    const int n = std::min(dbm_mrec(chapter), g_gl_blocks[block].size);
    for (int nr = 1; nr <= n; ++nr)
        if (has_list(list_id(block, nr))) return true;
    return false;
}

// Draws the items begin..end-1 that `accept` takes, each the vertices `span(i)` gives as
// (first, count), as `mode`, in runs of items whose vertices follow each other.
template <class Span, class Accept>
void draw_runs(Vertices& vertices, GLenum mode, int begin, int end, Span span, Accept accept) {
    if (vertices.xyz.empty()) return;
    const bool buffers = has_buffers();
    glEnableClientState(GL_VERTEX_ARRAY);
    point_at(vertices, buffers);
    int run_first = 0, run_count = 0;
    for (int i = begin; i < end; ++i) {
        const auto [f, n] = span(i);
        if (n == 0 || !accept(i)) continue;
        if (run_count > 0 && run_first + run_count != f) {
            glDrawArrays(mode, run_first, run_count);
            run_count = 0;
        }
        if (run_count == 0) run_first = f;
        run_count += n;
    }
    if (run_count > 0) glDrawArrays(mode, run_first, run_count);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (buffers) glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The objects 1..slots of a batch with their ranges in `first` and `counts`.
template <class Accept>
void draw_objects(int slots, Vertices& vertices, const std::vector<int>& first,
                  const std::vector<int>& counts, GLenum mode, Accept in_batch) {
    draw_runs(
        vertices, mode, 1, slots + 1,
        [&](int nr) {
            const auto i = static_cast<size_t>(nr);
            return std::pair{first[i], counts[i]};
        },
        in_batch);
}

// The straight runs of the members, each drawn as one line.
void find_straight_runs(Batch& b) {
    std::vector<LineSegment> lines;
    std::vector<int> member;
    const auto corner = [&](int v) {
        const float* p = &b.vertices.xyz[static_cast<size_t>(3 * v)];
        return Point3f{p[0], p[1], p[2]};
    };
    for (int nr = 1; nr <= b.slots; ++nr) {
        const auto i = static_cast<size_t>(nr);
        if (b.count[i] != 2) continue;
        lines.push_back({corner(b.first[i]), corner(b.first[i] + 1)});
        member.push_back(nr);
    }
    const LineRuns found = find_line_runs(lines);
    b.straight_of.assign(static_cast<size_t>(b.slots) + 1, -1);
    for (const LineRun& r : found.runs) {
        const int run = static_cast<int>(b.straight_first.size());
        b.straight_first.push_back(static_cast<int>(b.straight_members.size()));
        for (int k = r.first; k < r.first + r.count; ++k) {
            const int nr = member[static_cast<size_t>(found.segments[static_cast<size_t>(k)])];
            b.straight_members.push_back(nr);
            b.straight_of[static_cast<size_t>(nr)] = run;
        }
        put(b.straight, r.a[0], r.a[1], r.a[2]);
        put(b.straight, r.b[0], r.b[1], r.b[2]);
    }
    b.straight_first.push_back(static_cast<int>(b.straight_members.size()));
}

// The group mask of each object, read only while a current group is set.
template <class Record>
std::vector<unsigned char> outside_of(int chapter, int slots) {
    std::vector<unsigned char> out;
    if (scene_header()->current_group < 0) return out;
    out.assign(static_cast<size_t>(slots) + 1, 0);
    for (int nr = 1; nr <= slots; ++nr) {
        Record r;
        if (dbm_get(chapter, nr, &r) > 0 && scene_outside_group(r.grp))
            out[static_cast<size_t>(nr)] = 1;
    }
    return out;
}

bool outside(const std::vector<unsigned char>& o, int nr) {
    return !o.empty() && nr < static_cast<int>(o.size()) && o[static_cast<size_t>(nr)] != 0;
}

// Per object of one kind: drawn from the batch, from its list, or not at all.
enum class Way : unsigned char { none, batch, list };

}  // namespace

void gl_set_batches(bool on) {
    g_enabled = on;
}
bool gl_batches_enabled() {
    return g_enabled;
}

namespace batch {

void begin_fill(Kind kind, int slots) {
    Batch& b = g_batches[kind];
    b.reset(slots);
    const auto n = static_cast<size_t>(b.slots) + 1;
    if (kind == MEMBERS) {
        b.frames.resize(n);
        b.lengths.assign(n, 0.0);
    } else {
        b.at.assign(n, {0.0, 0.0, 0.0});
    }
}

void add_member(int nr, const double frame[16], double length, const std::vector<Segment>& segments,
                unsigned flags) {
    Batch& b = g_batches[MEMBERS];
    if (!b.holds(nr)) return;
    const auto i = static_cast<size_t>(nr);
    b.first[i] = b.vertices.count();
    for (const Segment& g : segments) {
        double p[3], q[3];
        frame_apply(frame, g.start, 0, 0, p);
        frame_apply(frame, g.start + g.length, 0, 0, q);
        put(b.vertices, p[0], p[1], p[2]);
        put(b.vertices, q[0], q[1], q[2]);
    }
    b.count[i] = b.vertices.count() - b.first[i];
    b.flags[i] = static_cast<unsigned char>(flags);
    std::copy(frame, frame + 16, b.frames[i].begin());
    b.lengths[i] = length;
    b.first_segment[i] = static_cast<int>(b.segments.size());
    b.segments.insert(b.segments.end(), segments.begin(), segments.end());
    b.first_segment[i + 1] = static_cast<int>(b.segments.size());
}

void add_node(int nr, const KnotRecord& k, unsigned flags) {
    Batch& b = g_batches[NODES];
    if (!b.holds(nr)) return;
    const auto i = static_cast<size_t>(nr);
    Vertices& v = (flags & COUPLED) ? b.coupled : b.vertices;
    (flags & COUPLED ? b.coupled_first : b.first)[i] = v.count();
    put(v, k.x, k.y, k.z);
    b.at[i] = {k.x, k.y, k.z};
    b.count[i] = 1;
    b.flags[i] = static_cast<unsigned char>(flags);
}

void add_coupling(int nr, const KnotRecord& a, const KnotRecord& c, bool line, unsigned flags) {
    Batch& b = g_batches[COUPLINGS];
    if (!b.holds(nr)) return;
    const auto i = static_cast<size_t>(nr);
    b.first[i] = b.vertices.count();
    if (line) {
        put(b.vertices, a.x, a.y, a.z);
        put(b.vertices, c.x, c.y, c.z);
    }
    b.at[i] = {(a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2};
    b.count[i] = line ? 2 : 0;
    b.flags[i] = static_cast<unsigned char>(flags | (line ? 0u : NO_GEOMETRY));
}

void end_fill(Kind kind) {
    if (kind == MEMBERS) find_straight_runs(g_batches[kind]);
    g_batches[kind].filled = true;
}

void mark_changed(Kind kind, int nr) {
    Batch& b = g_batches[kind];
    if (!b.filled || !b.holds(nr) || b.changed[static_cast<size_t>(nr)]) return;
    b.changed[static_cast<size_t>(nr)] = 1;
    ++b.changed_count;
}

void mark_all_changed(Kind kind) {
    Batch& b = g_batches[kind];
    if (!b.filled) return;
    std::fill(b.changed.begin(), b.changed.end(), 1);
    b.changed_count = b.slots;
}

void forget_all() {
    for (Batch& b : g_batches) {
        b.reset(0);
        for (Vertices* v : {&b.vertices, &b.coupled, &b.straight}) v->buffer = 0;
    }
}

void begin_frame() {
    ++g_frame;
}

bool filled(Kind kind) {
    return g_batches[kind].filled;
}

int changed_count(Kind kind) {
    return g_batches[kind].changed_count;
}

namespace {

// Decides per object of a kind how it is drawn this frame. `lists_only` sends every object to
// its list; `extras` are the flags whose symbols are shown in this frame; `marks` says which
// objects have a state list.
std::vector<Way> ways(const Batch& b, int chapter, const std::vector<unsigned char>& out,
                      bool lists_only, unsigned extras, const std::vector<unsigned char>& marks) {
    const int slots = dbm_mrec(chapter);
    std::vector<Way> w(static_cast<size_t>(std::max(slots, b.slots)) + 1, Way::none);
    for (int nr = 1; nr <= slots; ++nr) {
        const bool marked = marks[static_cast<size_t>(nr)] != 0;
        if (outside(out, nr) && !marked) continue;
        const auto i = static_cast<size_t>(nr);
        const bool in =
            b.holds(nr) && !b.changed[i] && (b.count[i] > 0 || (b.flags[i] & NO_GEOMETRY));
        if (!in || lists_only || marked || (b.flags[i] & extras)) {
            w[i] = Way::list;
        } else {
            w[i] = Way::batch;
        }
    }
    return w;
}

// Per object of the chapter: whether it has a state list (a highlight or a mark) in `state` or
// `state2`. Asking the driver costs a lookup per object, slower the more lists exist: it is
// asked once per frame, and while the view moves the answers of the last frame at rest hold
// (marks are made from dialogs, never in the middle of a drag).
const std::vector<unsigned char>& marks_of(Batch& b, int chapter, ListBlock state,
                                           ListBlock state2) {
    const int slots = dbm_mrec(chapter);
    const bool window = gl_window_target();
    const bool known = b.marks_frame >= 0 && b.marks.size() == static_cast<size_t>(slots) + 1;
    if (window && known && (b.marks_frame == g_frame || g_view_moving)) return b.marks;
    // An off-screen picture has lists of its own: its answers are not kept for the window.
    std::vector<unsigned char>& marks = window ? b.marks : g_picture_marks[&b - g_batches];
    marks.assign(static_cast<size_t>(slots) + 1, 0);
    for (int nr = 1; nr <= slots; ++nr)
        marks[static_cast<size_t>(nr)] = has_list(list_id(state, nr)) ||
                                         (state2 != BLOCK_COUNT && has_list(list_id(state2, nr)));
    if (window) b.marks_frame = g_frame;
    return marks;
}

bool any(const std::vector<unsigned char>& marks) {
    return std::find(marks.begin(), marks.end(), 1) != marks.end();
}

void lists_of(const std::vector<Way>& w, ListBlock block) {
    for (size_t nr = 1; nr < w.size(); ++nr)
        if (w[nr] == Way::list) call(gl_object_list(block, static_cast<int>(nr)));
}

bool labels_shown(int base) {
    return base != LIST_BASE_OFF;
}

// Texts joined by appending: g++ 12 warns (-Wrestrict) about "text" + std::string, which
// inserts at the front.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// Labels of the objects drawn from the batches, in the colour their lists would give them.
std::string section_name(int section, std::map<int, std::string>& names) {
    auto it = names.find(section);
    if (it != names.end()) return it->second;
    QuerRecord q;
    std::string name;
    if (section > 0 && dbm_get(CHAP_QUER, section, &q) > 0)
        name = std::string(field_text(q.name, sizeof q.name));
    names.emplace(section, name);
    return name;
}

void member_labels(LabelBatch& out, int base, int labels, int nr, const Batch& b,
                   std::map<int, std::string>& names) {
    const auto i = static_cast<size_t>(nr);
    const double* frame = b.frames[i].data();
    const int colour = COLOUR_LIST_BASE + 8;
    std::string name;
    if (labels & 0x24) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, nr, &s) > 0) name = std::string(field_text(s.name, sizeof s.name));
    }
    double p[3];
    for (int k = b.first_segment[i]; k < b.first_segment[i + 1]; ++k) {
        const Segment& g = b.segments[static_cast<size_t>(k)];
        frame_apply(frame, g.start + g.length / 2, 0, 0, p);
        if (labels & 0x10) out.add(base, colour, p, gl_text_string(" [%i]", g.section));
        if (labels & 0x8) out.add(base, colour, p, joined({" ", section_name(g.section, names)}));
        if (labels & 0x40)
            out.add(base, colour, p,
                    joined({" [", std::to_string(g.section), "]", section_name(g.section, names)}));
        if (k != b.first_segment[i]) continue;
        frame_apply(frame, g.start + b.lengths[i] / 2, 0, 0, p);
        if (labels & 0x2) out.add(base, colour, p, gl_text_string(" %i", nr));
        if (labels & 0x4) out.add(base, colour, p, joined({" ", name}));
        if (labels & 0x20) out.add(base, colour, p, joined({" ", std::to_string(nr), "-", name}));
    }
}

void member_axes(int member_base, bool whole, LabelBatch& labels_out) {
    const int32_t* sw = scene_draw_settings();
    Batch& b = g_batches[MEMBERS];
    const auto out = whole ? std::vector<unsigned char>()
                           : outside_of<StabRecord>(CHAP_STAB, dbm_mrec(CHAP_STAB));
    unsigned extras = JOINTS;
    if (has_list(LIST_SWITCH_HINGE_MEMBER)) extras |= HINGES;
    const int label_bits = sw[DRAW_LABELS_MEMBERS] & 0x7e;
    const bool labels = labels_shown(member_base) && label_bits;
    const bool atlas = labels && label_atlas_exists(member_base);
    const bool lists_only = (labels && !atlas) || has_list(LIST_AXES_MEMBERS) ||
                            any_state(BLOCK_SECTION_STATES, CHAP_QUER) ||
                            any_state(BLOCK_MATERIAL_STATES, CHAP_MATE);
    const auto w = ways(b, CHAP_STAB, out, lists_only, extras,
                        marks_of(b, CHAP_STAB, BLOCK_MEMBER_STATES_A, BLOCK_MEMBER_STATES_B));
    call(LIST_LINE_1);
    call(COLOUR_LIST_BASE + 8);
    const auto batched = [&](int nr) { return w[static_cast<size_t>(nr)] == Way::batch; };
    // A run is one line while all its members are in the batch; else its members are.
    const int runs = static_cast<int>(b.straight_first.size()) - 1;
    std::vector<unsigned char> whole_run(static_cast<size_t>(std::max(runs, 0)), 1);
    for (int r = 0; r < runs; ++r) {
        const auto k = static_cast<size_t>(r);
        for (int m = b.straight_first[k]; m < b.straight_first[k + 1]; ++m)
            if (!batched(b.straight_members[static_cast<size_t>(m)])) {
                whole_run[k] = 0;
                break;
            }
    }
    draw_runs(
        b.straight, GL_LINES, 0, runs,
        [](int r) {
            return std::pair{2 * r, 2};
        },
        [&](int r) { return whole_run[static_cast<size_t>(r)] != 0; });
    draw_objects(b.slots, b.vertices, b.first, b.count, GL_LINES, [&](int nr) {
        if (!batched(nr)) return false;
        const int r = b.straight_of[static_cast<size_t>(nr)];
        return r < 0 || !whole_run[static_cast<size_t>(r)];
    });
    if (atlas) {
        std::map<int, std::string> names;  // of the sections, read once per frame
        for (int nr = 1; nr <= b.slots; ++nr)
            if (batched(nr)) member_labels(labels_out, member_base, label_bits, nr, b, names);
    }
    glListBase(static_cast<GLuint>(member_base));
    lists_of(w, BLOCK_MEMBER_LINES);
}

void bodies(bool whole) {
    Batch& b = g_batches[MEMBERS];
    const auto out = whole ? std::vector<unsigned char>()
                           : outside_of<StabRecord>(CHAP_STAB, dbm_mrec(CHAP_STAB));
    const bool lists_only =
        any_state(BLOCK_SECTION_STATES, CHAP_QUER) || any_state(BLOCK_MATERIAL_STATES, CHAP_MATE);
    const auto w = ways(b, CHAP_STAB, out, lists_only, 0,
                        marks_of(b, CHAP_STAB, BLOCK_MEMBER_STATES_A, BLOCK_MEMBER_STATES_B));
    for (int nr = 1; nr <= b.slots; ++nr) {
        const auto i = static_cast<size_t>(nr);
        if (w[i] != Way::batch) continue;
        glPushMatrix();
        glMultMatrixd(b.frames[i].data());
        for (int s = b.first_segment[i]; s < b.first_segment[i + 1]; ++s) {
            const Segment& g = b.segments[static_cast<size_t>(s)];
            call(list_id(BLOCK_SECTION_COLOURS, g.section));
            glPushMatrix();
            glTranslated(g.start, 0, 0);
            glScaled(g.length, 0.01, 0.01);
            call(list_id(BLOCK_SECTION_BODIES, g.section));
            glPopMatrix();
        }
        glPopMatrix();
    }
    lists_of(w, BLOCK_MEMBER_BODIES);
}

}  // namespace

void draw_system(int node_base, int coupling_base, int member_base) {
    const int32_t* sw = scene_draw_settings();
    const bool supports = has_list(LIST_SWITCH_RIGID) || has_list(LIST_SWITCH_RIGID_R) ||
                          has_list(LIST_SWITCH_SPRING) || has_list(LIST_SWITCH_SPRING_R);
    const auto& coupling_marks =
        marks_of(g_batches[COUPLINGS], CHAP_KOPP, BLOCK_COUPLING_STATES, BLOCK_COUNT);
    const bool coupling_states = any(coupling_marks);
    LabelBatch labels_out;

    // Nodes: colour 6, or colour 7 at a coupling; the point size of list 1033.
    {
        Batch& b = g_batches[NODES];
        const auto out = outside_of<KnotRecord>(CHAP_KNOT, dbm_mrec(CHAP_KNOT));
        unsigned extras = 0;
        if (has_list(LIST_AXES_NODES)) extras |= KOSY;
        if (supports) extras |= SUPPORT;
        if (coupling_states) extras |= COUPLED;
        const bool labels = labels_shown(node_base);
        const bool atlas = labels && label_atlas_exists(node_base);
        const auto w = ways(b, CHAP_KNOT, out, labels && !atlas, extras,
                            marks_of(b, CHAP_KNOT, BLOCK_NODE_STATES, BLOCK_COUNT));
        const auto in = [&](int nr) { return w[static_cast<size_t>(nr)] == Way::batch; };
        call(LIST_POINT_SIZE);
        call(COLOUR_LIST_BASE + 6);
        draw_objects(b.slots, b.vertices, b.first, b.count, GL_POINTS, [&](int nr) {
            return in(nr) && !(b.flags[static_cast<size_t>(nr)] & COUPLED);
        });
        call(COLOUR_LIST_BASE + 7);
        draw_objects(b.slots, b.coupled, b.coupled_first, b.count, GL_POINTS, [&](int nr) {
            return in(nr) && (b.flags[static_cast<size_t>(nr)] & COUPLED);
        });
        if (atlas)
            for (int nr = 1; nr <= b.slots; ++nr) {
                const auto i = static_cast<size_t>(nr);
                if (!in(nr)) continue;
                const int colour = COLOUR_LIST_BASE + ((b.flags[i] & COUPLED) ? 7 : 6);
                labels_out.add(node_base, colour, b.at[i].data(), gl_text_string(" %.0lf", nr));
            }
        glListBase(static_cast<GLuint>(node_base));
        lists_of(w, BLOCK_NODES);
        labels_out.draw();  // before the lines that follow, as the lists draw them
    }
    // Couplings: colour 7.
    {
        Batch& b = g_batches[COUPLINGS];
        const auto out = outside_of<KoppRecord>(CHAP_KOPP, dbm_mrec(CHAP_KOPP));
        unsigned extras = 0;
        if (has_list(LIST_AXES_COUPLINGS)) extras |= KOSY;
        if (has_list(LIST_SWITCH_HINGE_COUPLING)) extras |= HINGES;
        const int label_bits = sw[DRAW_LABELS_COUPLINGS] & 0x6;
        const bool labels = labels_shown(coupling_base) && label_bits;
        const bool atlas = labels && label_atlas_exists(coupling_base);
        const auto w = ways(b, CHAP_KOPP, out, labels && !atlas, extras, coupling_marks);
        call(COLOUR_LIST_BASE + 7);
        draw_objects(b.slots, b.vertices, b.first, b.count, GL_LINES,
                     [&](int nr) { return w[static_cast<size_t>(nr)] == Way::batch; });
        if (atlas)
            for (int nr = 1; nr <= b.slots; ++nr) {
                const auto i = static_cast<size_t>(nr);
                if (w[i] != Way::batch) continue;
                const int colour = COLOUR_LIST_BASE + 7;
                if (label_bits & 0x2)
                    labels_out.add(coupling_base, colour, b.at[i].data(),
                                   gl_text_string(" %.0lf", nr));
                KoppRecord c;
                if ((label_bits & 0x4) && dbm_get(CHAP_KOPP, nr, &c) > 0)
                    labels_out.add(coupling_base, colour, b.at[i].data(),
                                   field_text(c.name, sizeof c.name));
            }
        glListBase(static_cast<GLuint>(coupling_base));
        lists_of(w, BLOCK_COUPLINGS);
        labels_out.draw();
    }
    // Member axes: colour 8 in line width 1 (list 1035).
    member_axes(member_base, false, labels_out);
    labels_out.draw();
}

void draw_bodies() {
    bodies(false);
}

void draw_members_whole() {
    LabelBatch none;
    member_axes(LIST_BASE_OFF, true, none);
    bodies(true);
}

}  // namespace batch
}  // namespace rumo
