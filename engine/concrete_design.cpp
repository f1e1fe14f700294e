// The engine's side of the concrete design library: record filling, rounding, principal axes,
// design-code mapping, the retry on code 4 and the trace file.
#include "engine/concrete_design.h"

#include "engine/combinations.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/stream_file.h"
#include "platform/sections/section_records.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

std::FILE* g_rc_trace = nullptr;
// The trace behind g_rc_trace, and why its last open or close failed.
StreamFile g_rc_trace_file;
std::string g_rc_trace_error;
RcLibrary g_rc_library;
RcCombination g_rc_combination{combi_mode, combi_extreme};

// Design code and country code of the library from the system record's code base.
void set_norm(const SystemRecord& sys, int32_t& norm, int32_t& country) {
    switch (sys.norm / 100) {
        case 2:
            norm = RC_NORM_DIN1045_1;
            country = 0;
            break;
        case 1:
            norm = RC_NORM_EC2;
            country = 0;
            break;
        case 3:
            norm = RC_NORM_SIA262;
            country = 0;
            break;
        case 11:
            norm = RC_NORM_EC2;
            country = 1;
            break;
        default:
            break;
    }
}

SystemRecord read_system() {
    SystemRecord sys{};
    if (dbm_get(CHAP_RUMO, 1, &sys) == 0) sys = SystemRecord{};
    return sys;
}

// N, My and Mz all below 0.01: no longitudinal reinforcement is needed.
bool nothing_to_bend(const double forces[6]) {
    return std::abs(forces[0]) < 0.01 && std::abs(forces[4]) < 0.01 && std::abs(forces[5]) < 0.01;
}

bool is_concrete(const MateRecord& mate) {
    return mate.kind % 100 == MAT_CONCRETE;
}

// Forces of the section's principal axes m and n.
struct AxisForces {
    double N, Vm, Vn, Mx, Mm, Mn;
};

AxisForces principal(const QuerRecord& quer, const double f[6]) {
    const double c = std::cos(quer.phi_s), s = std::sin(quer.phi_s);
    return {f[0], f[1] * c + f[2] * s, -f[1] * s + f[2] * c,
            f[3], f[4] * c + f[5] * s, -f[4] * s + f[5] * c};
}

// The trace is a file: numbers are written without the locale's decimal comma, in the widths
// and precisions of printf's "%W.Pf".
void emit(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), g_rc_trace);
}

std::string fixed(double v, int width, int precision) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

void put(std::string_view prefix, double v, int width, int precision, std::string_view suffix) {
    emit(prefix);
    emit(fixed(v, width, precision));
    emit(suffix);
}

void put_int(std::string_view prefix, int v, std::string_view suffix = "\n") {
    emit(prefix);
    emit(std::to_string(v));
    emit(suffix);
}

}  // namespace

std::string_view rc_code_legend(int number) {
    switch (number) {
        case 1:
            return "\\ql zuwenig Eckpunkte";
        case 2:
            return "\\ql Bei Dehn-bzw. Sicherheitsnachweis AS=0.0";
        case 3:
            return "\\ql Querschnitt ist überbemessen (mue=maxmue)";
        case 4:
        case 6:
            return "\\ql Iteration nach 25 Schritten abgebrochen";
        case 5:
            return "\\ql negative Betonfläche";
        case 7:
            return "\\ql Abbruch bei Bemessung, numerisches Problem";
        case 8:
            return "\\ql Abbruch bei Bemessung, Fehler der Bemessungsbibliothek";
        case 9:
            return "\\ql allgemeiner Abbruch";
        case 10:
            return "\\ql Bemessung ist für diesen Querschnittstyp nicht möglich";
        case 11:
            return "\\ql Randabstand der Bewehrung ist zu groß";
        case 12:
            return "\\ql Betondruckstrebe versagt (V{\\sub Rd,max} überschritten)";
        case 13:
            return "\\ql mehr als 40 Teilelemente, Bemessung unter Überlagerung nicht möglich";
        default:
            return {};
    }
}

RcLibrary& rc_library() {
    return g_rc_library;
}
RcCombination& rc_combination() {
    return g_rc_combination;
}

