// The input-data chapters of the result document.
#include "output/input_chapters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/section_records.h"
#include "platform/sections/section_report.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/material_db.h"

namespace rumo {
namespace {

std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

constexpr double RAD_TO_DEG = 45.0 / 0.78539816339744830962;  // 45 / arctan 1

void begin_table(const std::vector<double>& w) {
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
}

void cells(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) RTFX_CellText(t);
}

// The system type of g_output_header; an unknown type counts as a space frame.
int system_type() {
    const int t = g_output_header.sys_type;
    return t == SYS_PLANE_FRAME || t == SYS_GRILLAGE ? t : SYS_SPACE_FRAME;
}

// Whether an object is left out because it is not in the current group.
bool outside_group(const GroupMask& mask) {
    const int g = g_output_header.current_group;
    return g >= 0 && !mask.contains(g);
}

// The records of chapter `ic` in sort order that `keep` accepts.
template <class R, class Keep>
std::vector<R> records(int ic, Keep keep) {
    std::vector<R> out;
    const int count = dbm_nrec(ic);
    for (int lr = 1; lr <= count; ++lr) {
        R r;
        if (dbm_sget(ic, lr, &r) && keep(r)) out.push_back(r);
    }
    return out;
}

template <class R>
std::vector<R> group_records(int ic) {
    return records<R>(ic, [](const R& r) { return !outside_group(r.grp); });
}

bool node_position(int nr, double xyz[3]) {
    KnotRecord k;
    if (nr <= 0 || !dbm_get(CHAP_KNOT, nr, &k)) return false;
    xyz[0] = k.x;
    xyz[1] = k.y;
    xyz[2] = k.z;
    return true;
}

// The name cell of a material: a concrete's name and that of its reinforcing steel, each read
// within its own part of the field.
std::string material_name(const MateRecord& m) {
    if (m.kind % 100 == MAT_CONCRETE)
        return rtf_escape_field(m.name, MATE_CONCRETE_NAME) + " + " +
               rtf_escape_field(m.name + MATE_CONCRETE_NAME, sizeof m.name - MATE_CONCRETE_NAME);
    return rtf_escape_field(m.name, sizeof m.name);
}

// One value of a material block: label, symbol, "=", value, unit.
struct MaterialValue {
    std::string label;
    const char* symbol;
    double value;
    const char* format;
    const char* unit;
};

// The rows of values of a material block by its kind; one or two values a row.
std::vector<std::vector<MaterialValue>> material_rows(const MateRecord& m) {
    constexpr const char* kNmm2 = "\\ql N/mm\\super 2";
    constexpr const char* kPerMille = "\\ql o/oo";
    const MaterialValue e{tr("\\ql Elastizitätsmodul"), "\\ql E", m.E, "@0", kNmm2};
    const MaterialValue g{tr("\\ql Schubmodul"), "\\ql G", m.G, "@0", kNmm2};
    const MaterialValue at{tr("\\ql Temp.-koeffizient"), "\\ql {\\f2 a}\\sub  T", m.alpha_t, "@6",
                           "\\ql 1/°C"};
    const MaterialValue gamma{tr("\\ql spezif. Gewicht"), "\\ql \\f2 g", m.gamma, "@2",
                              "\\ql kN/m\\super 3"};
    const MaterialValue gm{tr("\\ql Sicherheitsbeiwert"), "\\ql {\\f2 g}\\sub  M", m.gamma_m, "@2",
                           " "};
    auto value = [&](const char* label, const char* symbol, double v, const char* unit) {
        return MaterialValue{tr(label), symbol, v, "@2", unit};
    };
    switch (m.kind % 100) {
        case MAT_STEEL:
            return {{e, value("\\ql Streckgrenze", "\\ql f\\sub  Y, k", m.strength[0], kNmm2)},
                    {g},
                    {at},
                    {gamma},
                    {gm}};
        case MAT_TIMBER: {
            static const char* const moisture[4] = {" ", "5-15%", "10-20%", "12-24%"};
            const int sc = m.service_class;
            const std::string service = format_c("\\ql NKL%i: %s %s", sc, tr("Feuchte").c_str(),
                                                 moisture[sc >= 1 && sc <= 3 ? sc : 0]);
            return {
                {e, value("\\ql zul. Zugspannung", "\\ql f\\sub  t, k", m.strength[0], kNmm2)},
                {g, value("\\ql zul. Druckspannung", "\\ql f\\sub  c, k", m.strength[1], kNmm2)},
                {at, value("\\ql zul. Biegespannung", "\\ql f\\sub  m, k", m.strength[2], kNmm2)},
                {gamma,
                 value("\\ql zul. Schubspannung", "\\ql f\\sub  v, k", m.strength[3], kNmm2)},
                {gm, MaterialValue{service, "\\ql k\\sub  cr", m.extra1, "@2", " "}}};
        }
        case MAT_CONCRETE:
            return {{e, value("\\ql\\b Beton: \\b0 Druckfestigkeit", "\\ql f\\sub  c, k",
                              m.strength[0], kNmm2)},
                    {g, value("\\ql Proportionalitätsgrenze", "\\ql {\\f2 e}\\sub  c1",
                              m.strength[1], kPerMille)},
                    {at, value("\\ql zul. Betonstauchung", "\\ql {\\f2 e}\\sub  c1u", m.strength[2],
                               kPerMille)},
                    {gamma, value("\\ql\\b Stahl: \\b0 Streckgrenze", "\\ql f\\sub  Y, k",
                                  m.strength[3], kNmm2)},
                    {gm, value("\\ql Dehnung Streckgrenze", "\\ql {\\f2 e}\\sub  Y, d", m.extra1,
                               kPerMille)},
                    {value("\\ql für Betonstahl", "\\ql {\\f2 g}\\sub  sg", m.extra3, " "),
                     value("\\ql zul. Stahldehnung", "\\ql {\\f2 e}\\sub  s, zul", m.extra2,
                           kPerMille)}};
        case MAT_ALUMINIUM:
            return {{e, value("\\ql Streckgrenze", "\\ql f\\sub  o", m.strength[0], kNmm2)},
                    {g, value("\\ql maximale Blechdicke", "\\ql t\\sub  max", m.strength[1],
                              "\\ql mm")},
                    {at},
                    {gamma},
                    {gm}};
        default:
            return {{e}, {g}, {at}, {gamma}, {gm}};
    }
}

// The head row of a material: number, kind, standard and name.
void material_head(const MateRecord& m) {
    RTFX_CellText(tr("\\ql Material"));
    RTFX_CellInt("@0", m.nr);
    RTFX_CellText(tr(matkind_text(m.kind, 0)));
    RTFX_CellText(rtf_escape(matkind_text(m.kind, 3)));
    RTFX_CellText(material_name(m));
}

}  // namespace

