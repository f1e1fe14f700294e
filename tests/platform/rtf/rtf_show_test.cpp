// Showing a document: the viewer gets the path as one argument, untouched by any shell, and a
// missing viewer or file gives a clear message.
#include "platform/rtf/rtf_document.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShowDocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directory(dir / "bin");
        setenv("PATH", (dir / "bin").c_str(), 1);
    }
    void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

    // A stand-in viewer that records its arguments with shell builtins only.
    void install_viewer() {
        const fs::path viewer = dir / "bin" / "xdg-open";
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"${0%/*}/args.txt\"\n";
        ::chmod(viewer.c_str(), 0755);
    }

    std::string wait_for_arguments() {
        const fs::path args = dir / "bin" / "args.txt";
        // The viewer runs on its own: wait until it has written both lines.
        for (int i = 0; i < 400; ++i) {
            const std::string text = read_bytes(args);
            if (std::count(text.begin(), text.end(), '\n') >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return read_bytes(args);
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    std::string old_path_;
};

TEST_F(ShowDocTest, PathReachesTheViewerAsOneArgument) {
    install_viewer();
    const fs::path doc = dir / "Halle; $(touch pwned) `touch pwned2` 'x\" y.rtf";
    std::ofstream(doc) << "{\\rtf1 }";
    EXPECT_EQ(RTFX_ShowDoc(doc.c_str(), -1), 1);
    EXPECT_EQ(wait_for_arguments(), "1\n" + doc.string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "bin" / "pwned"));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ShowDocTest, ClosingWithFlagOneShowsTheDocument) {
    install_viewer();
    const fs::path doc = dir / "bericht.rtf";
    ASSERT_EQ(RTFX_OpenDoc(doc.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    RTFX_Paragraph(0, "Text");
    ASSERT_EQ(RTFX_CloseDoc(1), 1);
    EXPECT_EQ(wait_for_arguments(), "1\n" + doc.string() + "\n");
}

TEST_F(ShowDocTest, MissingViewerOrFileIsReported) {
    const fs::path doc = dir / "d.rtf";
    std::ofstream(doc) << "{\\rtf1 }";
    EXPECT_EQ(RTFX_ShowDoc(doc.c_str(), -1), 0);  // no xdg-open on the path
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(messages.boxes[0].text.find("xdg-open"), std::string::npos);

    install_viewer();
    EXPECT_EQ(RTFX_ShowDoc((dir / "missing.rtf").c_str(), -1), 0);
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_NE(messages.boxes[1].text.find("missing.rtf"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bin" / "args.txt"));
}

class ScriptedFiles final : public FileDialogSink {
  public:
    ScriptedFiles() { set_file_dialog_sink(this); }
    ~ScriptedFiles() override { set_file_dialog_sink(nullptr); }
    bool open_file(std::string_view, std::string_view filter, std::string_view,
                   std::string& path) override {
        proposals.push_back(path);
        filters.emplace_back(filter);
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    std::string answer;
    std::vector<std::string> proposals;
    std::vector<std::string> filters;
};

TEST_F(ShowDocTest, TemplateIsChosenCheckedAndOpened) {
    ScriptedFiles files;
    host_set_suite_value("vorlagendir", (dir / "vorlagen").string());
    EXPECT_EQ(RTFX_OpenTemplate(), 0);  // none chosen yet
    ASSERT_EQ(messages.boxes.size(), 1u);

    EXPECT_EQ(RTFX_ChooseTemplate(nullptr), 0);  // cancelled
    ASSERT_EQ(files.proposals.size(), 1u);
    EXPECT_EQ(files.proposals[0], (dir / "vorlagen" / "").string());
    EXPECT_NE(files.filters[0].find("*.rtf"), std::string::npos);

    files.answer = (dir / "plain.txt").string();
    std::ofstream(files.answer) << "no template";
    EXPECT_EQ(RTFX_ChooseTemplate(nullptr), 0);  // no RTF: warned, nothing stored
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_FALSE(host_get("gets/Vorlage").has_value());

    files.answer = (dir / "Vorlage mit Leerzeichen.rtf").string();
    std::ofstream(files.answer) << "{\\rtf1 Deckblatt}";
    EXPECT_EQ(RTFX_ChooseTemplate(nullptr), 1);
    EXPECT_EQ(host_get("gets/Vorlage").value_or(""), files.answer);

    install_viewer();
    EXPECT_EQ(RTFX_OpenTemplate(), 1);
    EXPECT_EQ(wait_for_arguments(), "1\n" + files.answer + "\n");
}

TEST_F(ShowDocTest, CoverPageDialogIsThePrograms) {
    EXPECT_EQ(RTFX_CoverPageDialog(nullptr, 1, 0), 0);
    EXPECT_EQ(messages.boxes.size(), 1u);
    int seen = 0;
    set_cover_page_dialog([&](void*, int show, int flags) {
        seen = show * 10 + flags;
        return 1;
    });
    EXPECT_EQ(RTFX_CoverPageDialog(nullptr, 1, 0), 1);
    EXPECT_EQ(seen, 10);
    set_cover_page_dialog({});
}

}  // namespace
}  // namespace rumo