bool rc_section_dims(int section, RcDims& out) {
    SqsRecord sqs;
    if (TEQ_PRO_GetResultSqs(section, sqs) < 0) return false;
    out = {sqs.web_height,      sqs.web_width,   sqs.upper_width,
           sqs.upper_thickness, sqs.lower_width, sqs.lower_thickness};
    return true;
}

bool rc_trace_open(const char* path) {
    const bool ok = g_rc_trace_file.reopen(path);
    g_rc_trace = g_rc_trace_file.stream();
    g_rc_trace_error = ok ? std::string() : g_rc_trace_file.error();
    return ok;
}

const std::string& rc_trace_error() {
    return g_rc_trace_error;
}

std::FILE* rc_trace_file() {
    return g_rc_trace;
}

float rc_round(double v, int k) {
    const double t = v * k + (v > 0 ? 0.5 : v < 0 ? -0.5 : 0.0);
    // Values beyond the integers (and NaN) pass unrounded for the library to judge.
    if (!(std::abs(t) < 9e18)) return static_cast<float>(v);
    return static_cast<float>(static_cast<double>(static_cast<long long>(t)) / k);
}

RcBendingInput& rc_bending_input_init(RcBendingInput& in) {
    std::memset(&in, 0, sizeof in);
    in.gamma = 1.0f;
    in.B_n = 2.0f;
    in.S_epsu = 5.0f;
    in.S_n = 1.0f;
    in.S_n_ul = in.S_n_ol = in.S_n_ur = in.S_n_or = 1.0f;
    in.minMue = 0.1f;
    in.maxMue = 10.0f;
    return in;
}

RcBendingResult& rc_bending_result_init(RcBendingResult& out) {
    std::memset(&out, 0, sizeof out);
    out.iBewehrungsForm = 1;
    return out;
}

RcShearInput& rc_shear_input_init(RcShearInput& in) {
    std::memset(&in, 0, sizeof in);
    in.iLaenderCode = 1;
    in.Beton = 'N';
    in.iQuer = 1;
    in.iBuegel = 1;
    return in;
}

RcShearResult& rc_shear_result_init(RcShearResult& out) {
    std::memset(&out, 0, sizeof out);
    return out;
}

