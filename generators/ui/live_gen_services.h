// The services of the generators and importers in the running program: dialogs 170 and 171 owned
// by the generator's window, the host's message boxes, the undo ring, a fresh model through the
// store, the user interface's system record and the program's refresh.
#pragma once

#include <functional>

#include "generators/gen_framework.h"

class QWidget;

namespace rumo {

// The insertion settings of the program run (prefix "A", main group 0, groups kept at start).
ImportState& gen_import_state();

// What the program does after a model change (app_refresh); set by the program at start. Until
// then nothing is refreshed.
void gen_set_refresh(std::function<void()> refresh);

class LiveGenServices final : public GenServices {
  public:
    explicit LiveGenServices(QWidget* owner);

    int ask_generate_mode(int flags) override;
    bool ask_insert(InsertChoice& choice) override;
    bool ask(const std::string& question) override;
    void message(const std::string& text) override;
    bool push_undo() override;
    bool new_model(int system_type) override;
    SystemRecord header() override;
    void set_header(const SystemRecord& sys) override;
    void show_whole_system() override;
    void app_refresh() override;

  private:
    QWidget* owner_;
};

}  // namespace rumo
