// The global database as the build makes it: every profile of the tables is there under
// "\Folder\Name", and the section library's values of each stored object are the published ones
// kept in the tables: A, Iy, Iz within 0.5 %, It and Iw within 3 %; for angles also the principal
// moments Iu, Iv and the angle of the principal axes. An angle's moments are built from its
// published Iu, Iv and tan(alpha), so its Iy and Iz may differ from the published ones by what
// the rounding of those figures (half a unit in their last digit) carries into them.
//
// The tables themselves are checked against the dimensions: the values of the stored lines (the
// thin-walled outline, without sloped flanges, toe radii or fillet torsion) must lie near the
// published ones, which catches a figure typed in the wrong unit, row or axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sections/section_values.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/profile_table.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"

namespace rumo {

// Found beside the series' own type, where a failing case looks for its printer.
void PrintTo(const ProfileSeries& series, std::ostream* os) {
    *os << series.folder;
}

namespace {

struct Deviation {
    double worst = 0;
    std::string where;
    void note(double d, const std::string& name) {
        if (std::abs(d) > std::abs(worst)) worst = d, where = name;
    }
};

// Half a unit in the last digit a table figure is written with.
double last_digit(double x) {
    for (int k = 0; k < 6; ++k) {
        const double scaled = x * std::pow(10.0, k);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::abs(scaled))
            return 0.5 * std::pow(10.0, -k);
    }
    return 0.0;
}

std::string series_name(const ::testing::TestParamInfo<ProfileSeries>& p) {
    return std::string(p.param.folder);
}

class PublishedValuesOfEveryProfile : public ::testing::TestWithParam<ProfileSeries> {};

TEST_P(PublishedValuesOfEveryProfile, AreTheValuesOfItsStoredSection) {
    const ProfileSeries series = GetParam();
    int db = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    ASSERT_GE(db, 0) << TEQ_DB_LastError();
    int object = TEQ_PRO_Create();
    ASSERT_GE(object, 0);
    std::vector<ProfileRow> rows;
    std::string error;
    ASSERT_TRUE(read_profile_table(
        std::string(RUMO_PROFILE_DIR) + "/" + std::string(series.folder) + ".csv", rows, error))
        << error;
    std::vector<std::pair<int, std::string>> listed;
    std::string name;
    for (int k = TEQ_DB_GetFirstFolderMember(db, "\\" + std::string(series.folder), name); k >= 0;
         k = TEQ_DB_GetNextFolderMember(db, name)) {
        listed.emplace_back(k, name);
    }
    ASSERT_EQ(listed.size(), rows.size());
    const bool angle = series.shape == ProfileShape::angle;
    // How far the lines may lie from the published values (see the note above).
    const double lines_area = angle || series.shape == ProfileShape::tee ? 0.05 : 0.02;
    std::map<std::string, Deviation> stored, lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProfileRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listed[i], (std::pair<int, std::string>{0, row.name})) << "table order";
        ASSERT_EQ(
            TEQ_DB_GetProject(db, "\\" + std::string(series.folder) + "\\" + row.name, object), 0);
        EXPECT_EQ(TEQ_PRO_GetType(object), 0) << "thin-walled";
        SectionValues v;
        ASSERT_EQ(TEQEXT_GetValues(object, v), 1);
        SectionObject copy;
        ASSERT_TRUE(section_object_get(object, copy));
        copy.published.reset();
        SectionResults outline;
        ASSERT_TRUE(compute_section(copy, outline));
        const SectionValues& o = outline.values;

        const auto check = [&](const char* what, double got, double line_value,
                               std::optional<double> published, double tolerance,
                               double line_tolerance, double allowance = 0) {
            if (!published) return;
            const double d = got / *published - 1;
            EXPECT_LE(std::abs(d), tolerance + allowance / *published)
                << what << " " << got << " vs published " << *published;
            stored[what].note(d, row.name);
            const double dl = line_value / *published - 1;
            EXPECT_LE(std::abs(dl), line_tolerance)
                << what << " of the lines " << line_value << " vs published " << *published;
            lines[what].note(dl, row.name);
        };
        const double it = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        // What the rounding of the published principal values carries into an angle's Iy, Iz.
        double carried_iy = 0, carried_iz = 0;
        if (angle && row.iu) {
            const double tan_a = row.tan_alpha.value_or(1.0);
            const double c2 = 1 / (1 + tan_a * tan_a), s2 = 1 - c2;
            const double turn = (*row.iu - *row.iv) * 2 * std::sqrt(c2 * s2) * c2 *
                                (row.tan_alpha ? last_digit(tan_a) : 0.0);
            carried_iy =
                c2 * last_digit(*row.iu) + s2 * last_digit(*row.iv) + turn + last_digit(row.iy);
            carried_iz = s2 * last_digit(*row.iu) + c2 * last_digit(*row.iv) + turn +
                         (row.iz ? last_digit(*row.iz) : 0.0);
        }
        check("A", v.v[SV_AREA], o.v[SV_AREA], row.area, 0.005, lines_area);
        check("Iy", v.v[SV_IY], o.v[SV_IY], row.iy, 0.005, lines_area, carried_iy);
        check("Iz", v.v[SV_IZ], o.v[SV_IZ], row.iz, 0.005, 0.20, carried_iz);
        check("It", it, o.v[SV_IT_OPEN] + o.v[SV_IT_CELLS], row.it, 0.03, 0.25);
        check("Iw", v.v[SV_IW], o.v[SV_IW], row.iw, 0.03, 0.20);
        if (angle && row.iu) {
            const double i_max = std::max(v.v[SV_I1], v.v[SV_I2]);
            const double i_min = std::min(v.v[SV_I1], v.v[SV_I2]);
            const double o_max = std::max(o.v[SV_I1], o.v[SV_I2]);
            const double o_min = std::min(o.v[SV_I1], o.v[SV_I2]);
            check("Iu", i_max, o_max, row.iu, 0.005, 0.10);
            check("Iv", i_min, o_min, row.iv, 0.005, 0.10);
            // Angle between y and the major axis u.
            const auto tan_u = [](const SectionValues& x) {
                return std::tan(0.5 *
                                std::atan2(2 * std::abs(x.v[SV_IYZ]), x.v[SV_IY] - x.v[SV_IZ]));
            };
            const std::optional<double> tan_alpha =
                row.tan_alpha ? row.tan_alpha : std::optional<double>(1.0);
            check("tan alpha", tan_u(v), tan_u(o), tan_alpha, 0.005, 0.05);
        }
    }
    for (const auto& [what, d] : stored)
        RecordProperty("stored_" + what, std::to_string(d.worst) + " " + d.where);
    for (const auto& [what, d] : lines)
        RecordProperty("lines_" + what, std::to_string(d.worst) + " " + d.where);
    TEQ_PRO_Delete(object);
    TEQ_DB_Close(db);
}