void rc_trace_bending(int part, const RcBendingInput& in, const RcBendingResult& out) {
    if (g_rc_trace == nullptr) return;
    if (part == 0) {
        put_int(" iNorm        = ", in.iNorm);
        put_int(" iLaenderCode = ", in.iLaenderCode);
        put_int(" iModus       = ", in.iModus);
        put_int(" iBrand       = ", in.iBrand);
        emit("\n");
        const struct Pair {
            const char* left_name;
            float left;
            const char* right_name;
            float right;
        } blocks[3][6] = {
            {{" gamma      = ", in.gamma, "    B_n        = ", in.B_n},
             {" B_betaR    = ", in.B_betaR, "    S_betaS    = ", in.S_betaS},
             {" B_epsd     = ", in.B_epsd, "    S_epsd     = ", in.S_epsd},
             {" B_epsu     = ", in.B_epsu, "    S_epsu     = ", in.S_epsu},
             {" B_epsz     = ", in.B_epsz, "    S_epsz     = ", in.S_epsz},
             {" B_epsv     = ", in.B_epsv, "    S_epsv     = ", in.S_epsv}},
            {{" S_n        = ", in.S_n, "    S_n_ul     = ", in.S_n_ul},
             {" S_betaS_ul = ", in.S_betaS_ul, "    S_betaS_ol = ", in.S_betaS_ol},
             {" S_epsd_ul  = ", in.S_epsd_ul, "    S_epsd_ol  = ", in.S_epsd_ol},
             {" S_epsu_ul  = ", in.S_epsu_ul, "    S_epsu_ol  = ", in.S_epsu_ol},
             {" S_epsz_ul  = ", in.S_epsz_ul, "    S_epsz_ol  = ", in.S_epsz_ol},
             {" S_epsv_ul  = ", in.S_epsv_ul, "    S_epsv_ol  = ", in.S_epsv_ol}},
            {{" S_n_ol     = ", in.S_n_ol, "    S_n_ur     = ", in.S_n_ur},
             {" S_betaS_ur = ", in.S_betaS_ur, "    S_betaS_or = ", in.S_betaS_or},
             {" S_epsd_ur  = ", in.S_epsd_ur, "    S_epsd_or  = ", in.S_epsd_or},
             {" S_epsu_ur  = ", in.S_epsu_ur, "    S_epsu_or  = ", in.S_epsu_or},
             {" S_epsz_ur  = ", in.S_epsz_ur, "    S_epsz_or  = ", in.S_epsz_or},
             {" S_epsv_ur  = ", in.S_epsv_ur, "    S_epsv_or  = ", in.S_epsv_or}},
        };
        for (int b = 0; b < 3; ++b) {
            if (b > 0) emit("\n");
            for (const Pair& p : blocks[b]) {
                put(p.left_name, p.left, 10, 3, "");
                put(p.right_name, p.right, 10, 3, "\n");
            }
        }
        emit("\n");
        put(" N          = ", in.N, 20, 10, "\n");
        put(" My         = ", in.My, 20, 10, "\n");
        put(" Mz         = ", in.Mz, 20, 10, "\n");
        emit("\n");
        put_int(" iQuer      = ", in.iQuer);
        put_int(" iForm      = ", in.iForm);
        put_int(" nZulagey   = ", in.nZulagey);
        put_int(" nZulagez   = ", in.nZulagez);
        put(" AsI_AsEcky = ", in.AsI_AsEcky, 10, 3, "\n");
        put(" AsI_AsEckz = ", in.AsI_AsEckz, 10, 3, "\n");
        emit("\n");
        const struct Right {
            const char* name;
            float value;
        } right[8] = {
            {"    hho        = ", in.hho},    {"    hhu        = ", in.hhu},
            {"    hhl        = ", in.hhl},    {"    hhr        = ", in.hhr},
            {"    Asu        = ", in.Asu},    {"    Aso        = ", in.Aso},
            {"    minMue     = ", in.minMue}, {"    maxMue     = ", in.maxMue},
        };
        for (int i = 0; i < 9; ++i) {
            put(" Quer[" + std::to_string(i) + "]    = ", in.Quer[i], 10, 3, "");
            if (i < 8) put(right[i].name, right[i].value, 10, 3, "\n");
        }
        return;
    }
    emit("\n\n");
    put_int(" ic              = ", out.ic);
    put_int(" iBewehrungsForm = ", out.iBewehrungsForm);
    emit("\n");
    const struct Field {
        const char* name;
        float value;
    } fields[] = {
        {" Ab    = ", out.Ab},    {" As    = ", out.As},    {" mue   = ", out.mue},
        {" gam   = ", out.gam},   {" dmk   = ", out.dmk},   {" alfM  = ", out.alfM},
        {" alfK  = ", out.alfK},  {" alf0  = ", out.alf0},  {" y0    = ", out.y0},
        {" z0    = ", out.z0},    {" ky    = ", out.ky},    {" kz    = ", out.kz},
        {" eps0  = ", out.eps0},  {" eps1B = ", out.eps1B}, {" eps2B = ", out.eps2B},
        {" eps2S = ", out.eps2S},
    };
    for (const Field& f : fields) put(f.name, f.value, 12, 6, "\n");
    emit("\f\n\n");
}