void rtf_kosy_table(int level) {
    const auto systems = records<KosyRecord>(CHAP_KOSY, [](const KosyRecord&) { return true; });
    if (systems.empty()) return;
    const int type = system_type();
    RTFX_Paragraph(level, tr("Koordinatensysteme"));
    if (type == SYS_SPACE_FRAME) {
        begin_table({1.2, 2.2, 2.2, 2.2});
        RTFX_RowStyle(1);
        cells({"KOSY", tr("1.Drehung"), tr("2.Drehung"), tr("3.Drehung")});
        cells({" ", "{\\f2 j}{\\sub Z} [°]", "{\\f2 j}{\\sub Y'} [°]", "{\\f2 j}{\\sub X''} [°]"});
    } else {
        begin_table({1.2, 2.2});
        RTFX_RowStyle(1);
        cells({"KOSY", tr("Drehung")});
        cells({" ", type == SYS_PLANE_FRAME ? "{\\f2 a}{\\sub Y}[°]" : "{\\f2 a}{\\sub Z}[°]"});
    }
    RTFX_RowStyle(0);
    for (const KosyRecord& k : systems) {
        RTFX_CellInt("@0", k.nr);
        if (type == SYS_SPACE_FRAME) {
            RTFX_CellDouble("@3", k.phi_z);
            RTFX_CellDouble("@3", k.phi_y);
            RTFX_CellDouble("@3", k.phi_x);
        } else {
            RTFX_CellDouble("@3", type == SYS_PLANE_FRAME ? k.phi_y : k.phi_z);
        }
    }
    RTFX_EndTable();
}

