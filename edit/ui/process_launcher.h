// Runs an outside program with QProcess and an argument list (no shell): while it runs the
// program's visible top-level windows are hidden and a small box offers to stop waiting; they are
// shown again however the run ends.
#pragma once

#include <filesystem>

#include "edit/material_editor.h"

namespace rumo {

class ProcessLauncher final : public ProgramLauncher {
  public:
    // Programs are looked for in `folder`; by default the program folder (host setting "prog/dp").
    ProcessLauncher();
    explicit ProcessLauncher(std::filesystem::path folder) : folder_(std::move(folder)) {}

    LaunchResult run(const std::string& program, const std::vector<std::string>& args) override;

  private:
    std::filesystem::path folder_;
};

// The box shown while an outside program runs ("objectName" "outside_program_wait").
constexpr const char* LAUNCH_WAIT_BOX = "outside_program_wait";

}  // namespace rumo
