// The design checks per cross-section of the result document (item 350): for every steel,
// aluminium and timber section, over all members and result points that use it, the point where
// each check kind is most utilised, written with its full stress verification
// (output/stress_tables.h), or, for a thin-walled steel or aluminium section beyond its plastic
// threshold, once with the section library's plastic check. Three sections of the chapter,
// "Nachweise für Stahl je Querschnitt", "... Aluminium ..." and "... Holz je Querschnitt", each
// written only when it has an entry to show.
//
// The chapter collects first (rtf_section_row over every member point) and writes afterwards, so
// the cost of the tables does not grow with the number of members. Worker thread only, while the
// builder's document is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/records.h"

namespace rumo {

// The governing point of one section and one check kind.
struct SectionCheckEntry {
    int32_t case_number = 0;     // case or governing combination of the point
    int32_t duration = 0;        // load-duration class of that case
    int32_t section_object = 0;  // at collection time; not used for writing
    int32_t member = 0;          // 0: no point found
    double x = 0.0;              // position along the member [m]
    int32_t element = 0;         // partial element; -1 for the timber rectangle
    int32_t edge = 0;
    double t = 0.0;  // relative position along the element
    // The check's utilisation; a plastic re-check is stored as its value + kPlasticRank.
    double utilisation = 0.0;
    double forces[6] = {};  // N, Vy, Vz, Mx, My, Mz of the case at the point
};
static_assert(offsetof(SectionCheckEntry, x) == 16 && offsetof(SectionCheckEntry, t) == 32);
static_assert(offsetof(SectionCheckEntry, forces) == 48 && sizeof(SectionCheckEntry) == 96);

// Added to a plastic re-check's utilisation so that a point that needs the plastic check outranks
// every elastic point of the section.
constexpr double kPlasticRank = 1000.0;

// The entries of the chapter being written: 3 per section slot, entry 3 (section - 1) + kind for
// the check kinds 0, 1, 2 of the stress searches (timber uses 0 and 1). Empty outside the chapter.
extern std::vector<SectionCheckEntry> g_section_checks;

// The chapter (heading level, output code, case filter of the set).
void rtf_section_checks(int level, int code, int case_filter);

// The collecting row function (member_row_fn); always 1. Under a prepared combination hit k of
// the search is the check kind k; without one (per case) each case's hit counts for its own kind.
int rtf_section_row(int source, int component, int member, int n, const int* cases,
                    const double* forces, double x, int section_object, const QuerRecord& quer,
                    const MateRecord& mate);

// Registers the chapter with the document builder for item 350.
void rtf_register_section_checks();

}  // namespace rumo
