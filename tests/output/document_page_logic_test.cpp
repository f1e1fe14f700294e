// The document page's rules: names and paths, list lines, packed settings, the trees and the
// creation of a document over an existing one.
#include "output/document_page_logic.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "output/output_codes.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string safe_name(std::string s) {
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s.empty() ? "blank" : s;
}

// ---- paths

struct PathRow {
    const char* label;
    const char* position;
    const char* name;
    const char* expected;  // "" refused
};
class DocumentPath : public ::testing::TestWithParam<PathRow> {};
TEST_P(DocumentPath, FollowsTheNameRule) {
    const PathRow& r = GetParam();
    EXPECT_EQ(document_path(r.position, r.name).string(), r.expected);
    EXPECT_EQ(document_name_valid(r.name), *r.expected != '\0');
}
INSTANTIATE_TEST_SUITE_P(
    Rows, DocumentPath,
    ::testing::Values(PathRow{"blank", "/p/Rahmen.rmo", "", "/p/Rahmen.rtf"},
                      PathRow{"blanks", "/p/Rahmen.rmo", "   ", "/p/Rahmen.rtf"},
                      PathRow{"stat", "/p/Rahmen.rmo", "stat", "/p/Rahmen~stat.rtf"},
                      PathRow{"umlaut", "/p/Rahmen.rmo", "Prüfung 2", "/p/Rahmen~Prüfung 2.rtf"},
                      PathRow{"tilde_position", "/p/a~b.rmo", "stat", "/p/a~b~stat.rtf"},
                      PathRow{"parent", "/p/Rahmen.rmo", "../x", ""},
                      PathRow{"slash", "/p/Rahmen.rmo", "a/b", ""},
                      PathRow{"backslash", "/p/Rahmen.rmo", "a\\b", ""},
                      PathRow{"dot_first", "/p/Rahmen.rmo", ".x", ""},
                      PathRow{"control", "/p/Rahmen.rmo", "a\tb", ""},
                      PathRow{"too_long", "/p/Rahmen.rmo", "abcdefghijabcdefghijabcdefghijab", ""}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- list lines and the selected name

TEST(DocumentList, LineHasTheNameAtThe21stCharacterAndParsesBack) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 9;
    t.tm_min = 7;
    const std::string line = document_list_line(t, "a~b~stat.rtf");
    EXPECT_EQ(line, "05.03.2026  09:07   a~b~stat.rtf");
    EXPECT_EQ(line.find("a~b"), 20u);
    EXPECT_EQ(document_list_file(line), "a~b~stat.rtf");
    EXPECT_EQ(document_list_file("05.03.2026"), "");
}

struct NameRow {
    const char* stem;
    const char* file;
    const char* expected;
};
class SelectedName : public ::testing::TestWithParam<NameRow> {};
TEST_P(SelectedName, IsTakenAfterThePositionsOwnName) {
    EXPECT_EQ(document_selected_name(GetParam().stem, GetParam().file), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectedName,
    ::testing::Values(NameRow{"R", "R~stat.rtf", "stat"}, NameRow{"R", "R.rtf", ""},
                      NameRow{"a~b", "a~b~stat.rtf", "stat"}, NameRow{"a~b", "a~b.rtf", ""},
                      NameRow{"R", "R~x.y.rtf", "x.y"}, NameRow{"R", "Q~x.rtf", ""}),
    [](const auto& p) { return safe_name(std::string(p.param.stem) + "_" + p.param.file); });

TEST(DocumentList, ListsTheMainDocumentFirstAndOnlyThisPositionsDocuments) {
    test::TempDir dir;
    for (const char* f : {"R~b.rtf", "R~a.rtf", "R.rtf", "Q~a.rtf", "R~c.txt", "R.rmo"})
        std::ofstream(dir / f) << "x";
    std::vector<std::string> names;
    for (const DocumentFile& f : document_files(dir / "R.rmo")) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"R.rtf", "R~a.rtf", "R~b.rtf"}));
}

