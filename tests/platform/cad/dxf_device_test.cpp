// The DXF device: files read back and audited by ezdxf, a dimension chain at positions worked by
// hand, a save that cannot be written.
#include "platform/cad/dxf_device.h"
#include "platform/cad/text_width_cache.h"
#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "tests/drawing/dxf_read_back.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace rumo {
namespace {

double DxfHalfHeightPerChar(const std::string& text, double h, const std::string&, double wf) {
    return 0.5 * h * static_cast<double>(text.size()) * wf;
}

class DxfDeviceTest : public ::testing::Test {
  protected:
    DxfDeviceTest() {
        g_textWidthCache.clear();
        device.SetMeasure(DxfHalfHeightPerChar);
        EXPECT_EQ(device.Connect(), 1);
        device.BeginOutput();
    }
    test::TempDir dir;
    CDxfDevice device;
};

TEST_F(DxfDeviceTest, LinesAndTextsOnTheirLayersWithUmlauts) {
    device.SetLayer(1);
    device.SetColor(3);
    device.SetLinetype(1);
    device.Line(0, 0, 42, 0);
    device.Line(42, 0, 42, 29.7);
    device.SetLayer(3);
    device.SetColor(-1);
    device.SetTextStyle("schmal", 0.5, "LU", 0.3, 0.75);
    device.FittedText(
        "\xDC"
        "berschrift",
        2, 20, 2, 20);
    device.FittedText(
        "Ma\xDF"
        "stab 1:100",
        2, 19, 2, 19);
    ASSERT_EQ(device.Flush(), 1);
    const std::string path = (dir / ("drawing" + device.FileExtension())).string();
    ASSERT_EQ(device.SaveAs(path), 1) << device.LastError();
    const test::ExportReadBack r = test::ReadExportedDxf(path);
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    EXPECT_EQ(r.values.at("codepage"), "ANSI_1252");
    EXPECT_EQ(r.values.at("ltypes"), "ByBlock,ByLayer,CONTINUOUS,MITTE");
    EXPECT_EQ(r.values.at("count.1.LINE"), "2");
    EXPECT_EQ(r.values.at("count.3.TEXT"), "2");
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0], "3|256|schmal|2.000000|20.000000|0.500000|0.000000|Überschrift");
    EXPECT_EQ(r.texts[1], "3|256|schmal|2.000000|19.000000|0.500000|0.000000|Maßstab 1:100");
    EXPECT_EQ(r.lines[0], "1|3|MITTE|0.000000|0.000000|42.000000|0.000000");
}

// A text in a style the CAD does not list keeps its style, which the STYLE table then defines;
// every dimension style of the list is in the DIMSTYLE table with its text height, and the text
// style it names is defined too.
TEST(DxfDeviceStyles, EveryStyleNamedIsDefinedWithItsFontAndHeight) {
    test::TempDir dir;
    CDxfDevice device([] {
        CadLists lists = DefaultCadLists();
        lists.dimStyles = {
            {"Default", 0.15, "STANDARD"}, {"Fein", 0.1, "STANDARD"}, {"Grob", 0.35, "BEMASSUNG"}};
        return lists;
    });
    device.SetMeasure(DxfHalfHeightPerChar);
    ASSERT_EQ(device.Connect(), 1);
    device.BeginOutput();
    device.SetLayer(2);
    device.SetTextStyle("NORMAL", 0.25, "LU", 0.3, 0.75);
    device.Text("IPE 300", 1, 1, 0);
    device.SetTextStyle("schmal", 0.25, "LU", 0.3, 0.75);
    device.Text("HEB 200", 1, 2, 0);
    ASSERT_EQ(device.Flush(), 1);
    const std::string path = (dir / "styles.dxf").string();
    ASSERT_EQ(device.SaveAs(path), 1) << device.LastError();
    const test::ExportReadBack r = test::ReadExportedDxf(path);
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    EXPECT_EQ(r.values.at("audit_fixes"), "0");
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(test::Fields(r.texts[0])[2], "NORMAL");
    EXPECT_EQ(test::Fields(r.texts[1])[2], "schmal");
    std::map<std::string, std::string> styles;
    for (const std::string& s : r.styles) {
        const auto f = test::Fields(s);
        styles[f[0]] = f[1] + "|" + f[2] + "|" + f[3];
    }
    EXPECT_EQ(styles["NORMAL"], "DejaVuSans.ttf|0.000000|1.000000");
    EXPECT_EQ(styles["standard"], "DejaVuSans.ttf|0.000000|1.000000");
    EXPECT_EQ(styles["schmal"], "DejaVuSans.ttf|0.000000|0.800000");
    EXPECT_EQ(styles["BEMASSUNG"], "DejaVuSans.ttf|0.000000|1.000000");
    EXPECT_EQ(styles.count("STANDARD"), 0u) << "the same style as \"standard\"";
    std::map<std::string, std::string> dims;
    for (const std::string& d : r.dimStyles) {
        const auto f = test::Fields(d);
        dims[f[0]] = f[1];
    }
    EXPECT_EQ(dims["Default"], "0.150000");
    EXPECT_EQ(dims["Fein"], "0.100000");
    EXPECT_EQ(dims["Grob"], "0.350000");
}

