// The output command on the sample position: the drawing file saved and readable, the DXF beside
// it read back by ezdxf with the axes, section outlines, labels, chains and heading of every view;
// and each stage that fails named in the report (drawing file, start, CAD drawing), the drawing
// file kept whole when its folder cannot be written.
#include "drawing/drawing_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drawing/cad_context.h"
#include "drawing/dim_styles.h"
#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "drawing/dwo_doc.h"
#include "drawing/view_layout.h"
#include "platform/cad/dxf_device.h"
#include "platform/cad/text_width_cache.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/dxf_read_back.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

double HalfHeightPerChar(const std::string& text, double h, const std::string&, double wf) {
    return 0.5 * h * static_cast<double>(text.size()) * wf;
}

class DrawingOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        close_dbs();
        dbm_free_chapters();
        msg_out('I', "KV-RUMO");
        keepCf = g_cfDir;
        keepDwo = g_dwoPath;
        g_cfDir = dir / "CF";
        fs::create_directories(g_cfDir);
        g_textWidthCache.clear();
        g_cad.SetDeviceFactory([] {
            auto d = std::make_unique<CDxfDevice>();
            d->SetMeasure(HalfHeightPerChar);
            return std::unique_ptr<CCadDevice>(std::move(d));
        });
        ASSERT_TRUE(g_cad.Connect());
        InstallViewLayout();
        g_firstLayout = false;

        const fs::path pos = dir / "pos" / "portal_frame.rmo";
        fs::create_directories(pos.parent_path());
        fs::copy_file(RUMO_SAMPLE_POSITION, pos);
        RTFX_SetCurrentFile(pos.c_str());
        g_dwoPath = dir / "pos" / "portal_frame.dwo";
        ASSERT_TRUE(doc.OnNewDocument());
        MakeDrawing();
        // The defaults file is missing here; its message is not what the tests look at.
        messages.boxes.clear();
    }
    // The base view of every member and a view of the first two members from the front.
    void MakeDrawing() {
        drawing.Init(&doc.project, 1);
        ASSERT_EQ(drawing.AddDefaultView(), 1);
        CDrawingView front;
        front.Init(&drawing);
        front.axis = 1;
        std::strcpy(front.heading.text, "Ansicht A");
        front.AddViewMember(CViewMember{0, 0, 0});
        front.AddViewMember(CViewMember{1, 0, 0});
        front.position.Set(30, 5, 0);
        front.Recalc();
        ASSERT_EQ(drawing.AddView(front), 1);
    }
    void TearDown() override {
        g_cad.Disconnect();
        g_cad.SetDeviceFactory({});
        g_firstLayout = true;
        g_textWidthCache.clear();
        close_dbs();
        dbm_free_chapters();
        messages_reset();
        g_cfDir = keepCf;
        g_dwoPath = keepDwo;
    }
    static void close_dbs() {
        if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
        if (g_section_db.global >= 0) TEQ_DB_Close(g_section_db.global);
        g_section_db = SectionDatabases{};
    }
    int member_count() const {
        int n = 0;
        for (const CDrawingView& v : drawing.views) n += v.GetMemberCount();
        return n;
    }

    test::TempDir dir;
    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    fs::path keepCf, keepDwo;
    CDwoDoc doc;
    CDrawing drawing;
};

TEST_F(DrawingOutputTest, SamplePositionGoesIntoTheDxfWithEveryView) {
    ASSERT_GE(doc.project.GetMemberCount(), 3);
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, CurrentSectionDb());
    ASSERT_TRUE(report.Ok()) << report.Message();
    EXPECT_TRUE(report.Message().empty());
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(report.cadPath, dir / "pos" / "portal_frame.dxf");

    // The drawing file holds the views and is the saved state.
    CDrawing back;
    back.Init(&doc.project, 0);
    ASSERT_EQ(ReadDwoFile(g_dwoPath.string(), &back), 1);
    EXPECT_EQ(back.GetViewCount(), 2);
    EXPECT_EQ(g_drawingChecksum, drawing.Checksum());

    const test::ExportReadBack r = test::ReadExportedDxf(report.cadPath.string());
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    // One centre line per member of each view on the section layer; the plan's two columns are
    // seen end-on and have none.
    int axes = 0;
    for (const std::string& l : r.lines) {
        const auto f = test::Fields(l);
        if (f[0] == "1" && f[2] == "MITTE") ++axes;
    }
    EXPECT_EQ(axes, member_count() - 2);
    // The outlines: more lines on the section layer than the axes alone.
    EXPECT_GT(std::stoi(r.values.at("count.1.LINE")), member_count());
    // A label per member with its section name, both headings, the chains' values.
    std::map<std::string, int> texts;
    int labels = 0, chains = 0;
    for (const std::string& t : r.texts) {
        const auto f = test::Fields(t);
        ++texts[f[7]];
        labels += f[0] == "2" && f[7] != "Draufsicht" && f[7] != "Ansicht A";
        chains += f[0] == "3";
    }
    // The plan shows the beam only (the columns are seen end-on), the front view both members.
    EXPECT_EQ(labels, 1 + 2);
    EXPECT_EQ(texts["Draufsicht"], 1);
    EXPECT_EQ(texts["Ansicht A"], 1);
    // The plan: one chain along the beam; the front: one in x and one in z (of two points each,
    // the total chain is the single chain).
    EXPECT_EQ(chains, 1 + 2);
    EXPECT_EQ(r.values.at("doubled_lines"), "0");
}

