// Chapter table and the default records of a new model.
#include "store/chapters.h"

#include <cstdio>

#include "platform/text/cp1252.h"

namespace rumo {
namespace {

constexpr ChapterDef kChapters[CHAPTER_COUNT] = {
    {CHAP_RUMO, "RUMO", 3, sizeof(SystemRecord), 10, NUMBER_SINGLE, 1},
    {CHAP_KOSY, "KOSY", 2, sizeof(KosyRecord), 100, NUMBER_OBJECT, MAX_KOSY_NR},
    {CHAP_GELE, "GELE", 2, sizeof(GeleRecord), 100, NUMBER_OBJECT, MAX_GELE_NR},
    {CHAP_MATE, "MATE", 3, sizeof(MateRecord), 100, NUMBER_OBJECT, MAX_MATE_NR},
    {CHAP_QUER, "QUER", 3, sizeof(QuerRecord), 100, NUMBER_OBJECT, MAX_QUER_NR},
    {CHAP_KNOT, "KNOT", 3, sizeof(KnotRecord), 100, NUMBER_OBJECT, MAX_OBJECT_NR},
    {CHAP_KOPP, "KOPP", 3, sizeof(KoppRecord), 100, NUMBER_OBJECT, MAX_OBJECT_NR},
    {CHAP_STAB, "STAB", 3, sizeof(StabRecord), 100, NUMBER_OBJECT, MAX_OBJECT_NR},
    {CHAP_LAST, "LAST", 2, sizeof(LastRecord), 100, NUMBER_FREE_SLOT, 0},
    {CHAP_KOLL, "KOLL", 2, sizeof(KollRecord), 100, NUMBER_COLLECTIVE, MAX_COLLECTIVES + 1},
    {CHAP_STLB, "STLB", 2, sizeof(StlbRecord), 100, NUMBER_OBJECT, MAX_LOAD_CASES},
    {CHAP_STNB, "STNB", 2, sizeof(StnbRecord), 100, NUMBER_OBJECT, MAX_COLLECTIVES},
    {CHAP_DYNA, "DYNA", 2, sizeof(DynaRecord), 100, NUMBER_RUNNING, 0},
    {CHAP_EVLB, "EVLB", 2, sizeof(ResultRecord), 1000, NUMBER_RUNNING, 0},
    {CHAP_EVN1, "EVN1", 2, sizeof(ResultRecord), 1000, NUMBER_RUNNING, 0},
    {CHAP_EVNB, "EVNB", 2, sizeof(ResultRecord), 1000, NUMBER_RUNNING, 0},
    {CHAP_EVDB, "EVDB", 2, sizeof(ResultRecord), 1000, NUMBER_RUNNING, 0},
    {CHAP_VIEW, "VIEW", 2, sizeof(ViewRecord), 100, NUMBER_RUNNING, VIEW_COUNT},
    {CHAP_AGRP, "AGRP", 2, sizeof(AgrpRecord), 100, NUMBER_GROUP, MAX_GROUPS},
    {CHAP_DOKU, "DOKU", 2, sizeof(DokuRecord), 100, NUMBER_FREE_SLOT, 0},
    {CHAP_LIST, "LIST", 2, sizeof(ListRecord), 100, NUMBER_SINGLE, 1},
};

constexpr bool table_in_chapter_order() {
    for (int i = 0; i < CHAPTER_COUNT; ++i)
        if (kChapters[i].no != i + 1) return false;
    return true;
}
static_assert(table_in_chapter_order());

// Camera angles of the default views, by view index modulo 7.
constexpr double kViewAngles[7][3] = {
    {120, -20, -10}, {90, -90, 0}, {-90, 90, 180}, {90, 0, 0},
    {-90, 0, 180},   {0, 0, 0},    {180, 0, 0},
};

}  // namespace

const ChapterDef* chapter_def(int ic) {
    if (ic < 1 || ic > CHAPTER_COUNT) return nullptr;
    return &kChapters[ic - 1];
}

void set_system_type(SystemRecord& sys, int type) {
    static constexpr uint8_t kDof[3][DOF_COUNT] = {
        {1, 0, 1, 0, 1, 0},  // plane frame in x-z
        {0, 0, 1, 1, 1, 0},  // grillage in x-y
        {1, 1, 1, 1, 1, 1},  // space frame
    };
    if (type < SYS_PLANE_FRAME || type > SYS_SPACE_FRAME) type = SYS_SPACE_FRAME;
    sys.sys_type = static_cast<uint8_t>(type);
    sys.ndof = type == SYS_SPACE_FRAME ? 6 : 3;
    for (int d = 0; d < DOF_COUNT; ++d) sys.dof_active[d] = kDof[type - 1][d];
}

const char* system_type_title(int type) {
    switch (type) {
        case SYS_PLANE_FRAME:
            return "Ebenes Stabwerk";
        case SYS_GRILLAGE:
            return "Trägerrost";
        default:
            return "Räumliches Stabwerk";
    }
}

SystemRecord default_system_record(int type) {
    SystemRecord s;
    s.version = PROGRAM_VERSION;
    set_system_type(s, type);
    s.current_group = -1;
    s.current_view = 3;
    s.norm = 200;
    s.gravity[2] = 1;
    s.gamma_m_reduce = 1;
    s.theory = s.sys_type == SYS_GRILLAGE ? -1 : 0;
    s.max_iter = 100;
    s.factor_mode = 2;
    s.delta = 0.1;
    s.nfreq = 100;
    s.nfreq_used = 1;
    s.quake_zone = 1;
    s.ground_class = 2;
    s.quake_dirs = 1;
    s.kled_dyn = 4;
    s.mass_fraction = 0.9;
    s.gamma_g = 1.35;
    s.importance = 1.0;
    s.vertical_share = 0.7;
    s.behaviour[0] = s.behaviour[1] = s.behaviour[2] = 2.5;
    const double spectrum[6] = {0.6, 1.25, 0.1, 0.05, 0.25, 2.0};
    for (int i = 0; i < 6; ++i) s.spectrum_en[i] = spectrum[i];
    return s;
}

ListRecord default_list_record() {
    ListRecord l;
    l.section_view = 1;
    l.at_discontinuities = 1;
    l.divisions = -4;
    l.spacing = 1.0;
    l.stress_step_member = 0.2;
    l.stress_step_section = 8.0;
    l.tol_hinged = 5.0;
    l.tol_splice = 90.0;
    l.tol_corner = 45.0;
    set_field_text(l.doc_graphic, sizeof l.doc_graphic, "grafik");
    l.leading_mask = -1;
    l.label_decimals = 2;
    return l;
}

int list_record_update(const std::function<void(ListRecord&)>& change) {
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) <= 0) list = default_list_record();
    change(list);
    return dbm_put(CHAP_LIST, 1, &list);
}