TEST_F(DxfDeviceTest, DimensionChainArrivesAsLinesAndTextsAtHandWorkedPositions) {
    // A 5 m member at 1:100 (1 cm per m): points in mm, divisor 1000, the dimension line 1 cm
    // above; the default style's scale base 0.15 times E = 0.25 / 0.15 gives text height 0.25.
    device.SetLayer(2);
    device.SetColor(5);
    double xs[] = {0, 5000}, ys[] = {0, 0};
    device.DimensionChain(xs, ys, 2, 5000, 0, 0, 1000, 0.25 / 0.15, 1000, 4, true);
    ASSERT_EQ(device.Flush(), 1);
    const std::string path = (dir / "chain.dxf").string();
    ASSERT_EQ(device.SaveAs(path), 1);
    const test::ExportReadBack r = test::ReadExportedDxf(path);
    EXPECT_EQ(r.values.at("audit_errors"), "0");
    EXPECT_EQ(r.values.at("count.2.LINE"), "7");
    ASSERT_EQ(r.texts.size(), 1u);
    // "5.00" is 4 * 0.125 = 0.5 wide, centred on x = 2.5, h/5 = 0.05 above the line y = 1.
    EXPECT_EQ(r.texts[0], "2|5|standard|2.250000|1.050000|0.250000|0.000000|5.00");
    EXPECT_EQ(r.lines[0], "2|4|CONTINUOUS|0.000000|1.000000|5.000000|1.000000");
}

TEST_F(DxfDeviceTest, EmptyStyleFileStillGivesChains) {
    CDxfDevice bare([] {
        CadLists lists = DefaultCadLists();
        lists.dimStyles.clear();
        return lists;
    });
    bare.SetMeasure(DxfHalfHeightPerChar);
    ASSERT_EQ(bare.Connect(), 1);
    EXPECT_EQ(bare.GetDimStyleName(0), "Default");
    double xs[] = {0, 290}, ys[] = {0, 0};
    bare.DimensionChain(xs, ys, 2, 290, 0, 0, 1000, 1, 1000, 4, true);
    ASSERT_EQ(bare.Flush(), 1);
    ASSERT_EQ(bare.Drawing().texts.size(), 1u);
    EXPECT_EQ(bare.Drawing().texts[0].text, "29");
    EXPECT_DOUBLE_EQ(bare.Drawing().texts[0].height, 0.15);
}

TEST_F(DxfDeviceTest, SaveIntoAMissingFolderFailsAndSaysWhere) {
    device.Line(0, 0, 1, 1);
    ASSERT_EQ(device.Flush(), 1);
    const std::string path = (dir / "fehlt" / "x.dxf").string();
    EXPECT_EQ(device.SaveAs(path), 0);
    EXPECT_NE(device.LastError().find("fehlt"), std::string::npos);
}

