// Section records and the section databases: section_db_op and sections_update.
#include "store/section_link.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/sections/parametric.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"

namespace rumo {

SectionDatabases g_section_db;

namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

// The section objects held by section records. Only these are ever deleted here.
std::mutex g_owned_mutex;
std::set<int> g_owned;

void own(int h) {
    if (h < 0) return;
    std::lock_guard lock(g_owned_mutex);
    g_owned.insert(h);
}

// Deletes `h` when this module holds it; any other handle is left alone.
void release(int h) {
    {
        std::lock_guard lock(g_owned_mutex);
        if (g_owned.erase(h) == 0) return;
    }
    TEQ_PRO_Delete(h);
}

std::string record_name(const QuerRecord& rec) {
    return std::string(field_text(rec.name, sizeof rec.name));
}

bool results_exist() {
    for (int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB}) {
        if (dbm_nrec(ic) > 0) return true;
    }
    return false;
}

// The record becomes a section given by its static values.
void make_static(QuerRecord& rec) {
    std::memset(rec.name, 0, sizeof rec.name);
    rec.phi_y1 = 0;
    rec.dphi = 0;
    rec.phi_s = 0;
    rec.IQT = IQT_STATIC;
    rec.npro = 0;
    rec.mirr = 0;
    for (double* v : {&rec.Ax, &rec.Ix, &rec.I1, &rec.I2}) {
        if (!(*v > 0.01)) *v = 0.01;
    }
}

template <typename T>
T clamp_value(T v, T lo, T hi) {
    return std::min(std::max(v, lo), hi);
}

// The project database holds `name`, but as an object that cannot be read (empty or damaged).
bool stored_unreadable(const std::string& name) {
    SectionEntry entry;
    return TEQ_DB_GetProject(g_section_db.project, "\\" + name, entry) == 0 &&
           !SectionObject::deserialise(entry.data);
}

bool owned(int h) {
    std::lock_guard lock(g_owned_mutex);
    return g_owned.count(h) > 0;
}

