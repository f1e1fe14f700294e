// The export of a drawing through the DXF device, read back by ezdxf; outline arcs and text
// placement worked by hand.
#include "drawing/overview_export.h"
#include "drawing/cad_context.h"
#include "drawing/view_layout.h"
#include "platform/cad/dxf_device.h"
#include "platform/cad/text_width_cache.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/dxf_read_back.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace rumo {
namespace {

double ExportHalfHeightPerChar(const std::string& text, double h, const std::string&, double wf) {
    return 0.5 * h * static_cast<double>(text.size()) * wf;
}

class OverviewExportTest : public ::testing::Test {
  protected:
    OverviewExportTest() {
        g_textWidthCache.clear();
        g_cad.SetDeviceFactory([] {
            auto d = std::make_unique<CDxfDevice>();
            d->SetMeasure(ExportHalfHeightPerChar);
            return std::unique_ptr<CCadDevice>(std::move(d));
        });
        EXPECT_TRUE(g_cad.Connect());
        g_firstLayout = false;
        InstallViewLayout();
        drawing.Init(&project, 0);
    }
    ~OverviewExportTest() override {
        g_cad.Disconnect();
        g_cad.SetDeviceFactory({});
        g_firstLayout = true;
        g_textWidthCache.clear();
    }
    void Member(CDrawingView& v, CPoint3D a, CPoint3D b) {
        CModelMember m;
        m.axis.SetPoints(a, b);
        std::strcpy(m.sectionName, "IPE 200");
        m.hy = 20;
        m.hz = 10;
        project.AddMember(m);
        CViewMember vm;
        vm.member = project.GetMemberCount() - 1;
        v.AddViewMember(vm);
    }
    // A portal frame 6 m wide and 4 m high seen from the front at 1:100.
    void PortalView() {
        CDrawingView v;
        v.Init(&drawing);
        v.axis = 1;
        v.scale = 1.0;
        v.position.Set(5, 5, 0);
        std::strcpy(v.heading.text,
                    "Rahmen \xDC"
                    "bersicht");
        Member(v, CPoint3D(0, 0, 0), CPoint3D(0, 0, 4));
        Member(v, CPoint3D(6, 0, 0), CPoint3D(6, 0, 4));
        Member(v, CPoint3D(0, 0, 4), CPoint3D(6, 0, 4));
        drawing.AddView(v);
        drawing.RecalcViews(0, 1);
    }

    test::DrawGlobalsGuard globals;
    test::TempDir dir;
    CProject project;
    CDrawing drawing;
};

TEST_F(OverviewExportTest, PortalFrameWithoutSectionDatabase) {
    PortalView();
    COverviewExport exporter;
    std::string error;
    ASSERT_EQ(
        g_cad.Output([&] { return exporter.Run(drawing, ""); }, (dir / "portal").string(), error),
        1)
        << error;
    const test::ExportReadBack r = test::ReadExportedDxf((dir / "portal.dxf").string());
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    // Per member: the axis and the fallback box as seen from the front, where its four edges lie
    // on one another in pairs and of each end rectangle one side is left: the other side with
    // length lies on it and the two along the line of sight have none.
    EXPECT_EQ(r.values.at("count.1.LINE"), std::to_string(3 * (1 + 2 + 2)));
    EXPECT_EQ(r.values.at("doubled_lines"), "0");
    int axes = 0;
    for (const std::string& l : r.lines) {
        const auto f = test::Fields(l);
        if (f[0] == "1" && f[1] == "1") {
            ++axes;
            EXPECT_EQ(f[2], "MITTE");
        }
        for (int k = 3; k < 7; ++k) {  // inside the A2 sheet
            EXPECT_GE(test::parse_number(f[static_cast<size_t>(k)]), 0.0);
            EXPECT_LE(test::parse_number(f[static_cast<size_t>(k)]), k % 2 ? 59.4 : 42.0);
        }
    }
    EXPECT_EQ(axes, 3);
    std::map<std::string, int> texts;
    for (const std::string& t : r.texts) {
        const auto f = test::Fields(t);
        ++texts[f[0] + ":" + f[7]];
    }
    EXPECT_EQ(texts["2:IPE 200"], 3);
    EXPECT_EQ(texts["2:Rahmen Übersicht"], 1);
    // Of two points each the total chains are the single chains again: once each.
    EXPECT_EQ(texts["3:6.00"], 1);
    EXPECT_EQ(texts["3:4.00"], 1);
    // The beam's label: 0.375 above its axis, its base line h/2 = 0.125 below the label line.
    CDrawingView v;
    drawing.GetView(0, v);
    v.SetDrawing(&drawing);
    CPoint3D a, b;
    std::string text;
    ASSERT_EQ(v.GetMemberLabel(2, a, b, text), 1);
    CPoint3D s, e;
    v.GetMemberEnds(2, s, e);
    EXPECT_NEAR(a.y, s.y + 0.375, 1e-9);
    bool found = false;
    for (const std::string& t : r.texts) {
        const auto f = test::Fields(t);
        if (f[7] == "IPE 200" && std::fabs(test::parse_number(f[4]) - (a.y - 0.125)) < 1e-5 &&
            std::fabs(test::parse_number(f[3]) - a.x) < 1e-5)
            found = true;
    }
    EXPECT_TRUE(found);

    // A picture of the exported sheet for a person to look at (RUMO_SHOT_DIR when set).
    const char* chosen = std::getenv("RUMO_SHOT_DIR");
    if (chosen && *chosen) {
        std::filesystem::create_directories(chosen);
        const std::string png = (std::filesystem::path(chosen) / "overview_export.png").string();
        const int status =
            std::system(("MPLBACKEND=Agg /usr/bin/python3 -m ezdxf draw -o '" + png + "' '" +
                         (dir / "portal.dxf").string() + "' > /dev/null 2>&1")
                            .c_str());
        EXPECT_EQ(status, 0);
    }
}

TEST_F(OverviewExportTest, InvisibleViewDrawsNothing) {
    PortalView();
    drawing.views[0].visible = 0;
    COverviewExport exporter;
    std::string error;
    ASSERT_EQ(
        g_cad.Output([&] { return exporter.Run(drawing, ""); }, (dir / "none").string(), error), 1);
    const auto* device = dynamic_cast<CDxfDevice*>(g_cad.Device());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Drawing().lines.empty());
    EXPECT_TRUE(device->Drawing().texts.empty());
}