void rtf_gele_table(int level) {
    const auto types = records<GeleRecord>(CHAP_GELE, [](const GeleRecord&) { return true; });
    if (types.empty()) return;
    static const char* const labels[6] = {"C\\sub X",  "C\\sub Y",  "C\\sub Z",
                                          "C\\sub mX", "C\\sub mY", "C\\sub mZ"};
    std::vector<int> active;
    for (int d = 0; d < 6; ++d)
        if (g_output_header.dof_active[d]) active.push_back(d);
    RTFX_Paragraph(level, tr("Lager- und Gelenktypen"));
    std::vector<double> head = {1.2}, body = {1.2};
    std::vector<std::string> row1 = {"GELE"}, row2 = {" "};
    for (int d : active) {
        head.push_back(2.4);
        body.insert(body.end(), {2.1, 0.3});
        row1.push_back(labels[d]);
        row2.push_back(d < 3 ? "[kN/m]" : "[kNm/rad]");
    }
    begin_table(head);
    RTFX_RowStyle(1);
    cells(row1);
    cells(row2);
    begin_table(body);
    RTFX_RowStyle(0);
    for (const GeleRecord& g : types) {
        RTFX_CellInt("@0", g.nr);
        for (int d : active) {
            const double c = g.spring[d];
            if (c < 0)
                RTFX_CellText(tr("starr"));
            else if (c == 0)
                RTFX_CellText(tr("frei"));
            else
                RTFX_CellDouble("@0", c);
            const int side = g.one_sided[d];
            RTFX_CellText(side < 0 ? "\\b n" : side > 0 ? "\\b p" : " ");
        }
    }
    RTFX_EndTable();
    RTFX_Paragraph(0, tr("Bei Nichtlinearer Berechnung (NB) können die mit {\\b p} bzw. {\\b n} "
                         "gekennzeichneten Federkomponenten nur {\\b positive} bzw. {\\b negative} "
                         "Kräfte oder Momente übertragen (Nur bei Auflagern und Kopplungen, nicht "
                         "jedoch bei Stabendgelenken!)"));
}

void rtf_mate_table(int level) {
    const auto materials = records<MateRecord>(CHAP_MATE, [](const MateRecord&) { return true; });
    if (materials.empty()) return;
    RTFX_Paragraph(level, tr("Materialkonstanten"));
    for (const MateRecord& m : materials) {
        begin_table({2.2, 1.0, 3.2, 3.2, 6.4});
        RTFX_RowStyle(1);
        material_head(m);
        begin_table({3.2, 0.8, 0.4, 2.0, 1.7, 3.9, 1.0, 0.4, 1.4, 1.2});
        RTFX_RowStyle(3);
        for (const auto& row : material_rows(m)) {
            for (const MaterialValue& v : row) {
                RTFX_CellText(v.label);
                RTFX_CellText(v.symbol);
                RTFX_CellText("=");
                RTFX_CellDouble(v.format, v.value);
                RTFX_CellText(v.unit);
            }
            RTFX_EndRow();
        }
        RTFX_EndTable();
        RTFX_Paragraph(0, " ");
    }
}

