// The member page ("Stäbe"): the members of chapter STAB with their end nodes, hinge types,
// name, rotation about their axis and up to eight segments, each with its own section and
// length. Members are made by number or by picking two nodes, mode 1 picks give the current
// member's properties to the picked one (Ctrl: delete it), and a deleted member takes its loads
// with it.
#pragma once

#include <array>

#include "edit/link_objects.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

struct MemberPageState {
    FieldState name;                  // 1400
    std::array<FieldState, 2> node;   // 1401, 1402
    ComboState hinge[2];              // 2301, 2302
    ComboState reference;             // 2303
    std::string length;               // 2505: length in the reference "%.3lf "
    std::string unit;                 // 2511
    FieldState rotation;              // 1406, degrees
    std::string inclination;          // 2517, degrees "%.3lf "
    std::string plan_angle;           // 2518
    std::vector<ListEntry> segments;  // 1079: "%.3f\t%i: %s", item data the section
    int segment = -1;                 // selected line of 1079
    bool segments_enabled = false;
    ComboState section;                   // 2300
    FieldState segment_length;            // 1409
    bool segment_insert_enabled = false;  // 1887
    bool segment_delete_enabled = false;  // 1886
    std::array<bool, 4> warning{};        // 2521..2524: node 1, node 2, hinge 1, hinge 2
    bool modes_enabled = false;           // 2333..2335
    int mode = MODE_SHOW;
    bool list_enabled = true;       // 1076
    bool insert_enabled = false;    // 1885
    bool delete_enabled = false;    // 1884
    bool number_read_only = false;  // 1883
};

class MemberPage final : public LinkPage {
  public:
    static constexpr int PICK_MEMBER = 6;
    static constexpr int PICK_SEGMENT_0 = 10;  // 10..17: segment kind - 10 of a member

    explicit MemberPage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    void enter_name(std::string_view text);
    Entry enter_node(int end, std::string_view text);
    Entry enter_rotation(std::string_view text);
    Entry enter_segment_length(std::string_view text);
    void choose_hinge(int end, int data);
    void choose_section(int data);
    void choose_reference(int index);
    void select_segment(int index);
    bool insert_segment();
    bool delete_segment();

    const StabRecord& current() const;
    MemberPageState state() const;

    // The current member as at program start (number 0, nodes 1 and 2, one segment).
    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    // Stores the member, recomputes its geometry, reads it back and rebuilds its list.
    void store_geometry();
    void store_plain();
    bool segment_read_only() const;
    void clamp_segment();

    int slots_ = 0;
    int ref_ = REFERENCE_LENGTH;
    int segment_ = 0;
    std::vector<ListEntry> hinge_items_;
    std::vector<ListEntry> section_items_;
};

// The entries of the section combo: "0: nicht definiert" and "%i: %s" per section.
std::vector<ListEntry> section_combo_items();

}  // namespace rumo
