// Every writer of a file that the programs name for a position P ("P~LK.rtf", "P~lsw.gen", ...)
// beside a position whose name that file extends ("P~LK"): the file is that position's, so the
// writer refuses with the text that names the file and the position, and the file keeps its bytes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/position_file_owner.h"
#include "frame/reaction_export.h"
#include "frame/test_settings.h"
#include "generators/lsw_params_file.h"
#include "generators/yoke_params.h"
#include "generators/yoke_report.h"
#include "handover/idea_conn.h"
#include "handover/member_design.h"
#include "handover/steel_conn.h"
#include "handover/steel_conn_files.h"
#include "output/nonlinear_page.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// What a writer did: whether it reports having written, and what it said (its `why`, a message
// or the boxes shown).
struct Outcome {
    bool written = false;
    std::string said;
};

struct OwnerRow {
    const char* name;
    const char* file;  // the writer's file for the position "P"; "P~x.y" belongs to "P~x"
    std::function<Outcome(test::RecordingMessages& boxes)> write;
    // The file the refusal names, when not `file`: the position file before its section database.
    const char* named = nullptr;
    // Whether the writer itself says why (else its caller does, or nothing was to be written).
    bool says = true;
};

void PrintTo(const OwnerRow& row, std::ostream* os) {
    *os << row.name;
}

std::string boxes_text(const test::RecordingMessages& boxes) {
    std::string all;
    for (const auto& b : boxes.boxes) all += b.text;
    return all;
}

// The linear member-design position of group 1 ("P~BD-001.kvx" with "P~BD-001.teq").
Outcome member_design(test::RecordingMessages&) {
    std::string why;
    const int r = member_design_write_lb(0, 0, 0, 0, 0, &why);
    return Outcome{r == MEMBER_DESIGN_WRITTEN, why};
}

// The steel-connection position of a column base ("P~S3-1au.kvx" with "P~S3-1au.teq").
Outcome steel_connection(test::RecordingMessages& boxes) {
    g_steel_conn_positions.fill({});
    steel_conn_add_position({CONN_COLUMN_BASE, {0, 0, -1, 0}});
    const int written = steel_conn_write_positions(0, "x");
    g_steel_conn_positions.fill({});
    return Outcome{written != 0, boxes_text(boxes)};
}

const OwnerRow kOwnerRows[] = {
    {"CombinationProtocol", "P~LK.rtf",
     [](test::RecordingMessages&) {
         SystemRecord header;
         dbm_get(CHAP_RUMO, 1, &header);
         header.superposition = 3;
         NbGenerateOptions options;
         options.protocol = 1;
         const NbGenerateOutcome out = calc_nb_generate(header, 0, options);
         return Outcome{out.accepted || out.result != 0,
                        out.message.starts_with("w ") ? out.message.substr(2) : out.message};
     }},
    {"YokeReport", "P~joch.rtf",
     [](test::RecordingMessages&) {
         YokeParams p;
         yoke_params_defaults(p);
         p.type_name = utf8_to_cp1252("TN 12");
         std::string why;
         const bool written = gen_yoke_report(yoke_report_path(), p, {}, 3, 0, &why);
         return Outcome{written, why};
     }},
    {"NoiseWallParameters", "P~lsw.gen",
     [](test::RecordingMessages&) {
         std::string why;
         const bool written = lsw_params_write(lsw_params_path(), lsw_cant_defaults(), &why);
         return Outcome{written, why};
     }},
    {"MemberDesign", "P~BD-001.kvx", member_design},
    {"MemberDesignSections", "P~BD-001.teq", member_design, "P~BD-001.kvx"},
    {"SteelConnection", "P~S3-1au.kvx", steel_connection},
    {"SteelConnectionSections", "P~S3-1au.teq", steel_connection, "P~S3-1au.kvx"},
    {"ConnectionExchange", "P~conn.xml",
     [](test::RecordingMessages&) {
         return Outcome{idea_conn_write_file(1, 1) == 1, {}};
     },
     nullptr, false},
    {"ReactionExport", "P~last.kvx",
     [](test::RecordingMessages& boxes) {
         SystemRecord sys;
         dbm_get(CHAP_RUMO, 1, &sys);
         return Outcome{file_export_reactions(sys) == 1, boxes_text(boxes)};
     },
     nullptr, false},
    {"StoreDump", "P~dump.txt",
     [](test::RecordingMessages&) {
         std::string why;
         const bool written = test_dump_write(&why);
         return Outcome{written, why};
     }},
};

class OtherPositionsFile : public ::testing::TestWithParam<OwnerRow> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        host_set_suite_value("vorlagendir", RUMO_TEMPLATE_SOURCE);
        // The program's start message first, as the programs show it: later messages are shown.
        messages_reset();
        msg_out('I', "KV-RUMO");
        model_init(SYS_SPACE_FRAME);
        RTFX_SetCurrentFile(("\"" + (dir / "P.rmo").string() + "\"").c_str());
    }
    void TearDown() override {
        RTFX_SetCurrentFile("");
        dbm_free_chapters();
        messages_reset();
    }
    test::TempDir dir;
};

std::vector<std::string> folder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(OtherPositionsFile, IsRefusedAndKeepsItsBytes) {
    const OwnerRow& row = GetParam();
    const fs::path file = dir / row.file;
    // The position that the file's name extends: "P~LK" for "P~LK.rtf".
    const std::string other = file.stem().string();
    std::ofstream(dir / (other + ".rmo")) << "position";
    const std::string kept = "eine Datei der Position " + other + "\n";
    std::ofstream(file, std::ios::binary) << kept;
    fs::create_directories(dir / "config");
    const std::vector<std::string> before = folder(dir.path());

    test::RecordingMessages boxes;
    const Outcome out = row.write(boxes);
    EXPECT_FALSE(out.written);
    const fs::path named = row.named ? dir / row.named : file;
    if (row.says || !out.said.empty()) {
        EXPECT_NE(out.said.find("Das Dokument \"" + named.string() + "\" gehört zur Position \"" +
                                (dir / (other + ".rmo")).string() +
                                "\"; bitte einen anderen Namen wählen."),
                  std::string::npos)
            << out.said;
    }
    EXPECT_EQ(read_all(file), kept);
    EXPECT_EQ(folder(dir.path()), before) << "nothing written beside";
}

INSTANTIATE_TEST_SUITE_P(Writers, OtherPositionsFile, ::testing::ValuesIn(kOwnerRows),
                         [](const ::testing::TestParamInfo<OwnerRow>& row) {
                             return std::string(row.param.name);
                         });

// The position's own files, and every file without a position open, are not refused.
TEST(OtherPositionFile, OwnFilesAndNoPosition) {
    test::TempDir dir;
    std::ofstream(dir / "P~LK.rtf") << "x";
    RTFX_SetCurrentFile(("\"" + (dir / "P.rmo").string() + "\"").c_str());
    EXPECT_EQ(other_position_file(dir / "P~LK.rtf"), "") << "no position P~LK";
    EXPECT_EQ(other_position_file(dir / "P~lsw.gen"), "");
    std::ofstream(dir / "P~LK.rmo") << "x";
    EXPECT_NE(other_position_file(dir / "P~LK.rtf"), "");
    RTFX_SetCurrentFile("");
    EXPECT_EQ(other_position_file(dir / "P~LK.rtf"), "");
}

}  // namespace
}  // namespace rumo
