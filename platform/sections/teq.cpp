// The handle table of section objects and the library calls over it.
#include "platform/sections/teq.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sections/shear_areas.h"

namespace rumo {
namespace {

struct Entry {
    SectionObject object;
    std::optional<SectionResults> results;  // empty while the geometry changed since computing
    bool failed = false;                    // the last computation failed
};

constexpr std::size_t kMaxObjects = 1u << 20;

std::mutex g_mutex;
std::vector<std::unique_ptr<Entry>> g_objects;
std::atomic<SectionSource*> g_source{nullptr};
std::atomic<SectionDialogs*> g_dialogs{nullptr};

// Callers hold g_mutex.
Entry* find(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= g_objects.size()) return nullptr;
    return g_objects[static_cast<std::size_t>(handle)].get();
}

int add(SectionObject object) {
    std::size_t slot = 0;
    while (slot < g_objects.size() && g_objects[slot]) ++slot;
    if (slot >= kMaxObjects) return -1;
    if (slot == g_objects.size()) g_objects.emplace_back();
    g_objects[slot] = std::make_unique<Entry>();
    g_objects[slot]->object = std::move(object);
    return static_cast<int>(slot);
}

void changed(Entry& e) {
    e.results.reset();
    e.failed = false;
}

// The entry's results, computed when needed; nullptr when the object has none.
const SectionResults* results(Entry& e) {
    if (!e.results && !e.failed) {
        SectionResults r;
        if (compute_section(e.object, r))
            e.results = std::move(r);
        else
            e.failed = true;
    }
    return e.results ? &*e.results : nullptr;
}

template <class F>
int with_object(int handle, F&& f) {
    std::lock_guard lock(g_mutex);
    Entry* e = find(handle);
    if (!e) return -1;
    return f(*e);
}

double factor(const double* values, int i) {
    if (!values || values[i] == 0.0) return 1.0;
    return values[i];
}

// Stretches coordinates c of one axis by f with the zone of the range [lo, hi].
double stretch(double c, double f, double lo, double hi, double below, double above) {
    const double zone_start = lo + (hi - lo) * below;
    const double zone_end = hi - (hi - lo) * above;
    if (c < zone_start) return c + (f - 1.0) * lo;
    if (c > zone_end) return c + (f - 1.0) * hi;
    return c * f;
}

SectionObject stretched(const SectionObject& base, const SectionValues& v, const double* values,
                        double fy, double fz) {
    SectionObject s = base;
    if (fy == 1.0 && fz == 1.0) return s;
    s.published.reset();  // another shape
    const double by = values ? values[4] : 0.0;
    const double ay = values ? values[5] : 0.0;
    const double bz = values ? values[6] : 0.0;
    const double az = values ? values[7] : 0.0;
    for (auto& l : s.lines) {
        l.y1 = stretch(l.y1, fy, v.v[SV_YMIN], v.v[SV_YMAX], by, ay);
        l.y2 = stretch(l.y2, fy, v.v[SV_YMIN], v.v[SV_YMAX], by, ay);
        l.z1 = stretch(l.z1, fz, v.v[SV_ZMIN], v.v[SV_ZMAX], bz, az);
        l.z2 = stretch(l.z2, fz, v.v[SV_ZMIN], v.v[SV_ZMAX], bz, az);
    }
    return s;
}

}  // namespace

void set_section_source(SectionSource* source) {
    g_source.store(source);
}
void set_section_dialogs(SectionDialogs* dialogs) {
    g_dialogs.store(dialogs);
}

void section_block_set_name(SectionDialogBlock& block, std::string_view name) {
    std::fill(std::begin(block.name), std::end(block.name), '\0');
    const std::size_t n = std::min(name.size(), kSectionNameBytes);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), block.name);
}

int section_object_add(const SectionObject& object) {
    std::lock_guard lock(g_mutex);
    return add(object);
}

