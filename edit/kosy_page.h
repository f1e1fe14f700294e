// The coordinate-system page ("Ko.-systeme"): the local coordinate systems of chapter KOSY as three
// successive rotations (about z, then y', then x''), of which the system type allows only some,
// and their assignment to nodes (mode 1) and couplings (mode 2) by picking them in the view.
#pragma once

#include <array>

#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

// The angle fields from left to right, in the order of the rotations.
enum KosyAngle { ANGLE_Z = 0, ANGLE_Y = 1, ANGLE_X = 2 };

struct KosyPageState {
    std::array<FieldState, 3> angle;  // 1147 phi.z, 1146 phi.y', 1145 phi.x''
    bool modes_enabled = false;       // 2333..2335
    int mode = 0;
    bool insert_enabled = false;    // 1885
    bool delete_enabled = false;    // 1884
    bool number_read_only = false;  // 1883
};

class KosyPage final : public ObjectPage {
  public:
    static constexpr int PICK_KOSY = 0;
    static constexpr int MODE_NODES = 1;
    static constexpr int MODE_COUPLINGS = 2;

    explicit KosyPage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    // An angle field lost the focus with `text`.
    Entry enter_angle(int field, std::string_view text);
    void choose_mode(int mode);

    const KosyRecord& current() const;
    KosyPageState state() const;

    // The current coordinate system as at program start (none).
    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    bool angle_read_only(int field) const;
    // Nodes and couplings draw the coordinate systems they use.
    void rebuild_users();
    bool assign(int chapter, int number, int modifier);

    int mode_ = 0;
};

}  // namespace rumo
