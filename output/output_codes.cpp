// Output codes: decoding, the titles of fixed chapters and result items, and the output list in
// chapter DOKU.
#include "output/output_codes.h"

#include <cstdlib>

#include "platform/translate/translate.h"
#include "store/chapters.h"

namespace rumo {

const FixedChapter kFixedChapters[24] = {
    {OUT_INPUT_DATA, "Eingabedaten"},
    {OUT_SYSTEM_PROTOCOL, "Systemprotokoll"},
    {OUT_KOSY, "Koordinatensysteme"},
    {OUT_GELE, "Gelenktypen"},
    {OUT_MATE, "Materialien"},
    {OUT_QUER, "Querschnitte"},
    {OUT_KNOT, "Knoten"},
    {OUT_KOPP, "Kopplungen"},
    {OUT_STAB, "Stäbe"},
    {OUT_MASS_DETERMINATION, "Massenermittlung"},
    {OUT_LOAD_PROTOCOL, "Lastprotokoll"},
    {OUT_ACTIONS, "LB Einwirkungen"},
    {OUT_COLLECTIVES, "NB Kollektive"},
    {OUT_DYN_COLLECTIVE, "DB Nachweiskollektiv"},
    {OUT_LB_HEADING, "LB Lineare Berechnung"},
    {OUT_NB_HEADING, "NB Nichtlineare Berechnung"},
    {OUT_DB_HEADING, "DB Dynamische Berechnung"},
    {OUT_N1_HEADING, "N1 Lineare Berechnung aus NB"},
    {OUT_LB_EQUILIBRIUM, "Gleichgewichtskontrolle"},
    {OUT_NB_EQUILIBRIUM, "Gleichgewichtskontrolle"},
    {OUT_N1_EQUILIBRIUM, "Gleichgewichtskontrolle"},
    {OUT_NODE_MASSES, "Knotenmassen"},
    {OUT_EIGENFREQUENCIES, "Eigenfrequenzen"},
    {OUT_SPECTRA, "Antwortspektren DIN 4149"},
};

const char* output_fixed_title(int code, int quake_code) {
    if (code == OUT_SPECTRA) {
        switch (quake_code) {
            case 0:
                return "Antwortspektren DIN 4149";
            case 1:
                return "Antwortspektren SIA 261";
            case 3:
                return "Antwortspektren DIN EN 1998/NA";
            default:
                return "Antwortspektren DIN EN 1998";
        }
    }
    for (const FixedChapter& f : kFixedChapters)
        if (f.code == code) return f.title;
    return nullptr;
}

// Typos are kept: the titles are the keys of the language files.
const ItemTitle kItemTitles[84] = {
    {0, "Texte"},
    {100, "Knotenverformungen lokal"},
    {110, "Knotenverformungen global"},
    {120, "Lagerreaktionen lokal"},
    {121, "F.xl"},
    {122, "F.yl"},
    {123, "F.zl"},
    {124, "M.xl"},
    {125, "M.yl"},
    {126, "M.zl"},
    {127, "Kräfte"},
    {128, "Momente"},
    {130, "Lagerreaktionen global"},
    {131, "F.xg"},
    {132, "F.yg"},
    {133, "F.zg"},
    {134, "M.xg"},
    {135, "M.yg"},
    {136, "M.zg"},
    {137, "Kräfte"},
    {138, "Momente"},
    {220, "Kopplungen lokal"},
    {221, "F.xl"},
    {222, "F.yl"},
    {223, "F.zl"},
    {224, "M.xl"},
    {225, "M.yl"},
    {226, "M.zl"},
    {227, "Kräfte"},
    {228, "Momente"},
    {230, "Kopplungen global"},
    {231, "F.xg"},
    {232, "F.yg"},
    {233, "F.zg"},
    {234, "M.xg"},
    {235, "M.yg"},
    {236, "M.zg"},
    {237, "Kräfte"},
    {238, "Momente"},
    {300, "Stabverfomungen lokal"},
    {301, "w.x Translation"},
    {302, "w.y Translation"},
    {303, "w.z Translation"},
    {304, "Ø.x Rotation"},
    {305, "Ø.y Rotation"},
    {306, "Ø.z Rotation"},
    {309, "verformtes System"},
    {310, "Stabverfomungen global"},
    {311, "w.xg Translation"},
    {312, "w.yg Translation"},
    {313, "w.zg Translation"},
    {314, "Ø.xg Rotation"},
    {315, "Ø.yg Rotation"},
    {316, "Ø.zg Rotation"},
    {320, "Schnittgrößen"},
    {321, "N.x Normalkraft"},
    {322, "V.y Querkraft"},
    {323, "V.z Querkraft"},
    {324, "M.x Torsionsmoment"},
    {325, "M.y Biegemoment"},
    {326, "M.z Biegemoment"},
    {330, "Schnittgrößen unverf.SA"},
    {331, "N.x* Normalkraft"},
    {332, "V.y* Querkraft"},
    {333, "V.z* Querkraft"},
    {334, "M.x* Torsionsmoment"},
    {335, "M.y* Biegemoment"},
    {336, "M.z* Biegemoment"},
    {340, "Nachweise"},
    {341, "Ausnutzung Stahl"},
    {343, "Ausnutzung Stahl (el+pl)"},
    {342, "Ausnutzung Holz"},
    {344, "Ausnutzung Aluminium"},
    {345, "Ausnutzung Alu (el+pl)"},
    {350, "Nachweise je Querschnitt"},
    {351, "Nachweise Stahl je Stab"},
    {352, "Nachweise Holz je Stab"},
    {354, "Nachweise Aluminium je Stab"},
    {360, "Stahlbetonbemessung"},
    {361, "Längsbewehrung"},
    {362, "Schubbewehrung"},
    {363, "erf.as aus M.x"},
    {364, "erf.as aus V.m"},
    {365, "erf.as aus V.n"},
};

OutputCode output_code_decode(int32_t stored) {
    // 64 bits: the absolute value of the lowest int32 does not fit an int32.
    const long long v = std::llabs(static_cast<long long>(stored));
    OutputCode c;
    c.index = static_cast<int>(v / 100000);
    c.kind = static_cast<int>(v / 1000 % 100);
    c.item = static_cast<int>(v % 1000);
    c.value = static_cast<int>(v <= 0x7FFFFFFF ? v : 0x7FFFFFFF);
    return c;
}

std::string output_chapter_title(int key) {
    for (const ItemTitle& t : kItemTitles) {
        if (t.key == key) return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", t.title);
        if (static_cast<long long>(t.key) == -static_cast<long long>(key))
            return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_dlg_main", t.title);
    }
    return " ";
}

std::vector<int32_t> output_list_read() {
    std::vector<int32_t> codes;
    const int count = dbm_nrec(CHAP_DOKU);
    for (int r = 1; r <= count; ++r) {
        DokuRecord rec;
        if (!dbm_get(CHAP_DOKU, r, &rec)) continue;
        for (int32_t code : rec.code) {
            if (code == 0) break;
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<DokuRecord> output_list_pack(const std::vector<int32_t>& codes) {
    std::vector<DokuRecord> records;
    int p = DOKU_CODES;
    for (int32_t code : codes) {
        if (code == 0) continue;
        if (p == DOKU_CODES) {
            records.emplace_back();
            p = 0;
        }
        records.back().code[p++] = code;
    }
    return records;
}

bool output_code_stored(int key) {
    if (key <= 0) return false;  // zeros pad the records
    const int count = dbm_nrec(CHAP_DOKU);
    for (int r = 1; r <= count; ++r) {
        DokuRecord rec;
        if (!dbm_get(CHAP_DOKU, r, &rec)) continue;
        for (int32_t code : rec.code)
            if (code == key) return true;
    }
    return false;
}

}  // namespace rumo
