// The connection-program hand-over without a window: the member ends at a node with their
// sections and materials and their marks, the cap of 20 ends, the result sets, and the exchange
// file: a well-formed empty document beside the position that replaces an old one only whole.
#include "handover/idea_conn.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/handover/conn_frame.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class IdeaConn : public test::ConnFrame {
  protected:
    void SetUp() override {
        test::ConnFrame::SetUp();
        every_kind();
        dbm_sort(CHAP_STAB, "pack");
    }
    static std::vector<std::string> texts(const IdeaConnMembers& m) {
        std::vector<std::string> out;
        for (const IdeaConnLine& l : m.lines) out.push_back(l.text);
        return out;
    }
};

TEST_F(IdeaConn, EndsAtANodeWithSectionAndMaterial) {
    // Node 3: the end of girder 2, the starts of girder 3 and beam 4. The member number is
    // spaced for proportional fonts: each blank doubled.
    const IdeaConnMembers m = idea_conn_list_members(3, -1);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"        2e\t IPE 300\t S 235",
                                                  "        3a\t IPE 300\t S 235",
                                                  "        4a\t IPE 300\t S 235"}));
    EXPECT_EQ(m.selected, 2);
    EXPECT_EQ(m.selected_row, 0);
    EXPECT_EQ(m.marked_first, std::vector<int>{2});
    EXPECT_EQ(m.marked_other, (std::vector<int>{-3, -4}));

    // Choosing member 4 marks its start in "Markierung 1".
    const IdeaConnMembers four = idea_conn_list_members(3, 4);
    EXPECT_EQ(four.selected_row, 2);
    EXPECT_EQ(four.marked_first, std::vector<int>{-4});
    EXPECT_EQ(four.marked_other, (std::vector<int>{2, -3}));

    // The column's end at node 2 shows the HEB 200 of its last segment.
    const IdeaConnMembers two = idea_conn_list_members(2, -1);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].text, "        1e\t HEB 200\t S 235");
}

TEST_F(IdeaConn, AMemberWithBothEndsAtTheNodeOnceAsItsStart) {
    StabRecord loop = member_record(6, 3, 3, HEB200, 0, 0);
    loop.nseg = 2;
    loop.seg_quer[1] = IPE300;
    dbm_put(CHAP_STAB, 6, &loop);
    dbm_sort(CHAP_STAB, "pack");
    const IdeaConnMembers m = idea_conn_list_members(3, 6);
    ASSERT_EQ(m.lines.size(), 4u);
    EXPECT_EQ(m.lines[3].text, "        6a\t HEB 200\t S 235");
    EXPECT_EQ(m.marked_first, std::vector<int>{-6});
}

TEST_F(IdeaConn, TwentyEndsAtMost) {
    for (int nr = 10; nr < 40; ++nr) {
        node(nr, nr, 1, 0);
        bar(nr, 1, nr);
    }
    dbm_sort(CHAP_STAB, "pack");
    const IdeaConnMembers m = idea_conn_list_members(1, -1);
    ASSERT_EQ(m.lines.size(), static_cast<size_t>(IDEA_CONN_MAX_ENDS));
    EXPECT_EQ(m.lines.front().member, 1);
    EXPECT_EQ(m.lines.back().member, 28) << "member 1 and then 10 to 28 in slot order";
}

TEST_F(IdeaConn, ResultSetsHaveNoGeometry) {
    EXPECT_TRUE(idea_conn_result_choices().empty());
    calculate();
    const std::vector<ChoiceItem> items = idea_conn_result_choices();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].data, CHOICE_LB_SINGLE);
    EXPECT_EQ(items[0].text, "LB Lastfälle einzeln");
    for (const ChoiceItem& item : items) EXPECT_NE(item.data, CHOICE_GEOMETRY);
}

TEST_F(IdeaConn, TheFileIsAWellFormedEmptyDocumentBesideThePosition) {
    const fs::path file = idea_conn_file();
    EXPECT_EQ(file, dir_ / "pos~conn.xml");
    ASSERT_EQ(idea_conn_write_file(3, 1), 1);
    ASSERT_TRUE(fs::exists(file));
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    }
    const std::string first = read_all(file);
    EXPECT_NE(first.find("<root"), std::string::npos) << first;
    // Node and result set do not reach it.
    ASSERT_EQ(idea_conn_write_file(2, 151), 1);
    EXPECT_EQ(read_all(file), first);
}

TEST_F(IdeaConn, AFailedWriteIsReportedAndLeavesWhatWasThere) {
    const fs::path file = idea_conn_file();
    // A folder of that name cannot be replaced by the new document.
    fs::create_directories(file);
    std::ofstream(file / "kept") << "x";
    EXPECT_EQ(idea_conn_write_file(3, 1), 0);
    EXPECT_EQ(read_all(file / "kept"), "x");
    fs::remove_all(file);
    for (const auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().find(".~kvdom"), std::string::npos)
            << "no temporary file is left: " << e.path();

    // A read-only folder takes no new file beside the old one.
    std::ofstream(file) << "<old/>";
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const int written = idea_conn_write_file(3, 1);
    fs::permissions(dir_.path(), fs::perms::owner_all);
    if (::geteuid() != 0) {  // root writes into a read-only folder
        EXPECT_EQ(written, 0);
        EXPECT_EQ(read_all(file), "<old/>");
    }
}

TEST_F(IdeaConn, NoPositionNoFile) {
    RTFX_SetCurrentFile("");
    EXPECT_TRUE(idea_conn_file().empty());
    EXPECT_EQ(idea_conn_write_file(1, 1), 0);
}

}  // namespace
}  // namespace rumo
