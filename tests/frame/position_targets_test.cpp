// Every file that a writer puts beside a position through a temporary file is one that the start's
// sweep counts as the position's own (written_beside_position), so that what a killed write of it
// left goes at the next start. A writer whose name falls outside the list fails here, and so does
// a place in the sources that writes through a temporary file and is not in the list of writers
// below: a new writer has to say here what it writes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/position_names.h"
#include "frame/test_settings.h"
#include "generators/lsw_params_file.h"
#include "generators/yoke_params.h"
#include "generators/yoke_report.h"
#include "handover/idea_conn.h"
#include "handover/member_design.h"
#include "handover/steel_conn.h"
#include "handover/steel_conn_files.h"
#include "output/document_page_logic.h"
#include "platform/host/host.h"
#include "platform/host/temp_file.h"
#include "platform/rtf/rtf_cover.h"
#include "store/model_load.h"
#include "tests/support/temp_dir.h"
#include "view/picture_output.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

struct TargetRow {
    const char* name;
    // The file written for the current position `pos` ("<folder>/Halle.rmo").
    std::function<fs::path(const fs::path& pos)> target;
};

void PrintTo(const TargetRow& row, std::ostream* os) {
    *os << row.name;
}

std::string base_of(const fs::path& pos) {
    return position_base(pos).string();
}

const TargetRow kTargets[] = {
    {"SectionDatabase",
     [](const fs::path& pos) { return fs::path(section_db_path(pos.string())); }},
    {"UndoModelCopy",
     [](const fs::path& pos) { return undo_model_copy(undo_base_for(pos, false), 7); }},
    {"UndoSectionCopy",
     [](const fs::path& pos) { return undo_section_copy(undo_base_for(pos, false), 42); }},
    {"MainDocument", [](const fs::path& pos) { return document_path(pos, ""); }},
    {"NamedDocument", [](const fs::path& pos) { return document_path(pos, "Statik Halle"); }},
    {"PictureDocument",
     [](const fs::path& pos) {
         return fs::path(picture_document_path(base_of(pos), "Bilder", 6));
     }},
    {"Picture",
     [](const fs::path& pos) {
         return fs::path(bitmap_proposal(base_of(pos), [](const std::string&) { return false; }));
     }},
    {"StoreDump", [](const fs::path&) { return fs::path(test_dump_path()); }},
    {"NoiseWallParameters", [](const fs::path&) { return fs::path(lsw_params_path()); }},
    {"YokeParameters", [](const fs::path&) { return yoke_params_path(); }},
    {"YokeReport", [](const fs::path&) { return yoke_report_path(); }},
    {"CoverData", [](const fs::path&) { return cover_data_path(); }},
    {"MemberDesign", [](const fs::path&) { return member_design_path(0, -1); }},
    {"MemberDesignOfACollective", [](const fs::path&) { return member_design_path(11, 2); }},
    {"SteelConnection",
     [](const fs::path&) {
         SteelConnEntry entry;
         entry.type = CONN_BEAM;
         entry.slots = {3, -4, 0, 0};
         return steel_conn_file_name(entry);
     }},
    {"IdeaConnection", [](const fs::path&) { return idea_conn_file(); }},
};

class PositionTarget : public ::testing::TestWithParam<TargetRow> {};

TEST_P(PositionTarget, IsOneTheStartSweepsFor) {
    test::TempDir dir;
    const fs::path pos = dir / "Halle.rmo";
    RTFX_SetCurrentFile(pos.c_str());
    const fs::path target = GetParam().target(pos);
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(target.parent_path(), dir.path());
    EXPECT_TRUE(written_beside_position("Halle.rmo", target.filename().string()))
        << target.filename();
}

INSTANTIATE_TEST_SUITE_P(Writers, PositionTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetRow>& row) {
                             return std::string(row.param.name);
                         });

// The places in the programs' sources that write a file through a temporary file: the writers
// themselves (AtomicFile, TempFile and the functions made of them) and the calls of functions that
// write the path they are given. A line counts once, whatever it holds.
const char* const kWriteCalls[] = {
    R"(\bAtomicFile\s+\w+\s*[({])",
    R"(\b(TempFile|StreamFile)\s+\w+\s*;)",
    R"(\b(write_file_atomic|copy_file_atomic|copy_file_replacing|move_file)\s*\()",
    R"(\b(model_save|write_model_file|dbm_write|TEQ_DB_Save|KVDOM_SaveDoc|RTFX_OpenDoc)\s*\()",
    R"(\b(LADEX_Protokoll|cover_data_save|gl_write_bmp|rc_trace_open|eigen_debug_open)\s*\()",
    R"(\b(test_dump_write|lsw_params_write|yoke_params_save|handover_copy_template)\s*\()",
    R"(\b(WriteDwoFile|SaveDimStyles|SaveDrawingFile|RunDrawingOutput|SaveAs)\s*\()",
    R"(\.(save|Save|Output)\s*\()",
};