// The horizontal chains of a beam along x in plan at 1:100: their values, as ezdxf reads them.
struct ChainCase {
    const char* name;
    std::vector<double> xs;  // member ends along x
    bool single, total;
    std::map<std::string, int> values;
    double gap;  // how far the total chain's value lies beyond the single chain's
};

void PrintTo(const ChainCase& row, std::ostream* os) {
    *os << row.name;
}

class OverviewExportChains : public OverviewExportTest,
                             public ::testing::WithParamInterface<ChainCase> {};

TEST_P(OverviewExportChains, EachChainIsWrittenOnce) {
    const ChainCase& row = GetParam();
    CDrawingView v;
    v.Init(&drawing);
    v.scale = 1.0;
    v.heading.show = 0;
    v.labels.show = 0;
    v.dims.horSingle = row.single;
    v.dims.horTotal = row.total;
    v.dims.verSingle = v.dims.verTotal = 0;
    for (size_t i = 0; i + 1 < row.xs.size(); ++i)
        Member(v, CPoint3D(row.xs[i], 0, 0), CPoint3D(row.xs[i + 1], 0, 0));
    drawing.AddView(v);
    drawing.RecalcViews(0, 1);
    COverviewExport exporter;
    std::string error;
    ASSERT_EQ(
        g_cad.Output([&] { return exporter.Run(drawing, ""); }, (dir / "beam").string(), error), 1)
        << error;
    const test::ExportReadBack r = test::ReadExportedDxf((dir / "beam.dxf").string());
    std::map<std::string, int> values;
    std::map<std::string, double> levels;
    for (const std::string& t : r.texts) {
        const auto f = test::Fields(t);
        if (f[0] != "3") continue;
        ++values[f[7]];
        levels[f[7]] = test::parse_number(f[4]);
    }
    EXPECT_EQ(values, row.values);
    if (row.gap > 0) {
        EXPECT_NEAR(std::fabs(levels["6.00"] - levels["2.00"]), row.gap, 1e-6);
    }
}

// The gap is dimTextHeight 0.25 times chainGap 2.5 times textFactor 1.
INSTANTIATE_TEST_SUITE_P(
    Beams, OverviewExportChains,
    ::testing::Values(ChainCase{"TwoPointsBothChains", {0, 6}, true, true, {{"6.00", 1}}, 0},
                      ChainCase{"TwoPointsTotalOnly", {0, 6}, false, true, {{"6.00", 1}}, 0},
                      ChainCase{"ThreePointsBothChains",
                                {0, 2, 6},
                                true,
                                true,
                                {{"2.00", 1}, {"4.00", 1}, {"6.00", 1}},
                                0.625}),
    [](const auto& p) { return std::string(p.param.name); });