ViewRecord default_view_record(int j) {
    ViewRecord v;
    if (j == 0) {
        set_field_text(v.name, sizeof v.name, "Vorschau");
    } else {
        char name[sizeof v.name + 1];
        std::snprintf(name, sizeof name, "Ansicht %i", j);
        set_field_text(v.name, sizeof v.name, name);
    }
    const int k = ((j % 7) + 7) % 7;
    for (int a = 0; a < 3; ++a) v.angle[a] = kViewAngles[k][a];
    return v;
}

}  // namespace rumo

int model_init(rumo::RecordStore& store, int type) {
    using namespace rumo;
    store.empty_chapters();
    for (const ChapterDef& c : kChapters)
        store.define(c.no, c.version, c.lrec, c.slots, c.slots, c.name);

    const SystemRecord sys = default_system_record(type);
    store.put(CHAP_RUMO, 1, &sys);
    const ListRecord list = default_list_record();
    store.put(CHAP_LIST, 1, &list);
    for (int g = 0; g < MAX_GROUPS; ++g) {
        AgrpRecord a;
        a.nr = g + 1;
        store.put(CHAP_AGRP, g + 1, &a);
    }
    for (int j = 0; j < VIEW_COUNT; ++j) {
        const ViewRecord v = default_view_record(j);
        store.put(CHAP_VIEW, j + 1, &v);
    }
    return 0;
}

int model_init(int type) {
    return model_init(rumo::dbm_store(), type);
}