namespace {

// The tension/compression property of a section.
std::string tension_text(int dbz) {
    switch (dbz) {
        case -1:
            return tr("nur Druck");
        case 0:
            return tr("Zug + Druck");
        case 1:
            return tr("nur Zug");
        default:
            return format_c("%s<%.2lfNki", tr("Zug + Druck").c_str(), (dbz / 10) * 0.01);
    }
}

// The picture style of the section blocks: 1 normal, 2 large, negative with the plate list.
int section_style() {
    switch (g_output_list.section_view / 10) {
        case 1:
            return 2;
        case 10:
            return -1;
        case 11:
            return -2;
        default:
            return 1;
    }
}

// The values of a section given by them alone, three a row.
void static_values(const QuerRecord& q, const MateRecord& m) {
    begin_table({1.0, 0.4, 1.6, 2.0, 1.0, 0.4, 2.6, 2.0, 1.0, 0.4, 2.6, 1.0});
    RTFX_RowStyle(3);
    auto value = [](const char* label, double v, const char* format, const char* unit) {
        RTFX_CellText(label);
        RTFX_CellText("=");
        RTFX_CellDouble(format, v);
        RTFX_CellText(unit);
    };
    value("g ", m.gamma * q.Ax * 0.0001, "@2", "\\ql kN/m");
    value("A\\sub X ", q.Ax, "@1", "\\ql cm\\super 2");
    value("I\\sub X ", q.Ix, "@1", "\\ql cm\\super 4");
    value("h\\sub Y ", q.hy, "@2", "\\ql cm");
    value("A\\sub Y ", q.A1, "@1", "\\ql cm\\super 2");
    value("I\\sub Y ", q.I1, "@1", "\\ql cm\\super 4");
    value("h\\sub Z ", q.hz, "@2", "\\ql cm");
    value("A\\sub Z ", q.A2, "@1", "\\ql cm\\super 2");
    value("I\\sub Z ", q.I2, "@1", "\\ql cm\\super 4");
    RTFX_EndTable();
}

void reinforcement_table(const QuerRecord& q) {
    begin_table({3.0, 2.5, 2.4, 3.7, 2.2, 2.2});
    RTFX_RowStyle(3);
    RTFX_CellText(tr("\\ql Längsbewehrung:"));
    if (q.IQT == IQT_CIRCLE) {
        cells({tr("auf Umfang"), tr("\\ql  8 Eisen"), tr("Randabstand")});
        RTFX_CellDouble("d{\\sub n} = @1cm", q.brnz);
        RTFX_EndTable();
        return;
    }
    if (q.btyp & BTYP_SYMMETRIC)
        cells({tr("symmetrisch"), "\\ql  A{\\sub so} = A{\\sub su}"});
    else
        cells({tr("unsymmetrisch"), "\\ql  A{\\sub so} {\\f2 ¹} A{\\sub su}"});
    RTFX_CellText(tr("Randabstand"));
    RTFX_CellDouble("d{\\sub n} = @1cm", q.brnz);
    RTFX_CellDouble("d{\\sub m} = @1cm", q.brny);
    cells({tr("\\ql Schubbewehrung:"), tr("Druckstrebe"), tr("für Querkraft")});
    if (q.thet > 0)
        RTFX_CellFloat("\\ql  {\\f2 q} = @1°", q.thet);
    else
        RTFX_CellText(tr("\\ql  {\\f2 q} optimiert für min.A\\sub sw"));
    cells({tr("für Torsion"), "\\ql  {\\f2 q} = 45.0°"});
    RTFX_EndTable();
}

// The library's blocks of a section's profiles, the first and the last of a haunch. False when
// the record holds no profile count it can hold or the library knows no object behind a handle.
bool section_blocks(const QuerRecord& q, const MateRecord& m) {
    const int p = q.npro;
    if (p != 1 && p != SECTION_POSITIONS) return false;
    const bool reinforced = (q.btyp & BTYP_DESIGN) && m.kind % 100 == MAT_CONCRETE;
    const int style = section_style();
    const int mode = reinforced ? std::abs(style) + 20 : style;
    const double values[SB_COUNT] = {m.gamma, q.Ix,   q.A1,    q.A2,  q.dphi * RAD_TO_DEG,
                                     q.brnz,  q.dphi, q.phi_s, q.brny};
    SectionValues probe;
    for (int handle : {q.pro[0], q.pro[p - 1]})
        if (TEQEXT_GetValues(handle, probe) != 1) return false;
    if (p == 1) {
        TEQEXT_Reinforcement(q.pro[0], mode, 0, "", q.mirr, values);
    } else {
        TEQEXT_Reinforcement(q.pro[0], mode, 0, "\\ql\\b Voute x/l = 0.0: ", q.mirr, values);
        TEQEXT_Reinforcement(q.pro[p - 1], mode, 0, "\\ql\\b Voute x/l = 1.0: ", q.mirr, values);
    }
    if (reinforced) reinforcement_table(q);
    return true;
}

}  // namespace