struct ButtonsRow {
    int selected;
    DocumentListButtons expected;
};
class ListButtons : public ::testing::TestWithParam<ButtonsRow> {};
TEST_P(ListButtons, FollowTheSelection) {
    const DocumentListButtons b = document_list_buttons(GetParam().selected);
    const DocumentListButtons& e = GetParam().expected;
    EXPECT_EQ(b.show, e.show);
    EXPECT_EQ(b.remove, e.remove);
    EXPECT_EQ(b.graphic, e.graphic);  // 1603
    EXPECT_EQ(b.numeric, e.numeric);  // 1604
}
INSTANTIATE_TEST_SUITE_P(Rows, ListButtons,
                         ::testing::Values(ButtonsRow{0, {false, false, false, false}},
                                           ButtonsRow{1, {true, true, true, true}},
                                           ButtonsRow{2, {true, true, false, false}}),
                         [](const auto& p) {
                             return "selected" + std::to_string(p.param.selected);
                         });

// ---- packed settings

TEST(DocumentSettings, DivisionsKeepNAcrossTheModes) {
    int32_t v = -4;
    std::vector<int32_t> seen;
    for (bool spacing : {false, true}) seen.push_back(v = divisions_toggle(v, spacing));
    EXPECT_EQ(seen, (std::vector<int32_t>{4, -4}));
}

TEST(DocumentSettings, SectionDigitsSplitAndMergeBack) {
    for (int32_t v : {1, 2, 3, 13, 101, 113}) {
        const SectionDigits d = section_digits_split(v);
        EXPECT_EQ(section_digits_merge(d), v) << v;
    }
    const SectionDigits d = section_digits_split(113);
    EXPECT_EQ(d.projection, 2);
    EXPECT_TRUE(d.large);
    EXPECT_TRUE(d.plates);
}

TEST(DocumentSettings, LoadTransferValueAndItsListEntry) {
    EXPECT_EQ(load_transfer_value(151, true), 151120);
    EXPECT_EQ(load_transfer_value(11, false), 11130);
    EXPECT_EQ(load_transfer_value(0, true), 0);
    const std::vector<int> entries = {0, 151, 251, 11};
    EXPECT_EQ(load_transfer_index(entries, 251130), 2);
    EXPECT_EQ(load_transfer_index(entries, 11120), 3);
    EXPECT_EQ(load_transfer_index(entries, 999120), 0);
}

TEST(DocumentSettings, PlaneFrameOffersOnlyItsOwnGoverningQuantities) {
    const uint8_t plane[6] = {1, 0, 1, 0, 1, 0};  // ux uz ry
    const char* names[] = {"wx", "wy", "wz", "Øx", "Øy", "Øz", "Nx", "Vy", "Vz", "Mx", "My", "Mz"};
    std::vector<std::string> off;
    for (int i = 0; i < 12; ++i)
        if (!leading_quantity_enabled(i, plane)) off.push_back(names[i]);
    EXPECT_EQ(off, (std::vector<std::string>{"wy", "Øx", "Øz", "Vy", "Mx", "Mz"}));
}

