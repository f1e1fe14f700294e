// The material value rows; see material_rows.h.
#include "edit/material_rows.h"

#include <algorithm>

#include "platform/text/c_format.h"
#include "store/material_db.h"

namespace rumo {

namespace {

using R = MaterialValueRole;

// The units begin with a space because they follow the field directly; k.cr, k.m and gamma.sg have
// only the space.
constexpr const char* N_MM2 = " N/mm²";
constexpr const char* PER_MILLE = " o/oo";
constexpr const char* TIP_PLASTIC =
    "Ausnutzung aus Sigma und/oder Tau,\nab der plastisch nachgewiesen wird";
constexpr const char* TIP_MARK =
    "Ausnutzung aus Sigma und/oder Tau,\nab der Überschreitungen angezeigt werden";
constexpr const char* TIP_EQUIVALENT =
    "Ausnutzung aus Sigma und Tau,\nab der  Vergleichsspannungen\nermittelt werden";

constexpr MaterialValueRow NONE{};
// Steel and aluminium share the three threshold rows in the same columns, while timber takes just
// MARK, so a changed range here reaches several kinds at once.
constexpr MaterialValueRow PLASTIC{R::threshold, "S/R > ", " plastisch", TIP_PLASTIC, 0, 10};
constexpr MaterialValueRow MARK{R::threshold, "S/R > ", " markieren", TIP_MARK, 0.2, 2};
constexpr MaterialValueRow EQUIVALENT{R::threshold, "S/R > ", " sigma.v", TIP_EQUIVALENT, 0, 1};

// The first index is kind - 1, the second the row. The column order has to match material_value():
// columns 0 to 3 are strength[], 4 to 6 are extra1 to extra3. Timber's k.cr, for example, stands
// in column 4 and is therefore kept in extra1.
constexpr MaterialValueRow ROWS[4][MATERIAL_VALUE_COUNT] = {
    {{R::strength, "f.yk ", N_MM2, "", 1, 9999}, NONE, NONE, NONE, PLASTIC, MARK, EQUIVALENT},
    {{R::strength, "f.tk ", N_MM2, "", 1, 99},
     {R::strength, "f.ck ", N_MM2, "", 1, 99},
     {R::strength, "f.mk ", N_MM2, "", 1, 99},
     {R::strength, "f.vk ", N_MM2, "", 1, 99},
     {R::threshold, "k.cr ", " ", "", 0.3, 1},
     MARK,
     {R::threshold, "k.m ", " ", "", 0.7, 1}},
    {{R::strength, "Beton: f.ck ", N_MM2, "", 1, 999},
     {R::strength, "eps.c1 ", PER_MILLE, "", -9, 9},
     {R::strength, "eps.c1u ", PER_MILLE, "", -9, 9},
     {R::strength, "Stahl:   f.yk ", N_MM2, "", 1, 999},
     {R::strength, "eps.yd ", PER_MILLE, "", 1, 9},
     {R::strength, "eps.szul ", PER_MILLE, "", 1, 99},
     {R::strength, "gamma.sg ", " ", "", 1, 2}},
    {{R::strength, "f.o ", N_MM2, "", 1, 9999},
     {R::strength, "max.t ", " mm", "", 1, 9999},
     NONE,
     NONE,
     PLASTIC,
     MARK,
     EQUIVALENT},
};

constexpr const char* PRODUCTS[] = {"NH+LH", "BSH", "OSB2", "OSB3", "OSB4", "FSH"};
constexpr const char* SERVICE_CLASSES[] = {"NKL1: Feuchte  5-15%", "NKL2: Feuchte 10-20%",
                                           "NKL3: Feuchte 12-24%"};

}  // namespace

const MaterialValueRow& material_value_row(int kind, int row) {
    // Kind 0, a material without checks, also ends here, so its seven rows are absent.
    if (kind < MAT_STEEL || kind > MAT_ALUMINIUM || row < 0 || row >= MATERIAL_VALUE_COUNT)
        return NONE;
    return ROWS[kind - 1][row];
}

double& material_value(MateRecord& m, int row) {
    // The row is not checked here: it has to be 0 to 6. Anything above 5 lands on extra3.
    if (row < 4) return m.strength[row];
    return row == 4 ? m.extra1 : row == 5 ? m.extra2 : m.extra3;
}

double material_value(const MateRecord& m, int row) {
    // The cast only lets both overloads share one mapping; the value is read and returned as a
    // copy, so the const record is not changed.
    return material_value(const_cast<MateRecord&>(m), row);
}

std::vector<std::string> material_kind_list(int base) {
    // Kind 0 has to be the first entry, since the list index is used as the kind.
    std::vector<std::string> list{"ohne Nachweise oder Bemessung"};
    for (int k = MAT_STEEL; k <= MAT_ALUMINIUM; ++k)
        list.push_back(format_c("%s (%s) %s", matkind_text(k, 0), matkind_text(base + k, 3),
                                k == MAT_CONCRETE ? "Bemessung" : "Nachweise"));
    return list;
}

const char* timber_product_text(int product) {
    // The 6 is the length of PRODUCTS and has to grow with it.
    return product >= 0 && product < 6 ? PRODUCTS[product] : "";
}

int timber_max_service_class(int product) {
    // Products are indexes into PRODUCTS: 2 is OSB2, 3 and 4 are OSB3 and OSB4.
    if (product == 2) return 1;
    if (product == 3 || product == 4) return 2;
    return 3;
}

std::vector<std::string> service_class_texts(int max_class) {
    // The clamp keeps the end pointer inside the array: 2 gives the first two texts, 0 still gives
    // one and 7 gives three.
    return {SERVICE_CLASSES, SERVICE_CLASSES + std::clamp(max_class, 1, 3)};
}

}  // namespace rumo