void rc_trace_shear(const RcShearInput& in, const RcShearResult& out) {
    if (g_rc_trace == nullptr) return;
    auto real = [](std::string_view name, float v) { put(name, v, 0, 2, "\n"); };
    emit("\n\nEINGABE **************************************************\n");
    real("Vsd\t\t= ", in.Vsd);
    real("VP\t\t= ", in.VP);
    real("VAufl\t\t= ", in.VAufl);
    real("xP   \t\t= ", in.xP);
    real("Nd   \t\t= ", in.Nd);
    real("Md   \t\t= ", in.Md);
    real("Mxd   \t= ", in.Mxd);
    real("kz\t\t= ", in.kz);
    emit("Beton\t\t= ");
    emit(std::string_view(&in.Beton, 1));
    emit("\n");
    real("Trd\t\t= ", in.Trd);
    real("rhow_min\t= ", in.rhow_min);
    real("fck\t\t= ", in.fck);
    real("fyk\t\t= ", in.fyk);
    real("gammac\t= ", in.gammac);
    real("gammas\t= ", in.gammas);
    real("tau011a\t= ", in.tau011a);
    real("tau011b\t= ", in.tau011b);
    real("tau012\t= ", in.tau012);
    real("tau02\t\t= ", in.tau02);
    real("tau03\t\t= ", in.tau03);
    put_int("iGI\t\t= ", in.iGI);
    put_int("k\t\t\t= ", in.k);
    put_int("K2\t\t= ", in.K2);
    put_int("iPlatt\t= ", in.iPlatt);
    put_int("iQuer\t\t= ", in.iQuer);
    real("d1\t\t= ", in.d1);
    real("d2\t\t= ", in.d2);
    real("As1\t\t= ", in.As1);
    real("As2\t\t= ", in.As2);
    real("As1s\t\t= ", in.As1s);
    real("As2s\t\t= ", in.As2s);
    real("phio\t\t= ", in.phio);
    real("phiu\t\t= ", in.phiu);
    put_int("iBuegel\t= ", in.iBuegel);
    put_int("iVerfa\t= ", in.iVerfa);
    real("alpha\t\t= ", in.alpha);
    real("theta\t\t= ", in.theta);
    put_int("iNoMindest= ", in.iNoMindest);

    emit("\nAUSGABE **************************************************\n");
    const struct Field {
        const char* name;
        float value;
    } results[] = {
        {"Vrd1\t\t= ", out.Vrd1},   {"Vrd2\t\t= ", out.Vrd2},       {"Vrd3\t\t= ", out.Vrd3},
        {"asw\t\t= ", out.asw},     {"aswmin\t= ", out.aswmin},     {"aswQ\t\t= ", out.aswQ},
        {"aswT\t\t= ", out.aswT},   {"Vrd2T\t\t= ", out.Vrd2T},     {"AusnTQ\t= ", out.AusnTQ},
        {"smaxl\t\t= ", out.smaxl}, {"smaxq\t\t= ", out.smaxq},     {"al\t\t= ", out.al},
        {"Td\t\t= ", out.Td},       {"delta_AL\t= ", out.delta_AL}, {"AsT\t\t= ", out.AsT},
        {"theta\t\t= ", out.theta}, {"Tau0\t\t= ", out.Tau0},       {"Tau\t\t= ", out.Tau},
        {"G1\t\t= ", out.G1},       {"FA\t\t= ", out.FA},           {"FV\t\t= ", out.FV},
        {"FB\t\t= ", out.FB},       {"z\t\t\t= ", out.z},           {"uk\t\t= ", out.uk},
        {"Ak\t\t= ", out.Ak},
    };
    for (const Field& f : results) real(f.name, f.value);
    put_int("ib\t\t= ", out.ib);
    put_int("ic\t\t= ", out.ic);
    put_int("id\t\t= ", out.id);
    put_int("icDIN1045\t= ", out.icDIN1045);
}