struct WriterFile {
    const char* file;  // from the repository's root
    int writes;        // lines in it that match kWriteCalls
    // What it writes beside the position "P.rmo" (another position's name counts as P); empty
    // when it writes nothing there.
    std::vector<const char*> beside;
};

void PrintTo(const WriterFile& row, std::ostream* os) {
    *os << row.file;
}

// Writers of the path that their callers give are listed with what those callers give them.
const WriterFile kWriterFiles[] = {
    {"apps/rumod/table_input.cpp", 1, {"P.rmo", "P.teq"}},
    {"apps/rumoze/commands.cpp", 1, {"P.dwo"}},
    {"apps/rumoze/main_window.cpp", 1, {"P.dwo"}},
    {"apps/rumoze/startup.cpp", 1, {}},  // the drawing defaults in the settings folder
    {"drawing/cad_context.cpp", 2, {"P.dxf"}},
    {"drawing/dim_styles.cpp", 2, {}},  // the dimension styles in the settings folder
    {"drawing/drawing_access.cpp", 1, {"P.dwo"}},
    {"drawing/drawing_file.cpp", 2, {"P.dwo", "P.dwo.bak"}},
    {"drawing/drawing_output.cpp", 2, {"P.dwo", "P.dxf"}},
    {"drawing/dwo_doc.cpp", 2, {"P.teq", "P.dwo"}},
    {"drawing/option_pages.cpp", 1, {}},  // the drawing defaults in the settings folder
    {"drawing/ui/dwo_views.cpp", 1, {"P.dwo", "P.dxf"}},
    {"drawing/window_placement.cpp", 1, {}},  // window places in the settings folder
    {"edit/toolbox_cleanup.cpp", 1, {"P.teq", "P~00.~teq"}},
    {"engine/combinations.cpp", 1, {"P~LK.rtf"}},
    {"engine/concrete_design.cpp", 1, {"P~beme.txt"}},
    {"engine/eigen_solver.cpp", 1, {"P~dyna.txt"}},
    {"frame/position_names.cpp", 2, {"P~00.~rmo", "P~01.~teq"}},
    {"frame/position_start.cpp", 10, {"P.rmo", "P.teq", "P.rmo.~pair", "P.gen", "P~notes"}},
    {"frame/reaction_export.cpp", 1, {"P~last.kvx"}},
    {"frame/test_settings.cpp", 1, {"P~dump.txt"}},
    {"frame/ui/test_dialog.cpp", 1, {"P~dump.txt"}},
    {"frame/undo_ring.cpp", 3, {"P~00.~rmo", "P~00.~teq", "P~00.~rmo.~pair", "P.rmo", "P.teq"}},
    {"generators/lsw_params_file.cpp", 1, {"P~lsw.gen"}},
    {"generators/private_profile.cpp", 1, {}},  // no caller in the programs
    {"generators/ui/lsw_cantilever_dialog.cpp", 1, {"P~lsw.gen"}},
    {"generators/ui/yoke_dialog.cpp", 1, {"P.gen"}},
    {"generators/yoke_params.cpp", 1, {"P.gen"}},
    {"generators/yoke_report.cpp", 1, {"P~joch.rtf"}},
    {"handover/handover_files.cpp", 2, {"P~S1-001.kvx"}},  // and a probe that writes nothing
    {"handover/idea_conn.cpp", 1, {"P~conn.xml"}},
    {"handover/member_design.cpp", 2, {"P~BD-001.kvx", "P~BD-001B.kvx", "P~BD-001.teq"}},
    {"handover/steel_conn_files.cpp", 3, {"P~S1-001.kvx", "P~S1-001.teq"}},
    {"handover/steel_conn_report.cpp", 1, {"P.rtf", "P~Anschluss.rtf"}},
    {"output/document_page_logic.cpp", 1, {"P.rtf", "P~Statik.rtf"}},
    {"output/ui/cover_page_dialog.cpp", 1, {"P.dbl"}},
    {"output/ui/dynamic_calc_page.cpp", 2, {"P~dyna.txt"}},
    {"output/ui/spectrum_draw.cpp", 1, {}},     // a painter's state
    {"output/ui/spectrum_picture.cpp", 1, {}},  // a picture in memory
    {"platform/cad/dxf_device.cpp", 1, {"P.dxf"}},
    {"platform/cad/dxf_drawing.cpp", 1, {"P.dxf"}},
    {"platform/host/host.cpp", 1, {}},  // the settings file
    {"platform/host/ini_file.cpp", 1, {}},  // the settings and the window places
    {"platform/rtf/rtf_cover.cpp", 1, {"P.dbl"}},
    {"platform/rtf/rtf_document.cpp", 1, {"P.rtf", "P~Bilder.rtf", "P~LK.rtf"}},
    {"platform/rtf/rtf_writer.h", 1, {"P.rtf", "P~Bilder.rtf", "P~LK.rtf"}},
    {"platform/sections_db/make_profile_db.cpp", 1, {}},  // the global section library, built once
    {"platform/sections_db/section_db.cpp", 1, {"P.teq", "P~BD-001.teq"}},
    {"platform/xml/kvdom.cpp", 2, {"P~last.kvx", "P~conn.xml"}},  // and a text in memory
    {"store/model_file.cpp", 3, {"P.rmo"}},
    {"store/model_load.cpp", 4, {"P.rmo", "P.teq", "P.rmo.bak", "P.teq.bak", "P.rmo.~pair"}},
    {"tables/page_cycle.cpp", 1, {}},  // a page of the tables, into the store
    {"view/picture_output.cpp", 1, {"P.bmp", "P~0.bmp"}},
    {"view/scene/result_lists.cpp", 2, {"P~beme.txt"}},
    {"view/view_output.cpp", 3, {"P.bmp", "P~1.bmp", "P~Bilder.rtf"}},  // and a picture in memory
};

