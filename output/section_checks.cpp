// The design checks per cross-section; see section_checks.h.
#include "output/section_checks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/combinations.h"
#include "engine/member_results.h"
#include "engine/result_iter.h"
#include "engine/stress_search.h"
#include "output/check_rows.h"
#include "output/member_checks.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "output/stress_tables.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_report.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/messages.h"
#include "store/record_store.h"

namespace rumo {

// Collects, for every cross-section, the most utilised point of each check kind and then writes
// the verifications grouped by material. The member iterator calls rtf_section_row at its result
// points; that function runs the stress search for the material and passes its hits to store,
// which keeps the largest per section and kind in g_section_checks. After the walk, write_pass
// goes over this table once per material and reads the records again to print titles, section
// tables and checks. The table must be sized before the walk and stay alive until the last pass,
// which EntriesScope ensures.
std::vector<SectionCheckEntry> g_section_checks;

namespace {

// Translates into the output language for document text; the status line in write_pass uses the
// "Brix Eingabe" catalogue instead.
std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

bool thin_walled(int type) {
    return type >= 100 && type <= 199;
}

// The material is compared with the record's kind modulo 100, so a kind of 203 would match a pass
// whose material is 3.
struct Pass {
    int material;     // kind modulo 100
    int code_offset;  // added to the design-code base for the code's name
    const char* title;
    void (*legend)(int flag);
};
// The order here is the order of the sections in the document. Since the three materials differ, a
// cross-section is written in at most one pass.
const Pass kPasses[3] = {
    {MAT_STEEL, 1, "Nachweise für Stahl je Querschnitt", rtf_steel_legend},
    {MAT_ALUMINIUM, 4, "Nachweise für Aluminium je Querschnitt", rtf_alu_legend},
    {MAT_TIMBER, 2, "Nachweise für Holz je Querschnitt", rtf_timber_legend},
};

// Frees the entries however the chapter ends.
struct EntriesScope {
    // Gives each section number three default entries, so 12 sections make 36. The defaults
    // matter: member 0 marks an entry as unused, and utilisation 0.0 is the value the first hit
    // has to beat. A negative count is treated as zero.
    explicit EntriesScope(int slots) {
        g_section_checks.assign(3 * static_cast<std::size_t>(std::max(slots, 0)),
                                SectionCheckEntry{});
    }
    ~EntriesScope() {
        g_section_checks.clear();
        g_section_checks.shrink_to_fit();
    }
};

// Deletes a section object that section_interpolate created, however the entry's tables end.
struct CreatedObject {
    // An object that was not created by the interpolation belongs to someone else and is left
    // alone, hence the test of both fields.
    int object = -1;
    int created = 0;
    ~CreatedObject() {
        if (created && object >= 0) TEQ_PRO_Delete(object);
    }
};

// Section numbers count from 1 and kinds from 0: section 5, kind 2 is entry 3 * 4 + 2 = 14. For
// section 0 the index wraps around as an unsigned value, but the range test returns null before it
// is used.
SectionCheckEntry* entry(int section, int kind) {
    const std::size_t at = 3 * static_cast<std::size_t>(section - 1) + kind;
    if (section < 1 || kind < 0 || kind > 2 || at >= g_section_checks.size()) return nullptr;
    return &g_section_checks[at];
}

// Keeps the hit only if it beats the stored utilisation, and then replaces the whole entry, so
// forces, position and case belong to the same point. A hit with utilisation 0 never displaces the
// initial 0.0, which leaves the member at 0 and the entry unused. Hits without a valid slot are
// dropped.
void store(int section, const StressHit& hit, int member, double x, int object) {
    SectionCheckEntry* e = entry(section, hit.kind);
    // Equal utilisations keep the earlier point.
    if (!e || !(e->utilisation < hit.utilisation)) return;
    e->case_number = hit.case_number;
    e->duration = hit.duration;
    e->section_object = object;
    e->member = member;
    e->x = x;
    e->element = hit.element;
    e->edge = hit.edge;
    e->t = hit.position;
    e->utilisation = hit.utilisation;
    std::copy(hit.forces, hit.forces + 6, e->forces);
}

// The projection of the section pictures by the section output's units digit.
void set_projection(int section_view) {
    // Only the units digit counts here; the tens digit selects the form of the stress tables in
    // write_entry. A value of 12 gives the projection of case 2 and the second table form.
    switch (section_view % 10) {
        case 2:
            TEQEXT_SetCheckParams(30, 150, 90, 1, 1, 1);
            break;
        case 3:
            TEQEXT_SetCheckParams(45, 180, 90, 1, 1, 1);
            break;
        default:
            TEQEXT_SetCheckParams(7, 138, 90, 1, 0.5, 1);
    }
}

// The text of a fixed-length name field, as UTF-8.
std::string field_text(const char* field, std::size_t size) {
    // The field may be filled to its last byte without a terminating zero, so the length is
    // bounded by its size.
    return cp1252_to_utf8(std::string_view(field, strnlen(field, size)));
}

// Writes two rows of five cells, one for the section and one for its material. Timber has no
// elastic or plastic label but still needs a blank cell there, or the name would move one column
// to the left.
void section_table(const QuerRecord& q, const MateRecord& m, bool timber, bool plastic) {
    const double widths[5] = {2.2, 1.0, 3.0, 3.0, 6.8};
    RTFX_BeginTable(5, widths);
    RTFX_RowStyle(1);
    std::string type;
    TEQEXT_TypeText(q.IQT, type);
    RTFX_CellText(tr("\\ql Querschnitt"));
    RTFX_CellInt("@0", q.nr);
    RTFX_CellText(rtf_escape(type));
    RTFX_CellText(timber ? " " : tr(plastic ? "plastisch" : "elastisch"));
    RTFX_CellText(rtf_escape_field(q.name, sizeof q.name));
    RTFX_CellText(tr("\\ql Material"));
    RTFX_CellInt("@0", m.nr);
    RTFX_CellText(rtf_escape(matkind_text(m.kind, 0)));
    RTFX_CellText(rtf_escape(matkind_text(m.kind, 3)));
    RTFX_CellText(rtf_escape_field(m.name, sizeof m.name));
    RTFX_EndTable();
}

// Writes one entry's verification.
void write_entry(const Pass& pass, const SectionCheckEntry& e, int kind, bool plastic,
                 const QuerRecord& q, const MateRecord& m) {
    // The member record is needed to rebuild the section at the stored point, so without it
    // nothing is written for this entry.
    StabRecord s;
    if (dbm_get(CHAP_STAB, e.member, &s) <= 0) return;
    const std::string title1 = format_c(
        LOC_TranslateFormat("Brix Ausgabe", "rumo_o", "rumo_rtf", "Stab %i, x = %.3lfm  %s")
            .c_str(),
        e.member, e.x, field_text(s.name, sizeof s.name).c_str());
    const std::string title2 = format_c("%s %i", g_rtf_case_abbrev.c_str(), e.case_number);
    CreatedObject object;
    // The section is interpolated again at the stored x instead of using the object number noted
    // during collection. The scope object deletes it on return, if one was created, so it outlives
    // the checks below.
    object.object = section_interpolate(s, e.x, object.created);
    const double forces[8] = {e.forces[0], e.forces[1], e.forces[2], e.forces[3],
                              e.forces[4], e.forces[5], 0.0,         0.0};
    const double spacing = g_output_list.stress_step_section;
    if (pass.material != MAT_TIMBER) {
        const double fyd = m.strength[0] / m.gamma_m;
        if (plastic) {
            double result = -1.0;
            // The plastic check receives the titles as plain text, whereas the stress writers
            // below get them escaped for RTF.
            TEQEXT_Check(object.object, &result, fyd, forces, title1, title2);
        } else {
            const auto writer = (g_output_list.section_view / 10) % 10 != 0 ? rtf_stress_steel_b
                                                                            : rtf_stress_steel_a;
            writer(kind, object.object, q.IQT, e.element, e.edge, e.t, spacing, fyd, m.gamma_m,
                   forces, rtf_escape(title1), rtf_escape(title2));
        }
        return;
    }
    const double k_mod = timber_kmod(m.service_class + 10 * m.timber_kind, e.duration);
    // The four strengths are reduced by k_mod and gamma_m, while extra1 and extra3 go in
    // unchanged. A strength of 24 with k_mod 0.8 and gamma_m 1.3 becomes 24 * 0.8 / 1.3 = 14.77.
    const double design[6] = {m.strength[0] * k_mod / m.gamma_m,
                              m.strength[1] * k_mod / m.gamma_m,
                              m.strength[2] * k_mod / m.gamma_m,
                              m.strength[3] * k_mod / m.gamma_m,
                              m.extra1,
                              m.extra3};
    // A negative element marks a hit of the timber rectangle, which has no partial element or edge
    // to pass on; its writer takes the angle phi_s instead.
    if (e.element < 0)
        rtf_stress_timber_principal(kind, object.object, q.IQT, q.phi_s, spacing, design, m.gamma_m,
                                    k_mod, m.service_class, e.duration, forces, rtf_escape(title1),
                                    rtf_escape(title2));
    else
        rtf_stress_timber(kind, object.object, q.IQT, e.element, e.edge, e.t, spacing, design,
                          m.gamma_m, k_mod, m.service_class, e.duration, forces, rtf_escape(title1),
                          rtf_escape(title2));
}

void write_pass(const Pass& pass, int level, int sections) {
    bool titled = false;
    for (int nr = 1; nr <= sections; ++nr) {
        const int kinds = pass.material == MAT_TIMBER ? 2 : 3;
        bool any = false;
        // The entry pointer needs no null test because the table was sized with the same section
        // count and k stays below 3.
        for (int k = 0; k < kinds; ++k) any = any || entry(nr, k)->member != 0;
        if (!any) continue;
        QuerRecord q;
        MateRecord m;
        if (dbm_get(CHAP_QUER, nr, &q) <= 0 || dbm_get(CHAP_MATE, q.material, &m) <= 0) continue;
        if (m.kind % 100 != pass.material) continue;

        // Thin-walled steel and aluminium beyond the plastic threshold: only the largest kind,
        // through the plastic check.
        int governing = -1;
        // With extra1 = 1.0 and utilisations 0.8, 1001.2 and 1000.9, kind 1 governs and is the
        // only one written. Plastic values carry kPlasticRank, so they win over elastic ones. For
        // sections that are not thin-walled the index stays -1 and each kind is written
        // elastically.
        if (pass.material != MAT_TIMBER) {
            double largest = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double u = entry(nr, k)->utilisation;
                if (u > largest && u > m.extra1) {
                    largest = u;
                    if (thin_walled(q.IQT)) governing = k;
                }
            }
        }
        bool headed = false;
        for (int k = 0; k < kinds; ++k) {
            if (governing >= 0 && k != governing) continue;
            const SectionCheckEntry e = *entry(nr, k);
            if (e.member == 0 || e.utilisation < 0.001) continue;
            // Title and section heading wait until an entry has passed the filters above, so a
            // material or section with nothing to show leaves no heading.
            if (!titled) {
                const char* code = matkind_text(g_output_header.norm + pass.code_offset, 3);
                const std::string input = format_c(
                    "%s (%s)",
                    LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", pass.title).c_str(), code);
                status_out(STATUS_TEXT_CANCELABLE, 0, 0, input.c_str());
                RTFX_Paragraph(level, format_c("%s (%s)", tr(pass.title).c_str(), code));
                rtf_group_note(1);
                pass.legend(0);
                titled = true;
            }
            if (!headed) {
                RTFX_Paragraph(
                    level + 1,
                    format_c("[%i] %s", nr, rtf_escape_field(q.name, sizeof q.name).c_str()));
                section_table(q, m, pass.material == MAT_TIMBER, governing >= 0);
                headed = true;
            }
            write_entry(pass, e, k, governing >= 0, q, m);
        }
    }
}

}  // namespace

int rtf_section_row(int source, int, int member, int n, const int* cases, const double* forces,
                    double x, int section_object, const QuerRecord& quer, const MateRecord& mate) {
    if (quer.npro == 0 || n < 0 || n > STRESS_MAX_CASES) return 1;
    // At least three slots are needed even for fewer cases, because under a combination the loop
    // below reads one hit per check kind.
    std::vector<StressHit> hits(static_cast<std::size_t>(std::max(n, 3)));
    int governing = -1;
    switch (mate.kind % 100) {
        case MAT_STEEL:
        case MAT_ALUMINIUM:
            // The class is set before each search, zero for metals, so that the class of a timber
            // member visited earlier does not carry over.
            combi_set_timber_class(0);
            governing = stress_steel_parts(source, section_object, quer, mate, n, cases, forces,
                                           hits.data());
            break;
        case MAT_TIMBER:
            combi_set_timber_class(mate.service_class + 10 * mate.timber_kind);
            governing = quer.IQT == IQT_RECTANGLE
                            ? stress_timber_rect(source, section_object, quer, mate, n, cases,
                                                 forces, hits.data())
                            : stress_timber_parts(source, section_object, quer, mate, n, cases,
                                                  forces, hits.data());
            break;
        default:
            return 1;
    }
    if (governing < 0) return 1;
    const bool per_case = combi_mode() == 0;
    // Without a combination there is one hit per case, and store sorts them by their own kind;
    // with one there are three.
    const int count = per_case ? n : 3;
    const bool steel = mate.kind % 100 != MAT_TIMBER;
    for (int j = 0; j < count; ++j) {
        StressHit& hit = hits[static_cast<std::size_t>(j)];
        if (hit.kind < 0) continue;
        // The plastic re-check of the governing hit (per case: of every case's hit).
        if (steel && (per_case || j == governing) && thin_walled(quer.IQT) &&
            hit.utilisation > mate.extra1) {
            // The plastic check takes eight force values; the last two are passed as zero.
            const double f8[8] = {hit.forces[0], hit.forces[1], hit.forces[2], hit.forces[3],
                                  hit.forces[4], hit.forces[5], 0.0,           0.0};
            // A plastic value of 0.9 is stored as 1000.9 and so outranks an elastic 1.4 at another
            // point.
            const double plastic =
                TEQEXT_CheckValue(section_object, mate.strength[0] / mate.gamma_m, f8);
            // A section the library cannot check keeps its elastic value.
            if (plastic >= 0.0) hit.utilisation = plastic + kPlasticRank;
        }
        store(quer.nr, hit, member, x, section_object);
    }
    return 1;
}

void rtf_section_checks(int level, int code, int case_filter) {
    if (rtf_check_no_combinations(0)) return;
    const int sections = dbm_mrec(CHAP_QUER);
    // Must exist before the walk, since store drops hits for which the table has no slot.
    EntriesScope scope(sections);
    const ResultItem item = result_item_of(code);
    result_iter_members(item.source, MEMBER_FORCES_DEFORMED, 0, case_filter, POINTS_SECTIONS, -4,
                        g_output_list.stress_step_member, rtf_section_row);
    set_projection(g_output_list.section_view);
    for (const Pass& pass : kPasses) write_pass(pass, level, sections);
}

void rtf_register_section_checks() {
    rtf_writers().items[350] = rtf_section_checks;
}

}  // namespace rumo
