// The support and hinge type page ("Lager + Gelenke"): the types of chapter GELE, each per degree
// of freedom free, rigid or a spring that may take forces of one sign only, and their assignment
// by picking as node supports (mode 1), member end hinges (mode 2, by the picked half of the
// member) and coupling hinges (mode 3).
#pragma once

#include <array>

#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

// How a degree of freedom is held, as its three radio buttons show it.
enum class Holding { free, rigid, spring };

// One degree of freedom's row: label 2501+i, "+" 1106+i, "-" 1112+i, "frei" 2275+i,
// "starr" 2281+i, "C=" 2287+i, spring 1401+i.
struct GeleRow {
    bool visible = false;  // the degree of freedom is active
    bool plus = false;
    bool minus = false;
    Holding holding = Holding::free;
    bool enabled = false;  // check boxes and radio buttons
    FieldState spring;
    bool spring_visible = false;
};

struct GelePageState {
    std::array<GeleRow, 6> row;
    bool modes_enabled = false;  // 2333..2336
    int mode = 0;
    bool insert_enabled = false;    // 1885
    bool delete_enabled = false;    // 1884
    bool number_read_only = false;  // 1883
};

class GelePage final : public ObjectPage {
  public:
    static constexpr int PICK_TYPE = 1;
    static constexpr int PICK_FIRST_HALF = 8;
    static constexpr int PICK_SECOND_HALF = 9;
    static constexpr int MODE_SUPPORTS = 1;
    static constexpr int MODE_MEMBER_HINGES = 2;
    static constexpr int MODE_COUPLING_HINGES = 3;
    // A spring made from a free or rigid row.
    static constexpr double NEW_SPRING = 1000;

    explicit GelePage(EditServices& services);

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    // The "+" and "-" boxes of row `dof` as they are now checked.
    void set_sides(int dof, bool plus, bool minus);
    void choose_holding(int dof, Holding holding);
    // The spring field of row `dof` lost the focus with `text`.
    Entry enter_spring(int dof, std::string_view text);
    void choose_mode(int mode);

    const GeleRecord& current() const;
    GelePageState state() const;

    // The current type as at program start (none).
    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    bool editable() const;
    void store(bool symbol_changed);
    void rebuild_users();
    bool assign(int number, int kind, int modifier);

    int mode_ = 0;
};

}  // namespace rumo