// What stands at a path, to see that the save left it alone.
std::string KindAt(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (fs::is_symlink(st)) return "link to " + fs::read_symlink(path, ec).string();
    if (fs::is_directory(st)) return "folder";
    if (fs::is_fifo(st)) return "fifo";
    if (fs::is_regular_file(st)) return "file";
    return "nothing";
}

// Something of the user's at the old fixed temporary name "<name>.dxf.tmp" or at the drawing's
// own name. The save goes through a temporary file of a new name: what stood at the old name stays
// as it was, nothing blocks on a pipe, a link at the target is replaced and the file it led to
// keeps its bytes; a pipe or a folder at the target refuses the save, with the reason.
struct OddSaveRow {
    const char* name;
    const char* at;    // "tmp" or "target"
    const char* kind;  // "link", "fifo" or "folder"
    bool saves;
};

void PrintTo(const OddSaveRow& row, std::ostream* os) {
    *os << row.name;
}

class DxfSaveBesideOddFiles : public DxfDeviceTest,
                              public ::testing::WithParamInterface<OddSaveRow> {};

TEST_P(DxfSaveBesideOddFiles, LeavesThemAloneAndNeverBlocks) {
    namespace fs = std::filesystem;
    const OddSaveRow& row = GetParam();
    const fs::path dxf = dir / "Pos 1.dxf";
    const fs::path user = dir / "Brief.txt";
    test::spill_bytes(user.string(), "the user's letter");
    const fs::path odd = std::string(row.at) == "tmp" ? fs::path(dxf.string() + ".tmp") : dxf;
    const std::string kind = row.kind;
    if (kind == "link") fs::create_symlink(user, odd);
    if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    }
    if (kind == "folder") fs::create_directory(odd);
    const std::string before = KindAt(odd);

    device.Line(0, 0, 1, 1);
    ASSERT_EQ(device.Flush(), 1);
    EXPECT_EQ(device.SaveAs(dxf.string()), row.saves ? 1 : 0) << device.LastError();
    EXPECT_EQ(test::slurp_bytes(user.string()), "the user's letter");
    if (odd != dxf) {
        EXPECT_EQ(KindAt(odd), before);
    }
    if (row.saves) {
        EXPECT_EQ(KindAt(dxf), "file");
        const test::ExportReadBack r = test::ReadExportedDxf(dxf.string());
        EXPECT_EQ(r.values.at("audit_errors"), "0");
        EXPECT_EQ(r.lines.size(), 1u);
    } else {
        EXPECT_EQ(KindAt(dxf), before);
        const std::string reason = kind == "folder" ? "Ist ein Verzeichnis" : kNotPlainFile;
        EXPECT_EQ(device.SaveError(), reason);
        EXPECT_EQ(device.LastError(), "\"" + dxf.string() + "\": " + reason);
    }
    // No temporary file is left beside it.
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path() == dxf || e.path() == odd || e.path() == user) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfSaveBesideOddFiles,
    ::testing::Values(OddSaveRow{"OldTempNameLinkToUserFile", "tmp", "link", true},
                      OddSaveRow{"OldTempNameFifo", "tmp", "fifo", true},
                      OddSaveRow{"OldTempNameFolder", "tmp", "folder", true},
                      OddSaveRow{"TargetLinkToUserFile", "target", "link", true},
                      OddSaveRow{"TargetFifo", "target", "fifo", false},
                      OddSaveRow{"TargetFolder", "target", "folder", false}),
    [](const auto& p) { return std::string(p.param.name); });

// A write that fails (a full disk, a file-size limit) is reported with the system's reason, and
// the drawing saved before stays as it was.
struct FailedWriteRow {
    const char* name;
    int error;
    const char* reason;
};