void rtf_quer_table(int level) {
    const auto sections = records<QuerRecord>(CHAP_QUER, [](const QuerRecord&) { return true; });
    if (sections.empty()) return;
    RTFX_Paragraph(level, tr("Querschnittswerte"));
    RTFX_Paragraph(0, tr("Mit * gekennzeichnete Querschnittswerte sind nicht vom Programm "
                         "ermittelt und werden auch in gevouteten Bereichen konstant angesetzt!"));
    for (const QuerRecord& q : sections) {
        MateRecord m;
        if (!dbm_get(CHAP_MATE, q.material, &m)) m = MateRecord{};
        RTFX_Paragraph(0, "\\keep0 ");
        begin_table({2.2, 1.0, 3.0, 4.0, 5.8});
        RTFX_RowStyle(1);
        std::string type;
        TEQEXT_TypeText(q.IQT, type);
        RTFX_CellText(tr("\\ql Querschnitt"));
        RTFX_CellInt("@0", q.nr);
        RTFX_CellText(rtf_escape(type));
        RTFX_CellText(tension_text(q.DBZ));
        RTFX_CellText(rtf_escape_field(q.name, sizeof q.name));
        material_head(m);
        RTFX_EndTable();
        if (q.npro <= 0) {
            static_values(q, m);
        } else if (!section_blocks(q, m)) {
            RTFX_Paragraph(0, tr("Die Profildaten sind nicht verfügbar; ausgegeben werden die "
                                 "gespeicherten Querschnittswerte."));
            static_values(q, m);
        }
    }
}

void rtf_knot_table(int level) {
    const auto nodes = group_records<KnotRecord>(CHAP_KNOT);
    if (nodes.empty()) return;
    const int type = system_type();
    RTFX_Paragraph(level, tr("Knoten"));
    rtf_group_note(0);
    std::vector<std::string> head = {"KNOT", "KOSY", "GELE", "{x\\sub G} [m]"};
    if (type != SYS_PLANE_FRAME) head.push_back("{y\\sub G} [m]");
    if (type != SYS_GRILLAGE) head.push_back("{z\\sub G} [m]");
    std::vector<double> w = {1.2, 1.2, 1.2, 2.0, 2.0, 2.0};
    w.resize(head.size());
    begin_table(w);
    RTFX_RowStyle(1);
    cells(head);
    RTFX_RowStyle(0);
    for (const KnotRecord& k : nodes) {
        RTFX_CellInt("@0", k.nr);
        RTFX_CellInt("@0", k.kosy);
        RTFX_CellInt("@0", k.support);
        RTFX_CellDouble("@3", k.x);
        if (type != SYS_PLANE_FRAME) RTFX_CellDouble("@3", k.y);
        if (type != SYS_GRILLAGE) RTFX_CellDouble("@3", k.z);
    }
    RTFX_EndTable();
}

void rtf_kopp_table(int level) {
    const auto couplings = group_records<KoppRecord>(CHAP_KOPP);
    if (couplings.empty()) return;
    RTFX_Paragraph(level, tr("Kopplungen"));
    rtf_group_note(0);
    begin_table({1.2, 4.8, 2.4, 1.8, 3.0, 1.8});
    RTFX_RowStyle(1);
    cells({"KOPP", " ", tr("Knoten"), tr("Länge"), tr("Gelenktyp"), tr("Richtung")});
    begin_table({1.2, 4.8, 1.2, 1.2, 1.8, 1.8, 1.2, 1.8});
    cells({" ", " ", "A", "E", "L [m]", "a [m]", "GELE", "KOSY"});
    RTFX_RowStyle(0);
    bool neglected = false;
    for (const KoppRecord& k : couplings) {
        double a[3] = {}, b[3] = {};
        double length = 0;
        if (node_position(k.node_a, a) && node_position(k.node_b, b))
            length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                               (b[2] - a[2]) * (b[2] - a[2]));
        const bool negative = k.hinge_pos < 0;
        neglected = neglected || negative;
        RTFX_CellInt("@0", k.nr);
        RTFX_CellText("\\b\\ql  " + rtf_escape_field(k.name, sizeof k.name));
        RTFX_CellInt("@0", k.node_a);
        RTFX_CellInt("@0", k.node_b);
        RTFX_CellDouble("@3", length);
        RTFX_CellDouble("@3", negative ? -1.0 : k.hinge_pos * length);
        RTFX_CellInt("@0", k.hinge);
        RTFX_CellInt("@0", k.kosy);
    }
    RTFX_EndTable();
    if (neglected)
        RTFX_Paragraph(0, tr("\\b => für a<0 wird die Länge der Kopplung vernachlässigt!"));
}