int rc_design_bending(int member, double x, const RcDims& dims, QuerRecord quer, MateRecord mate,
                      const double forces[6], double out[2]) {
    RcBendingInput in;
    RcBendingResult res;
    rc_bending_input_init(in);
    rc_bending_result_init(res);
    const SystemRecord sys = read_system();
    if (quer.IQT == IQT_STATIC || (quer.btyp & BTYP_DESIGN) == 0 || !is_concrete(mate))
        return RC_NOT_POSSIBLE;

    if (nothing_to_bend(forces)) {
        out[0] = out[1] = 0;
        return 0;
    }
    const AxisForces f = principal(quer, forces);
    in.N = sys.sys_type == SYS_GRILLAGE ? 0.0f : rc_round(f.N, 10);
    in.My = rc_round(f.Mm, 100);
    in.Mz = rc_round(f.Mn, 100);

    set_norm(sys, in.iNorm, in.iLaenderCode);
    in.iModus = 1;
    in.iBrand = 0;
    in.gamma = 1.0f;
    in.B_betaR = static_cast<float>(static_cast<double>(0.85f) * mate.strength[0] / mate.gamma_m);
    in.B_epsd = static_cast<float>(mate.strength[1]);
    in.B_epsu = static_cast<float>(mate.strength[2]);
    in.B_epsz = 0.0f;
    in.B_epsv = 0.0f;
    in.B_n = 2.0f;
    in.S_betaS = static_cast<float>(mate.strength[3] / mate.extra3);
    in.S_epsd = static_cast<float>(-mate.extra1);
    in.S_epsu = 5.0f;
    in.S_epsz = static_cast<float>(mate.extra1);
    in.S_epsv = 0.0f;
    in.S_n = 1.0f;

    const double w = dims.web_width, h = dims.web_height;
    const double bo = dims.upper_width, to = dims.upper_thickness;
    const double bu = dims.lower_width, tu = dims.lower_thickness;
    const double dm = 4 * quer.brny, dn = 4 * quer.brnz;
    auto set_quer = [&](std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) in.Quer[i++] = static_cast<float>(v);
    };
    const bool circle = quer.IQT == IQT_CIRCLE;
    switch (quer.IQT) {
        case IQT_RECTANGLE:
            in.iQuer = RC_SHAPE_RECTANGLE;
            set_quer({w, h});
            if (dm > w || dn > h) return RC_EDGE_TOO_LARGE;
            break;
        case IQT_CIRCLE:
            in.iQuer = RC_SHAPE_CIRCLE;
            set_quer({2 * h});
            if (dn > 2 * h) return RC_EDGE_TOO_LARGE;
            break;
        case IQT_DOUBLE_T:
            in.iQuer = RC_SHAPE_DOUBLE_T;
            set_quer({bo, to, 0, w, h, bu, tu, 0});
            if (dm > w || dn > h + to + tu) return RC_EDGE_TOO_LARGE;
            break;
        case IQT_T_BEAM:
            in.iQuer = RC_SHAPE_T_BEAM;
            if (bo > 0) {
                set_quer({bo, to, w, h, 0});
                if (dm > w || dn > h + to) return RC_EDGE_TOO_LARGE;
            } else {
                set_quer({w, h, bu, tu, 0});
                if (dm > w || dn > h + tu) return RC_EDGE_TOO_LARGE;
            }
            break;
        default:
            return RC_NOT_POSSIBLE;
    }

    in.iForm = circle                              ? RC_FORM_RING
               : (quer.btyp & BTYP_SYMMETRIC) != 0 ? RC_FORM_SYMMETRIC
                                                   : RC_FORM_FREE;
    if ((quer.btyp & BTYP_N_MM_ONLY) != 0 && !circle) in.Mz = 0.0f;
    in.hho = in.hhu = static_cast<float>(quer.brnz);
    in.hhl = in.hhr = static_cast<float>(circle ? quer.brnz : quer.brny);
    in.minMue = static_cast<float>(quer.minm);
    in.maxMue = static_cast<float>(quer.maxm);
    in.S_epsu = 5.0f;
    in.option268 = 1;

    g_rc_library.bending(&in, &res);
    int repeats = 0;
    while (res.ic == 4 && repeats < RC_MAX_RETRIES) {
        in.minMue = in.minMue + 0.1f;
        ++repeats;
        g_rc_library.bending(&in, &res);
    }

    if (g_rc_trace != nullptr) {
        put_int("Stab ", member, ", x=");
        put("", x, 0, 3, ", typ=");
        put_int("", quer.btyp, ", iter=");
        put_int("", repeats, ", min.mue=");
        put("", in.minMue, 0, 3, ", max.mue=");
        put("", in.maxMue, 0, 3, "\n\n");
        rc_trace_bending(0, in, res);
        rc_trace_bending(1, in, res);
    }

    const double as = res.As;
    if (res.iBewehrungsForm == RC_LAYOUT_ALL_UPPER) {
        out[0] = 0;
        out[1] = as;
    } else if (res.iBewehrungsForm == RC_LAYOUT_ALL_LOWER) {
        out[0] = as;
        out[1] = 0;
    } else {
        out[0] = out[1] = as / 2;
    }
    return -std::min(res.ic, 9);
}

