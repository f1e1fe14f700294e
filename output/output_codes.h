// Output codes: one integer names everything a user can choose for output, a chapter of the
// result document, a result set or a result item of a set. v = K × 100000 + D × 1000 + C with
// K the index (load case, collective, mode, group letter, direction, verification), D the kind of
// set and C the item. The document page stores the chosen codes in chapter DOKU in output order;
// the document builder and the graphic page read them back.
//
// The values are stored in model files: never change or reuse one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/combinations.h"
#include "engine/result_rows.h"
#include "store/records.h"

namespace rumo {

// Result-set kinds D besides those the superposition serves (engine/combinations.h). D mod 10 is
// the result source RESULTS_LB .. RESULTS_N1.
constexpr int RSET_LB_SINGLE = 11;  // load cases one by one (K: case, 0 the flagged ones)
constexpr int RSET_NB_SINGLE = 12;  // nonlinear collectives one by one
constexpr int RSET_DB_SINGLE = 13;  // eigenmodes one by one
constexpr int RSET_N1_SINGLE = 14;  // first-order results of the collectives one by one
constexpr int RSET_DB_PROOF = 23;   // the dynamic check collective

// Fixed chapters of the document (C = 0).
constexpr int OUT_INPUT_DATA = 100000;
constexpr int OUT_SYSTEM_PROTOCOL = 300000;
constexpr int OUT_KOSY = 310000;
constexpr int OUT_GELE = 320000;
constexpr int OUT_MATE = 330000;
constexpr int OUT_QUER = 340000;
constexpr int OUT_KNOT = 350000;
constexpr int OUT_KOPP = 360000;
constexpr int OUT_STAB = 370000;
constexpr int OUT_MASS_DETERMINATION = 380000;
constexpr int OUT_LOAD_PROTOCOL = 500000;
constexpr int OUT_ACTIONS = 600000;
constexpr int OUT_COLLECTIVES = 700000;
constexpr int OUT_DYN_COLLECTIVE = 800000;
constexpr int OUT_LB_HEADING = 101000;
constexpr int OUT_NB_HEADING = 102000;
constexpr int OUT_DB_HEADING = 103000;
constexpr int OUT_N1_HEADING = 104000;
constexpr int OUT_LB_EQUILIBRIUM = 201000;
constexpr int OUT_NB_EQUILIBRIUM = 202000;
constexpr int OUT_N1_EQUILIBRIUM = 204000;
constexpr int OUT_NODE_MASSES = 203000;
constexpr int OUT_EIGENFREQUENCIES = 303000;
constexpr int OUT_SPECTRA = 403000;

// The 24 fixed chapter codes and their titles (German source texts); the three equilibrium checks
// share one title, and the response spectra's title depends on the earthquake code (see
// output_fixed_title).
struct FixedChapter {
    int code;
    const char* title;
};
extern const FixedChapter kFixedChapters[24];

// The source title of a fixed chapter code, nullptr for any other value. `quake_code` (system
// record) chooses the title of the response spectra; an unknown code gives its first title.
const char* output_fixed_title(int code, int quake_code = 0);

// Result items C of a set that have a title (output_chapter_title): the 84 keys in stored order.
struct ItemTitle {
    int key;
    const char* title;
};
extern const ItemTitle kItemTitles[84];

// The parts of a code. A stored code is read by its absolute value (a negative one was checked
// only in part).
struct OutputCode {
    int index = 0;  // K
    int kind = 0;   // D
    int item = 0;   // C
    int value = 0;  // K × 100000 + D × 1000 + C, always >= 0

    int source() const { return kind % 10; }          // RESULTS_LB .. RESULTS_N1, 0 none
    int component() const { return item / 10 % 10; }  // of a result item
};
OutputCode output_code_decode(int32_t stored);
constexpr int output_code(int index, int kind, int item) {
    return index * 100000 + kind * 1000 + item;
}

// The translated title of a result item: a key of the title table in the input language (the
// dialog's trees), its negated key in the output language (the document, picture captions), any
// other key " ".
std::string output_chapter_title(int key);

// The output list: the codes of DOKU records 1..n in record order, each record up to its first 0.
// Codes keep their sign.
std::vector<int32_t> output_list_read();
// The records that hold `codes` in order, 64 to a record, the last padded with zeros; zeros in
// `codes` are left out, as they would end a record.
std::vector<DokuRecord> output_list_pack(const std::vector<int32_t>& codes);
// Whether `key` is stored in DOKU as a fully checked (positive) code.
bool output_code_stored(int key);

}  // namespace rumo