// A section database holding "IPE 200" (h 20, b 10, tw 0.56, tf 0.85, r 1.2 cm).
std::string MakeIpeDatabase(const test::TempDir& dir) {
    const std::string path = (dir / "pos.teq").string();
    const int db = TEQ_DB_Open(path, TEQ_DB_CREATE);
    EXPECT_GE(db, 0);
    const int object = section_object_add(make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2));
    EXPECT_EQ(TEQ_DB_AddProject(db, "\\IPE 200", object), 0);
    EXPECT_EQ(TEQ_DB_Save(db, path), 0);
    TEQ_DB_Close(db);
    TEQ_PRO_Delete(object);
    return path;
}

// The vertical span of the edge-colour line ends at sheet x = `x`.
double SpanAt(const CDxfDrawing& d, double x) {
    double lo = 1e9, hi = -1e9;
    for (const DxfLine& l : d.lines) {
        if (l.colour != g_settings.edgeViewColour) continue;
        for (const auto& [px, py] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}})
            if (std::fabs(px - x) < 1e-6) lo = std::min(lo, py), hi = std::max(hi, py);
    }
    return hi - lo;
}

TEST_F(OverviewExportTest, HaunchedBeamStretchesFromTheStartToTheEndSection) {
    const std::string db = MakeIpeDatabase(dir);
    CDrawingView v;
    v.Init(&drawing);
    v.axis = 1;
    v.heading.show = 0;
    v.labels.show = 0;
    v.showAxes = 0;
    v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(4, 0, 0));
    project.members[0].haunched = 1;
    for (int k = 0; k < 8; ++k) project.members[0].fv[k] = k < 3 ? 1.0 : (k == 3 ? 2.0 : 0.0);
    drawing.AddView(v);
    drawing.RecalcViews(0, 1);
    COverviewExport exporter;
    g_cad.BeginOutput();
    ASSERT_EQ(exporter.Run(drawing, db), 1);
    ASSERT_EQ(g_cad.Update(0), 1);
    const auto* device = dynamic_cast<CDxfDevice*>(g_cad.Device());
    CPoint3D a, b;
    drawing.views[0].GetMemberEnds(0, a, b);
    // 20 cm deep at the start. At the end the wall mid-lines are stretched by 2 and the flanges
    // keep their thickness tf = 0.85: 2 (h - tf) + tf = 39.15 cm; sheet cm at 1:100.
    EXPECT_NEAR(SpanAt(device->Drawing(), a.x), 0.2, 1e-9);
    EXPECT_NEAR(SpanAt(device->Drawing(), b.x), (2 * (20 - 0.85) + 0.85) / 100, 1e-9);
}

TEST_F(OverviewExportTest, SectionMissingFromTheDatabaseDrawsTheFallbackBox) {
    const std::string db = MakeIpeDatabase(dir);
    CDrawingView v;
    v.Init(&drawing);
    v.axis = 1;
    v.heading.show = 0;
    v.labels.show = 0;
    v.showAxes = 0;
    v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(4, 0, 0));
    std::strcpy(project.members[0].sectionName, "HEB 300");
    drawing.AddView(v);
    drawing.RecalcViews(0, 1);
    COverviewExport exporter;
    g_cad.BeginOutput();
    ASSERT_EQ(exporter.Run(drawing, db), 1);
    ASSERT_EQ(g_cad.Update(0), 1);
    const auto* device = dynamic_cast<CDxfDevice*>(g_cad.Device());
    // Seen from the front the box's edges lie on one another in pairs, and so do the two sides
    // of each end rectangle that have a length in this view: two edges and two end sides.
    EXPECT_EQ(device->Drawing().lines.size(), 2u + 2u);
    CPoint3D a, b;
    drawing.views[0].GetMemberEnds(0, a, b);
    EXPECT_NEAR(SpanAt(device->Drawing(), a.x), 0.1, 1e-9);  // hz = 10 cm
}

// The outline points of the IPE 200 of MakeIpeDatabase, as the section library gives them.
std::vector<OutlinePoint> IpeOutline() {
    const int object = section_object_add(make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2));
    EXPECT_GE(TEQ_PRO_Calculate(object), 0);
    std::vector<OutlinePoint> points(
        static_cast<size_t>(TEQ_PRO_GetDrawingPoints(object, nullptr, 0)));
    TEQ_PRO_GetDrawingPoints(object, points.data(), static_cast<int>(points.size()));
    TEQ_PRO_Delete(object);
    return points;
}