int rc_design_shear(int member, double x, const RcDims& dims, QuerRecord quer, MateRecord mate,
                    const double forces[6], double out[3]) {
    (void)member;
    (void)x;
    RcShearInput in;
    RcShearResult res;
    rc_shear_input_init(in);
    rc_shear_result_init(res);
    const SystemRecord sys = read_system();
    if ((quer.btyp & BTYP_DESIGN) == 0 || !is_concrete(mate)) return RC_NOT_POSSIBLE;

    const double w = dims.web_width, h = dims.web_height;
    const double height = h + dims.upper_thickness + dims.lower_thickness;
    set_norm(sys, in.iNorm, in.iLaenderCode);
    in.fck = static_cast<float>(mate.strength[0]);
    in.fyk = static_cast<float>(mate.strength[3]);
    in.gammac = static_cast<float>(mate.gamma_m);
    in.gammas = static_cast<float>(mate.extra3);
    in.theta = quer.thet;

    if (quer.IQT != IQT_RECTANGLE && quer.IQT != IQT_DOUBLE_T && quer.IQT != IQT_T_BEAM)
        return RC_NOT_POSSIBLE;
    if (4 * quer.brny > w || 4 * quer.brnz > height) return RC_EDGE_TOO_LARGE;

    out[0] = out[1] = out[2] = 0;
    const AxisForces f = principal(quer, forces);
    // The worst code the library reported: the struts failing or values it refused.
    int code = 0;
    auto design = [&](double& result, double factor) {
        g_rc_library.shear(&in, &res);
        result = res.asw * factor;
        if (res.ic == 1 && code == 0) code = RC_STRUTS_CRUSHED;
        if (res.ic != 0 && res.ic != 1) code = -9;
        rc_trace_shear(in, res);
    };

    in.iNoMindest = (quer.btyp & BTYP_MIN_STIRRUPS_VM) != 0 ? 0 : 1;
    in.Quer[0] = static_cast<float>(height);
    in.Quer[1] = static_cast<float>(w);
    in.Nd = rc_round(f.N, 100);
    in.Mxd = 0.0f;
    in.Vsd = rc_round(f.Vm, 100);
    in.Md = rc_round(f.Mn, 100);
    in.d1 = in.d2 = static_cast<float>(quer.brny);
    if (std::abs(in.Vsd) > 0.1f) design(out[0], 1.0);

    in.iNoMindest = (quer.btyp & BTYP_MIN_STIRRUPS_VN) != 0 ? 0 : 1;
    in.Quer[0] = static_cast<float>(w);
    in.Quer[1] = static_cast<float>(height);
    in.Nd = rc_round(f.N, 100);
    in.Vsd = rc_round(f.Vn, 100);
    in.Md = rc_round(f.Mm, 100);
    in.d1 = in.d2 = static_cast<float>(quer.brnz);
    if (std::abs(in.Vsd) > 0.1f) design(out[1], 1.0);

    in.iNoMindest = (quer.btyp & BTYP_MIN_STIRRUPS_MX) != 0 ? 0 : 1;
    in.Nd = rc_round(f.N, 100);
    in.Mxd = rc_round(f.Mx, 100);
    in.Vsd = 0.0f;
    in.Md = 0.0f;
    in.d1 = in.d2 = static_cast<float>(std::min(quer.brny, quer.brnz));
    if (std::abs(in.Mxd) > 0.1f) design(out[2], 0.5);
    return code;
}

int rc_design_bending(int member, double x, int section, QuerRecord quer, MateRecord mate,
                      const double forces[6], double out[2]) {
    if (quer.IQT == IQT_STATIC || (quer.btyp & BTYP_DESIGN) == 0 || !is_concrete(mate))
        return RC_NOT_POSSIBLE;
    // Nothing to design needs no dimensions either.
    if (nothing_to_bend(forces)) {
        out[0] = out[1] = 0;
        return 0;
    }
    RcDims dims;
    if (!rc_section_dims(section, dims)) return RC_NOT_POSSIBLE;
    return rc_design_bending(member, x, dims, quer, mate, forces, out);
}

