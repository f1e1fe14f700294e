// Editing services that do nothing but hold the system record, so the editing engines run in a
// benchmark without a view or a window.
#pragma once

#include <string>

#include "edit/edit_services.h"
#include "store/chapters.h"
#include "store/records.h"

namespace rumo::bench {

class NullView final : public ViewSink {
  public:
    void build_node(int) override {}
    void build_coupling(int) override {}
    void build_member(int) override {}
    void update_member_geometry(int) override {}
    void mark(MarkBlock, int) override {}
    void unmark_all(MarkBlock, int) override {}
    void repaint() override {}
    void build_loads(int, int, const int*) override {}
    void set_caption(const std::string&) override {}
};

class BenchServices final : public EditServices {
  public:
    NullView sink;
    SystemRecord sys = default_system_record(SYS_SPACE_FRAME);
    ViewSink& view() override { return sink; }
    const SystemRecord& header() override { return sys; }
    void set_header(const SystemRecord& s) override { sys = s; }
    bool results_exist() override { return false; }
    int group_b() override { return -1; }
    bool is_outside(int, int) override { return false; }
    void update_group_states() override {}
    void purge(int) override {}
    void message(const std::string&) override {}
    bool ask(const std::string&) override { return true; }
};

}  // namespace rumo::bench
