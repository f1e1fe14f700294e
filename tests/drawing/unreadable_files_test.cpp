// Every file rumoze reads beside the position or in its configuration folder, with a folder, a pipe
// nobody writes into or a link to /dev/zero in its place: the reader neither hangs nor runs away,
// says why in German and what follows, goes on with what it promised and leaves the odd file as it
// is. Also files that are too large or cannot be opened, and the output's report when the drawing
// file was kept at the user's wish or could not be written (said in its own box only) while the CAD
// drawing was.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "drawing/cad_context.h"
#include "drawing/dim_styles.h"
#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_output.h"
#include "drawing/hatch_patterns.h"
#include "drawing/window_placement.h"
#include "platform/cad/dxf_device.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// What stands at a path, to see that the reader left it alone.
std::string kind_at(const fs::path& path) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (fs::is_symlink(link)) return "link to " + fs::read_symlink(path, ec).string();
    if (fs::is_directory(link)) return "folder";
    if (fs::is_fifo(link)) return "fifo";
    if (fs::is_regular_file(link)) return "file of " + std::to_string(fs::file_size(path, ec));
    return "other";
}

// One reader: the file it reads, what it does, and the German text that must follow the reason.
struct Reader {
    std::string name;
    std::string file;  // below the test's folder
    // Reads (and, where the program writes the same file later, writes); returns what the test
    // checks of the result.
    bool (*run)(const fs::path& file);
    std::string first;  // the message's first line, "%1" the file's path
    std::string then;   // the message's last line
};

bool read_drawing(const fs::path& file) {
    CProject project;
    test::fill_project(project, 2);
    CDrawing drawing;
    drawing.Init(&project, 1);
    const bool read = ReadDwoFile(file.string(), &drawing) != 0;
    // The save that follows does not put a file in the odd one's place.
    drawing.AddDefaultView();
    const bool written = WriteDwoFile(file.string(), &drawing) != 0;
    return !read && !written;
}

bool read_defaults(const fs::path& file) {
    g_settings.viewScale = 0.4;
    return ReadDwoFile(file.string(), nullptr) == 0 && g_settings.viewScale == 0.4;
}

bool read_dim_styles(const fs::path& file) {
    // The default styles serve, and the file is not replaced by them.
    return LoadDimStyles(file) == static_cast<int>(DefaultDimStyles().size());
}

bool read_hatches(const fs::path& file) {
    CHatchLibrary library;
    library.patterns.resize(1);
    library.Read(file);
    return library.GetCount() == 0;
}

bool read_window_settings(const fs::path& file) {
    host_set_config_dir(file.parent_path());
    // Said once, however often asked; nothing stored in its place.
    const bool none =
        !GetProfileString("Settings", "MainWndPos") && !GetProfileString("Settings", "ColSettings");
    return none && !WriteProfileString("Settings", "ColSettings", "1,2,3,4,5,6,7");
}

void PrintTo(const Reader& reader, std::ostream* os) {
    *os << reader.name;
}

const Reader kReaders[] = {
    {"Drawing", "Pos 1.dwo", read_drawing, "Fehler beim Öffnen der RUMO/ZE-Datei\n\" %1\".",
     "Die Zeichnung beginnt mit der Grundansicht; an diese Stelle wird sie nicht gespeichert."},
    {"Defaults", "CF/RUMOZE.CFG", read_defaults, "Fehler beim Öffnen der RUMO/ZE-Datei\n\" %1\".",
     "Die Einstellungen bleiben, wie sie sind."},
    {"DimStyles", "CF/DRAFBem.def", read_dim_styles,
     "Die Bemaßungstypen \"%1\" können nicht gelesen werden:",
     "Es gelten die Standard-Bemaßungstypen; die Datei bleibt unverändert."},
    {"HatchPatterns", "CF/DRAF.PAT", read_hatches,
     "Die Schraffurmuster \"%1\" können nicht gelesen werden:",
     "Es werden keine Schraffurmuster angeboten; die Datei bleibt unverändert."},
    {"WindowSettings", "config/rumoze.ini", read_window_settings,
     "Die Fenstereinstellungen \"%1\" können nicht gelesen werden:",
     "Die Fenster erscheinen, wie sie voreingestellt sind; ihre Einstellungen werden nicht "
     "gespeichert, die Datei bleibt unverändert."},
};

std::string with_path(std::string text, const fs::path& path) {
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, path.string());
    return text;
}

class ReaderFixture {
  protected:
    ReaderFixture() {
        keepConfig_ = host_config_dir();
        fs::create_directories(dir / "CF");
        fs::create_directories(dir / "config");
    }
    ~ReaderFixture() {
        host_set_config_dir(keepConfig_);
        g_dimStyles.clear();
    }

    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    test::TempDir dir;

  private:
    fs::path keepConfig_;
};

class OddReaderRows : public ReaderFixture,
                      public ::testing::TestWithParam<std::tuple<Reader, test::OddFile>> {};