void rtf_stab_table(int level) {
    const auto members = group_records<StabRecord>(CHAP_STAB);
    if (members.empty()) return;
    RTFX_Paragraph(level, tr("Stäbe"));
    rtf_group_note(0);
    const std::vector<double> columns = {1.2, 1.2, 1.2, 1.2, 1.2, 1.7, 1.7, 1.7, 1.9, 1.8, 1.2};
    begin_table({1.2, 2.4, 2.4, 5.1, 1.9, 3.0});
    RTFX_RowStyle(1);
    cells({"STAB", tr("Knoten"), tr("Gelenktyp"), tr("Drehung (global=>lokal)"), " ",
           tr("Querschnitt")});
    begin_table(columns);
    cells({" ", "A", "E", "A", "E", "1.{\\f2 a}{\\sub Z} [°]", "2.{\\f2 a}{\\sub Y'} [°]",
           "3.{\\f2 a}{\\sub X''} [°]", "{\\f2 S} L [m]", "L{\\sub i} [m]", "QUER"});
    for (const StabRecord& s : members) {
        begin_table({1.2, 4.8});
        RTFX_RowStyle(3);
        RTFX_CellInt("\\b @0", s.nr);
        RTFX_CellText("\\b\\ql  " + rtf_escape_field(s.name, sizeof s.name));
        begin_table(columns);
        RTFX_RowStyle(0);
        RTFX_CellInt("\\cf16 @0", s.nr);
        for (int n : {s.node_a, s.node_b, s.hinge_a, s.hinge_b}) RTFX_CellInt("@0", n);
        for (double phi : {s.phi_z, s.phi_y, s.phi_x}) RTFX_CellDouble("@3", phi * RAD_TO_DEG);
        RTFX_CellDouble("@3", s.length);
        RTFX_CellFloat("@3", s.seg_len[0]);
        RTFX_CellInt("@0", s.seg_quer[0]);
        const int segments = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        for (int k = 1; k < segments; ++k) {
            RTFX_CellInt("\\cf16 @0", s.nr);
            for (int blank = 0; blank < 8; ++blank) RTFX_CellText(" ");
            RTFX_CellFloat("@3", s.seg_len[k]);
            RTFX_CellInt("@0", s.seg_quer[k]);
        }
    }
    RTFX_EndTable();
}

namespace {

// A cross-section's share of the mass determination.
struct MassEntry {
    QuerRecord quer;
    int material = 0;
    double length = 0;  // m
    double weight = 0;  // kN/m
};

// The area [cm²] that weighs: a haunch's is the mean of its end profiles where the section
// library has them; a section whose profile count is not one the record can hold counts by its
// stored values.
double weighing_area(const QuerRecord& q) {
    double area = q.Ax;
    const int p = q.npro;
    if (p <= 1 || p > SECTION_POSITIONS) return area;
    SectionValues v;
    if (TEQEXT_GetValues(q.pro[0], v) == 1) area = v.v[SV_AREA] / 2;
    if (TEQEXT_GetValues(q.pro[p - 1], v) == 1) area += v.v[SV_AREA] / 2;
    return area;
}

}  // namespace

