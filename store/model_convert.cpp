// Record conversions of older chapter versions and the checks of records read from files.
#include "store/model_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "store/chapters.h"
#include "store/load_types.h"
#include "store/material_db.h"
#include "store/records.h"

namespace rumo {
namespace {

int32_t i32(const unsigned char* p, int off) {
    int32_t v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

int16_t i16(const unsigned char* p, int off) {
    int16_t v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

double f32(const unsigned char* p, int off) {
    float v;
    std::memcpy(&v, p + off, sizeof v);
    return static_cast<double>(v);
}

double f64(const unsigned char* p, int off) {
    double v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

// Copies at most `max` bytes of the text at `off`, stopping at a NUL; the field stays
// NUL-padded.
void text(char* field, size_t size, const unsigned char* p, int off, size_t max) {
    std::memset(field, 0, size);
    const size_t n = std::min(size, max);
    for (size_t i = 0; i < n && p[off + static_cast<int>(i)] != 0; ++i)
        field[i] = static_cast<char>(p[off + static_cast<int>(i)]);
}

// The 16 name bytes that the first layouts kept in reverse order, from `last` down to `last`-15.
void reversed_name(char* field, const unsigned char* p, int last) {
    unsigned char bytes[16];
    for (int k = 0; k < 16; ++k) bytes[k] = p[last - k];
    text(field, 16, bytes, 0, 16);
}

template <typename R>
void emit(const R& r, std::byte* out) {
    std::memcpy(out, &r, sizeof r);
}

template <typename R>
R as_stored(const unsigned char* old) {
    R r;
    std::memcpy(&r, old, sizeof r);
    return r;
}

constexpr bool is_multiple_of_8(int v) {
    return v % 8 == 0;
}

// Timber's plastic shear threshold from fvk; a strength of 0 or less gives 1 and is counted.
double timber_extra1(double numerator, double fvk, ConvertNote& note) {
    if (fvk > 0 && std::isfinite(fvk)) return numerator / fvk;
    ++note.corrected;
    return 1.0;
}

SystemRecord convert_rumo(int version, const unsigned char* old) {
    SystemRecord s;
    if (version == 1) {
        s = default_system_record(0);
        s.sys_type = old[0];
        s.shear_def = i32(old, 4);
        s.self_weight_lc = i32(old, 16);
        s.half_band = i32(old, 80);
        for (int k = 0; k < 3; ++k) s.gravity[k] = f64(old, 36 + 8 * k);
        if (s.gravity[0] == 0 && s.gravity[1] == 0 && s.gravity[2] == 0) s.gravity[2] = 1;
        s.gamma_g = 1.35;
        s.quake_code = 0;
        s.norm = 200;
    } else {
        s = as_stored<SystemRecord>(old);
        if (version == 2) {
            s.gamma_g = 1.35;
            s.quake_code = 0;
            s.norm = 200;
        } else if (s.gamma_g == 0) {
            s.gamma_g = 1.35;
        }
    }
    // set_system_type makes an unknown type a space frame with its degrees of freedom.
    set_system_type(s, s.sys_type);
    if (s.sys_type == SYS_GRILLAGE) s.theory = -1;
    s.current_group = -1;
    return s;
}

KosyRecord convert_kosy(int version, const unsigned char* old) {
    if (version == 2) return as_stored<KosyRecord>(old);
    KosyRecord k;
    k.nr = i32(old, 0);
    k.phi_x = f32(old, 4);
    k.phi_y = f32(old, 8);
    k.phi_z = f32(old, 12);
    return k;
}

GeleRecord convert_gele(int version, const unsigned char* old) {
    if (version == 2) return as_stored<GeleRecord>(old);
    GeleRecord g;
    g.nr = i32(old, 0);
    for (int i = 0; i < 6; ++i) {
        g.one_sided[i] = static_cast<int16_t>(i32(old, 172 + 4 * i) & 0xFFFF);
        g.spring[i] = f32(old, 4 + 4 * i);
    }
    return g;
}

MateRecord convert_mate(int version, const unsigned char* old, ConvertNote& note) {
    if (version == 3) {
        MateRecord m = as_stored<MateRecord>(old);
        if (m.timber_kind < 0 || m.timber_kind > 5) m.timber_kind = 0;
        if (m.service_class > 0 && m.extra1 == 0) {
            if (m.timber_kind == 0)
                m.extra1 = timber_extra1(2.0, m.strength[3], note);
            else if (m.timber_kind == 1)
                m.extra1 = timber_extra1(2.5, m.strength[3], note);
            else
                m.extra1 = 1;
        }
        if (m.extra3 == 0) m.extra3 = 1.0;
        return m;
    }
    MateRecord m;
    m.nr = i32(old, 0);
    text(m.name, sizeof m.name, old, 4, 31);
    m.E = f64(old, 40);
    m.G = f64(old, 48);
    m.alpha_t = f64(old, 56);
    m.gamma = f64(old, 64);
    m.gamma_m = f64(old, 72);
    switch (old[37]) {
        case 'A':
            // Converted like steel, with the utilisation limits a steel material gets from the
            // material database; without them every stress check would fail.
            m.kind = MAT_STEEL;
            m.strength[0] = f64(old, 80);
            m.extra1 = 1.0;
            m.extra2 = 1.0;
            m.extra3 = 0.5;
            break;
        case 'H':
            m.kind = MAT_TIMBER;
            m.strength[0] = f64(old, 88);
            m.strength[1] = f64(old, 96);
            m.strength[2] = f64(old, 104);
            m.strength[3] = f64(old, 112);
            m.extra1 = timber_extra1(2.0, m.strength[3], note);
            m.extra2 = m.extra3 = 1.0;
            m.service_class = 1;
            break;
        case 'S':
            m.strength[0] = f64(old, 80);
            m.extra1 = m.extra2 = 1.0;
            // "S2" is steel; for the other "S" materials the database knows the kind by the
            // name, and a name it does not know stays steel.
            m.kind = old[38] == '2' ? MAT_STEEL : matdb_kind_of(m.name, MAT_STEEL);
            break;
        default:
            m.kind = 0;
            break;
    }
    return m;
}

QuerRecord convert_quer(int version, const unsigned char* in, double model_version) {
    QuerRecord q;
    if (version == 3) {
        q = as_stored<QuerRecord>(in);
        if ((q.btyp & BTYP_SEPARATE_EDGES) == 0) q.brny = q.brnz;
        q.btyp |= BTYP_SEPARATE_EDGES;
        if (q.IQT == IQT_STATIC) q.npro = 0;
    } else {
        unsigned char old[248];
        std::memcpy(old, in, sizeof old);
        if (model_version < 10.04) {
            std::memset(old + 48, 0, 8);
            const int32_t iqt = static_cast<int32_t>(static_cast<int64_t>(i32(old, 36)) * 100);
            std::memcpy(old + 36, &iqt, 4);
            std::memset(old + 132, 0, 4);
        }
        if (model_version < 10.21) std::memset(old + 244, 0, 2);
        q.nr = i32(old, 0);
        q.IQT = i32(old, 36);
        q.material = i32(old, 40);
        q.DBZ = i32(old, 44);
        q.mirr = i16(old, 244);
        text(q.name, sizeof q.name, old, 4, 32);
        q.dphi = f64(old, 48);
        double* values[] = {&q.phi_y1, &q.hy, &q.hz, &q.Ax, &q.A1, &q.A2, &q.Ix, &q.I1, &q.I2};
        for (int k = 0; k < 9; ++k) *values[k] = f64(old, 56 + 8 * k);
        q.phi_s = f64(old, 192);
        for (int k = 0; k < 8; ++k) q.fv[k] = f32(old, 136 + 4 * k);
        q.minm = f32(old, 168);
        q.maxm = f32(old, 172);
        q.brny = q.brnz = f32(old, 184);
        q.npro = q.IQT == IQT_STATIC ? 0 : i32(old, 132);
        q.btyp = BTYP_SEPARATE_EDGES;
        q.thet = 0;
    }
    // Section objects belong to the running program; the section refresh creates them.
    for (int32_t& h : q.pro) h = -1;
    return q;
}

KnotRecord convert_knot(int version, const unsigned char* old) {
    if (version == 3) return as_stored<KnotRecord>(old);
    KnotRecord k;
    k.nr = i32(old, 0);
    k.kosy = i32(old, 4);
    k.support = i32(old, 8);
    if (version == 1) {
        k.x = f32(old, 12);
        k.y = f32(old, 16);
        k.z = f32(old, 20);
        k.grp.bits[0] = static_cast<uint32_t>(i32(old, 64));
    } else {
        k.mark = i32(old, 56);
        k.eq_pos = i32(old, 48);
        k.eq_max = i32(old, 52);
        k.x = f64(old, 16);
        k.y = f64(old, 24);
        k.z = f64(old, 32);
        k.mass = f64(old, 40);
        k.load_count = i32(old, 60);
        k.load_first = i32(old, 64);
        k.res_first[RES_EVLB] = i32(old, 68);
        k.res_first[RES_EVN1] = 0;
        k.res_first[RES_EVNB] = i32(old, 72);
        k.res_first[RES_EVDB] = i32(old, 76);
        k.grp.bits[0] = static_cast<uint32_t>(i32(old, 12));
    }
    return k;
}

KoppRecord convert_kopp(int version, const unsigned char* in, double model_version) {
    KoppRecord k;
    if (version == 3) {
        k = as_stored<KoppRecord>(in);
    } else {
        k.nr = i32(in, 0);
        k.node_a = i32(in, 4);
        k.node_b = i32(in, 8);
        k.kosy = i32(in, 12);
        k.hinge = i32(in, 16);
        if (version == 1) {
            unsigned char old[172];
            std::memcpy(old, in, sizeof old);
            if (model_version < 10.51) std::memset(old + 144, 0, 16);
            k.hinge_pos = model_version < 10.01 ? 0.5 : f64(old, 20);
            k.dist = f64(old, 28);
            reversed_name(k.name, old, 159);
            k.grp.bits[0] = static_cast<uint32_t>(i32(old, 140));
        } else {
            k.hinge_pos = f64(in, 24);
            k.dist = f64(in, 32);
            for (int j = 0; j < 9; ++j) k.rot[j] = f64(in, 40 + 8 * j);
            k.res_first[RES_EVLB] = i32(in, 112);
            k.res_first[RES_EVN1] = 0;
            k.res_first[RES_EVNB] = i32(in, 116);
            k.res_first[RES_EVDB] = i32(in, 120);
            text(k.name, sizeof k.name, in, 124, 16);
            k.grp.bits[0] = static_cast<uint32_t>(i32(in, 20));
        }
    }
    k.grp.set_new_object(false);
    return k;
}

// The segment count limited to the slots a record has; a negative count, which no layout
// allows, is counted as a correction.
int clamp_segments(int32_t nseg, int slots, ConvertNote& note) {
    if (nseg < 0) ++note.corrected;
    return std::clamp(nseg, 0, std::min(MAX_SEGMENTS, slots));
}

bool convert_stab(int version, const unsigned char* in, int size, double model_version,
                  StabRecord& s, ConvertNote& note) {
    s = StabRecord{};
    if (version == 3) {
        const int h = size;
        const int m = (h - STAB_V3_FIXED) / 8;
        if (h < STAB_V3_FIXED || !is_multiple_of_8(h - STAB_V3_FIXED) || m < 1 ||
            m > STAB_V3_MAX_SLOTS) {
            note.reason = "Datensatzlänge " + std::to_string(h) + " ungültig";
            return false;
        }
        std::memcpy(reinterpret_cast<unsigned char*>(&s), in, 24);
        // Slots beyond m are not in the record: a count above them is a damaged record.
        if (s.nseg > m && m < MAX_SEGMENTS) ++note.corrected;
        s.nseg = clamp_segments(s.nseg, m, note);
        for (int k = 0; k < s.nseg; ++k) {
            s.seg_quer[k] = i32(in, 24 + 4 * k);
            std::memcpy(&s.seg_len[k], in + 24 + 4 * m + 4 * k, 4);
        }
        static_assert(sizeof(StabRecord) - offsetof(StabRecord, length) == 112);
        std::memcpy(reinterpret_cast<unsigned char*>(&s) + offsetof(StabRecord, length),
                    in + 24 + 8 * m, 112);
    } else {
        s.nr = i32(in, 0);
        s.node_a = i32(in, 4);
        s.node_b = i32(in, 8);
        s.hinge_a = i32(in, 12);
        s.hinge_b = i32(in, 16);
        if (version == 1) {
            unsigned char old[256];
            std::memcpy(old, in, sizeof old);
            if (model_version < 10.36) std::memset(old + 232, 0, 16);
            s.nseg = clamp_segments(i32(old, 20), MAX_SEGMENTS, note);
            for (int k = 0; k < MAX_SEGMENTS; ++k) {
                s.seg_quer[k] = i32(old, 28 + 4 * k);
                std::memcpy(&s.seg_len[k], old + 108 + 4 * k, 4);
            }
            s.phi_x = f64(old, 196);
            s.phi_y = f64(old, 204);
            s.phi_z = f64(old, 212);
            reversed_name(s.name, old, 247);
            s.grp.bits[0] = static_cast<uint32_t>(i32(old, 24));
        } else {
            s.nseg = clamp_segments(i32(in, 44), MAX_SEGMENTS, note);
            for (int k = 0; k < MAX_SEGMENTS; ++k) {
                s.seg_quer[k] = i32(in, 48 + 4 * k);
                std::memcpy(&s.seg_len[k], in + 128 + 4 * k, 4);
            }
            s.length = f64(in, 208);
            s.phi_x = f64(in, 216);
            s.phi_y = f64(in, 224);
            s.phi_z = f64(in, 232);
            s.load_count = i32(in, 24);
            s.load_first = i32(in, 28);
            s.res_first[RES_EVLB] = i32(in, 32);
            s.res_first[RES_EVN1] = 0;
            s.res_first[RES_EVNB] = i32(in, 36);
            s.res_first[RES_EVDB] = i32(in, 40);
            text(s.name, sizeof s.name, in, 240, 16);
            s.grp.bits[0] = static_cast<uint32_t>(i32(in, 20));
        }
    }
    s.grp.set_new_object(false);
    return true;
}

LastRecord convert_last(int version, const unsigned char* old) {
    if (version == 2) return as_stored<LastRecord>(old);
    LastRecord l;
    l.target_kind = i32(old, 8);
    l.target = i32(old, 16);
    l.lc = i32(old, 0);
    l.type = i32(old, 4);
    l.ref = i32(old, 12);
    l.a = f32(old, 20);
    l.b = f32(old, 24);
    l.x = f32(old, 28);
    l.y = f32(old, 32);
    l.z = f32(old, 36);
    return l;
}

StlbRecord convert_steu(const unsigned char* old, double model_version) {
    StlbRecord s;
    s.nr = i32(old, 0);
    s.output = 1;
    if (model_version >= 9.81) text(s.name, sizeof s.name, old, 236, 20);
    return s;
}

ListRecord convert_list(const unsigned char* old) {
    ListRecord l = as_stored<ListRecord>(old);
    const int64_t view = std::abs(static_cast<int64_t>(l.section_view));
    l.section_view = view % 10 == 0 ? 1 : static_cast<int32_t>(view);
    if (l.leading_mask == 0) l.leading_mask = -1;
    if (l.divisions == 0) l.divisions = 1;
    if (!(l.spacing >= 0.1)) l.spacing = 0.1;
    if (!(l.stress_step_member >= 0.1)) l.stress_step_member = 0.1;
    l.label_decimals = std::clamp(l.label_decimals, 1, 5);
    return l;
}

// A chapter name as one number, 0 for a name that is not four letters long: the chapter is looked
// up for every record read, and a switch on numbers is far cheaper than string compares.
constexpr uint32_t name_code(std::string_view name) {
    if (name.size() != 4) return 0;
    uint32_t code = 0;
    for (char ch : name) code = code << 8 | static_cast<unsigned char>(ch);
    return code;
}

}  // namespace

int old_record_length(std::string_view c, int v) {
    struct Row {
        uint32_t chapter;
        int version;
        int length;
        constexpr Row(std::string_view c, int v, int l)
            : chapter(name_code(c)), version(v), length(l) {}
    };
    static constexpr Row kRows[] = {
        {"RUMO", 1, 160}, {"RUMO", 2, 288},
        {"RUMO", 3, 288}, {"KOSY", 1, 136},
        {"KOSY", 2, 104}, {"GELE", 1, 196},
        {"GELE", 2, 112}, {"MATE", 1, 136},
        {"MATE", 2, 136}, {"MATE", 3, 168},
        {"QUER", 1, 248}, {"QUER", 2, 248},
        {"QUER", 3, 304}, {"KNOT", 1, 88},
        {"KNOT", 2, 80},  {"KNOT", 3, 120},
        {"KOPP", 1, 172}, {"KOPP", 2, 144},
        {"KOPP", 3, 184}, {"STAB", 1, 256},
        {"STAB", 2, 256}, {"STAB", 3, STAB_V3_MAX_READ},
        {"LAST", 1, 144}, {"LAST", 2, 128},
        {"KOLL", 1, 12},  {"KOLL", 2, 4016},
        {"STEU", 1, 256}, {"STLB", 2, 160},
        {"STNB", 2, 160}, {"DYNA", 2, 128},
        {"EVLB", 2, 224}, {"EVN1", 2, 224},
        {"EVNB", 2, 224}, {"EVDB", 2, 224},
        {"AGRP", 1, 24},  {"AGRP", 2, 24},
        {"VIEW", 1, 88},  {"VIEW", 2, 88},
        {"DOKU", 2, 256}, {"LIST", 2, 208},
    };
    const uint32_t code = name_code(c);
    for (const Row& r : kRows)
        if (code == r.chapter && v == r.version) return r.length;
    return 0;
}

double model_version_of(int version, const unsigned char* old) {
    if (version == 1) return f64(old, 20);
    if (version == 2 || version == 3) return f64(old, 0);
    return 0;
}

bool convert_record(std::string_view c, int v, const unsigned char* old, int size,
                    double model_version, std::byte* out, ConvertNote& note) {
    note = ConvertNote{};
    const int length = old_record_length(c, v);
    const uint32_t code = name_code(c);
    if (length == 0 || (code == name_code("KOLL") && v == 1)) {
        note.reason = "keine Umwandlung";
        return false;
    }
    switch (code) {
        case name_code("RUMO"):
            emit(convert_rumo(v, old), out);
            break;
        case name_code("KOSY"):
            emit(convert_kosy(v, old), out);
            break;
        case name_code("GELE"):
            emit(convert_gele(v, old), out);
            break;
        case name_code("MATE"):
            emit(convert_mate(v, old, note), out);
            break;
        case name_code("QUER"):
            emit(convert_quer(v, old, model_version), out);
            break;
        case name_code("KNOT"):
            emit(convert_knot(v, old), out);
            break;
        case name_code("KOPP"):
            emit(convert_kopp(v, old, model_version), out);
            break;
        case name_code("STAB"): {
            StabRecord s;
            if (!convert_stab(v, old, size, model_version, s, note)) return false;
            emit(s, out);
            break;
        }
        case name_code("LAST"):
            emit(convert_last(v, old), out);
            break;
        case name_code(OLD_LOAD_CASE_CHAPTER):
            emit(convert_steu(old, model_version), out);
            break;
        case name_code("STLB"): {
            StlbRecord s = as_stored<StlbRecord>(old);
            if (s.action > 15) s.action = 15;
            emit(s, out);
            break;
        }
        case name_code("LIST"):
            emit(convert_list(old), out);
            break;
        default:
            // The chapters read as they are stored.
            std::memcpy(out, old, static_cast<size_t>(length));
    }
    return true;
}

bool stored_as_read(std::string_view c, int v, int ic) {
    if (old_record_length(c, v) == 0) return false;
    switch (name_code(c)) {
        // Read as they are stored.
        case name_code("KOSY"):
        case name_code("GELE"):
            if (v != 2) return false;
            break;
        case name_code("KNOT"):
            if (v != 3) return false;
            break;
        // The chapters convert_record converts.
        case name_code("RUMO"):
        case name_code("MATE"):
        case name_code("QUER"):
        case name_code("KOPP"):
        case name_code("STAB"):
        case name_code("LAST"):
        case name_code(OLD_LOAD_CASE_CHAPTER):
        case name_code("STLB"):
        case name_code("LIST"):
            return false;
        default:
            break;
    }
    switch (ic) {
        // The chapters check_record looks into.
        case CHAP_QUER:
        case CHAP_STAB:
        case CHAP_LAST:
        case CHAP_KOLL:
        case CHAP_STLB:
        case CHAP_STNB:
        case CHAP_MATE:
        case CHAP_RUMO:
            return false;
        default:
            return true;
    }
}

namespace {

// Applies `fix` to a copy of the record read as T and writes the copy back. A fix that returns
// false refuses the record, which then stays as it was.
template <class T, class Fix>
bool patch(std::byte* record, Fix fix) {
    T r;
    std::memcpy(&r, record, sizeof r);
    if constexpr (std::is_same_v<decltype(fix(r)), bool>) {
        if (!fix(r)) return false;
    } else {
        fix(r);
    }
    std::memcpy(record, &r, sizeof r);
    return true;
}

}  // namespace

bool check_record(int ic, std::byte* record, ConvertNote& note) {
    auto clamp_field = [&note](int32_t& value, int32_t lo, int32_t hi, int32_t replacement) {
        if (value < lo || value > hi) {
            value = replacement;
            ++note.corrected;
        }
    };
    switch (ic) {
        case CHAP_QUER:
            return patch<QuerRecord>(record, [&](QuerRecord& q) {
                if (q.npro != 0 && q.npro != 1 && q.npro != SECTION_POSITIONS) {
                    q.npro = q.IQT == IQT_STATIC ? 0 : 1;
                    ++note.corrected;
                }
                for (int32_t& h : q.pro) h = -1;
            });
        case CHAP_STAB:
            return patch<StabRecord>(record, [&](StabRecord& s) {
                clamp_field(s.nseg, 0, MAX_SEGMENTS, std::clamp(s.nseg, 0, MAX_SEGMENTS));
            });
        case CHAP_LAST:
            return patch<LastRecord>(record, [&](LastRecord& l) {
                if (l.target_kind != LOAD_ON_NODE && l.target_kind != LOAD_ON_MEMBER) {
                    note.reason = "Lastziel " + std::to_string(l.target_kind) + " ungültig";
                    return false;
                }
                if (l.type < 0 || l.type >= LOAD_TYPE_COUNT) {
                    note.reason = "Lasttyp " + std::to_string(l.type) + " ungültig";
                    return false;
                }
                if (l.lc < 1 || l.lc > MAX_LOAD_CASES) {
                    note.reason = "Lastfall " + std::to_string(l.lc) + " ungültig";
                    return false;
                }
                if (l.target_kind == LOAD_ON_MEMBER && (l.ref < 1 || l.ref > LOAD_REF_COUNT)) {
                    note.reason = "Bezug " + std::to_string(l.ref) + " ungültig";
                    return false;
                }
                clamp_field(l.ref, 0, LOAD_REF_COUNT, 0);
                return true;
            });
        case CHAP_KOLL:
            return patch<KollRecord>(record, [&](KollRecord& k) { clamp_field(k.kled, 0, 5, 0); });
        case CHAP_STLB:
            return patch<StlbRecord>(record, [&](StlbRecord& s) {
                clamp_field(s.kled, 0, 5, 0);
                clamp_field(s.action, -1, 15, s.action > 15 ? 15 : 0);
            });
        case CHAP_STNB:
            return patch<StnbRecord>(
                record, [&](StnbRecord& s) { clamp_field(s.letter, 0, 25, STNB_LETTER_T); });
        case CHAP_MATE:
            return patch<MateRecord>(record,
                                     [&](MateRecord& m) { clamp_field(m.timber_kind, 0, 5, 0); });
        case CHAP_RUMO:
            return patch<SystemRecord>(record, [&](SystemRecord& s) {
                clamp_field(s.kled_dyn, 0, 5, 4);
                clamp_field(s.superposition, 0, 3, 0);
                clamp_field(s.quake_code, 0, 3, 0);
                clamp_field(s.doc_sort, 0, 3, 0);
            });
        default:
            return true;
    }
}

}  // namespace rumo
