// The coupling page ("Kopplungen"): the couplings of chapter KOPP, each joining two nodes through
// a hinge type, optionally in a local coordinate system, with the hinge at a relative position
// along it. Couplings are made by number or by picking their two nodes; mode 1 picks give the
// current coupling's properties to the picked one (Ctrl: delete it).
#pragma once

#include <array>

#include "edit/link_objects.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

struct CouplingPageState {
    FieldState name;                 // 1400
    std::array<FieldState, 2> node;  // 1401, 1402
    ComboState kosy;                 // 2300
    ComboState hinge;                // 2301
    ComboState reference;            // 2302
    FieldState distance;             // 1403: the hinge's distance from node 1 in the reference
    std::string length;              // 2505: D "%.3lf "
    std::string label;               // 2506
    std::string unit;                // 2507, 2508
    bool neglect_hint = false;       // 2510
    std::array<bool, 4> warning{};   // 2521..2524: node 1, node 2, coordinate system, hinge type
    bool modes_enabled = false;      // 2333..2335
    int mode = MODE_SHOW;
    bool insert_enabled = false;    // 1885
    bool delete_enabled = false;    // 1884
    bool number_read_only = false;  // 1883
};

class CouplingPage final : public LinkPage {
  public:
    static constexpr int PICK_COUPLING = 5;

    explicit CouplingPage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    void enter_name(std::string_view text);
    // End 0 or 1.
    Entry enter_node(int end, std::string_view text);
    Entry enter_distance(std::string_view text);
    void choose_kosy(int data);
    void choose_hinge(int data);
    void choose_reference(int index);

    const KoppRecord& current() const;
    CouplingPageState state() const;

    // The current coupling as at program start (number 0, nodes 1 and 2).
    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void before_delete(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    void store();
    double length_d() const;
    double shown_distance() const;
    bool distance_read_only() const;

    int slots_ = 0;
    int ref_ = REFERENCE_RELATIVE;
    int deleted_nodes_[2] = {0, 0};
    std::vector<ListEntry> kosy_items_;
    std::vector<ListEntry> hinge_items_;
};

}  // namespace rumo