void rtf_mass_determination(int level) {
    std::vector<MassEntry> entries;
    for (const QuerRecord& q :
         records<QuerRecord>(CHAP_QUER, [](const QuerRecord&) { return true; })) {
        MateRecord m;
        if (!dbm_get(CHAP_MATE, q.material, &m)) m = MateRecord{};
        entries.push_back({q, q.material, 0.0, weighing_area(q) * m.gamma * 1e-4});
    }
    for (const StabRecord& s : group_records<StabRecord>(CHAP_STAB)) {
        const int segments = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        for (int k = 0; k < segments; ++k) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const MassEntry& e) { return e.quer.nr == s.seg_quer[k]; });
            if (it != entries.end()) it->length += s.seg_len[k];
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const MassEntry& a, const MassEntry& b) {
        return a.material != b.material ? a.material < b.material : a.quer.nr < b.quer.nr;
    });

    RTFX_Paragraph(level, tr("Massenermittlung"));
    rtf_group_note(1);
    begin_table({1.2, 3.2, 6.0, 1.6, 2.0, 2.0});
    RTFX_RowStyle(1);
    cells({"QUER", tr("\\qc Typ"), tr("\\ql Querschnitt"), tr("Verlauf"), tr("Länge"),
           tr("Gewicht")});
    cells({"MATE", " ", tr("\\ql Material"), " ", "[m]", "[kg]"});
    RTFX_RowStyle(0);
    double subtotal = 0, total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MassEntry& e = entries[i];
        const double weight = e.length * e.weight * 100;
        if (weight > 0) {
            std::string type;
            TEQEXT_TypeText(e.quer.IQT, type);
            RTFX_CellInt("@0", e.quer.nr);
            RTFX_CellText("\\qc " + rtf_escape(type));
            RTFX_CellText("\\ql " + rtf_escape_field(e.quer.name, sizeof e.quer.name));
            RTFX_CellText(tr(e.quer.npro > 1 ? "gevoutet" : "konstant"));
            RTFX_CellDouble("@3", e.length);
            RTFX_CellDouble("@1", weight);
            subtotal += weight;
        }
        const bool last_of_material =
            i + 1 == entries.size() || entries[i + 1].material != e.material;
        if (!last_of_material) continue;
        if (subtotal > 0) {
            MateRecord m;
            if (!dbm_get(CHAP_MATE, e.material, &m)) m = MateRecord{};
            RTFX_RowStyle(4);
            RTFX_CellInt("@0", e.material);
            RTFX_CellText("\\qc " + rtf_escape(matkind_text(m.kind, 3)));
            RTFX_CellText("\\ql " + material_name(m));
            RTFX_CellText(" ");
            RTFX_CellText("\\f2 S");
            RTFX_CellDouble("@1", subtotal);
            RTFX_RowStyle(0);
            RTFX_CellText(" ");
            RTFX_EndRow();
        }
        total += subtotal;
        subtotal = 0;
    }
    RTFX_RowStyle(4);
    cells({" ", " ", tr("\\ql\\b Gesamtgewicht der Konstruktion"), " ", "\\b\\f2 S S"});
    RTFX_CellDouble("\\b @1", total);
    RTFX_EndTable();
    g_output_header.self_weight = total / 100;
}

void rtf_node_masses(int level) {
    if (dbm_nrec(CHAP_KNOT) == 0 || dbm_nrec(CHAP_DYNA) == 0) return;
    RTFX_Paragraph(level, tr("Massebelegung"));
    RTFX_Paragraph(0, tr("Die Knotenmassen wurden aus den in Richtung des Eigengewichtes wirkenden "
                         "Anteilen des Nachweiskollektivs ermittelt"));
    std::vector<double> w;
    std::vector<std::string> head;
    for (int i = 0; i < 5; ++i) {
        w.insert(w.end(), {1.4, 1.8});
        head.insert(head.end(), {tr("Knoten"), "m [kg]  "});
    }
    begin_table(w);
    RTFX_RowStyle(1);
    cells(head);
    RTFX_RowStyle(0);
    double sum = 0;
    const auto nodes =
        records<KnotRecord>(CHAP_KNOT, [](const KnotRecord& k) { return k.mass >= 0.1; });
    for (const KnotRecord& k : nodes) {
        RTFX_CellInt("@0", k.nr);
        RTFX_CellDouble("@1", k.mass * 100);
        sum += k.mass;
    }
    const double total[1] = {16.0};
    RTFX_BeginTable(1, total);
    RTFX_RowStyle(4);
    RTFX_CellDouble(tr("\\ql\\b Gesamtmasse: {\\f2 S} m = @1 kg"), sum * 100);
    RTFX_EndTable();
}

void rtf_register_input_chapters() {
    auto& chapters = rtf_writers().chapters;
    chapters[OUT_KOSY] = rtf_kosy_table;
    chapters[OUT_GELE] = rtf_gele_table;
    chapters[OUT_MATE] = rtf_mate_table;
    chapters[OUT_QUER] = rtf_quer_table;
    chapters[OUT_KNOT] = rtf_knot_table;
    chapters[OUT_KOPP] = rtf_kopp_table;
    chapters[OUT_STAB] = rtf_stab_table;
    chapters[OUT_MASS_DETERMINATION] = rtf_mass_determination;
    chapters[OUT_NODE_MASSES] = rtf_node_masses;
}

}  // namespace rumo
