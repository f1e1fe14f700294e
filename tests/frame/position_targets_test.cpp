// Every file that a writer puts beside a position through a temporary file is one that the start's
// sweep counts as the position's own (written_beside_position), so that what a killed write of it
// left goes at the next start. A writer whose name falls outside the list fails here.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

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

}  // namespace
}  // namespace rumo