// For every line end, how many line ends (itself included) lie within 1e-9 cm of it.
std::vector<int> EndsPerPoint(const std::vector<DxfLine>& lines) {
    std::vector<std::pair<double, double>> ends;
    for (const DxfLine& l : lines) ends.emplace_back(l.x1, l.y1), ends.emplace_back(l.x2, l.y2);
    std::vector<int> out;
    for (const auto& [x, y] : ends) {
        int n = 0;
        for (const auto& [u, v] : ends) n += std::hypot(u - x, v - y) < 1e-9;
        out.push_back(n);
    }
    return out;
}

// A column seen from above: its outline once, closed, and neither its axis nor its edges, which
// have no length there.
TEST_F(OverviewExportTest, AMemberSeenEndOnDrawsItsOutlineOnceClosedAndNoLineWithoutLength) {
    const std::string db = MakeIpeDatabase(dir);
    CDrawingView v;
    v.Init(&drawing);
    v.axis = 0;
    v.heading.show = 0;
    v.labels.show = 0;
    v.showAxes = 1;
    v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(0, 0, 4));
    drawing.AddView(v);
    drawing.RecalcViews(0, 1);
    COverviewExport exporter;
    g_cad.BeginOutput();
    ASSERT_EQ(exporter.Run(drawing, db), 1);
    ASSERT_EQ(g_cad.Update(0), 1);
    const auto* device = dynamic_cast<CDxfDevice*>(g_cad.Device());
    const std::vector<DxfLine>& lines = device->Drawing().lines;
    const std::vector<OutlinePoint> outline = IpeOutline();
    int rings = 0;
    for (const OutlinePoint& p : outline) rings += p.pen == 0.0;
    ASSERT_EQ(rings, 3);  // the library draws the flanges and the web as a ring each
    ASSERT_GE(outline.size(), 12u);
    // A ring of n points has n sides, the closing one included (the flange tips).
    EXPECT_EQ(lines.size(), outline.size());
    for (const DxfLine& l : lines) {
        EXPECT_GE(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 0.00001);
        EXPECT_EQ(l.colour, g_settings.edgeViewColour);
    }
    for (const int n : EndsPerPoint(lines)) EXPECT_EQ(n, 2) << "open at a corner";
    // The ring spans the section: 10 cm by 20 cm at 1:100.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const DxfLine& l : lines) {
        x0 = std::min({x0, l.x1, l.x2}), x1 = std::max({x1, l.x1, l.x2});
        y0 = std::min({y0, l.y1, l.y2}), y1 = std::max({y1, l.y1, l.y2});
    }
    EXPECT_NEAR(std::max(x1 - x0, y1 - y0), 0.2, 1e-9);
    EXPECT_NEAR(std::min(x1 - x0, y1 - y0), 0.1, 1e-9);
}

TEST_F(OverviewExportTest, AFallbackBoxSeenEndOnIsOneRectangle) {
    CDrawingView v;
    v.Init(&drawing);
    v.axis = 0;
    v.heading.show = 0;
    v.labels.show = 0;
    v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(0, 0, 4));
    drawing.AddView(v);
    drawing.RecalcViews(0, 1);
    COverviewExport exporter;
    g_cad.BeginOutput();
    ASSERT_EQ(exporter.Run(drawing, ""), 1);
    ASSERT_EQ(g_cad.Update(0), 1);
    const auto* device = dynamic_cast<CDxfDevice*>(g_cad.Device());
    const std::vector<DxfLine>& lines = device->Drawing().lines;
    ASSERT_EQ(lines.size(), 4u);
    for (const DxfLine& l : lines) EXPECT_GE(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 0.00001);
    for (const int n : EndsPerPoint(lines)) EXPECT_EQ(n, 2);
}

// An outline whose fillet runs from 0 to -90 degrees about its centre (1, 1): the clockwise
// quarter, so every arc point lies below and right of... the centre's lower-left quadrant is
// not touched; the arc ends exactly at the point after the centre.
TEST(OverviewExportOutline, FilletArcTakesTheShorterTurnAndEndsAtTheNextPoint) {
    const std::vector<OutlinePoint> outline = {
        {0, 0, 0}, {2, 1, 1}, {1, 1, 2}, {1, 0, 1}, {0, 0, 1}};
    const auto polylines =
        OutlinePolylines(outline, [](double y, double z) { return CPoint3D(y, z, 0); });
    ASSERT_EQ(polylines.size(), 1u);
    const auto& line = polylines[0];
    // (0,0), (2,1), five inner arc points, (1,0), then (0,0): the centre is not drawn.
    ASSERT_EQ(line.size(), 9u);
    for (size_t k = 2; k < 7; ++k) {
        const double ang = -M_PI / 2 * static_cast<double>(k - 1) / 6;
        EXPECT_NEAR(line[k].x, 1 + std::cos(ang), 1e-12);
        EXPECT_NEAR(line[k].y, 1 + std::sin(ang), 1e-12);
        EXPECT_NEAR(std::hypot(line[k].x - 1, line[k].y - 1), 1.0, 1e-12);
        EXPECT_LT(line[k].y, 1.0);  // below the centre: the clockwise side
    }
    EXPECT_EQ(line[7].x, 1.0);
    EXPECT_EQ(line[7].y, 0.0);
    EXPECT_EQ(line[8].x, 0.0);
}

