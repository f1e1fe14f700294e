// A test suite whose documents are written once and read back by LibreOffice in one conversion.
// The derived suite names the documents it writes into the suite's folder:
//   static std::vector<std::string> write_documents(const std::filesystem::path& dir);
// returns the names without ".rtf". Without soffice the tests are skipped, under CI they fail.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/support/office_read_back.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {

template <class Suite>
class OfficeSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        host_set_config_dir(dir_->path() / "config");
        if (find_soffice().empty()) return;
        std::vector<std::filesystem::path> documents;
        for (const std::string& name : Suite::write_documents(dir_->path()))
            documents.push_back(dir_->path() / (name + ".rtf"));
        converted_ = office_convert_to_html(dir_->path(), documents, dir_->path() / "out");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (converted_) return;
        if (!find_soffice().empty())
            FAIL() << "LibreOffice did not convert the documents:\n" << office_log(dir_->path());
        if (std::getenv("CI")) FAIL() << "soffice (libreoffice-writer-nogui) is needed under CI";
        GTEST_SKIP() << "soffice not installed";
    }
    static ReadBack read(const char* name) {
        const std::filesystem::path html = dir_->path() / "out" / (std::string(name) + ".html");
        EXPECT_TRUE(std::filesystem::exists(html)) << office_log(dir_->path());
        return office_read(dir_->path() / "out", name);
    }
    static const std::filesystem::path& folder() { return dir_->path(); }

  private:
    static inline TempDir* dir_ = nullptr;
    static inline bool converted_ = false;
};

}  // namespace rumo::test
