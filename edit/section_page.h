// The cross-section page ("Querschnitte"): the sections of chapter QUER, each a profile of the
// section databases or a section given by its static values. The page chooses and edits profiles
// through the section library, sets material, tension/compression behaviour, mirroring and
// rotation, shows the values (for a haunched section at its eleven positions) and gives the
// current section to picked member segments. The current section outlives the page.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/object_page.h"
#include "platform/sections/teq.h"
#include "store/records.h"

namespace rumo {

// The value fields in the order of their controls 1096, 1097, 1089..1094.
enum SectionValueField {
    FIELD_HY,
    FIELD_HZ,
    FIELD_AX,
    FIELD_A1,
    FIELD_A2,
    FIELD_IX,
    FIELD_I1,
    FIELD_I2,
    FIELD_COUNT
};

struct SectionPageState {
    std::string type_text;          // 1518
    FieldState name;                // 1087
    ComboState material;            // 2264
    bool material_warning = false;  // 2520
    ComboState behaviour;           // 2296
    ComboState position;            // 2295
    std::array<FieldState, FIELD_COUNT> value;
    std::string y_right, z_top;               // 1100, 1101
    FieldState dphi;                          // 1517, degrees
    std::string phi;                          // 1516, degrees
    std::string values_caption;               // 2500; type code and values in dialog test mode
    bool mirror_y = false, mirror_z = false;  // 2340, 2341
    bool mirror_enabled = false;
    bool modes_enabled = false;  // 2333, 2334
    int mode = 0;
    bool toolbox = false;           // 1631
    bool choose_global_db = false;  // 1801
    bool pick_global = false;       // 1139
    bool pick_project = false;      // 1138
    bool section_program = false;   // 1141
    bool parametric = false;        // 1143
    bool to_static = false;         // 1145
    bool rotate = false;            // 1800
    bool haunch = false;            // 1802
    bool reinforcement = false;     // 1803
    bool insert_enabled = false;    // 1885
    bool delete_enabled = false;    // 1884
    bool number_read_only = false;  // 1883
};

class SectionPage final : public ObjectPage, public SectionDialogOwner {
  public:
    static constexpr int PICK_SECTION = 3;
    static constexpr int PICK_SEGMENT_0 = 10;  // 10..17: segment kind - 10 of a member
    static constexpr int MODE_SHOW = 0;
    static constexpr int MODE_ASSIGN = 1;
    static constexpr int MODE_SUB_DIALOG = 2;  // while the reinforcement dialog is open

    explicit SectionPage(EditServices& services);

    void refill() override;
    // Picks without a modifier only. In mode 0 a section pick makes it current and, while a
    // modeless library dialog is open, is passed on to it (dialog_block); in mode 1 a segment
    // pick of a member inside the current group gives that segment the current section; in mode 2
    // the widget hands section picks to the reinforcement dialog instead.
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    // A modeless library dialog confirmed an edit (name or haunch values).
    void section_edited(int what, const SectionDialogBlock& block) override;

    void choose_mode(int mode);
    void choose_position(int index);
    void choose_material(int data);
    void choose_behaviour(int data);
    Entry enter_value(int field, std::string_view text);
    Entry enter_dphi(std::string_view text);
    void rotate();
    void mirror(bool at_y, bool at_z);
    // The actions through the section databases; true when the section changed. `sub_dialog` is
    // the slot of a modeless dialog the library may leave open (the page passes section picks to
    // the dialog in it, so the slot must stay valid while the page lives), `owner` the one it
    // reports to (the page itself when none is given).
    bool pick_global();
    bool pick_project();
    bool parametric(void* sub_dialog, SectionDialogOwner* owner = nullptr);
    bool to_static();
    bool haunch(void* sub_dialog, SectionDialogOwner* owner = nullptr);
    void choose_global_database();
    void section_program();
    // Whether a modeless sub-dialog is open (section picks are then forwarded to it, segment
    // picks ignored).
    void set_sub_dialog_open(bool open) { sub_dialog_open_ = open; }
    bool sub_dialog_open() const { return sub_dialog_open_; }

    // The current section as the library's dialogs are told of a pick: its number, name, the
    // eight haunch parameters and the type code.
    SectionDialogBlock dialog_block() const;

    const QuerRecord& current() const;
    int position() const { return position_; }
    SectionPageState state() const;

    // The current section as at program start (none).
    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void before_delete(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    // Rebuilds the current section from the databases, stores it and rebuilds its bodies.
    void rebuild_store();
    // After a new profile: the sections of the same name and every member's list.
    void profile_changed();
    void store();

    int slots_ = 0;
    int mode_ = MODE_SHOW;
    int position_ = 0;
    bool sub_dialog_open_ = false;
    void* sub_dialog_ = nullptr;  // the slot of the library's modeless dialogs
    std::vector<ListEntry> material_items_;
};

// Refreshes every section that is not given by its static values (with `name`, only those of
// that name) from the databases, stores it and rebuilds its bodies. Nothing for a static one.
void sections_refresh(EditServices& services, const QuerRecord* like);

// The entries of the behaviour combo: "Zug + Druck" 0, "nur Zug" 1, "nur Druck" -1, and for a
// section that carries a limited code (tension and compression up to a share of Nki) that code;
// with `all_limits` (test flag 13) the four limited codes 101, 251, 501 and 671 besides.
std::vector<ListEntry> behaviour_items(int code, bool all_limits = false);

// How the page formats a value field: heights with 2 decimals, areas "%.1lf" (above 100000
// "%.1le"), moments of inertia "%.1lf" (above 1e9 or below 1 "%.4le").
std::string section_value_text(int field, double value);

// The section toolbox: an undo copy, then every used segment of every member inside the current
// group (every member without one) gets section `section`. Returns the members changed.
int section_to_group(int section, EditServices& services);

}  // namespace rumo