// The section library's rings do not repeat their first point; each comes back closed, a ring
// that does repeat it is not closed twice, and two rings stay two. A ring seen edge-on keeps its
// closing line even when only two of its points remain apart.
TEST(OverviewExportOutline, EveryRingIsClosedOnce) {
    const std::vector<OutlinePoint> web = {{-1, -5, 0}, {-1, 5, 1}, {1, 5, 1}, {1, -5, 1}};
    const auto edgeOn = OutlinePolylines(web, [](double y, double) { return CPoint3D(y, 0, 0); });
    ASSERT_EQ(edgeOn.size(), 1u);
    ASSERT_EQ(edgeOn[0].size(), 3u);
    EXPECT_EQ(edgeOn[0][2].x, -1.0);

    const std::vector<OutlinePoint> outline = {{0, 0, 0}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1},
                                               {1, 1, 0}, {2, 1, 1}, {2, 2, 1}, {1, 1, 1}};
    const auto polylines =
        OutlinePolylines(outline, [](double y, double z) { return CPoint3D(y, z, 0); });
    ASSERT_EQ(polylines.size(), 2u);
    ASSERT_EQ(polylines[0].size(), 5u);
    EXPECT_EQ(polylines[0][4].x, 0.0);
    EXPECT_EQ(polylines[0][4].y, 0.0);
    EXPECT_EQ(polylines[1].size(), 4u);
}

TEST(OverviewExportOutline, ArcAcrossTheNegativeXAxisDoesNotCollapse) {
    // From 170 to -170 degrees: 20 degrees through 180, not a sweep of 0.
    const double a1 = 170 * M_PI / 180, a2 = -170 * M_PI / 180;
    const std::vector<OutlinePoint> outline = {
        {std::cos(a1), std::sin(a1), 0}, {0, 0, 2}, {std::cos(a2), std::sin(a2), 1}};
    const auto polylines =
        OutlinePolylines(outline, [](double y, double z) { return CPoint3D(y, z, 0); });
    // Six arc points and the closing return to the first.
    ASSERT_EQ(polylines[0].size(), 8u);
    EXPECT_NEAR(polylines[0][3].x, -1.0, 1e-12);  // the middle point sits at 180 degrees
    EXPECT_NEAR(polylines[0][3].y, 0.0, 1e-12);
    EXPECT_EQ(polylines[0][7].x, polylines[0][0].x);
    EXPECT_EQ(polylines[0][7].y, polylines[0][0].y);
}

struct OrientCase {
    const char* name;
    double bx, by;
    bool swapped;
};

void PrintTo(const OrientCase& row, std::ostream* os) {
    *os << row.name;
}

class OverviewExportOrient : public ::testing::TestWithParam<OrientCase> {};

TEST_P(OverviewExportOrient, TextsReadFromTheLeftOrFromBelow) {
    CPoint3D a(0, 0, 0), b(GetParam().bx, GetParam().by, 0);
    OrientTextLine(a, b);
    EXPECT_EQ(a.x != 0 || a.y != 0, GetParam().swapped);
}

INSTANTIATE_TEST_SUITE_P(Angles, OverviewExportOrient,
                         ::testing::Values(OrientCase{"Right", 1, 0, false},
                                           OrientCase{"Up", 0, 1, false},
                                           OrientCase{"Left180", -1, 0, true},
                                           OrientCase{"Down270", 0, -1, true},
                                           OrientCase{"At300", 0.5, -std::sqrt(3.0) / 2, true},
                                           OrientCase{"At119", std::cos(119 * M_PI / 180),
                                                      std::sin(119 * M_PI / 180), false},
                                           OrientCase{"At121", std::cos(121 * M_PI / 180),
                                                      std::sin(121 * M_PI / 180), true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