void PrintTo(const FailedWriteRow& row, std::ostream* os) {
    *os << row.name;
}

class DxfFailedWrite : public DxfDeviceTest, public ::testing::WithParamInterface<FailedWriteRow> {
  protected:
    ~DxfFailedWrite() override { AtomicFile::set_write_hook(nullptr); }
};

TEST_P(DxfFailedWrite, SaysWhyAndKeepsTheOldDrawing) {
    const std::string dxf = (dir / "Pos 1.dxf").string();
    test::spill_bytes(dxf, "the old drawing");
    device.Line(0, 0, 1, 1);
    ASSERT_EQ(device.Flush(), 1);
    const int error = GetParam().error;
    AtomicFile::set_write_hook([error](int, const void*, size_t) -> ssize_t {
        errno = error;
        return -1;
    });
    EXPECT_EQ(device.SaveAs(dxf), 0);
    EXPECT_EQ(device.SaveError(), GetParam().reason);
    EXPECT_EQ(device.LastError(), "\"" + dxf + "\": " + GetParam().reason);
    EXPECT_EQ(test::slurp_bytes(dxf), "the old drawing");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(Dxf, DxfFailedWrite,
                         ::testing::Values(FailedWriteRow{"FileTooLarge", EFBIG, "Datei zu groß"},
                                           FailedWriteRow{"DiskFull", ENOSPC,
                                                          "Auf dem Gerät ist kein Speicherplatz "
                                                          "mehr verfügbar"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DxfDeviceTest, BeginOutputStartsAFreshDrawing) {
    device.Line(0, 0, 1, 1);
    ASSERT_EQ(device.Flush(), 1);
    EXPECT_EQ(device.Drawing().lines.size(), 1u);
    device.BeginOutput();
    EXPECT_TRUE(device.Drawing().lines.empty());
}

// A sample sheet drawn through the device and rendered by `ezdxf draw` for a person to look at:
// saved in RUMO_SHOT_DIR when set, else in the test's own folder.
TEST_F(DxfDeviceTest, SampleSheetRendersToPng) {
    device.SetLayer(1);
    device.SetColor(7);
    device.Polyline({0, 42, 42, 0, 0}, {0, 0, 29.7, 29.7, 0});
    device.SetColor(1);
    device.SetLinetype(1);
    device.Line(5, 10, 30, 10);
    device.SetLayer(3);
    device.SetColor(2);
    device.SetTextStyle("standard", 0.5, "LU", 0.3, 0.75);
    device.FittedText(
        "\xDC"
        "berschrift Ma\xDF"
        "stab 1:100",
        5, 25, 5, 25);
    device.SetLayer(2);
    double xs[] = {5000, 17500, 30000}, ys[] = {10000, 10000, 10000};
    device.DimensionChain(xs, ys, 3, 30000, 10000, 5000, 8000, 0.25 / 0.15, 1000, 4, true);
    ASSERT_EQ(device.Flush(), 1);
    const char* chosen = std::getenv("RUMO_SHOT_DIR");
    const std::filesystem::path folder =
        chosen && *chosen ? std::filesystem::path(chosen) : dir.path();
    std::filesystem::create_directories(folder);
    const std::string dxf = (folder / "dxf_sample_sheet.dxf").string();
    const std::string png = (folder / "dxf_sample_sheet.png").string();
    ASSERT_EQ(device.SaveAs(dxf), 1);
    const int status = std::system(("MPLBACKEND=Agg /usr/bin/python3 -m ezdxf draw -o '" + png +
                                    "' '" + dxf + "' > /dev/null 2>&1")
                                       .c_str());
    ASSERT_EQ(status, 0);
    const std::string bytes = test::slurp_bytes(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const test::ExportReadBack r = test::ReadExportedDxf(dxf);
    EXPECT_EQ(r.values.at("count.1.LINE"), "5");
    EXPECT_EQ(r.values.at("count.2.LINE"), "11");
}

}  // namespace
}  // namespace rumo