TEST_P(OddReaderRows, SaysWhyGoesOnAndLeavesTheFile) {
    const auto& [reader, kind] = GetParam();
    const fs::path file = dir / reader.file;
    test::make_odd_file(file, kind);
    const std::string before = kind_at(file);
    EXPECT_TRUE(reader.run(file));
    ASSERT_GE(messages.boxes.size(), 1u);
    const std::string& text = messages.boxes[0].text;
    EXPECT_EQ(text, with_path(reader.first, file) + "\n" + kNotPlainFile + "\n" + reader.then);
    // The drawing's save says why it refuses too; the others say it once.
    const size_t boxes = reader.name == "Drawing" ? 2u : 1u;
    ASSERT_EQ(messages.boxes.size(), boxes) << messages.boxes.back().text;
    if (boxes == 2u) {
        EXPECT_EQ(messages.boxes[1].text, "Fehler beim Öffnen der RUMO/ZE-Datei\n\" " +
                                              file.string() + "\".\n" + kNotPlainFile);
    }
    // Nor does saving the styles put a file in its place.
    if (reader.name == "DimStyles") {
        EXPECT_EQ(SaveDimStyles(file), 0);
    }
    EXPECT_EQ(kind_at(file), before);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".bak")));
}

INSTANTIATE_TEST_SUITE_P(Rumoze, OddReaderRows,
                         ::testing::Combine(::testing::ValuesIn(kReaders),
                                            ::testing::ValuesIn(test::kOddFiles)),
                         [](const auto& row) {
                             return std::get<0>(row.param).name +
                                    test::odd_file_name(std::get<1>(row.param));
                         });

// A plain file beyond its reader's limit is not read into memory; it is named with the limit.
class LargeReaderRows : public ReaderFixture, public ::testing::TestWithParam<Reader> {};

TEST_P(LargeReaderRows, IsRefusedWithItsLimit) {
    const Reader& reader = GetParam();
    const fs::path file = dir / reader.file;
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    // A sparse file: large, yet without filling the disk.
    fs::resize_file(file, DWO_FILE_LIMIT + 1);
    reader.run(file);
    ASSERT_GE(messages.boxes.size(), 1u);
    const std::string& text = messages.boxes[0].text;
    EXPECT_TRUE(text.starts_with(with_path(reader.first, file) + "\ngrößer als ")) << text;
    EXPECT_EQ(fs::file_size(file), DWO_FILE_LIMIT + 1);
}

INSTANTIATE_TEST_SUITE_P(Rumoze, LargeReaderRows, ::testing::ValuesIn(kReaders),
                         [](const auto& row) { return row.param.name; });

// A drawing file that cannot be opened is named with the system's reason; a save then asks
// before it replaces the file.
struct UnopenableRow {
    std::string name;
    void (*make)(const fs::path& file);
    std::string reason;
    bool skipAsRoot;  // root opens a file without permissions all the same
};

void PrintTo(const UnopenableRow& row, std::ostream* os) {
    *os << row.name;
}

class UnopenableDrawing : public ReaderFixture, public ::testing::TestWithParam<UnopenableRow> {};

TEST_P(UnopenableDrawing, IsNamedWithTheReason) {
    const UnopenableRow& row = GetParam();
    if (row.skipAsRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
    const fs::path file = dir / "Pos 1.dwo";
    row.make(file);
    CProject project;
    test::fill_project(project, 2);
    CDrawing drawing;
    drawing.Init(&project, 1);
    EXPECT_EQ(ReadDwoFile(file.string(), &drawing), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_OPEN, file.string()) + "\n" + row.reason +
                                          "\n" + DrawString(MSG_DWO_UNREAD_KEPT, file.string()));
    EXPECT_FALSE(DwoFileReadFully(file.string()));
}

const UnopenableRow kUnopenable[] = {
    {"NoPermission",
     [](const fs::path& file) {
         test::spill_bytes(file.string(), "a drawing");
         fs::permissions(file, fs::perms::none);
     },
     "Zugriff verweigert", true},
    {"LinkLoop", [](const fs::path& file) { fs::create_symlink(file.filename(), file); },
     "Zu viele Ebenen aus symbolischen Verknüpfungen", false},
};

INSTANTIATE_TEST_SUITE_P(Rumoze, UnopenableDrawing, ::testing::ValuesIn(kUnopenable),
                         [](const auto& row) { return row.param.name; });

// A file the program makes in its configuration folder that cannot be written (here: beyond the
// file-size limit): the first failure of the run is said with the file and the reason, a second
// one is not; no file is left in its place.
struct FailedWriter {
    std::string name;
    std::string file;  // below the test's folder
    bool (*run)(const fs::path& file);
    std::string then;  // the message's last line
};

void PrintTo(const FailedWriter& writer, std::ostream* os) {
    *os << writer.name;
}

bool make_dim_styles(const fs::path& file) {
    // The default styles serve all the same.
    return LoadDimStyles(file) == static_cast<int>(DefaultDimStyles().size());
}

bool store_window_setting(const fs::path& file) {
    host_set_config_dir(file.parent_path());
    return !WriteProfileString("Settings", "ColSettings", "1,2,3,4,5,6,7");
}

