// The load cases the plane-frame and hall generators classify, read back through the combination
// library the way the linear page and the document read them: per design code and site, every
// generated load case's group and category is the library's permanent action, snow of that site or
// wind, and the collectives the generators make carry the factors of EN 1990 (6.10), DIN 1055-100,
// SIA 260 and DIN 18800 worked out by hand from the standards' psi0.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/combinations.h"
#include "generators/hall.h"
#include "generators/plane_frame.h"
#include "platform/combinations/ladex.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/generators/gen_fakes.h"

namespace rumo {
namespace {

MateRecord cat_steel() {
    MateRecord m;
    m.kind = 100 + MAT_STEEL;
    set_field_text(m.name, sizeof m.name, "S 235");
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.1;
    return m;
}

enum class CatGenerator { frame, hall };

int cat_generate(FakeGenServices& gen, CatGenerator which, int code, double altitude) {
    model_init(which == CatGenerator::frame ? SYS_PLANE_FRAME : SYS_SPACE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = code;
    sys.gamma_g = 1.35;
    dbm_put(CHAP_RUMO, 1, &sys);
    FrameParams p;
    p.altitude = altitude;
    return which == CatGenerator::frame
               ? build_plane_frame(gen, true, p, cat_steel(), frame_default_sections())
               : build_hall(gen, true, p, cat_steel(), frame_default_sections());
}

// Group and category names of a load case as the library names them for the code.
struct CatNames {
    std::string group;
    std::string category;
};

CatNames cat_library_names(int code, const StlbRecord& lc) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, norm_name(code));
    CatNames n;
    n.group = LADEX_GetLastGruppe(s, lc.load_group);
    LADEX_SetLastGruppe(s, n.group.c_str());
    // A category beyond the group's list would be moved by the linear page: not ours to give.
    EXPECT_LT(lc.load_cat, LADEX_GetNumOfLastKat(s)) << lc.nr;
    EXPECT_GE(lc.load_cat, 0) << lc.nr;
    n.category = LADEX_GetLastKat(s, lc.load_cat);
    LADEX_CloseSession(s);
    return n;
}

struct CategoryRow {
    const char* name;
    CatGenerator generator;
    int code;
    double altitude;
    const char* snow;  // the library's category the snow load case must name
    const char* wind;
    // 1.5 x psi0 of an accompanying snow and wind action (EN 1990 Tab. A1.1, DIN 1055-100 Tab.
    // A.2, SIA 260 Tab. 2); DIN 18800 has no leading and accompanying actions.
    double snow_accompanying;
    double wind_accompanying;
};

void PrintTo(const CategoryRow& row, std::ostream* os) {
    *os << row.name;
}

class GeneratedCategories : public ::testing::TestWithParam<CategoryRow> {};

TEST_P(GeneratedCategories, EveryLoadCaseIsTheLibrarysOwnAction) {
    const CategoryRow& r = GetParam();
    FakeGenServices gen;
    ASSERT_EQ(cat_generate(gen, r.generator, r.code, r.altitude), 1);
    int snow = 0, wind = 0, permanent = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STLB); ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) <= 0 || lc.action <= 0) continue;
        const std::string name(field_text(lc.name, sizeof lc.name));
        const CatNames n = cat_library_names(r.code, lc);
        SCOPED_TRACE(name + ": " + n.group + " / " + n.category);
        if (name == "Eigengewicht") {
            ++permanent;
            EXPECT_EQ(n.group, "ständig");
        } else if (name == "Schnee") {
            ++snow;
            EXPECT_EQ(n.group, "veränderlich additiv");
            EXPECT_EQ(n.category, r.snow);
        } else if (name.starts_with("Wind")) {
            ++wind;
            EXPECT_EQ(n.group, "veränderlich alternativ");
            EXPECT_EQ(n.category, r.wind);
        } else {
            ADD_FAILURE() << "an action the generator should not classify";
        }
    }
    EXPECT_EQ(permanent, 1);
    EXPECT_EQ(snow, 1);
    EXPECT_EQ(wind, r.generator == CatGenerator::frame ? 2 : 4);
}

// The distinct rows of factors of load cases 1 .. n over every collective.
std::set<std::vector<double>> cat_collective_rows(int n) {
    std::set<std::vector<double>> rows;
    for (int c = 1; c <= MAX_COLLECTIVES; ++c) {
        if (dbm_get(CHAP_STNB, c, nullptr) <= 0) continue;
        std::vector<double> row;
        for (int lc = 1; lc <= n; ++lc) {
            // Rounded to 1e-9 so that 1.5 * 0.6 and 0.9 compare equal.
            row.push_back(std::round(koll_get_factor(c, lc, nullptr) * 1e9) / 1e9);
        }
        rows.insert(row);
    }
    return rows;
}

