// The material page of rumod without a window: chapter MATE, one grid row per material (number,
// kind, name and the reinforcing steel or service class), the values of the current row's material
// in detail fields beside the grid. Unlike the other pages every change goes into the store at
// once: a value, a name, a choice from the material database, a new row, a new number, deleted
// rows; writing the page only commits the current row and packs the chapter.
//
// The seven values per kind come from the one value-row table that rumo's material page uses
// (edit/material_rows.h). Renumbering a material rewrites the sections that use it at once.
// Deleting a material that a section uses is refused with a message, so no section is left
// pointing at a material that is gone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/material_rows.h"
#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum MateColumn : int { MATE_NR = 1, MATE_KIND, MATE_NAME, MATE_EXTRA };

enum MateBasic : int { MATE_E = 0, MATE_G, MATE_ALPHA_T, MATE_GAMMA, MATE_GAMMA_M, MATE_BASICS };

// The range and decimals of a detail field.
struct FieldRange {
    double min = 0;
    double max = 0;
    int decimals = 2;
};
FieldRange basic_range(int field);

// Detail fields: 1380..1384 the basic values, 1390..1396 the seven value rows.
constexpr int MATE_FIELD_E = 1380;
constexpr int MATE_FIELD_GAMMA_M = 1384;
constexpr int mate_row_field(int row) {  // row 0..6
    return 1390 + row;
}

// What the detail fields show for the current row.
struct MateDetail {
    bool valid = false;  // the row has a number of at least 1
    int number = 0;
    int kind = 0;
    bool from_database = false;
    bool concrete = false;
    bool timber = false;
    std::vector<std::string> kinds;
    std::vector<std::string> names;  // of the kind in the database (UTF-8)
    int name_index = -1;
    std::vector<std::string> rebars;
    int rebar_index = -1;
    std::string name;
    std::string rebar_name;
    std::vector<std::string> service_classes;
    int service_index = -1;
    std::string product;
    std::array<std::string, MATE_BASICS> basic;
    std::array<bool, MATE_BASICS> basic_read_only{};
    struct Row {
        bool used = false;
        bool read_only = false;
        std::string label, unit, text;
        double min = 0, max = 0;
    };
    std::array<Row, MATERIAL_VALUE_COUNT> rows;
    // Where Return or Tab lead back to the grid: 1396 steel, concrete, aluminium; 1395 timber;
    // 1384 otherwise.
    int last_field = MATE_FIELD_GAMMA_M;
};

class MateTable final : public TablePage {
  public:
    // Opens the material database for the life of the page.
    MateTable();
    ~MateTable() override;

    void model_to_grid() override;
    bool grid_to_model() override;

    // The material of the current row (the number 0 on the append row, with the values of the
    // material shown before).
    const MateRecord& current() const { return current_; }
    MateDetail detail() const;
    // Reads the current row's material.
    void show_material_values();

    void choose_kind(int kind);
    // "Auswahl" (true) or "Eingabe".
    void choose_source(bool from_database);
    // Entries of the database lists (names UTF-8 as the lists show them); an empty reinforcing
    // steel takes the first. False, after a box naming it, when a name cannot be held by the
    // record or is not found; the material then stays as it was.
    bool choose_database(const std::string& name, const std::string& rebar);
    void choose_service_class(int index);
    // Names are cut at their field length in Windows-1252 bytes: 15 for a concrete and its
    // reinforcing steel, 31 otherwise.
    void enter_name(std::string_view text);
    void enter_rebar_name(std::string_view text);
    // Checked values (the page checks range and decimals first).
    void set_basic(int field, double value);
    void set_value(int row, double value);

    // The material selector of the cross-section page.
    static SelectorForm selector(int preset);

  protected:
    void on_notify(int code) override;
    bool check_index_change(int row) override;
    void on_grid_append_row() override;
    void on_grid_paste() override;
    void record_to_row(const std::byte*, int) override {}
    void row_to_record(int, std::byte*) override {}

  private:
    int base() const;
    void store();
    void update_row_texts(int row);
    void take(int key, const char* name, const char* rebar);
    void deleted();
    int current_row() const;

    MateRecord current_;
};

// The material a new page shows before any: the lowest stored one, else the database's first
// steel of the design code.
MateRecord first_material(int base);

}  // namespace rumo::tables