bool section_object_set(int handle, const SectionObject& object) {
    return with_object(handle, [&](Entry& e) {
               e.object = object;
               changed(e);
               return 0;
           }) == 0;
}

bool section_object_get(int handle, SectionObject& out) {
    return with_object(handle, [&](Entry& e) {
               out = e.object;
               return 0;
           }) == 0;
}

int section_object_count() {
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (const auto& e : g_objects)
        if (e) ++n;
    return n;
}

int TEQ_PRO_Create() {
    std::lock_guard lock(g_mutex);
    return add(SectionObject{});
}

int TEQ_PRO_Delete(int object) {
    std::lock_guard lock(g_mutex);
    if (!find(object)) return -1;
    g_objects[static_cast<std::size_t>(object)].reset();
    return 0;
}

int TEQ_PRO_Init(int object, int kind) {
    return with_object(object, [&](Entry& e) {
        e.object.init(kind);
        changed(e);
        return 0;
    });
}

int TEQ_PRO_GetType(int object) {
    return with_object(object, [](Entry& e) { return e.object.kind; });
}

int TEQ_PRO_GetnWLine(int object) {
    return with_object(object, [](Entry& e) { return static_cast<int>(e.object.lines.size()); });
}

int TEQ_PRO_GetWLine(int object, int i, WLine& out) {
    return with_object(object, [&](Entry& e) {
        if (i < 0 || static_cast<std::size_t>(i) >= e.object.lines.size()) return -1;
        out = e.object.lines[static_cast<std::size_t>(i)];
        return 0;
    });
}

int TEQ_PRO_SetWLine(int object, int i, const WLine& line) {
    return with_object(object, [&](Entry& e) {
        if (i < 0 || static_cast<std::size_t>(i) >= e.object.lines.size()) return -1;
        e.object.lines[static_cast<std::size_t>(i)] = line;
        e.object.published.reset();
        changed(e);
        return 0;
    });
}

int TEQ_PRO_AddWLine(int object, const WLine& line) {
    return with_object(object, [&](Entry& e) {
        e.object.add_line(line);
        e.object.published.reset();
        changed(e);
        return static_cast<int>(e.object.lines.size() - 1);
    });
}

int TEQ_PRO_GetWLineGroup(int object, int i, int& group) {
    return with_object(object, [&](Entry& e) {
        if (i < 0 || static_cast<std::size_t>(i) >= e.object.groups.size()) return -1;
        group = e.object.groups[static_cast<std::size_t>(i)];
        return 0;
    });
}

int TEQ_PRO_SetWLineGroup(int object, int i, int group) {
    return with_object(object, [&](Entry& e) {
        if (i < 0 || static_cast<std::size_t>(i) >= e.object.groups.size()) return -1;
        e.object.groups[static_cast<std::size_t>(i)] = group;
        return 0;
    });
}

int TEQ_PRO_GetCalcType(int object, int& value) {
    return with_object(object, [&](Entry& e) {
        value = e.object.calc_type;
        return 0;
    });
}

int TEQ_PRO_SetCalcType(int object, int value) {
    return with_object(object, [&](Entry& e) {
        e.object.calc_type = value;
        return 0;
    });
}

int TEQ_PRO_Move(int object, double dy, double dz) {
    return with_object(object, [&](Entry& e) {
        e.object.move(dy, dz);
        changed(e);
        return 0;
    });
}

int TEQ_PRO_Mirror(int object, int mode) {
    return with_object(object, [&](Entry& e) {
        if (!e.object.mirror(mode)) return -1;
        changed(e);
        return 0;
    });
}

int TEQ_PRO_Calculate(int object) {
    // Every change drops the results, so results still held are current.
    return with_object(object, [](Entry& e) { return results(e) ? 0 : -1; });
}

int TEQ_PRO_GetnTqs(int object) {
    return with_object(object, [](Entry&) { return 1; });
}

int TEQ_PRO_GetResultTqs(int object, int set, SectionValues& out) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r || set != 0) return -1;
        out = r->values;
        return 0;
    });
}