// Rows of load cases G, S, W1 .. Wn (wind load cases one at a time) with 1.35 G throughout,
// the permanent action having no favourable value here: snow leading with each wind or none,
// each wind leading with or without snow, and G alone. `s` and `w` are the accompanying factors.
std::set<std::vector<double>> cat_leading_rows(int winds, double s, double w) {
    std::set<std::vector<double>> rows;
    const auto row = [winds](double snow, int wind_case, double wind) {
        std::vector<double> v(static_cast<size_t>(2 + winds), 0.0);
        v[0] = 1.35;
        v[1] = snow;
        if (wind_case > 0) v[static_cast<size_t>(1 + wind_case)] = wind;
        return v;
    };
    rows.insert(row(1.5, 0, 0));
    rows.insert(row(0, 0, 0));
    for (int i = 1; i <= winds; ++i) {
        rows.insert(row(1.5, i, w));
        rows.insert(row(s, i, 1.5));
        rows.insert(row(0, i, 1.5));
    }
    return rows;
}

// DIN 18800-1: each action alone with 1.5 (basic combination 2), and snow with each wind at
// 0.9 x 1.5 = 1.35 (basic combination 1).
std::set<std::vector<double>> cat_din18800_rows(int winds) {
    std::set<std::vector<double>> rows;
    const auto row = [winds](double snow, int wind_case, double wind) {
        std::vector<double> v(static_cast<size_t>(2 + winds), 0.0);
        v[0] = 1.35;
        v[1] = snow;
        if (wind_case > 0) v[static_cast<size_t>(1 + wind_case)] = wind;
        return v;
    };
    rows.insert(row(1.5, 0, 0));
    rows.insert(row(0, 0, 0));
    for (int i = 1; i <= winds; ++i) {
        rows.insert(row(0, i, 1.5));
        rows.insert(row(1.35, i, 1.35));
    }
    return rows;
}

TEST_P(GeneratedCategories, CollectivesCarryTheCodesFactors) {
    const CategoryRow& r = GetParam();
    FakeGenServices gen;
    ASSERT_EQ(cat_generate(gen, r.generator, r.code, r.altitude), 1);
    const int winds = r.generator == CatGenerator::frame ? 2 : 4;
    const auto expected = r.code == 0
                              ? cat_din18800_rows(winds)
                              : cat_leading_rows(winds, r.snow_accompanying, r.wind_accompanying);
    EXPECT_EQ(cat_collective_rows(2 + winds), expected);
    // Each combination once with every sway load case at +1 and once at -1.
    const int sways = r.generator == CatGenerator::frame ? 1 : 2;
    EXPECT_EQ(dbm_nrec(CHAP_STNB), static_cast<int>(expected.size()) * 2 * sways);
}

constexpr const char* kSnowHigh = "Schnee, Orte über NN+1000 m";
constexpr const char* kSnowLow = "Schnee, Orte bis NN+1000 m";

INSTANTIATE_TEST_SUITE_P(
    Codes, GeneratedCategories,
    ::testing::Values(
        // EN 1990: snow psi0 0.5 up to 1000 m, 0.7 above; wind 0.6.
        CategoryRow{"frame_en_low", CatGenerator::frame, 3, 400, kSnowLow, "Wind", 0.75, 0.9},
        CategoryRow{"frame_en_at_1000", CatGenerator::frame, 3, 1000, kSnowLow, "Wind", 0.75, 0.9},
        CategoryRow{"frame_en_high", CatGenerator::frame, 3, 1500, kSnowHigh, "Wind", 1.05, 0.9},
        CategoryRow{"hall_en_low", CatGenerator::hall, 3, 100, kSnowLow, "Wind", 0.75, 0.9},
        CategoryRow{"hall_en_high", CatGenerator::hall, 3, 1200, kSnowHigh, "Wind", 1.05, 0.9},
        // DIN 1055-100: the same psi0 as EN 1990.
        CategoryRow{"frame_din1055_low", CatGenerator::frame, 1, 400, kSnowLow, "Wind", 0.75, 0.9},
        CategoryRow{"frame_din1055_high", CatGenerator::frame, 1, 1200, kSnowHigh, "Wind", 1.05, 0.9},
        CategoryRow{"hall_din1055_low", CatGenerator::hall, 1, 100, kSnowLow, "Wind", 0.75, 0.9},
        CategoryRow{"hall_din1055_high", CatGenerator::hall, 1, 1500, kSnowHigh, "Wind", 1.05, 0.9},
        // SIA 260: snow and wind psi0 0.6 at every height.
        CategoryRow{"frame_sia", CatGenerator::frame, 2, 400, "Schnee", "Wind", 0.9, 0.9},
        CategoryRow{"frame_sia_high", CatGenerator::frame, 2, 1500, "Schnee", "Wind", 0.9, 0.9},
        CategoryRow{"hall_sia", CatGenerator::hall, 2, 800, "Schnee", "Wind", 0.9, 0.9},
        // DIN 18800: one category for every variable action.
        CategoryRow{"frame_din18800", CatGenerator::frame, 0, 400, "veränderliche Einwirkung",
                    "veränderliche Einwirkung", 0, 0},
        CategoryRow{"hall_din18800", CatGenerator::hall, 0, 1500, "veränderliche Einwirkung",
                    "veränderliche Einwirkung", 0, 0}),
    GenRowName{});

}  // namespace
}  // namespace rumo