INSTANTIATE_TEST_SUITE_P(Database, PublishedValuesOfEveryProfile,
                         ::testing::ValuesIn(profile_series().begin(), profile_series().end()),
                         series_name);

// Figures read off the published tables by hand, independent of the CSV files.
struct Anchor {
    const char* label;
    const char* path;
    int value;  // SV_*; SV_IT_OPEN stands for the whole torsion constant
    double published;
    double tolerance;
};

void PrintTo(const Anchor& row, std::ostream* os) {
    *os << row.label;
}

std::string anchor_name(const ::testing::TestParamInfo<Anchor>& p) {
    return p.param.label;
}

class PublishedAnchors : public ::testing::TestWithParam<Anchor> {};

TEST_P(PublishedAnchors, AreWhatTheDatabaseGives) {
    const Anchor& a = GetParam();
    int db = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    ASSERT_GE(db, 0) << TEQ_DB_LastError();
    int object = TEQ_PRO_Create();
    ASSERT_EQ(TEQ_DB_GetProject(db, a.path, object), 0);
    SectionValues v;
    ASSERT_EQ(TEQEXT_GetValues(object, v), 1);
    const double got = a.value == SV_IT_OPEN ? v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS] : v.v[a.value];
    EXPECT_NEAR(got / a.published, 1.0, a.tolerance) << got;
    TEQ_PRO_Delete(object);
    TEQ_DB_Close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PublishedAnchors,
    ::testing::Values(Anchor{"UPN200_A", "\\U\\U 200", SV_AREA, 32.2, 0.005},
                      Anchor{"UPN200_Iy", "\\U\\U 200", SV_IY, 1910, 0.005},
                      Anchor{"UPN200_Iz", "\\U\\U 200", SV_IZ, 148, 0.005},
                      Anchor{"UPN200_It", "\\U\\U 200", SV_IT_OPEN, 11.9, 0.03},
                      Anchor{"L100x10_A", "\\LG\\LG 100x10", SV_AREA, 19.2, 0.005},
                      Anchor{"L100x10_Iy", "\\LG\\LG 100x10", SV_IY, 176.7, 0.005},
                      Anchor{"L100x10_It", "\\LG\\LG 100x10", SV_IT_OPEN, 6.97, 0.03},
                      Anchor{"IPE80_It", "\\IPE\\IPE 80", SV_IT_OPEN, 0.67, 0.03},
                      Anchor{"HEA200_It", "\\HEA\\HEA 200", SV_IT_OPEN, 20.98, 0.03},
                      Anchor{"INP200_Iw", "\\I\\I 200", SV_IW, 10520, 0.03},
                      Anchor{"INP300_Iw", "\\I\\I 300", SV_IW, 91850, 0.03}),
    anchor_name);

TEST(ProfileDatabase, ProfileNamesAreFoundInTheirFolders) {
    int db = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    ASSERT_GE(db, 0) << TEQ_DB_LastError();
    std::string path;
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "IPE 200", path), 0);
    EXPECT_EQ(path, "\\IPE\\IPE 200");
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "LU 100x50x8", path), 0);
    EXPECT_EQ(path, "\\LU\\LU 100x50x8");
    EXPECT_EQ(TEQ_DB_FindFirstMember(db, "IPE 210", path), -1);
    TEQ_DB_Close(db);
}

TEST(ProfileDatabase, OpenSectionReadsFromTheDatabase) {
    section_db_connect();
    int db = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    ASSERT_GE(db, 0);
    // A section opened by name is found only in the root folder of a database; store one there.
    int object = TEQ_PRO_Create();
    ASSERT_EQ(TEQ_DB_GetProject(db, "\\HEB\\HEB 300", object), 0);
    ASSERT_EQ(TEQ_DB_AddProject(db, "\\HEB 300", object), 0);
    int start = -1, end = -1;
    EXPECT_EQ(TEQEXT_OpenSection(db, "HEB 300", 0, 0.0, nullptr, start, end), 1);
    SectionValues v;
    ASSERT_EQ(TEQEXT_GetValues(start, v), 1);
    EXPECT_NEAR(v.v[SV_AREA] / 149.1, 1, 0.02);
    EXPECT_EQ(TEQEXT_OpenSection(db, "HEB 301", 0, 0.0, nullptr, start, end), 0);
    TEQ_PRO_Delete(start);
    TEQ_PRO_Delete(object);
    TEQ_DB_Close(db);
}

}  // namespace
}  // namespace rumo