bool same_area(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Whether the record's shear areas follow its shape on this rebuild: a profile just chosen
// (`fresh`), a record without shear areas (positions written before profiles brought theirs), or
// areas equal to those of the shape the record had until now, so that they turn and stretch with
// it. Areas the user typed stay.
bool shear_follows_shape(const QuerRecord& rec, bool fresh) {
    if (fresh || (rec.A1 == 0 && rec.A2 == 0)) return true;
    const int mid = rec.npro > 0 ? rec.pro[std::min(rec.npro, SECTION_POSITIONS) / 2] : -1;
    double a1 = 0, a2 = 0;
    return mid >= 0 && owned(mid) && TEQEXT_GetShearAreas(mid, a1, a2) == 1 &&
           same_area(a1, rec.A1) && same_area(a2, rec.A2);
}

// Rebuilds the record's objects and values from the project database; always 1. `fresh`: the
// record's profile was just chosen or edited.
int rebuild(QuerRecord& rec, bool fresh) {
    // Without the databases behind the section library every named section would look missing
    // and be turned into static values with its name cleared.
    section_db_connect();
    const bool shear_follows = shear_follows_shape(rec, fresh);
    for (int32_t& h : rec.pro) {
        release(h);
        h = -1;
    }
    const std::string name = record_name(rec);
    int start = -1, end = -1;
    int found = name.empty() ? 0
                             : TEQEXT_OpenSection(g_section_db.project, name, rec.mirr, rec.dphi,
                                                  rec.fv, start, end);
    if (found <= 0 && !name.empty() && stored_unreadable(name)) {
        // A damaged entry must not cost the record its name: it keeps its values and waits for a
        // repaired database.
        std::string text = LOC_TranslateFormat(
            "Brix Eingabe", "rumo_i", "dbs_rumo",
            "Der Querschnitt %s ist in der Querschnittsdatenbank leer oder beschädigt;\n"
            "seine Werte bleiben unverändert.");
        std::string shown = cp1252_to_utf8(name);
        std::vector<char> buf(text.size() + shown.size() + 1);
        std::snprintf(buf.data(), buf.size(), text.c_str(), shown.c_str());
        msg_out(MSGKIND_WARNING, buf.data());
        rec.npro = 0;
        return 1;
    }
    if (found <= 0) {
        make_static(rec);
        return 1;
    }
    own(start);
    own(end);
    rec.pro[0] = start;
    if (found > 1 && end >= 0) {
        for (int j = 1; j < SECTION_POSITIONS - 1; ++j) {
            rec.pro[j] = TEQEXT_Interpolate(start, end, j / 10.0);
            own(rec.pro[j]);
        }
        rec.pro[SECTION_POSITIONS - 1] = end;  // the object at x/L = 1 is the end itself
        rec.npro = SECTION_POSITIONS;
    } else {
        release(end);
        rec.npro = 1;
    }
    const int mid = rec.pro[rec.npro / 2];
    SectionValues v;
    if (TEQEXT_GetValues(mid, v)) {
        rec.phi_y1 = v.v[SV_PHI];
        rec.Ax = v.v[SV_AREA];
        rec.hy = v.v[SV_YMAX] - v.v[SV_YMIN];
        rec.hz = v.v[SV_ZMAX] - v.v[SV_ZMIN];
        rec.Ix = v.v[SV_IT_CELLS] + v.v[SV_IT_OPEN];
        rec.I1 = v.v[SV_I1];
        rec.I2 = v.v[SV_I2];
        double a1 = 0, a2 = 0;
        if (shear_follows && TEQEXT_GetShearAreas(mid, a1, a2) == 1) {
            rec.A1 = a1;
            rec.A2 = a2;
        }
    } else {
        // Without values the record keeps the ones it had rather than taking undefined ones.
        std::string text = LOC_TranslateFormat("Brix Eingabe", "rumo_i", "dbs_rumo",
                                               "Querschnittswerte von %s konnten nicht "
                                               "ermittelt werden!");
        std::string shown = cp1252_to_utf8(name);
        std::vector<char> buf(text.size() + shown.size() + 1);
        std::snprintf(buf.data(), buf.size(), text.c_str(), shown.c_str());
        msg_out(MSGKIND_WARNING, buf.data());
    }
    double angle = 0;
    int info = TEQEXT_GetInfo(mid, angle);
    if (info >= 0) {
        rec.IQT = info;
        rec.phi_s = angle;
    }
    if (rec.hy > 3000 || rec.hz > 3000) {
        msg_out(
            MSGKIND_WARNING_BEEP,
            tr("Querschnittsabmessungen größer als\n3000 cm können zu Problemen führen!").c_str());
    }
    if (iqt_is_reinforced_concrete(rec.IQT)) {
        rec.brny = clamp_value(rec.brny, 3.0, 20.0);
        rec.brnz = clamp_value(rec.brnz, 3.0, 20.0);
        rec.minm = clamp_value(rec.minm, 0.1, 5.0);
        rec.maxm = clamp_value(rec.maxm, 5.0, 20.0);
        if (rec.thet != 0) rec.thet = clamp_value(rec.thet, 22.0f, 45.0f);
        rec.btyp |= 0x401;
        rec.rc_further = 0;
    } else {
        rec.btyp &= ~BTYP_DESIGN;
    }
    return 1;
}

void database_missing() {
    msg_out(MSGKIND_WARNING, tr("Querschnittsdatenbank nicht gefunden!").c_str());
}

int pick(QuerRecord& rec, int db) {
    if (db < 0 || g_section_db.project < 0) {
        database_missing();
        return 0;
    }
    int object = TEQ_PRO_Create();
    if (object < 0) return 0;
    std::string name = record_name(rec);  // the picker starts at the current profile
    int picked = TEQ_DB_ProjectDialog(db, object, 0, name, 0);
    if (picked < 0 || name.empty() || name.size() > sizeof rec.name) {
        TEQ_PRO_Delete(object);
        return 0;
    }
    const std::string path = "\\" + name;
    TEQ_DB_DeleteProject(g_section_db.project, path);
    int stored = TEQ_DB_AddProject(g_section_db.project, path, object);
    TEQ_PRO_Delete(object);
    if (stored < 0) return 0;
    set_field_text(rec.name, sizeof rec.name, name);
    rec.IQT = IQT_UNRESOLVED;
    return rebuild(rec, true);
}

int choose_global() {
    const std::string title = tr("Globale Querschnittsdatenbank");
    const std::string kind = tr("Querschnittsdatenbank");
    // "%s (*.teq)%c*.teq%c%c" with NULs between and after the parts.
    std::string filter = kind + " (*.teq)";
    filter += '\0';
    filter += "*.teq";
    filter += '\0';
    filter += '\0';
    char path[1024] = {};
    if (RTFX_Setting("getp/Profil2", path, sizeof path) <= 0 || !path[0]) {
        path[0] = 0;
        if (RTFX_Setting("gets/Profil2", path, sizeof path) <= 0) path[0] = 0;
    }
    if (!RTFX_FileDialog(nullptr, title.c_str(), filter.c_str(), "teq", path, sizeof path)) {
        return 0;
    }
    int db = TEQ_DB_Open(path, TEQ_DB_OPEN);
    if (db < 0) {
        // The database in use stays open.
        msg_out(MSGKIND_WARNING, TEQ_DB_LastError().c_str());
        return 0;
    }
    if (g_section_db.global >= 0) TEQ_DB_Close(g_section_db.global);
    g_section_db.global = db;
    RTFX_Setting("setp/Profil2", path, 0);
    return 0;
}

// ---- names of standard and parametric sections ----

enum class NameForm { single, twice, half, parametric };

struct Prefix {
    std::string_view text;
    NameForm form;
    std::string_view folder;  // database folder of a profile; empty for parametric forms
};

// The prefixes, by index; the longest one with which a name begins decides.
constexpr std::array<Prefix, 48> kPrefixes{{
    {"I", NameForm::single, "I"},           {"IPE", NameForm::single, "IPE"},
    {"HEA", NameForm::single, "HEA"},       {"HEB", NameForm::single, "HEB"},
    {"HEM", NameForm::single, "HEM"},       {"2I", NameForm::twice, "I"},
    {"2IPE", NameForm::twice, "IPE"},       {"2HEA", NameForm::twice, "HEA"},
    {"2HEB", NameForm::twice, "HEB"},       {"2HEM", NameForm::twice, "HEM"},
    {"1/2I", NameForm::half, "I"},          {"1/2IPE", NameForm::half, "IPE"},
    {"1/2HEA", NameForm::half, "HEA"},      {"1/2HEB", NameForm::half, "HEB"},
    {"1/2HEM", NameForm::half, "HEM"},      {"U", NameForm::single, "U"},
    {"Z", NameForm::single, "Z"},           {"T", NameForm::single, "T"},
    {"TB", NameForm::single, "TB"},         {"LG", NameForm::single, "LG"},
    {"LU", NameForm::single, "LU"},         {"2LG", NameForm::twice, "LG"},
    {"2LU", NameForm::twice, "LU"},         {"MSHq", NameForm::parametric, ""},
    {"MSHr", NameForm::parametric, ""},     {"B1/B2=", NameForm::parametric, ""},
    {"B1/B2/t=", NameForm::parametric, ""}, {"Rohr", NameForm::parametric, ""},
    {"RR", NameForm::parametric, ""},       {"D=", NameForm::parametric, ""},
    {"D/t=", NameForm::parametric, ""},     {"D1/D2=", NameForm::parametric, ""},
    {"D1/D2/t=", NameForm::parametric, ""}, {"BT", NameForm::parametric, ""},
    {"IPEo", NameForm::single, "IPEo"},     {"IPEv", NameForm::single, "IPEv"},
    {"2IPEo", NameForm::twice, "IPEo"},     {"2IPEv", NameForm::twice, "IPEv"},
    {"1/2IPEo", NameForm::half, "IPEo"},    {"1/2IPEv", NameForm::half, "IPEv"},
    {"Bl.", NameForm::parametric, ""},      {"HE-A", NameForm::single, "HEA"},
    {"HE-B", NameForm::single, "HEB"},      {"HE-M", NameForm::single, "HEM"},
    {"HEAA", NameForm::single, "HEAA"},     {"IPEa", NameForm::single, "IPEa"},
    {"HP", NameForm::single, "HP"},         {"L", NameForm::single, "LG"},  // then "LU"
}};

const Prefix* longest_prefix(std::string_view name) {
    const Prefix* best = nullptr;
    for (const Prefix& p : kPrefixes) {
        if (name.substr(0, p.text.size()) == p.text && (!best || p.text.size() > best->text.size()))
            best = &p;
    }
    return best;
}

// Loads "\P\P<rest>" of the global database into a copy; nullopt when there is none.
std::optional<SectionObject> global_profile(std::string_view folder, std::string_view rest) {
    if (g_section_db.global < 0) return std::nullopt;
    std::string path(1, '\\');
    path.append(folder).append(1, '\\').append(folder).append(rest);
    int object = TEQ_PRO_Create();
    if (object < 0) return std::nullopt;
    std::optional<SectionObject> out;
    SectionObject copy;
    if (TEQ_DB_GetProject(g_section_db.global, path, object) >= 0 &&
        section_object_get(object, copy)) {
        out = std::move(copy);
    }
    TEQ_PRO_Delete(object);
    return out;
}

// True when `name` begins with the prefix of a profile series of which the open global database
// holds no folder ("Z", "TB", or a series an older database lacks); `series` is that prefix.
bool series_missing(std::string_view name, std::string& series) {
    const Prefix* p = longest_prefix(name);
    if (!p || p->form == NameForm::parametric || g_section_db.global < 0) return false;
    const auto held = [](std::string_view folder) {
        std::string member, path(1, '\\');
        path.append(folder);
        return TEQ_DB_GetFirstFolderMember(g_section_db.global, path, member) >= 0;
    };
    if (held(p->folder) || (p->text == "L" && held("LU"))) return false;
    series = std::string(p->text);
    return true;
}

void tell_series_missing(std::string_view series, std::string_view name) {
    std::string text = LOC_TranslateFormat(
        "Brix Eingabe", "rumo_i", "dbs_rumo",
        "Die Profilreihe %s ist nicht in der Querschnittsdatenbank enthalten.\nDer Querschnitt "
        "%s bleibt unverändert.");
    const std::string shown_series = cp1252_to_utf8(series);
    const std::string shown_name = cp1252_to_utf8(name);
    std::vector<char> buf(text.size() + shown_series.size() + shown_name.size() + 1);
    std::snprintf(buf.data(), buf.size(), text.c_str(), shown_series.c_str(), shown_name.c_str());
    msg_out(MSGKIND_WARNING, buf.data());
}

// Resolves a name that neither database holds under its own name: a standard profile (single,
// doubled or halved) or a parametric shape. The shape goes into `object`; returns the IQT, or 0.
int resolve_name(std::string_view name, int object) {
    const Prefix* p = longest_prefix(name);
    if (!p) return IQT_UNRESOLVED;
    std::string_view rest = name.substr(p->text.size());
    std::optional<SectionObject> shape;
    if (p->form == NameForm::parametric) {
        shape = parametric_shape(p->text, rest);
        if (!shape) return IQT_UNRESOLVED;
        int kind = shape->kind == SECTION_SOLID ? SECTION_SOLID : SECTION_THIN_WALLED;
        if (!section_object_set(object, *shape)) return IQT_UNRESOLVED;
        return kind == SECTION_SOLID ? IQT_SOLID : IQT_THIN_WALLED;
    }
    shape = global_profile(p->folder, rest);
    if (!shape && p->text == "L") shape = global_profile("LU", rest);
    if (!shape) return IQT_UNRESOLVED;
    if (p->form == NameForm::twice) shape = make_double(*shape);
    if (p->form == NameForm::half) shape = make_half(*shape);
    if (!section_object_set(object, *shape)) return IQT_UNRESOLVED;
    return (shape->kind + 1) * 100;
}

}  // namespace