int rc_design_shear(int member, double x, int section, QuerRecord quer, MateRecord mate,
                    const double forces[6], double out[3]) {
    if ((quer.btyp & BTYP_DESIGN) == 0 || !is_concrete(mate)) return RC_NOT_POSSIBLE;
    RcDims dims;
    if (!rc_section_dims(section, dims)) return RC_NOT_POSSIBLE;
    return rc_design_shear(member, x, dims, quer, mate, forces, out);
}

int rc_design_bending_parts(int member, double x, int section, QuerRecord quer, MateRecord mate,
                            int n, const int sets[], const double (*forces)[6], double out[2],
                            int governing[2]) {
    out[0] = out[1] = 0;
    governing[0] = governing[1] = 0;
    if ((quer.btyp & BTYP_DESIGN) == 0 || !is_concrete(mate)) return RC_NOT_POSSIBLE;
    if (g_rc_combination.mode == nullptr || g_rc_combination.extreme == nullptr ||
        g_rc_combination.mode() == 0)
        return RC_NOT_POSSIBLE;
    SectionValues t;
    if (TEQ_PRO_GetResultTqs(section, 0, t) < 0) return RC_NOT_POSSIBLE;
    const int parts = TEQ_PRO_GetnTqe(section, 0);
    if (parts > 40) return RC_TOO_MANY_PARTS;
    // Values at +80, +104, +112 and +128 of the section's value record.
    const double area = t.v[SV_AREA], iz = t.v[SV_IZ], iy = t.v[SV_IY], iyz = t.v[SV_IYZ];
    const double d = iz * iy - iyz * iyz;
    // A section without area or stiffness gives no stresses to compare.
    if (!(area > 0) || !(std::abs(d) > 0) || !std::isfinite(d)) return RC_NOT_POSSIBLE;

    const size_t rows = n > 0 ? static_cast<size_t>(n) : 0;
    std::vector<double> table(rows * 4);
    for (size_t i = 0; i < rows; ++i) {
        table[i * 4 + 0] = forces[i][0];
        table[i * 4 + 1] = forces[i][4];
        table[i * 4 + 2] = forces[i][5];
    }
    std::vector<std::array<double, 3>> earlier;
    for (int e = 0; e < parts; ++e) {
        TqeRecord part;
        if (TEQ_PRO_GetResultTqe(section, 0, e, part) < 0) continue;
        const double k_n = 1 / area;
        const double k_my = (part.z1 * iz - part.y1 * iyz) / d;
        const double k_mz = (part.z1 * iyz - part.y1 * iy) / d;
        for (size_t i = 0; i < rows; ++i) {
            double* row = &table[i * 4];
            row[3] = 10 * row[0] * k_n + 1000 * row[1] * k_my + 1000 * row[2] * k_mz;
        }
        double g_out[4] = {};
        const int g = g_rc_combination.extreme(n, 4, 6, sets, table.data(), g_out, 0.001, nullptr);
        const std::array<double, 3> key = {g_out[0], g_out[1], g_out[2]};
        const bool repeat = std::any_of(earlier.begin(), earlier.end(), [&](const auto& k) {
            return std::abs(k[0] - key[0]) < 0.01 && std::abs(k[1] - key[1]) < 0.01 &&
                   std::abs(k[2] - key[2]) < 0.01;
        });
        if (repeat) continue;
        earlier.push_back(key);
        const double element_forces[6] = {key[0], 0, 0, 0, key[1], key[2]};
        double result[2] = {0, 0};
        const int code = rc_design_bending(member, x, section, quer, mate, element_forces, result);
        if (code != 0) {
            governing[0] = governing[1] = g;
            return code;
        }
        if (result[0] > out[0]) {
            out[0] = result[0];
            governing[0] = g;
        }
        if (result[1] > out[1]) {
            out[1] = result[1];
            governing[1] = g;
        }
    }
    return 0;
}

}  // namespace rumo