const char* const kSkippedFolders[] = {"tests",     "bench",   "fuzz", "build",
                                       "resources", "scripts", "cmake"};

// Whether the call at `at` in `line` is not a call but the function's own declaration or
// definition: nothing but a type in front of its name.
bool declared_here(const std::string& line, size_t at) {
    static const std::regex type_only(
        R"(\s*(virtual\s+|static\s+|inline\s+)*([A-Za-z_][\w:<>]*)\s+(\w+::)*)");
    std::smatch m;
    const std::string before = line.substr(0, at);
    return std::regex_match(before, m, type_only) && m[2] != "return";
}

// How many lines of each source file write through a temporary file.
std::map<std::string, int> writing_lines(const fs::path& root) {
    std::vector<std::regex> calls;
    for (const char* c : kWriteCalls) calls.emplace_back(c);
    std::map<std::string, int> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            const bool skipped = name.starts_with('.') ||
                                 (it.depth() == 0 &&
                                  std::find(std::begin(kSkippedFolders), std::end(kSkippedFolders),
                                            name) != std::end(kSkippedFolders));
            if (skipped) it.disable_recursion_pending();
            continue;
        }
        if (!name.ends_with(".cpp") && !name.ends_with(".h")) continue;
        const std::string file = it->path().lexically_relative(root).generic_string();
        // The machinery itself.
        if (file.starts_with("platform/host/atomic_file.") ||
            file.starts_with("platform/host/temp_file.") ||
            file.starts_with("platform/host/stream_file."))
            continue;
        std::ifstream in(it->path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = line.substr(0, line.find("//"));
            for (const std::regex& call : calls) {
                std::smatch m;
                if (std::regex_search(code, m, call) &&
                    !declared_here(code, static_cast<size_t>(m.position(0)))) {
                    ++found[file];
                    break;
                }
            }
        }
    }
    return found;
}

TEST(Writers, EveryPlaceThatWritesThroughATemporaryFileIsListed) {
    const fs::path root = RUMO_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "platform" / "host")) << root;
    const std::map<std::string, int> found = writing_lines(root);
    std::map<std::string, int> listed;
    for (const WriterFile& w : kWriterFiles) listed[w.file] = w.writes;
    for (const auto& [file, n] : found) {
        const auto it = listed.find(file);
        EXPECT_TRUE(it != listed.end() && it->second == n)
            << file << " writes in " << n << " lines, listed with "
            << (it == listed.end() ? 0 : it->second)
            << ": list what it writes beside a position in kWriterFiles";
    }
    for (const auto& [file, n] : listed)
        EXPECT_TRUE(found.count(file) > 0) << file << " is listed but writes nothing";
}

class WriterTarget : public ::testing::TestWithParam<WriterFile> {};

TEST_P(WriterTarget, WritesBesideThePositionOnlyWhatTheStartSweepsFor) {
    for (const char* name : GetParam().beside)
        EXPECT_TRUE(written_beside_position("P.rmo", name)) << name;
}

std::string row_name(const WriterFile& w) {
    std::string name;
    for (const char c : std::string(w.file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, WriterTarget, ::testing::ValuesIn(kWriterFiles),
                         [](const ::testing::TestParamInfo<WriterFile>& row) {
                             return row_name(row.param);
                         });

}  // namespace
}  // namespace rumo