int section_db_op(QuerRecord& rec, int code, void* sub_dialog, void* owner) {
    switch (code) {
        case SECTION_OP_PICK_GLOBAL:
            return pick(rec, g_section_db.global);
        case SECTION_OP_PICK_PROJECT:
            return pick(rec, g_section_db.project);
        case SECTION_OP_EDIT: {
            const int flags = (0x3FFF & ~0x100) | (1 << 30);
            if (!TEQEXT_EditDialog(g_section_db.project, record_name(rec), flags,
                                   results_exist() ? 1 : 0, sub_dialog, owner)) {
                return 0;
            }
            rec.IQT = IQT_UNRESOLVED;
            return rebuild(rec, true);
        }
        case SECTION_OP_TO_STATIC: {
            int yes = msg_out(MSGKIND_QUESTION_BEEP,
                              tr("Querschnitte, die über ihre statischen Werte definiert\nsind, "
                                 "können weder bemessen noch nachgewiesen werden.\nSoll der "
                                 "Querschnitt wirklich umgewandelt werden?")
                                  .c_str());
            if (yes != 1) return 0;
            std::memset(rec.name, 0, sizeof rec.name);
            return rebuild(rec, false);
        }
        case SECTION_OP_EDIT_VALUES: {
            double values[8];
            std::copy(std::begin(rec.fv), std::end(rec.fv), values);
            if (!TEQEXT_EditValuesDialog(g_section_db.project, record_name(rec),
                                         results_exist() ? 1 : 0, values, sub_dialog, owner)) {
                return 0;
            }
            std::copy(std::begin(values), std::end(values), rec.fv);
            return rebuild(rec, false);
        }
        case SECTION_OP_CHOOSE_GLOBAL:
            return choose_global();
        case SECTION_OP_SECTION_PROGRAM:
            // The outside section program does not exist in this suite.
            msg_out(MSGKIND_WARNING,
                    tr("Das Querschnittsprogramm ist nicht installiert.\nDie Querschnitte "
                       "bleiben unverändert.")
                        .c_str());
            return 0;
        default:
            // A refresh after the caller put a profile's name into the record counts as a choice.
            return rebuild(rec, rec.IQT == IQT_UNRESOLVED);
    }
}