// What a CAD user opens: the sample's columns are seen end-on in the plan. Every section outline
// is closed (no line of a member's body ends where no other line meets it), no line lacks length,
// and every text style and dimension style named is defined, as ezdxf reads the file.
TEST_F(DrawingOutputTest, SampleDxfHasClosedOutlinesNoLineWithoutLengthAndItsStylesDefined) {
    // The position as rumo saves it once its sections were taken from the library: the IPE 300
    // in the section database beside it, so that its outlines are drawn.
    const std::string pos = host_current_position().string();
    ASSERT_GE(model_load(pos.c_str(), 0), 0);
    for (int i = 1; i <= dbm_nrec(CHAP_QUER); ++i) {
        QuerRecord q;
        ASSERT_TRUE(dbm_sget(CHAP_QUER, i, &q));
        ASSERT_EQ(section_take_name(q, field_text(q.name, sizeof q.name)), 1);
        dbm_put(CHAP_QUER, q.nr, &q);
    }
    ASSERT_GE(model_save(pos.c_str()), 0);
    close_dbs();
    dbm_free_chapters();
    ASSERT_TRUE(fs::exists(CurrentSectionDb()));
    // The program's own device, whose style tables come from the style files.
    g_cad.Disconnect();
    g_cad.SetDeviceFactory([] { return MakeDxfDevice(); });
    ASSERT_TRUE(g_cad.Connect());
    ASSERT_TRUE(doc.OnNewDocument());
    MakeDrawing();
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, CurrentSectionDb());
    ASSERT_TRUE(report.Ok()) << report.Message();
    const test::ExportReadBack r = test::ReadExportedDxf(report.cadPath.string());
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    EXPECT_EQ(r.values.at("audit_fixes"), "0");
    // The beam seen in plan folds its outlines onto a line: each piece is there once.
    EXPECT_EQ(r.values.at("doubled_lines"), "0");

    std::vector<std::array<double, 4>> body;
    int flangeTips = 0;
    for (const std::string& l : r.lines) {
        const auto f = test::Fields(l);
        const double x1 = test::parse_number(f[3]), y1 = test::parse_number(f[4]);
        const double x2 = test::parse_number(f[5]), y2 = test::parse_number(f[6]);
        EXPECT_GT(std::hypot(x2 - x1, y2 - y1), 0.0) << l;
        if (f[0] != "1" || f[1] != std::to_string(g_settings.edgeViewColour)) continue;
        // A flange tip of the IPE 300 (tf 10.7 mm) at 1:100.
        flangeTips += std::fabs(std::hypot(x2 - x1, y2 - y1) - 0.0107) < 2e-6;
        body.push_back({x1, y1, x2, y2});
    }
    EXPECT_GT(body.size(), 2u * 12);
    // Both tips of both flanges of the two columns seen end-on in the plan, at least.
    EXPECT_GE(flangeTips, 2 * 2 * 2);
    // Every line end meets another line (to the 0.000001 cm the file is read with): at its end,
    // or, where the plan folds the beam's outline onto a line and the web has no length, on it.
    const auto distance = [](double x, double y, const std::array<double, 4>& l) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        const double t =
            std::clamp(((x - l[0]) * dx + (y - l[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(l[0] + t * dx - x, l[1] + t * dy - y);
    };
    int open = 0;
    for (size_t i = 0; i < body.size(); ++i)
        for (int end = 0; end < 2; ++end) {
            const double x = body[i][2 * end], y = body[i][2 * end + 1];
            bool met = false;
            for (size_t k = 0; k < body.size() && !met; ++k)
                met = k != i && distance(x, y, body[k]) < 2.5e-6;
            open += !met;
        }
    EXPECT_EQ(open, 0) << "line ends where no other line meets";

    // Styles: the drawing's "NORMAL" and every style a text names, with the font; the
    // dimension styles of "DRAFBem.def" with their text heights.
    std::map<std::string, std::string> fonts;
    for (const std::string& s : r.styles) {
        const auto f = test::Fields(s);
        std::string key = f[0];
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        fonts[key] = f[1];
    }
    EXPECT_EQ(fonts["NORMAL"], "DejaVuSans.ttf");
    int normal = 0;
    for (const std::string& t : r.texts) {
        std::string style = test::Fields(t)[2];
        normal += style == "NORMAL";
        for (char& c : style) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(fonts.count(style), 1u) << t;
    }
    EXPECT_GE(normal, 3 + 2) << "labels and headings in the drawing's style";
    ASSERT_GE(GetDimStyleCount(), 1);
    std::map<std::string, std::string> dims;
    for (const std::string& d : r.dimStyles) dims[test::Fields(d)[0]] = test::Fields(d)[1];
    for (int i = 0; i < GetDimStyleCount(); ++i) {
        ASSERT_EQ(dims.count(GetDimStyleName(i)), 1u) << GetDimStyleName(i);
        EXPECT_NEAR(test::parse_number(dims[GetDimStyleName(i)]), GetDimStyleScale(i), 1e-6);
    }
}

TEST_F(DrawingOutputTest, IntoAFolderThatCannotBeWrittenEveryFailedStageIsNamed) {
    g_dwoPath = dir / "gone" / "deeper" / "portal_frame.dwo";
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, CurrentSectionDb());
    EXPECT_FALSE(report.Ok());
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0], DrawString(MSG_OUTPUT_DWO, g_dwoPath.string()));
    // The CAD drawing's line says why.
    EXPECT_EQ(
        report.failures[1],
        DrawString(MSG_OUTPUT_SAVE_WHY, (dir / "gone" / "deeper" / "portal_frame.dxf").string()) +
            " Datei oder Verzeichnis nicht gefunden.");
    const std::string text = report.Message();
    EXPECT_NE(text.find("Die Ausgabe wurde nicht abgeschlossen"), std::string::npos) << text;
    EXPECT_NE(text.find(report.failures[0]), std::string::npos);
    EXPECT_NE(text.find(report.failures[1]), std::string::npos);
    EXPECT_NE(text.find("Das Programm bleibt geöffnet."), std::string::npos);
    // The drawing file's own message came first; the checksum still asks at closing.
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(messages.boxes[0].text.starts_with("Fehler beim Öffnen der RUMO/ZE-Datei\n\" " +
                                                   g_dwoPath.string() + "\".\nDie Datei "))
        << messages.boxes[0].text;
    EXPECT_NE(g_drawingChecksum, drawing.Checksum());
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(DrawingOutputTest, ACadDrawingThatCannotBeSavedKeepsTheLastGoodOne) {
    // The drawing is saved; the CAD drawing's place is taken by a folder.
    fs::create_directories(dir / "pos" / "portal_frame.dxf");
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, CurrentSectionDb());
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0],
              DrawString(MSG_OUTPUT_SAVE_WHY, report.cadPath.string()) + " Ist ein Verzeichnis.");
    EXPECT_EQ(g_drawingChecksum, drawing.Checksum());
    EXPECT_TRUE(fs::is_directory(report.cadPath));
}

TEST_F(DrawingOutputTest, WithoutACadNothingIsExportedButTheDrawingIsSaved) {
    g_cad.Disconnect();
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, CurrentSectionDb());
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0], DrawString(MSG_OUTPUT_BEGIN));
    EXPECT_TRUE(fs::exists(g_dwoPath));
    EXPECT_FALSE(fs::exists(report.cadPath));
}

TEST_F(DrawingOutputTest, TheExtensionIsCutInTheFileNameOnly) {
    fs::create_directories(dir / "P.1");
    g_dwoPath = dir / "P.1" / "Pos";
    const OutputReport report = RunDrawingOutput(drawing, g_dwoPath, "");
    ASSERT_TRUE(report.Ok()) << report.Message();
    EXPECT_EQ(report.cadPath, dir / "P.1" / "Pos.dxf");
    EXPECT_TRUE(fs::exists(report.cadPath));
}

}  // namespace
}  // namespace rumo
