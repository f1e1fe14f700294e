// The node page ("Knoten"): the nodes of chapter KNOT with their global coordinates, local
// coordinate system and support type; nodes are created by number as a copy of the node shown and
// deleted together with the couplings, members and loads that hang on them. Picks of nodes show
// the node; the page has no assign modes.
#pragma once

#include <array>

#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

// Everything the node page's widget shows.
struct NodePageState {
    std::array<FieldState, 3> coord;  // x, y, z (edits 1118..1120)
    ComboState kosy;                  // 2300
    ComboState support;               // 2301
    bool kosy_warning = false;        // 2520: the coordinate system does not exist
    bool support_warning = false;     // 2521: the support type does not exist
    bool insert_enabled = false;      // 1885
    bool delete_enabled = false;      // 1884
    bool number_read_only = false;    // 1883
};

class NodePage final : public ObjectPage {
  public:
    static constexpr int PICK_NODE = 4;

    explicit NodePage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    // A coordinate field (0 x, 1 y, 2 z) lost the focus with `text`.
    Entry enter_coordinate(int axis, std::string_view text);
    // A combo's selection: its item data (negative: nothing happens).
    void choose_kosy(int data);
    void choose_support(int data);

    const KnotRecord& current() const { return node_; }
    NodePageState state() const;

  protected:
    int current_number() const override { return node_.nr; }
    void load(int nr) override;
    void create(int nr) override;
    void before_delete(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    bool coordinate_read_only(int axis) const;
    void fill_combos();

    KnotRecord node_;
    int node_slots_ = 0;  // slot count at the last refill: the marker lists to delete
    std::vector<ListEntry> kosy_items_;
    std::vector<ListEntry> support_items_;
    std::vector<int> members_;  // of the node being deleted
    std::vector<int> couplings_;
};

// The entries of the two combos: "0: global" and "%i: %.0lf %.0lf %.0lf" (phi.z, phi.y', phi.x'');
// "0: nicht gelagert" and "%i: " with "_" free, "S" rigid, "C" spring per degree of freedom.
std::vector<ListEntry> kosy_combo_items();
std::vector<ListEntry> support_combo_items();

}  // namespace rumo