void sections_update() {
    status_out(STATUS_TEXT, 0, 0, tr("Querschnittswerte ermitteln").c_str());
    section_objects_release();
    const int n = dbm_nrec(CHAP_QUER);
    if (n <= 0) return;
    dbm_sort(CHAP_QUER, "pack");
    std::vector<int> numbers;
    for (int i = 1; i <= n; ++i) {
        QuerRecord rec;
        if (dbm_sget(CHAP_QUER, i, &rec)) numbers.push_back(rec.nr);
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        status_out(STATUS_PROGRESS, static_cast<std::intptr_t>(i),
                   static_cast<std::intptr_t>(numbers.size()));
        QuerRecord rec;
        if (!dbm_get(CHAP_QUER, numbers[i], &rec)) continue;
        // The handles read with the record are stale: they must not delete anything.
        std::fill(std::begin(rec.pro), std::end(rec.pro), -1);
        const QuerRecord as_read = rec;
        if (rec.IQT != IQT_STATIC) rec.IQT = IQT_UNRESOLVED;
        const std::string name = record_name(rec);
        const std::string path = "\\" + name;
        int object = TEQ_PRO_Create();
        if (rec.IQT == IQT_UNRESOLVED && !name.empty()) {
            std::string global_path;
            if (TEQ_DB_GetProject(g_section_db.project, path, object) >= 0 ||
                (TEQ_DB_FindFirstMember(g_section_db.global, name, global_path) >= 0 &&
                 TEQ_DB_GetProject(g_section_db.global, global_path, object) >= 0)) {
                rec.IQT = (TEQ_PRO_GetType(object) + 1) * 100;
            }
        }
        std::string series;
        if (rec.IQT == IQT_UNRESOLVED && !name.empty() && series_missing(name, series)) {
            // Told, and kept as it was rather than turned into static values without its name.
            tell_series_missing(series, name);
            TEQ_PRO_Delete(object);
            QuerRecord kept = as_read;
            dbm_put(CHAP_QUER, kept.nr, &kept);
            continue;
        }
        if (rec.IQT == IQT_UNRESOLVED && !name.empty()) rec.IQT = resolve_name(name, object);
        if (rec.IQT == IQT_THIN_WALLED || rec.IQT == IQT_SOLID) {
            TEQ_DB_DeleteProject(g_section_db.project, path);
            TEQ_DB_AddProject(g_section_db.project, path, object);
        }
        TEQ_PRO_Delete(object);
        if (rec.npro == 0) std::fill(std::begin(rec.fv), std::end(rec.fv), 0.0);
        rebuild(rec, false);
        dbm_put(CHAP_QUER, rec.nr, &rec);
    }
    status_out(STATUS_PROGRESS, 0, 1);
}