int TEQ_PRO_GetnTqe(int object, int set) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r || set != 0) return -1;
        return static_cast<int>(r->parts.size());
    });
}

int TEQ_PRO_GetResultTqe(int object, int set, int i, TqeRecord& out) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r || set != 0 || i < 0 || static_cast<std::size_t>(i) >= r->parts.size()) return -1;
        out = r->parts[static_cast<std::size_t>(i)];
        return 0;
    });
}

int TEQ_PRO_GetResultSqs(int object, SqsRecord& out) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r) return -1;
        out = r->sqs;
        return 0;
    });
}

int TEQ_PRO_GetDrawingPointsEx(int object, int contour, int fields, OutlinePoint* out) {
    if (contour != -1 || fields != 3) return -1;
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r) return -1;
        if (out) std::copy(r->outline.begin(), r->outline.end(), out);
        return static_cast<int>(r->outline.size());
    });
}

int TEQ_PRO_GetDrawingPoints(int object, OutlinePoint* out, int count) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r) return -1;
        if (out) {
            const std::size_t n =
                std::min(r->outline.size(), static_cast<std::size_t>(std::max(count, 0)));
            std::copy(r->outline.begin(), r->outline.begin() + static_cast<std::ptrdiff_t>(n), out);
        }
        return static_cast<int>(r->outline.size());
    });
}

int TEQEXT_GetValues(int object, SectionValues& out) {
    return TEQ_PRO_GetResultTqs(object, 0, out) >= 0 ? 1 : 0;
}

int TEQEXT_GetInfo(int object, double& angle) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r) return -1;
        angle = r->type_angle;
        return r->type_code;
    });
}

int TEQEXT_OpenSection(int db, std::string_view name, int mirror, double angle,
                       const double values[8], int& start, int& end) {
    start = -1;
    end = -1;
    SectionSource* source = g_source.load();
    if (!source || name.empty()) return 0;
    SectionObject base;
    std::string path = "\\";
    path += name;
    if (!source->load(db, path, base)) return 0;
    if (mirror >= 1 && mirror <= 3) base.mirror(mirror - 1);
    SectionResults r;
    if (!compute_section(base, r)) return 0;
    base.move(-r.values.v[SV_YC], -r.values.v[SV_ZC]);
    const double fy0 = factor(values, 0), fy1 = factor(values, 1);
    const double fz0 = factor(values, 2), fz1 = factor(values, 3);
    SectionObject first = stretched(base, r.values, values, fy0, fz0);
    first.rotate(angle);
    const bool haunched = fy0 != fy1 || fz0 != fz1;
    std::lock_guard lock(g_mutex);
    start = add(std::move(first));
    if (start < 0) return 0;
    if (!haunched) return 1;
    SectionObject last = stretched(base, r.values, values, fy1, fz1);
    last.rotate(angle);
    end = add(std::move(last));
    if (end < 0) {
        g_objects[static_cast<std::size_t>(start)].reset();
        start = -1;
        return 0;
    }
    return 2;
}

int TEQEXT_Interpolate(int start, int end, double t) {
    std::lock_guard lock(g_mutex);
    Entry* s = find(start);
    Entry* e = find(end);
    if (!s || !e || s->object.kind != e->object.kind ||
        s->object.lines.size() != e->object.lines.size())
        return -1;
    SectionObject mid = s->object;
    if (s->object.published != e->object.published) mid.published.reset();
    const auto lerp = [t](double a, double b) { return a + t * (b - a); };
    for (std::size_t i = 0; i < mid.lines.size(); ++i) {
        const WLine& a = s->object.lines[i];
        const WLine& b = e->object.lines[i];
        WLine& m = mid.lines[i];
        m.kind = b.kind;
        m.y1 = lerp(a.y1, b.y1);
        m.z1 = lerp(a.z1, b.z1);
        m.y2 = lerp(a.y2, b.y2);
        m.z2 = lerp(a.z2, b.z2);
        m.t1 = lerp(a.t1, b.t1);
        m.t2 = lerp(a.t2, b.t2);
        m.r_left1 = lerp(a.r_left1, b.r_left1);
        m.r_left2 = lerp(a.r_left2, b.r_left2);
        m.r_right1 = lerp(a.r_right1, b.r_right1);
        m.r_right2 = lerp(a.r_right2, b.r_right2);
    }
    return add(std::move(mid));
}

