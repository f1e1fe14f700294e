// The material page ("Materialien"): the materials of chapter MATE, each taken from the material
// database for the system's design code ("Auswahl") or entered by hand ("Eingabe"), whose kind
// decides which of the seven values it carries; the start of the outside material editor; and
// the assignment of the current material to the sections of picked member segments.
//
// The page keeps the material database open while it exists, except while the editor runs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "edit/material_editor.h"
#include "edit/material_rows.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

struct MaterialValueState {
    FieldState field;
    std::string label;
    std::string unit;
    std::string tooltip;
};

struct MaterialPageState {
    ComboState kinds;            // 2300, index = kind
    bool from_database = false;  // 1300 "Auswahl" checked, else 1301 "Eingabe"
    bool source_enabled = false;
    ComboState database;              // 2301, shown for "Auswahl"
    ComboState rebars;                // 2302, concrete with "Auswahl"
    FieldState name;                  // 1421, shown for "Eingabe"
    FieldState rebar_name;            // 1422, concrete with "Eingabe"
    int name_max = 31;                // characters the name field takes
    bool concrete = false;            // the reinforcing steel and label " Betonstahl" are shown
    bool timber = false;              // the service class and product are shown
    ComboState service_class;         // 2303
    std::string product;              // 2523
    std::array<FieldState, 5> basic;  // 1400..1404: E, G, alpha_t, gamma, gamma.M
    std::array<MaterialValueState, MATERIAL_VALUE_COUNT> values;  // 1410..1416
    bool modes_enabled = false;
    int mode = 0;
    bool editor_enabled = false;  // 1600
    bool insert_enabled = false;
    bool delete_enabled = false;
    bool number_read_only = false;
    // 2537..2539 "ssk=", "msk=", "nkl=": design-code base, kind code and service class, shown
    // only with the test flag of value 8; empty otherwise.
    std::array<std::string, 3> test_texts;
};

enum MaterialBasic { BASIC_E = 0, BASIC_G, BASIC_ALPHA_T, BASIC_GAMMA, BASIC_GAMMA_M };

class MaterialPage final : public ObjectPage {
  public:
    static constexpr int PICK_MATERIAL = 2;
    static constexpr int PICK_SEGMENT_FIRST = 10;
    static constexpr int PICK_SEGMENT_LAST = 17;
    static constexpr int MODE_SECTIONS = 1;

    // Opens the material database.
    explicit MaterialPage(EditServices& services);
    // Closes the material database.
    ~MaterialPage() override;

    void refill() override;
    bool on_pick(int number, int kind, int modifier) override;
    void close() override;

    void choose_kind(int kind);
    // "Auswahl" (true) or "Eingabe".
    void choose_source(bool from_database);
    // An entry of the database list 2301 or the reinforcing-steel list 2302, taken as itself or
    // refused by name in a box (a name the record cannot hold), never another in its place.
    void choose_database(int index);
    void choose_rebar(int index);
    void choose_service_class(int index);
    // The name fields lost the focus; the text is cut to the field's Windows-1252 bytes.
    void enter_name(std::string_view text);
    void enter_rebar_name(std::string_view text);
    Entry enter_basic(int field, std::string_view text);
    Entry enter_value(int row, std::string_view text);
    void choose_mode(int mode);

    // Closes the material database, runs the editor through `launcher`, reopens the database and
    // refills the lists. A program that did not start is reported and nothing is stored.
    void run_editor(ProgramLauncher& launcher);

    const MateRecord& current() const;
    MaterialPageState state() const;
    const std::vector<std::string>& database_names() const { return db_names_; }

    static void reset_current();

  protected:
    int current_number() const override;
    void load(int nr) override;
    void create(int nr) override;
    void deleted(int nr) override;
    void show() override;

  private:
    int base() const;
    int kind() const;
    bool from_database() const;
    void fill_lists();
    // Takes the database entry `name` of key `key`, else the key's first entry.
    void take(int key, const char* name, const char* rebar);
    // Takes the entries chosen in the lists (names as listed) and stores them; a name the record
    // cannot hold or that is not found is named in a box and nothing changes.
    void take_chosen(const std::string& name, const std::string& rebar);
    void correct_service_class();
    void store();
    bool assign(int member, int segment);

    std::vector<std::string> db_names_;     // UTF-8, as the database holds them
    std::vector<std::string> rebar_names_;  // UTF-8
    int mode_ = 0;
};

}  // namespace rumo