int section_take_name(QuerRecord& rec, std::string_view name) {
    if (name.empty() || name.size() >= sizeof rec.name || g_section_db.project < 0) return 0;
    section_db_connect();
    const std::string n(name);
    const std::string path = "\\" + n;
    const int object = TEQ_PRO_Create();
    if (object < 0) return 0;
    int iqt = IQT_UNRESOLVED;
    std::string global_path;
    if (TEQ_DB_GetProject(g_section_db.project, path, object) >= 0 ||
        (TEQ_DB_FindFirstMember(g_section_db.global, n, global_path) >= 0 &&
         TEQ_DB_GetProject(g_section_db.global, global_path, object) >= 0))
        iqt = (TEQ_PRO_GetType(object) + 1) * 100;
    std::string series;
    if (iqt == IQT_UNRESOLVED && !series_missing(n, series)) iqt = resolve_name(n, object);
    int stored = -1;
    if (iqt != IQT_UNRESOLVED) {
        TEQ_DB_DeleteProject(g_section_db.project, path);
        stored = TEQ_DB_AddProject(g_section_db.project, path, object);
    }
    TEQ_PRO_Delete(object);
    if (stored < 0) return 0;
    set_field_text(rec.name, sizeof rec.name, n);
    rec.IQT = IQT_UNRESOLVED;
    return rebuild(rec, true);
}

void section_objects_release() {
    std::set<int> held;
    {
        std::lock_guard lock(g_owned_mutex);
        held.swap(g_owned);
    }
    for (int h : held) TEQ_PRO_Delete(h);
}

int section_record_release(QuerRecord& rec) {
    int released = 0;
    for (int32_t& h : rec.pro) {
        if (h >= 0) {
            bool held = false;
            {
                std::lock_guard lock(g_owned_mutex);
                held = g_owned.count(h) > 0;
            }
            if (held) {
                release(h);
                ++released;
            }
        }
        h = -1;
    }
    return released;
}

int section_objects_held() {
    std::lock_guard lock(g_owned_mutex);
    return static_cast<int>(g_owned.size());
}

}  // namespace rumo