int TEQEXT_Clone(int object) {
    std::lock_guard lock(g_mutex);
    Entry* e = find(object);
    if (!e) return -1;
    return add(e->object);
}

int TEQEXT_GetShearAreas(int object, double& a1, double& a2) {
    return with_object(object, [&](Entry& e) {
        const SectionResults* r = results(e);
        if (!r) return 0;
        const auto areas = thin_walled_shear_areas(e.object, r->values.v[SV_PHI]);
        if (!areas) return 0;
        a1 = areas->a1;
        a2 = areas->a2;
        return 1;
    });
}

int TEQEXT_Transform(int object, int mode, double angle) {
    if (mode != 0) return -1;
    return with_object(object, [&](Entry& e) {
        e.object.rotate(angle);
        changed(e);
        return 0;
    });
}

int TEQEXT_GetTypeName(int type_code, std::string& name) {
    switch (type_code) {
        case TYPE_THIN_WALLED:
            name = "Dünnwandig";
            return 0;
        case TYPE_SOLID:
            name = "Vollquerschnitt";
            return 0;
        case TYPE_SOLID_RECTANGLE:
            name = "Rechteck";
            return 0;
        case TYPE_SOLID_CIRCLE:
            name = "Kreis";
            return 0;
        case 300:
            name = "Statische Werte";
            return 0;
        default:
            name.clear();
            return -1;
    }
}

int TEQEXT_GetTypeName(int type_code, char (&name)[32]) {
    std::string text;
    const int result = TEQEXT_GetTypeName(type_code, text);
    size_t n = std::min(text.size(), sizeof name - 1);
    // Never half a UTF-8 character: back off over continuation bytes to a character's start.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return result;
}

int TEQEXT_TypeText(int type_code, std::string& name) {
    return TEQEXT_GetTypeName(type_code, name);
}

int TEQ_DB_ProjectDialog(int db, int object, int, std::string& name, int) {
    SectionDialogs* dialogs = g_dialogs.load();
    if (!dialogs) return -1;
    SectionObject picked;
    std::string picked_name = name;
    if (!dialogs->pick_profile(db, picked_name, picked)) return -1;
    const int rc = with_object(object, [&](Entry& e) {
        e.object = std::move(picked);
        changed(e);
        return 0;
    });
    if (rc < 0) return -1;
    name = picked_name;
    return 0;
}

int TEQEXT_EditDialog(int db, std::string_view name, int flags, int read_only, void* sub_dialog,
                      void* owner) {
    SectionDialogs* dialogs = g_dialogs.load();
    if (!dialogs) return 0;
    return dialogs->edit_section(db, name, flags, read_only != 0, sub_dialog, owner) ? 1 : 0;
}

int TEQEXT_EditValuesDialog(int db, std::string_view name, int read_only, double values[8],
                            void* sub_dialog, void* owner) {
    SectionDialogs* dialogs = g_dialogs.load();
    if (!dialogs || !values) return 0;
    double edited[8];
    std::copy(values, values + 8, edited);
    if (!dialogs->edit_values(db, name, read_only != 0, edited, sub_dialog, owner)) return 0;
    if (read_only == 0) std::copy(edited, edited + 8, values);
    return 1;
}

int TEQEXT_DialogPick(void* sub_dialog, const SectionDialogBlock& block) {
    SectionDialogs* dialogs = g_dialogs.load();
    if (!dialogs || !sub_dialog) return 0;
    return dialogs->pick(sub_dialog, block) ? 1 : 0;
}

}  // namespace rumo