struct BlockRow {
    const char* label;
    const char* title;
    int flags;
    std::string expected;
};
class OptionBlock : public ::testing::TestWithParam<BlockRow> {};
TEST_P(OptionBlock, HoldsTheTitlesAndTheChosenParts) {
    using namespace std::string_literals;
    EXPECT_EQ(document_option_block("KV-RUMO", GetParam().title, GetParam().flags),
              GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionBlock,
    ::testing::Values(
        BlockRow{"plain", "Halle", 0, std::string("Titel=KV-RUMO\0@T=Halle\0\0", 24)},
        BlockRow{"all", "", 7, std::string("Titel=KV-RUMO\0@T=\0toc\0dbl1\0ebl\0\0", 32)},
        BlockRow{"markup_kept_plain", "{\\b x}", 2,
                 std::string("Titel=KV-RUMO\0@T={\\b x}\0dbl1\0\0", 30)},
        BlockRow{"control_dropped", "a\nb", 4, std::string("Titel=KV-RUMO\0@T=ab\0ebl\0\0", 25)}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(OptionBlockBound, LongTitlesStayWithin260Bytes) {
    const std::string block =
        document_option_block(std::string(300, 'P'), std::string(300, 'T'), 7);
    EXPECT_LE(block.size(), 260u);
    EXPECT_EQ(block.substr(block.size() - 14), std::string("toc\0dbl1\0ebl\0\0", 14));
    EXPECT_NE(block.find("@T=" + std::string(63, 'T') + '\0'), std::string::npos);
}

// ---- trees

DocumentModel linear_steel_model() {
    DocumentModel m;
    m.materials = 2;
    m.linear = true;
    m.actions = true;
    m.dynamic = true;
    m.quake_dirs = 7;
    m.verifications = {"Tragfähigkeit"};
    m.load_cases = {{11, "L1 = g", false}, {21, "L2 = s", false}};
    return m;
}

class NoChecks : public ::testing::TestWithParam<int> {};
TEST_P(NoChecks, SetOffersNoCheckItems) {
    const int set = GetParam();
    OutputTree tree;
    OutputTree::Item* parent = tree.add(nullptr, 1, CHECK_OFF, set, "set");
    document_result_items(tree, parent, set, linear_steel_model());
    ASSERT_FALSE(parent->children.empty());
    for (const auto& c : parent->children) {
        EXPECT_LT(c->data - set, 340) << c->data;
    }
}
INSTANTIATE_TEST_SUITE_P(Sets, NoChecks, ::testing::Values(11000, 13000, 133000, 41000),
                         [](const auto& p) { return "set" + std::to_string(p.param); });

TEST(ChapterTree, SetsWithChecksOfferSteelChecks) {
    OutputTree tree;
    OutputTree::Item* parent = tree.add(nullptr, 1, CHECK_OFF, 151000, "set");
    document_result_items(tree, parent, 151000, linear_steel_model());
    std::vector<int> items;
    for (const auto& c : parent->children) items.push_back(c->data - 151000);
    EXPECT_EQ(items, (std::vector<int>{350, 341, 130, 320, 300, 310, 110}));
}

class TreeStore : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override { dbm_free_chapters(); }
    test::TempDir dir;
};

TEST_F(TreeStore, PartlyCheckedSetIsRestoredPartlyChecked) {
    const DocumentModel m = linear_steel_model();
    {
        OutputTree chapters, cases;
        document_chapter_tree(chapters, m);
        document_tree_click(chapters, chapters.find(11000 + 300));
        EXPECT_EQ(chapters.find(11000)->check, CHECK_PART);
        output_selection_store(chapters, cases);
    }
    OutputTree again;
    document_chapter_tree(again, m);
    EXPECT_EQ(again.find(11000 + 300)->check, CHECK_ON);
    EXPECT_EQ(again.find(11000)->check, CHECK_PART);
    EXPECT_EQ(again.find(OUT_LB_HEADING)->check, CHECK_PART);
    EXPECT_EQ(again.find(151000)->check, CHECK_OFF);
}

TEST(TreeClick, PartlyGoesToCheckedCheckedToUnchecked) {
    OutputTree tree;
    OutputTree::Item* root = tree.add(nullptr, 1, CHECK_OFF, 1, "root");
    OutputTree::Item* a = tree.add(root, 0, CHECK_ON, 2, "a");
    tree.add(root, 0, CHECK_OFF, 3, "b");
    tree.sync_check();
    std::vector<int> states = {root->check};
    for (int i = 0; i < 2; ++i) {
        document_tree_click(tree, root);
        states.push_back(root->check);
    }
    EXPECT_EQ(states, (std::vector<int>{CHECK_PART, CHECK_ON, CHECK_OFF}));
    document_tree_click(tree, a);
    EXPECT_EQ(root->check, CHECK_PART);
}

// ---- creating

struct ModeRow {
    bool exists;
    DocumentAnswer answer;
    int mode;
};
std::string mode_row_name(const ModeRow& r) {
    static const char* const answers[] = {"yes", "no", "cancel"};
    return std::string(r.exists ? "exists_" : "new_") + answers[static_cast<int>(r.answer)];
}
class OpenMode : public ::testing::TestWithParam<ModeRow> {};
TEST_P(OpenMode, FollowsTheQuestion) {
    EXPECT_EQ(document_open_mode(GetParam().exists, GetParam().answer), GetParam().mode);
}
INSTANTIATE_TEST_SUITE_P(Rows, OpenMode,
                         ::testing::Values(ModeRow{true, DocumentAnswer::yes, RTFX_MODE_CONTINUE},
                                           ModeRow{true, DocumentAnswer::no, RTFX_MODE_NEW},
                                           ModeRow{true, DocumentAnswer::cancel, -1},
                                           ModeRow{false, DocumentAnswer::cancel, RTFX_MODE_NEW}),
                         [](const auto& p) { return mode_row_name(p.param); });

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct CreateRow {
    const char* label;
    const char* name;
    bool chapters;  // something checked
    DocumentAnswer answer;
    int run;  // exit code of the job
    DocumentResult result;
    bool old_kept;
};
class CreateDocument : public ::testing::TestWithParam<CreateRow> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        rtf_discard_document();
        dbm_free_chapters();
    }
    test::TempDir dir;
    test::RecordingMessages messages;
};
TEST_P(CreateDocument, KeepsTheOldDocumentUnlessARunSucceeded) {
    const CreateRow& r = GetParam();
    const fs::path position = dir / "R.rmo";
    const fs::path target = document_path(position, r.name);
    const std::string old = "{\\rtf1\\ansi old document\\par}";
    if (!target.empty()) std::ofstream(target, std::ios::binary) << old;
    if (r.chapters) {
        const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
        dbm_put(CHAP_DOKU, 1, &recs[0]);
    }
    int runs = 0;
    DocumentCreate request;
    request.position = position;
    request.name = r.name;
    request.options = document_option_block("KV-RUMO", "T", 0);
    request.ask = [&] { return r.answer; };
    request.run = [&](int job) {
        EXPECT_EQ(job, RUN_DOCUMENT);
        ++runs;
        RTFX_Paragraph(1, "Neu");
        return r.run;
    };
    EXPECT_EQ(document_create(request), r.result);
    EXPECT_FALSE(rtf_document_open());
    if (target.empty()) {
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(fs::exists(dir / "x.rtf"));
        EXPECT_FALSE(fs::exists(dir.path().parent_path() / "x.rtf"));
        return;
    }
    if (r.old_kept) {
        EXPECT_EQ(bytes_of(target), old);
    } else {
        EXPECT_NE(bytes_of(target).find("Neu"), std::string::npos);
    }
    if (r.result == DocumentResult::written && r.answer == DocumentAnswer::yes) {
        EXPECT_NE(bytes_of(target).find("old document"), std::string::npos) << "continued";
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename() != "config") left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{target.filename().string()})) << "no temporary files";
}
INSTANTIATE_TEST_SUITE_P(
    Rows, CreateDocument,
    ::testing::Values(CreateRow{"replace_cancelled", "stat", true, DocumentAnswer::no,
                                RUN_CANCELLED, DocumentResult::run_failed, true},
                      CreateRow{"replace_failed", "", true, DocumentAnswer::no, RUN_FATAL,
                                DocumentResult::run_failed, true},
                      CreateRow{"continue_cancelled", "stat", true, DocumentAnswer::yes,
                                RUN_CANCELLED, DocumentResult::run_failed, true},
                      CreateRow{"question_cancelled", "stat", true, DocumentAnswer::cancel, RUN_OK,
                                DocumentResult::stopped, true},
                      CreateRow{"nothing_checked", "stat", false, DocumentAnswer::no, RUN_OK,
                                DocumentResult::refused, true},
                      CreateRow{"continue_written", "stat", true, DocumentAnswer::yes, RUN_OK,
                                DocumentResult::written, false},
                      CreateRow{"replace_written", "stat", true, DocumentAnswer::no, RUN_OK,
                                DocumentResult::written, false},
                      CreateRow{"outside_folder", "../x", true, DocumentAnswer::no, RUN_OK,
                                DocumentResult::refused, true}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace rumo