const FailedWriter kFailedWriters[] = {
    {"DimStyles", "CF/DRAFBem.def", make_dim_styles, "Es gelten die Standard-Bemaßungstypen."},
    {"WindowSettings", "config/rumoze.ini", store_window_setting,
     "Die Fenstereinstellungen werden nicht gespeichert."},
};

class FailedWriterRows : public ReaderFixture, public ::testing::TestWithParam<FailedWriter> {
  protected:
    ~FailedWriterRows() override { AtomicFile::set_write_hook(nullptr); }
};

TEST_P(FailedWriterRows, SaysTheFirstFailureWithTheFileAndTheReason) {
    const FailedWriter& writer = GetParam();
    const fs::path file = dir / writer.file;
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = EFBIG;
        return -1;
    });
    EXPECT_TRUE(writer.run(file));
    EXPECT_TRUE(writer.run(file));
    ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.back().text;
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(messages.boxes[0].text, "Die Datei " + file.string() +
                                          " kann nicht geschrieben werden: Datei zu groß\n" +
                                          writer.then);
    EXPECT_EQ(kind_at(file), "other");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Rumoze, FailedWriterRows, ::testing::ValuesIn(kFailedWriters),
                         [](const auto& row) { return row.param.name; });

// "Ausgabe" on a drawing read incompletely, "Nein" to replacing its file: the CAD drawing is
// written, and the report says so and that the drawing file was kept, not that the output failed.
TEST(OutputOfAnIncompleteDrawing, NoKeepsTheDrawingFileAndSaysTheCadDrawingWasWritten) {
    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    test::TempDir dir;
    const fs::path keepCf = g_cfDir;
    g_cfDir = dir / "CF";
    g_cad.SetDeviceFactory([] {
        auto d = std::make_unique<CDxfDevice>();
        d->SetMeasure([](const std::string& text, double h, const std::string&, double wf) {
            return 0.5 * h * static_cast<double>(text.size()) * wf;
        });
        return std::unique_ptr<CCadDevice>(std::move(d));
    });
    ASSERT_TRUE(g_cad.Connect());
    CProject project;
    test::fill_project(project, 3);
    CDrawing drawing;
    drawing.Init(&project, 1);
    drawing.AddDefaultView();
    const fs::path dwo = dir / "Pos 1.dwo";
    ASSERT_EQ(WriteDwoFile(dwo.string(), &drawing), 1);
    std::string cut = test::slurp_bytes(dwo.string());
    cut.resize(cut.size() - 4);
    test::spill_bytes(dwo.string(), cut);
    ASSERT_EQ(ReadDwoFile(dwo.string(), &drawing), 1);
    messages.boxes.clear();

    messages.answer(0);  // "Nein" to replacing the file read incompletely
    const OutputReport report = RunDrawingOutput(drawing, dwo, "");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_REPLACE_UNREAD, dwo.string()));
    EXPECT_FALSE(report.Ok()) << "the program stays open: the arrangement is not saved";
    EXPECT_TRUE(report.cadWritten);
    EXPECT_TRUE(fs::exists(report.cadPath));
    EXPECT_EQ(test::slurp_bytes(dwo.string()), cut);
    EXPECT_EQ(report.Message(),
              "Die Übersichtszeichnung wurde in \"" + report.cadPath.string() +
                  "\" ausgegeben.\nDie Zeichnungsdatei \"" + dwo.string() +
                  "\" wurde wie gewünscht nicht überschrieben; die Anordnung der Ansichten ist "
                  "darin nicht gespeichert.\nDas Programm bleibt geöffnet.");
    EXPECT_EQ(report.Message().find("nicht abgeschlossen"), std::string::npos);

    // "Ja" replaces it, keeps the old one as ".bak", and the output is complete.
    messages.boxes.clear();
    messages.answer(1);
    const OutputReport again = RunDrawingOutput(drawing, dwo, "");
    EXPECT_TRUE(again.Ok()) << again.Message();
    EXPECT_EQ(test::slurp_bytes(dwo.string() + ".bak"), cut);

    // A folder in the drawing file's place: it stays, the CAD drawing is written all the same,
    // and the save's own box, with the file and the reason, is all there is to say.
    const fs::path odd = dir / "Pos 2.dwo";
    test::make_odd_file(odd, test::OddFile::folder);
    messages.boxes.clear();
    const OutputReport folder = RunDrawingOutput(drawing, odd, "");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Fehler beim Öffnen der RUMO/ZE-Datei\n\" " + odd.string() +
                                          "\".\n" + kNotPlainFile);
    EXPECT_TRUE(folder.cadWritten);
    EXPECT_TRUE(fs::is_directory(odd));
    EXPECT_FALSE(folder.Ok()) << "the program stays open: the arrangement is not saved";
    EXPECT_EQ(folder.Message(), "");
    g_cad.Disconnect();
    g_cad.SetDeviceFactory({});
    g_dimStyles.clear();
    g_cfDir = keepCf;
}

}  // namespace
}  // namespace rumo
